#pragma once
// A moment of the clock as the system's DateTime, to whole seconds: as the schedules a test makes from the
// clock now name their times (a QDateTime's parts as it holds them: local time for the clock's).
#include "DateTime.h"

#include <QDateTime>

#include <cstdint>

inline DateTime LocalDateTime(const QDateTime& t)
{
    return DateTime::FromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                               t.time().second());
}

// The local date and time of milliseconds since the epoch (QDateTime::currentMSecsSinceEpoch()).
inline DateTime LocalDateTime(int64_t msSinceEpoch) { return LocalDateTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch)); }
