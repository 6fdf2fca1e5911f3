#pragma once
// Files and folders that a process keeps only while it runs (a schedule's draft and its journal, a
// program's private temporary folder) carry the process id in their names: "<prefix>-<pid>-<random>".
// A process killed before it removed them leaves them behind; the next start sweeps those whose process
// is gone. Whatever belongs to a running process (or to a process of another user, or has a name of
// another form) is kept.
#include <functional>
#include <string>

namespace leftovers {

// The name pattern for mkstemp/mkdtemp in `folder`: "<folder>/<prefix>-<this process's id>-XXXXXX".
std::string OwnTemplate(const std::string& folder, const std::string& prefix);

// The process id in a name "<prefix>-<pid>-…"; 0 when the name has another form.
int OwnerOf(const std::string& name, const std::string& prefix);

// Whether no process of that id runs: there is none, or it has ended and only its parent's wait for it is
// left (it will never touch its files again).
bool ProcessIsGone(int pid);

// Removes the entries of `folder` named "<prefix>-<pid>-…" whose process is gone: files, and folders
// with everything in them (only this user's, never a symbolic link followed). Returns how many went.
int Sweep(const std::string& folder, const std::string& prefix);

// Whether a process has the file open (among the processes this one may look into: all of them for
// root, the user's own otherwise, which are the only ones that write the user's files).
bool IsOpenByAProcess(const std::string& path);

// For temporaries whose names do not carry their process (a file's replacement "<file>.XXXXXX"): removes
// the files of `folder` whose names `matches`, that are this user's regular files, unchanged for
// `quiet_s` seconds and open in no process. A writer holds its temporary open until it is complete and
// renames it at once, so only what a dead process left goes. Returns how many went.
int SweepUnused(const std::string& folder, const std::function<bool(const std::string&)>& matches, int quiet_s);

} // namespace leftovers
