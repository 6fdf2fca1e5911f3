#pragma once
// The progress box of a hand-over and of an upload's page reading: no Cancel, shown once the work has
// taken half a second, each step posted from the thread that does the work.
#include "ScheduleHandoverCommand.h"

#include <QMetaObject>
#include <QProgressDialog>
#include <QString>

#include <cstddef>

namespace handoverprogress {

inline void SetUp(QProgressDialog& progress)
{
    progress.setWindowTitle(QString::fromLatin1(ScheduleHandoverCommand::kProgressTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(500);
}

// From the working thread: the box shows step `index` of `count`, named `label`.
inline void Post(QProgressDialog& progress, size_t index, size_t count, const QString& label)
{
    QMetaObject::invokeMethod(
        &progress,
        [&progress, index, count, label] {
            progress.setMaximum(int(count));
            progress.setValue(int(index));
            progress.setLabelText(label);
        },
        Qt::QueuedConnection);
}

} // namespace handoverprogress
