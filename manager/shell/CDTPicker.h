#pragma once
// The date and time picker of the manager's dialogs: "yyyy/MM/dd HH:mm:ss" with a calendar drop-down. A
// click on a part of the date or time selects that part, so digits typed next go into it (as after the
// arrow keys), not beside the text that is there.
#include <QDateTimeEdit>

class CDTPicker : public QDateTimeEdit {
public:
    explicit CDTPicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
