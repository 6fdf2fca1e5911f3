/*
 * Builds a fixed-size popup by hand: Layout places the message label, the bar and a hidden Cancel
 * button in absolute rectangles, PlaceWindow positions the window from the profile, and the
 * constructor shows it. SetRange, StepIt and SetPos drive the bar, and the title is rewritten only
 * when the rounded percentage changes. Each public call checks m_bCreated, which the constructor
 * sets before the first layout. The position is written back once, on close or on destruction,
 * whichever comes first.
 */
#include "ProgressWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <cmath>

namespace {
constexpr int kMargin = 10;
}

ProgressWnd::ProgressWnd(QWidget* parent, const std::string& caption, bool smooth)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_strTitle(QString::fromStdString(caption))
{
    setObjectName(QStringLiteral("ProgressWnd"));
    setWindowTitle(m_strTitle);
    // Showing without activation leaves keyboard focus in the window that started the operation.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);

    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setWordWrap(false);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    if (smooth)
        m_bar->setStyleSheet(QString());
    m_cancel = new QPushButton(m_strCancelLabel, this);
    m_cancel->setVisible(false); // the layout keeps its place

    m_bCreated = true;
    // Four text lines, 390 pixels wide.
    Layout(m_nTextLines, 390);
    PlaceWindow();
    ShowWindow();
}

ProgressWnd::~ProgressWnd() { SavePosition(); }

void ProgressWnd::Layout(int lines, int width)
{
    const QFontMetrics fm(font());
    QRect text(kMargin, kMargin, width, lines * fm.lineSpacing());
    const int edgeX = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
    const int edgeY = edgeX;
    const QSize label = fm.size(Qt::TextSingleLine, m_strCancelLabel + QStringLiteral("  "));
    // The button sits under the text's right edge, a margin below it; its width is the label with
    // two spaces plus four frame edges.
    const QRect button(text.right() - (label.width() + 4 * edgeX) + 1, text.bottom() + 1 + kMargin,
                       label.width() + 4 * edgeX, label.height() + 3 * edgeY);
    // The bar fills the same row from the text's left edge to a margin before the button, inset by
    // one frame edge above and below.
    const QRect bar(text.left(), button.top() + edgeY, button.left() - kMargin - text.left(),
                    button.height() - 2 * edgeY);
    // Text width plus both side margins wide; text, button and three margins (top, between,
    // bottom) high.
    setFixedSize(text.width() + 2 * kMargin, text.height() + button.height() + 3 * kMargin);
    m_bar->setGeometry(bar);
    m_cancel->setGeometry(button);
    m_text->setGeometry(text);
}

void ProgressWnd::PlaceWindow()
{
    QSettings profile;
    const int x = profile.value(QStringLiteral("Settings/X"), -1).toInt();
    const int y = profile.value(QStringLiteral("Settings/Y"), -1).toInt();
    const QScreen* screen = QApplication::primaryScreen();
    const QSize area = screen ? screen->size() : QSize(1024, 768);
    // A stored coordinate off the primary screen, including the -1 default when nothing is stored,
    // centres the window over its parent, or over the screen without one.
    if (x < 0 || x >= area.width() || y < 0 || y >= area.height()) {
        const QWidget* owner = parentWidget();
        const QRect over = owner ? owner->frameGeometry() : QRect(QPoint(0, 0), area);
        move(over.center() - QPoint(width() / 2, height() / 2));
    } else {
        move(x, y);
    }
}

void ProgressWnd::ShowWindow()
{
    if (!m_bCreated || isVisible())
        return;
    show();
    // repaint paints at once, so the popup is drawn even while the caller keeps the event loop
    // busy.
    repaint();
}

void ProgressWnd::SavePosition()
{
    if (!m_bSavePosition || m_bSaved || !m_bCreated)
        return;
    // Set before writing so that a close followed by destruction saves only once.
    m_bSaved = true;
    QSettings profile;
    const QPoint at = pos();
    profile.setValue(QStringLiteral("Settings/X"), at.x());
    profile.setValue(QStringLiteral("Settings/Y"), at.y());
}

void ProgressWnd::closeEvent(QCloseEvent* event)
{
    SavePosition();
    QWidget::closeEvent(event);
}

int ProgressWnd::SetRange(int lower, int upper, int step)
{
    if (!m_bCreated)
        return 0;
    m_bar->setRange(lower, upper);
    m_nUpper = upper;
    m_nLower = lower;
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int ProgressWnd::StepIt()
{
    if (!m_bCreated)
        return m_nPos;
    ShowWindow();
    return SetPos(m_nPos + m_nStep);
}

int ProgressWnd::PercentageOf(int position, int lower, int upper)
{
    if (!(lower < upper))
        return 0;
    // Example: position 1 in 0..3 gives 33.3 + 0.5, truncated to 33; position 1 in 0..8 gives 12.5
    // + 0.5 = 13.
    return static_cast<int>(std::trunc(double(position - lower) * 100.0 / double(upper - lower) + 0.5));
}

int ProgressWnd::SetPos(int position)
{
    if (!m_bCreated)
        return position;
    ShowWindow();
    m_nPos = position;
    const int percent = PercentageOf(position, m_nLower, m_nUpper);
    if (percent != m_nPercent) {
        m_nPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_strTitle).arg(m_nPercent));
    }
    // A bar value below the minimum, as an unset bar can report, is returned as the minimum.
    const int previous = m_bar->value() < m_bar->minimum() ? m_bar->minimum() : m_bar->value();
    m_bar->setValue(position);
    return previous;
}

void ProgressWnd::SetText(const std::string& text)
{
    if (m_bCreated)
        m_text->setText(QString::fromStdString(text));
}

QString ProgressWnd::MessageText() const { return m_text->text(); }
