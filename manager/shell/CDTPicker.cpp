#include "CDTPicker.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Text typed, not a shortcut: no Control, Alt or Meta, unless Control and Alt come together (AltGr as
// some systems report it).
bool Typed(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    const bool altGr = (m & Qt::ControlModifier) && (m & Qt::AltModifier);
    return altGr || !(m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Keys that type nothing and move nothing: modifiers, lock keys, dead keys and the compose key.
bool TypesNothing(const QKeyEvent& event)
{
    if (!event.text().isEmpty())
        return false;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key: // Compose
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
    case 0: return true;
    default: return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

} // namespace

CDTPicker::CDTPicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
}

void CDTPicker::keyPressEvent(QKeyEvent* event)
{
    if (TypesNothing(*event)) {
        // The Shift before ":", AltGr, a dead key: the separator or digit is still to come.
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool typed = Typed(*event) && text.size() == 1;
    const bool digit = typed && text.at(0).isDigit();
    const bool separator = typed && text.at(0).isPrint() && !text.at(0).isLetterOrNumber();
    if (separator && m_movedOn) {
        // The part is already the one after the separator.
        m_movedOn = false;
        event->accept();
        return;
    }
    const int before = currentSectionIndex();
    constexpr Qt::KeyboardModifiers kAltGr = Qt::ControlModifier | Qt::AltModifier | Qt::GroupSwitchModifier;
    if (typed && (event->modifiers() & kAltGr)) {
        // A character typed with AltGr goes in as the character alone.
        QKeyEvent plain(QEvent::KeyPress, event->key(), event->modifiers() & ~kAltGr, text, event->isAutoRepeat());
        QDateTimeEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    } else {
        QDateTimeEdit::keyPressEvent(event);
    }
    m_movedOn = digit && currentSectionIndex() != before;
}

bool CDTPicker::event(QEvent* event)
{
    // The spin box hands input method events to its line edit past inputMethodEvent().
    if (event->type() == QEvent::InputMethod) {
        inputMethodEvent(static_cast<QInputMethodEvent*>(event));
        return true;
    }
    return QDateTimeEdit::event(event);
}

void CDTPicker::inputMethodEvent(QInputMethodEvent* event)
{
    // What an input method hands over (a compose or dead-key sequence ends in a character) goes the way of
    // the same character typed. Its sequence on the way (the dead key shown before it ends) stays out of
    // the picker's text, where it would take the place of the selected part.
    for (const QChar c : event->commitString()) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        keyPressEvent(&press);
    }
    event->accept();
}

void CDTPicker::focusInEvent(QFocusEvent* event)
{
    // Typing that comes back to the picker starts afresh.
    m_movedOn = false;
    QDateTimeEdit::focusInEvent(event);
}

void CDTPicker::mousePressEvent(QMouseEvent* event)
{
    m_movedOn = false;
    QDateTimeEdit::mousePressEvent(event);
}

bool CDTPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The click has put the cursor into a part by now (which makes it the current section); a part the
    // mouse dragged over stays as the mouse selected it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        m_movedOn = false;
    return QDateTimeEdit::eventFilter(watched, event);
}
