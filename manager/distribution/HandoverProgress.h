#pragma once
// The progress box of a hand-over and of an upload's page reading: no Cancel, shown once the work has
// taken half a second, each step posted from the thread that does the work.
#include "QueuedCalls.h"
#include "ScheduleHandoverCommand.h"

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

// From the working thread: the box shows step `index` of `count`, named `label`. `toProgress` was made
// for `progress` (QueuedCalls(&progress)); a step that comes after the box went is dropped.
inline void Post(const QueuedCalls& toProgress, QProgressDialog& progress, size_t index, size_t count,
                 const QString& label)
{
    toProgress.Queue([&progress, index, count, label] {
        progress.setMaximum(int(count));
        progress.setValue(int(index));
        progress.setLabelText(label);
    });
}

} // namespace handoverprogress
