#include "CDlgConnectFailures.h"

#include "ResourceIcons.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

CDlgConnectFailures::CDlgConnectFailures(const ConnectFailureSource* source, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    setWindowTitle(QString());
    auto* banner = new QLabel(this);
    banner->setPixmap(ResourceBitmap(357));
    auto* text = new QLabel(QStringLiteral("The following IP address fail to connect!"), this);
    m_list = new StripedListCtrl(this);
    m_list->setMinimumSize(kListMinWidth, 220);
    m_list->viewport()->installEventFilter(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(banner, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(text, 0, 1);
    grid->addWidget(m_list, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

int CDlgConnectFailures::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDlgConnectFailures::OnInitDialog()
{
    m_list->DeleteAllRows();
    m_list->SetImageList({ResourceIcon(283, 16)});
    m_list->SetColumns({{QString(), 20, Qt::AlignRight},
                        {QString::fromStdString(LoadResString(61682)), 350, Qt::AlignLeft},
                        {QString::fromStdString(LoadResString(61659)), 150, Qt::AlignLeft}});
    std::vector<ConnectFailure> rows;
    if (m_source) {
        if (m_strMode == "Upload")
            rows = m_source->UploadFailures();
        else if (m_strMode == "AdHoc")
            rows = m_source->AdHocFailures();
    }
    for (const ConnectFailure& f : rows)
        m_list->InsertRow(-1, {std::string(), f.message, f.address}, 0);
    FitRows();
}

void CDlgConnectFailures::FitRows()
{
    // The list is as wide as its columns (each as wide as its longest text) as far as the screen allows,
    // so that every row reads whole; a row longer than the screen shows whole as its tooltip.
    int columns = 0;
    for (int c = 0; c < m_list->columnCount(); ++c)
        columns += m_list->isColumnHidden(c) ? 0 : m_list->columnWidth(c);
    const int wanted = columns + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    // Beside the list: the dialog's margins and a window manager's frame.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int room =
        where ? where->availableGeometry().width() - margins.left() - margins.right() - kFrameAllowance : wanted;
    m_list->setMinimumWidth(std::max(kListMinWidth, std::min(wanted, room)));
    m_messageWanted = m_list->columnWidth(kMessageColumn);
    adjustSize();
}

void CDlgConnectFailures::FitMessageColumn()
{
    // A row still longer than the list gives up its end, not the address column beside it: the message
    // column keeps what the view leaves it, and the cut message shows whole as its tooltip.
    if (m_messageWanted <= 0 || m_list->columnCount() <= kMessageColumn)
        return;
    int others = 0;
    for (int c = 0; c < m_list->columnCount(); ++c)
        others += (c == kMessageColumn || m_list->isColumnHidden(c)) ? 0 : m_list->columnWidth(c);
    const int room = m_list->viewport()->width() - others;
    m_list->setColumnWidth(kMessageColumn, std::max(kMessageMinWidth, std::min(m_messageWanted, room)));
}

bool CDlgConnectFailures::eventFilter(QObject* watched, QEvent* event)
{
    // Whenever the list's view changes its width.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitMessageColumn();
    return QDialog::eventFilter(watched, event);
}
