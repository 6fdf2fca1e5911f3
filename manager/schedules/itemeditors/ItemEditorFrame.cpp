/*
 * Builds and fills the two date-time pickers every item editor shows, and the "Time" group that
 * holds them. Show puts the values' start and end parts into the pickers. ReadStart writes only
 * the start picker back into the values. ItemTimeGroup lays the pickers and the duration edit out
 * and keeps the disabled end picker following start + duration while the operator edits.
 */
#include "ItemEditorFrame.h"

#include "CDTPicker.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace {
QDateTime ToQDateTime(const DateTime& t)
{
    // Out-of-range parts give an invalid QDate or QTime, and so an invalid QDateTime, rather than
    // a corrected one.
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}
} // namespace

ItemTimePickers::ItemTimePickers(QWidget* parent)
{
    m_start = new CDTPicker(parent);
    m_start->setObjectName(QStringLiteral("1071"));
    m_end = new CDTPicker(parent);
    m_end->setObjectName(QStringLiteral("1072"));
    m_end->setEnabled(false); // the end is always start + duration
}

void ItemTimePickers::Show(const ZoneItemEditorValues& v)
{
    m_start->setDateTime(ToQDateTime(v.Start()));
    // The end parts sit in the same order SetEnd writes them: year, month and day at 6 to 8,
    // minute at 9, hour at 10 and second at 11.
    m_end->setDateTime(
        ToQDateTime(DateTime::FromParts(v.times[6], v.times[7], v.times[8], v.times[10], v.times[9], v.times[11])));
}

void ItemTimePickers::ReadStart(ZoneItemEditorValues& v) const
{
    const QDate d = m_start->date();
    const QTime t = m_start->time();
    v.SetStart(DateTime::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

QGroupBox* ItemTimeGroup(QWidget* parent, const ItemTimePickers& times, QWidget* duration, const char* durationLabel)
{
    auto* time = new QGroupBox(QStringLiteral("Time"), parent);
    auto* tl = new QGridLayout(time);
    tl->addWidget(new QLabel(QStringLiteral("Start Time"), time), 0, 0);
    tl->addWidget(times.Start(), 0, 1);
    tl->addWidget(new QLabel(QStringLiteral("End Time"), time), 1, 0);
    tl->addWidget(times.End(), 1, 1);
    tl->addWidget(new QLabel(QString::fromLatin1(durationLabel), time), 2, 0);
    tl->addWidget(duration, 2, 1);
    // The end is never read back (it is always start + duration), but it shows what the item will be.
    if (auto* spin = qobject_cast<QSpinBox*>(duration)) {
        QDateTimeEdit* start = times.Start();
        QDateTimeEdit* end = times.End();
        // For a start of 10:00:00 and a spin of 90, the end shows 10:01:30.
        const auto follow = [start, end, spin] { end->setDateTime(start->dateTime().addSecs(spin->value())); };
        // The group is the connections' context, so they end when the group is destroyed.
        QObject::connect(start, &QDateTimeEdit::dateTimeChanged, time, follow);
        QObject::connect(spin, &QSpinBox::valueChanged, time, follow);
    }
    return time;
}
