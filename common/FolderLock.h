#pragma once
// A folder held by one running program: an exclusive lock (flock) on a lock file in the folder itself,
// so that it holds against every process that opens the folder, whichever user, session or runtime
// folder it runs with, and on a network file system that passes locks on, whichever machine. The
// kernel lets the lock go when its holder ends, however it ends: the file left behind holds nothing.
// The descriptor is closed on exec, so a program the holder starts never keeps the folder.
#include <string>

class FolderLock {
public:
    enum class Result {
        Held,        // this process holds the folder now
        Taken,       // another holds it
        Unavailable, // the lock file cannot be made or opened, or its file system does not lock
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock file `name` of `folder` without waiting; made readable by everyone when it is made
    // here (whoever may start a program on the folder must be able to lock it). Unavailable says why in
    // `error`. A lock held already is kept (Held).
    Result Take(const std::string& folder, const std::string& name, std::string* error = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
