#include "ItemEditorFrame.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace {
constexpr const char* kPickerFormat = "yyyy/MM/dd HH:mm:ss";

QDateTime ToQDateTime(const DateTime& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}
} // namespace

ItemTimePickers::ItemTimePickers(QWidget* parent)
{
    m_start = new QDateTimeEdit(parent);
    m_start->setObjectName(QStringLiteral("1071"));
    m_end = new QDateTimeEdit(parent);
    m_end->setObjectName(QStringLiteral("1072"));
    for (QDateTimeEdit* p : {m_start, m_end}) {
        p->setDisplayFormat(QString::fromLatin1(kPickerFormat));
        p->setCalendarPopup(true);
    }
    m_end->setEnabled(false); // the end is always start + duration
}

void ItemTimePickers::Show(const ZoneItemEditorValues& v)
{
    m_start->setDateTime(ToQDateTime(v.Start()));
    m_end->setDateTime(
        ToQDateTime(DateTime::FromParts(v.times[6], v.times[7], v.times[8], v.times[10], v.times[9], v.times[11])));
}

void ItemTimePickers::ReadStart(ZoneItemEditorValues& v) const
{
    const QDate d = m_start->date();
    const QTime t = m_start->time();
    v.SetStart(DateTime::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

QSpinBox* DurationSpin(QWidget* parent, const char* id, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(id));
    s->setRange(low, high);
    return s;
}

ItemTimeGroup MakeItemTimeGroup(QWidget* parent, const ItemTimePickers& times, const char* durationId, int durationLow)
{
    ItemTimeGroup g;
    g.box = new QGroupBox(QStringLiteral("Time"), parent);
    auto* layout = new QGridLayout(g.box);
    g.duration = DurationSpin(g.box, durationId, durationLow, 9999);
    layout->addWidget(new QLabel(QStringLiteral("Start Time"), g.box), 0, 0);
    layout->addWidget(times.Start(), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("End Time"), g.box), 1, 0);
    layout->addWidget(times.End(), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Duration"), g.box), 2, 0);
    layout->addWidget(g.duration, 2, 1);
    return g;
}
