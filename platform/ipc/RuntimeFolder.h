#pragma once
// Where window endpoints live: the folder named by SUITE_IPC_DIR when set (tests give each run a
// private one), else $XDG_RUNTIME_DIR when it is a private folder of the user, else a private folder
// made under a name nobody can guess in the temporary folder ($TMPDIR, else /tmp). Every program of
// the user finds that last one through a note in the user's own cache folder
// (${XDG_CACHE_HOME:-~/.cache}/signage-suite/runtime-folder; that folder is the user's and nobody else may
// change it), written under a lock; a noted folder that is gone or no longer private is replaced by a new one. The folder must be a directory owned by the
// user with no access for group or others; a missing SUITE_IPC_DIR is created with mode 0700.
#include <cstddef>
#include <string>

namespace ipc {

inline constexpr const char* kRuntimeFolderVariable = "SUITE_IPC_DIR";
// The note that names the fallback folder, in the user's cache folder.
inline constexpr const char* kRuntimeFolderNote = "signage-suite/runtime-folder";

// The folder, or an empty text with the reason in `error`.
std::string RuntimeFolder(std::string* error = nullptr);

// A class name may become a file name: letters, digits, '_', '-' and '.', not starting with '.',
// at most 64 characters.
bool IsValidClassName(const std::string& className);

// Whose endpoints a program's are: a scheduler and the player it starts belong to their scheduler
// folder, a manager and its preview's player to its base folder. The owner is a tag of the folder's
// absolute path in SUITE_IPC_OWNER, which the programs a process starts inherit; every endpoint path
// of the process carries it ("<class>@<tag>"), so that programs of two folders of one user never
// reach each other's windows. Without it (a program started on its own, a test) the plain class name
// is the path.
inline constexpr const char* kEndpointOwnerVariable = "SUITE_IPC_OWNER";

// The tag of a folder: 16 hexadecimal digits of a hash of its absolute path, links resolved.
std::string EndpointOwnerTag(const std::string& folder);

// Makes this process's endpoints (and those of the programs it starts from now on) the folder's.
void UseEndpointsOf(const std::string& folder);

// Why a window's endpoint could not be had, for a caller whose words depend on it.
enum class EndpointProblem {
    None,
    Taken,       // another live window of the class has it
    PathTooLong, // its path is longer than a socket's path may be (kEndpointPathMost)
    Other,       // the folder, the name, the system: the error text says
};

// The longest path a socket may have: the address's 108 bytes less the closing NUL.
inline constexpr size_t kEndpointPathMost = 107;

// The socket path of a window class, or an empty text with the reason in `error` (and its kind in
// `problem`). A path too long says so, with its length, the limit and which variable to shorten.
std::string EndpointPath(const std::string& className, std::string* error = nullptr,
                         EndpointProblem* problem = nullptr);

} // namespace ipc
