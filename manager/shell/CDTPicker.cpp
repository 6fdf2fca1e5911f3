#include "CDTPicker.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

CDTPicker::CDTPicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
}

void CDTPicker::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool digit = plain && text.size() == 1 && text.at(0).isDigit();
    const bool separator = plain && text.size() == 1 && text.at(0).isPrint() && !text.at(0).isLetterOrNumber();
    if (separator && m_movedOn) {
        // The part is already the one after the separator.
        m_movedOn = false;
        event->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(event);
    m_movedOn = digit && currentSectionIndex() != before;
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
