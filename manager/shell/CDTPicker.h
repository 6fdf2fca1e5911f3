#pragma once
// The date and time picker of the manager's dialogs: "yyyy/MM/dd HH:mm:ss" with a calendar drop-down. A
// click on a part of the date or time selects that part, so digits typed next go into it (as after the
// arrow keys), not beside the text that is there. A date or time typed whole with its separators
// ("2026/12/15 23:59:00", "22:45:30") gives what was typed: a part that its digits filled moves on to the
// next by itself, and the separator typed after it then stays where it is instead of passing that part
// over. What a keyboard sends around a separator leaves that alone: the Shift that ":" needs, AltGr, a
// dead key, Num Lock, and a separator or digit that an input method (a compose sequence) hands over
// counts as typed.
#include <QDateTimeEdit>

class CDTPicker : public QDateTimeEdit {
public:
    explicit CDTPicker(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The last key was a digit that filled its part, and the picker moved on to the next part.
    bool m_movedOn = false;
};
