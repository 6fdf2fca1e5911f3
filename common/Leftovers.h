#pragma once
// Files and folders that a process keeps only while it runs (a schedule's draft and its journal, a
// program's private temporary folder) carry the process id in their names: "<prefix>-<pid>-<random>".
// A process killed before it removed them leaves them behind; the next start sweeps those whose process
// is gone. Whatever belongs to a running process (or to a process of another user, or has a name of
// another form) is kept.
#include <string>

namespace leftovers {

// The name pattern for mkstemp/mkdtemp in `folder`: "<folder>/<prefix>-<this process's id>-XXXXXX".
std::string OwnTemplate(const std::string& folder, const std::string& prefix);

// The process id in a name "<prefix>-<pid>-…"; 0 when the name has another form.
int OwnerOf(const std::string& name, const std::string& prefix);

// Whether no process of that id runs.
bool ProcessIsGone(int pid);

// Removes the entries of `folder` named "<prefix>-<pid>-…" whose process is gone: files, and folders
// with everything in them (only this user's, never a symbolic link followed). Returns how many went.
int Sweep(const std::string& folder, const std::string& prefix);

} // namespace leftovers
