#pragma once
// The private folders the player's benchmarks run their programs in, shared by sorvik_screen_bench,
// sorvik_memory_bench and sorvik_flash_layout_bench.
#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace benchfolders {

// Makes below `work` the folders that screentest::ProgramEnvironment(display, work/ipc, work) points the
// programs at, and "media" for what the run plays, each open to its owner alone; points this process's
// IPC runtime folder at work/ipc. False when the temporary folder itself could not be made.
inline bool MakeWorkFolders(const QTemporaryDir& work)
{
    if (!work.isValid())
        return false;
    for (const char* dir : {"ipc", "tmp", "home", "config", "data", "cache", "runtime", "media"}) {
        QDir().mkpath(work.filePath(dir));
        QFile::setPermissions(work.filePath(dir),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv(ipc::kRuntimeFolderVariable, work.filePath("ipc").toUtf8());
    return true;
}

} // namespace benchfolders
