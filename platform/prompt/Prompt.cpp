#include "Prompt.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// An ownerless box is the only window of its program on the screen, often above another program's
// full-screen window that takes the keyboard for itself (the player). While the box is up it keeps the
// keyboard: it takes it when it appears and takes it back whenever another window took it. When it
// closes, the keyboard goes back to the window that had it, on a desktop with a window manager as on a
// bare X session, where nothing else would give it to anyone. Only on X11.
class KeyboardKeeper : public QObject {
public:
    // Goes with the box.
    explicit KeyboardKeeper(QWidget* box) : QObject(box), m_box(box)
    {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            m_c = x11->connection();
        if (!m_c)
            return;
        box->installEventFilter(this);
    }

    ~KeyboardKeeper() override
    {
        if (!m_c || m_other == XCB_NONE || !IsViewable(m_other))
            return;
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_other, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The keyboard can go to the box once it is on the screen (it paints then), and goes back to it
        // whenever another window took it.
        if (watched == m_box) {
            if (event->type() == QEvent::Show)
                m_waiting = true;
            if ((event->type() == QEvent::Paint && m_waiting) || event->type() == QEvent::WindowDeactivate)
                QTimer::singleShot(0, this, [this] { Take(); });
        }
        return false;
    }

private:
    void Take()
    {
        if (!m_box || !m_box->isVisible())
            return;
        const xcb_window_t own = static_cast<xcb_window_t>(m_box->winId());
        if (!IsViewable(own))
            return; // not on the screen yet: its first paint comes
        m_waiting = false;
        const xcb_window_t focus = Focus();
        if (focus == own)
            return;
        // The window that has the keyboard now gets it back when the box closes.
        if (focus != XCB_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus != Root())
            m_other = focus;
        m_box->raise();
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, own, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

    xcb_window_t Focus() const
    {
        xcb_window_t focus = XCB_NONE;
        if (xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)) {
            focus = r->focus;
            std::free(r);
        }
        return focus;
    }

    xcb_window_t Root() const
    {
        const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        return it.rem ? it.data->root : XCB_NONE;
    }

    bool IsViewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    QPointer<QWidget> m_box;
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_other = XCB_NONE;
    bool m_waiting = false;
};

} // namespace

namespace {

// The title, text, icon and buttons of a box; a box without an owner window is a window of its own: it
// stays above other programs' windows (a full-screen player would otherwise cover it), also where no
// window manager keeps it there, and it has the keyboard until it is closed.
void Dress(QMessageBox& box, const std::string& title, const std::string& text, PromptButtons buttons, PromptIcon icon)
{
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (box.parentWidget())
        return;
    new KeyboardKeeper(&box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* keepAbove = new QTimer(&box);
    keepAbove->setInterval(500);
    QObject::connect(keepAbove, &QTimer::timeout, &box, [&box] { box.raise(); });
    keepAbove->start();
}

} // namespace

struct QtPrompt::Notice {
    QPointer<QMessageBox> box;
};

QtPrompt::QtPrompt(QWidget* parent, std::string defaultCaption) : m_parent(parent), m_caption(std::move(defaultCaption))
{}

QtPrompt::~QtPrompt() { WithdrawNotice(); }

std::string QtPrompt::Title(const std::string& caption) const
{
    return !caption.empty() ? caption : !m_caption.empty() ? m_caption : QApplication::applicationName().toStdString();
}

PromptAnswer QtPrompt::Show(const std::string& text, PromptButtons buttons, PromptIcon icon, const std::string& caption)
{
    if (m_ended) {
        // Nobody is asked any more: the box's Escape answer, and the text in the log.
        qInfo("not asked, the program is ending: %s", qPrintable(QString::fromStdString(text).simplified()));
        switch (buttons) {
        case PromptButtons::Ok: return PromptAnswer::Ok;
        case PromptButtons::YesNo: return PromptAnswer::No;
        default: return PromptAnswer::Cancel;
        }
    }
    QMessageBox box(m_parent ? m_parent : QApplication::activeWindow());
    Dress(box, Title(caption), text, buttons, icon);
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: return PromptAnswer::Cancel;
    }
}

void QtPrompt::EndQuestions()
{
    m_ended = true;
    WithdrawNotice();
}

void QtPrompt::OpenNotice(const std::string& text, PromptIcon icon)
{
    if (m_ended)
        return;
    WithdrawNotice();
    auto* box = new QMessageBox(m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    Dress(*box, Title({}), text, PromptButtons::Ok, icon);
    m_notice = std::make_unique<Notice>(Notice{box});
    box->show();
}

void QtPrompt::WithdrawNotice()
{
    if (m_notice && m_notice->box)
        m_notice->box->close(); // deletes it
    m_notice.reset();
}

bool QtPrompt::NoticeOpen() const { return m_notice && m_notice->box && m_notice->box->isVisible(); }

PromptAnswer ScriptedPrompt::Show(const std::string& text, PromptButtons buttons, PromptIcon icon, const std::string&)
{
    m_asked.push_back({text, buttons, icon});
    if (m_answers.empty())
        return m_fallback;
    const PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}
