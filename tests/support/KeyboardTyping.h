#pragma once
// Typing into a widget as keyboards send it: every character is a key press and a release, and the keys
// around it come as events of their own, as a real keyboard sends them: the Shift that ":" needs on most
// layouts (and "/" too on others), AltGr, a dead key pressed before it, Num Lock and the key pad's "/" and
// digits, or a character handed over by an input method (a compose or dead-key sequence ends that way).
#include <QApplication>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace keyboard {

enum class Way {
    Plain,              // every character a key of its own, no modifier
    ShiftForColon,      // US and UK layouts: Shift down, ":", up, Shift up
    ShiftForBoth,       // German layout: "/" is Shift+7 and ":" Shift+"."
    ShiftReleasedFirst, // Shift let go before the ":" key
    AltGr,              // separators with AltGr held (reported as the group switch)
    AltGrAsControlAlt,  // separators with AltGr reported as Control+Alt
    DeadKeyBefore,      // a dead key (no text) pressed and let go before each separator
    InputMethod,        // separators handed over by an input method, after its dead key
    KeyPad,             // Num Lock, then digits and "/" from the key pad; ":" with Shift
};

inline const char* Name(Way way)
{
    switch (way) {
    case Way::Plain: return "plain keys";
    case Way::ShiftForColon: return "Shift for \":\"";
    case Way::ShiftForBoth: return "Shift for \"/\" and \":\"";
    case Way::ShiftReleasedFirst: return "Shift let go before \":\"";
    case Way::AltGr: return "AltGr";
    case Way::AltGrAsControlAlt: return "AltGr as Control+Alt";
    case Way::DeadKeyBefore: return "a dead key before the separator";
    case Way::InputMethod: return "separators from an input method";
    case Way::KeyPad: return "key pad";
    }
    return "?";
}

inline constexpr Way kAllWays[] = {Way::Plain, Way::ShiftForColon,     Way::ShiftForBoth,  Way::ShiftReleasedFirst,
                                   Way::AltGr, Way::AltGrAsControlAlt, Way::DeadKeyBefore, Way::InputMethod,
                                   Way::KeyPad};

// One key event as the keyboard sends it (spontaneous, to the widget that has the keyboard).
inline void Send(QWidget* widget, bool press, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(widget, &event);
}

inline void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    Send(widget, true, key, modifiers, text);
    Send(widget, false, key, modifiers, text);
}

inline int KeyOf(QChar c) { return c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()); }

// The key pressed with Shift held, as a keyboard sends it: Shift's own press and release around it.
inline void Shifted(QWidget* widget, QChar c, bool releaseShiftFirst = false)
{
    const QString text(c);
    Send(widget, true, Qt::Key_Shift, Qt::NoModifier);
    Send(widget, true, KeyOf(c), Qt::ShiftModifier, text);
    if (releaseShiftFirst) {
        Send(widget, false, Qt::Key_Shift, Qt::ShiftModifier);
        Send(widget, false, KeyOf(c), Qt::NoModifier, text);
        return;
    }
    Send(widget, false, KeyOf(c), Qt::ShiftModifier, text);
    Send(widget, false, Qt::Key_Shift, Qt::ShiftModifier);
}

inline void Separator(QWidget* widget, QChar c, Way way)
{
    const QString text(c);
    switch (way) {
    case Way::Plain: Key(widget, KeyOf(c), Qt::NoModifier, text); return;
    case Way::ShiftForColon:
        if (c == ':')
            Shifted(widget, c);
        else
            Key(widget, KeyOf(c), Qt::NoModifier, text);
        return;
    case Way::ShiftForBoth:
        if (c == ':' || c == '/')
            Shifted(widget, c);
        else
            Key(widget, KeyOf(c), Qt::NoModifier, text);
        return;
    case Way::ShiftReleasedFirst:
        if (c == ':')
            Shifted(widget, c, true);
        else
            Key(widget, KeyOf(c), Qt::NoModifier, text);
        return;
    case Way::AltGr:
        if (c == ' ') {
            Key(widget, Qt::Key_Space, Qt::NoModifier, text);
            return;
        }
        Send(widget, true, Qt::Key_AltGr, Qt::NoModifier);
        Key(widget, KeyOf(c), Qt::GroupSwitchModifier, text);
        Send(widget, false, Qt::Key_AltGr, Qt::GroupSwitchModifier);
        return;
    case Way::AltGrAsControlAlt:
        if (c == ' ') {
            Key(widget, Qt::Key_Space, Qt::NoModifier, text);
            return;
        }
        Send(widget, true, Qt::Key_Control, Qt::NoModifier);
        Send(widget, true, Qt::Key_Alt, Qt::ControlModifier);
        Key(widget, KeyOf(c), Qt::ControlModifier | Qt::AltModifier, text);
        Send(widget, false, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        Send(widget, false, Qt::Key_Control, Qt::ControlModifier);
        return;
    case Way::DeadKeyBefore:
        Key(widget, Qt::Key_Dead_Circumflex, Qt::NoModifier, {});
        if (c == ':')
            Shifted(widget, c);
        else
            Key(widget, KeyOf(c), Qt::NoModifier, text);
        return;
    case Way::InputMethod: {
        // The input method keeps the dead key to itself and commits the character it ends in.
        QInputMethodEvent preedit(QStringLiteral("^"), {});
        QApplication::sendEvent(widget, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(widget, &commit);
        return;
    }
    case Way::KeyPad:
        if (c == '/')
            Key(widget, Qt::Key_Slash, Qt::KeypadModifier, text);
        else if (c == ':')
            Shifted(widget, c);
        else
            Key(widget, KeyOf(c), Qt::NoModifier, text);
        return;
    }
}

// Types `text` into `widget` (the widget that has the keyboard) the way given.
inline void Type(QWidget* widget, const QString& text, Way way)
{
    if (way == Way::KeyPad)
        Key(widget, Qt::Key_NumLock, Qt::NoModifier, {});
    for (const QChar c : text) {
        if (c.isDigit())
            Key(widget, KeyOf(c), way == Way::KeyPad ? Qt::KeypadModifier : Qt::NoModifier, QString(c));
        else
            Separator(widget, c, way);
    }
}

// Clicks into the part of a date and time picker that holds character `at`, as a person points at it, and
// types the text there the way given.
inline void TypeIntoPicker(QDateTimeEdit* picker, int at, const QString& text, Way way)
{
    QLineEdit* edit = picker->findChild<QLineEdit*>();
    edit->setCursorPosition(at);
    const QPoint point = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, point);
    Type(picker, text, way);
}

} // namespace keyboard
