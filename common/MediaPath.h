#pragma once
// How the suite tells a stored file path from a web address: a text is a file path when it is absolute
// (starts with '/') or holds a backslash, and an address when it holds "://". The file name of a path
// is the part after its last '/' or '\'. A "file:" address names a local file too: LocalFileOf tells
// which, so that no file address passes where a path would be checked.
#include <optional>
#include <string>

namespace mediapath {

bool IsFilePath(const std::string& text);
bool IsAddress(const std::string& text);
std::string FileName(const std::string& path);
// Joins folder and name with '/', without doubling a separator.
std::string Join(const std::string& folder, const std::string& name);
// A name that may become one file name: not empty, no '/', '\', control characters, and not "." or "..".
bool IsSafeFileName(const std::string& name);

// The text with every "%XX" (two hex digits) turned into its byte; any other '%' stays.
std::string PercentDecoded(const std::string& text);
// Whether the text, leading blanks aside, is a "file:" address (any case, with or without "//").
bool IsFileUrl(const std::string& text);
// The local path a "file:" address names, percent-decoded: "file:///srv/a%20b.png" and
// "file://localhost/srv/a b.png" give "/srv/a b.png". Empty when the address names no local file (a
// host other than localhost, no absolute path, a NUL after decoding).
std::string FileUrlPath(const std::string& text);
// The local file a stored text names, or nothing when it names none: a file path (IsFilePath) is
// itself, a file address gives its path (empty when it names no local file), a web address or a bare
// name gives nothing.
std::optional<std::string> LocalFileOf(const std::string& text);

} // namespace mediapath
