#include "CDTPicker.h"

#include <QEvent>
#include <QLineEdit>

CDTPicker::CDTPicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
}

bool CDTPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The click has put the cursor into a part by now (which makes it the current section); a part the
    // mouse dragged over stays as the mouse selected it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    return QDateTimeEdit::eventFilter(watched, event);
}
