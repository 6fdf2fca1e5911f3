#pragma once
// How the suite tells a stored file path from a web address: a text is a file path when it is absolute
// (starts with '/') or holds a backslash, and an address when it holds "://". The file name of a path
// is the part after its last '/' or '\'.
#include <string>

namespace mediapath {

bool IsFilePath(const std::string& text);
bool IsAddress(const std::string& text);
std::string FileName(const std::string& path);
// Joins folder and name with '/', without doubling a separator.
std::string Join(const std::string& folder, const std::string& name);
// A name that may become one file name: not empty, no '/', '\', control characters, and not "." or "..".
bool IsSafeFileName(const std::string& name);

} // namespace mediapath
