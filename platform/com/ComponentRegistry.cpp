/*
 * Keeps keys and values in an INI-like text file. Lines of the form "[key]" open sections,
 * "name=value" lines fill them, "@" names the default value, and lines starting with ";" or "#"
 * are comments. Every read parses the whole file into Contents, a map from the case-folded key to
 * the section with its first-seen spelling. Every write goes through modify, which takes an flock
 * on a side ".lock" file, re-reads the file, applies a change and rewrites it atomically. find
 * walks searchPaths in order, and the helpers at the end build the conventional CLSID, Filter and
 * extension keys on top of it.
 */
#include "ComponentRegistry.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace com {

// Turns a key into its map index. "/" and "\" both become "\", leading and doubled separators are
// dropped, trailing ones are trimmed and ASCII capitals are lowered. For example, "/CLSID//{AB}/"
// folds to "clsid\{ab}". Other bytes pass through unchanged.
std::string foldKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    bool lastSlash = false;
    for (char c : key) {
        if (c == '/')
            c = '\\';
        if (c == '\\') {
            if (lastSlash || out.empty())
                continue;
            lastSlash = true;
        } else {
            lastSlash = false;
        }
        out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// Does the same separator clean-up as foldKey without lowering case. It gives the spelling stored
// in Section::key, which therefore has the same length as its folded form.
static std::string normaliseKey(std::string_view key)
{
    std::string out;
    bool lastSlash = false;
    for (char c : key) {
        if (c == '/')
            c = '\\';
        if (c == '\\') {
            if (lastSlash || out.empty())
                continue;
            lastSlash = true;
        } else {
            lastSlash = false;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// Letter case is ignored. Because the raw sizes must match first, names that differ only in
// separators do not compare equal.
static bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && foldKey(a) == foldKey(b);
}

fs::path ComponentRegistry::userPath()
{
    fs::path base;
    // XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise HOME/.config is used, and
    // with neither set, the temporary folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = fs::temp_directory_path();
    return base / "signage-suite" / FileName;
}

fs::path ComponentRegistry::writePath()
{
    if (const char* env = std::getenv(EnvironmentVariable); env && *env)
        return env;
    return userPath();
}

std::vector<fs::path> ComponentRegistry::searchPaths()
{
    // The environment variable replaces both files. When /proc/self/exe cannot be read, only the
    // per-user file is searched.
    if (const char* env = std::getenv(EnvironmentVariable); env && *env)
        return {fs::path(env)};
    std::vector<fs::path> paths;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        paths.push_back(exe.parent_path() / FileName);
    paths.push_back(userPath());
    return paths;
}

ComponentRegistry::ComponentRegistry(fs::path file) : m_file(std::move(file)) {}

// Reverses escape: a backslash followed by n or r gives a newline or carriage return, and followed
// by any other character gives that character, so a doubled backslash reads as one. A lone
// backslash at the very end is kept.
static std::string unescape(std::string_view v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

// Backslash, newline and carriage return become two-character escapes, so every value stays on its
// one line.
static std::string escape(std::string_view v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

ComponentRegistry::Contents ComponentRegistry::parse(std::string_view text)
{
    Contents contents;
    Section* current = nullptr;
    size_t pos = 0;
    // The <= lets a last line without a newline still be read. Text ending in a newline yields one
    // extra empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            // A header with no "]" or nothing between the brackets, such as "[]", ends the current
            // section. The value lines after it are then dropped rather than joined to the section
            // before.
            if (close == std::string_view::npos || close < 2) {
                current = nullptr;
                continue;
            }
            std::string key = normaliseKey(line.substr(1, close - 1));
            // Headers that fold alike merge into one section, which keeps the first spelling.
            auto& s = contents[foldKey(key)];
            if (s.key.empty())
                s.key = key;
            current = &s;
            continue;
        }
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        std::string name(line.substr(0, eq));
        // "@" in the file stands for the default value, whose name is empty.
        if (name == "@")
            name.clear();
        std::string value = unescape(line.substr(eq + 1));
        // A name given twice keeps its first position but takes the last value.
        auto it = std::find_if(current->values.begin(), current->values.end(),
                               [&](auto& p) { return equalsNoCase(p.first, name); });
        if (it != current->values.end())
            it->second = value;
        else
            current->values.emplace_back(name, value);
    }
    return contents;
}

std::string ComponentRegistry::format(const Contents& contents)
{
    std::string out = "; Component registry of the signage suite: written by suite-regsvr and the plug-ins.\n";
    // Sections are written in map order, by folded key, so a rewrite sorts them and keeps no
    // comment but this header line.
    for (auto& [folded, s] : contents) {
        out += "\n[" + s.key + "]\n";
        for (auto& [name, value] : s.values)
            out += (name.empty() ? std::string("@") : name) + "=" + escape(value) + "\n";
    }
    return out;
}

ComponentRegistry::Contents ComponentRegistry::load() const
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

std::optional<std::string> ComponentRegistry::value(std::string_view key, std::string_view name) const
{
    auto contents = load();
    auto it = contents.find(foldKey(key));
    if (it == contents.end())
        return std::nullopt;
    for (auto& [n, v] : it->second.values)
        if (equalsNoCase(n, name))
            return v;
    return std::nullopt;
}

bool ComponentRegistry::hasKey(std::string_view key) const
{
    auto contents = load();
    std::string k = foldKey(key);
    // A key exists when it has a section or when any section lies below it, so "CLSID" is found
    // when only "CLSID\{...}\InprocServer32" is written. The "\" check stops "clsid2" from
    // counting as below "clsid".
    if (contents.count(k))
        return true;
    for (auto& [folded, s] : contents)
        if (folded.size() > k.size() && folded.compare(0, k.size(), k) == 0 && folded[k.size()] == '\\')
            return true;
    return false;
}

std::vector<std::string> ComponentRegistry::subkeys(std::string_view key) const
{
    auto contents = load();
    std::string k = foldKey(key);
    std::vector<std::string> out;
    for (auto& [folded, s] : contents) {
        if (folded.size() <= k.size() + 1 || folded.compare(0, k.size(), k) != 0 || folded[k.size()] != '\\')
            continue;
        // Works because Section::key and its folded form have equal lengths. For "Media Type" and
        // the section "Media Type\Extensions\.ts", the folded form has 25 characters and the key
        // 10, so the last 14 characters give "Extensions\.ts" and the child "Extensions".
        std::string rest = s.key.substr(s.key.size() - (folded.size() - k.size() - 1));
        std::string child = rest.substr(0, rest.find('\\'));
        if (std::none_of(out.begin(), out.end(), [&](auto& c) { return equalsNoCase(c, child); }))
            out.push_back(child);
    }
    return out;
}

namespace {
// Holds an exclusive flock for its lifetime, retrying when a signal interrupts the wait. The lock
// sits on a separate ".lock" file because each write replaces the data file by rename, and a lock
// on the replaced file would not bind writers that open the new one.
class FileLock {
public:
    explicit FileLock(const fs::path& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
} // namespace

HRESULT ComponentRegistry::modify(const std::function<bool(Contents&)>& change)
{
    std::error_code ec;
    // Errors here are not checked. If the folder cannot be made, opening the lock file fails and
    // REGDB_E_WRITEREGDB is returned.
    if (m_file.has_parent_path())
        fs::create_directories(m_file.parent_path(), ec);
    FileLock lock(fs::path(m_file.string() + ".lock"));
    if (!lock.ok())
        return REGDB_E_WRITEREGDB;
    // Reading under the lock means concurrent writers each see the other's changes instead of one
    // overwriting the other.
    Contents contents = load();
    // A change that reports nothing done leaves the file untouched and yields S_FALSE.
    if (!change(contents))
        return S_FALSE;
    if (!atomicfile::WriteFile(m_file.string(), format(contents)))
        return REGDB_E_WRITEREGDB;
    return S_OK;
}

HRESULT ComponentRegistry::setValue(std::string_view key, std::string_view name, std::string_view value)
{
    // A key that normalises to empty, such as "\" or "", is refused. The first spelling written
    // for a key is kept by later writes that fold alike.
    std::string k = normaliseKey(key);
    if (k.empty())
        return E_INVALIDARG;
    return modify([&](Contents& c) {
        auto& s = c[foldKey(k)];
        if (s.key.empty())
            s.key = k;
        auto it = std::find_if(s.values.begin(), s.values.end(), [&](auto& p) { return equalsNoCase(p.first, name); });
        if (it != s.values.end())
            it->second = std::string(value);
        else
            s.values.emplace_back(std::string(name), std::string(value));
        return true;
    });
}

HRESULT ComponentRegistry::deleteKey(std::string_view key)
{
    std::string k = foldKey(key);
    if (k.empty())
        return E_INVALIDARG;
    return modify([&](Contents& c) {
        bool any = false;
        for (auto it = c.begin(); it != c.end();) {
            const std::string& f = it->first;
            // Removes the key and every key below it, so "a\b" goes with "a" but "ab" does not.
            if (f == k || (f.size() > k.size() && f.compare(0, k.size(), k) == 0 && f[k.size()] == '\\')) {
                it = c.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any;
    });
}

std::optional<std::string> ComponentRegistry::find(std::string_view key, std::string_view name, fs::path* foundIn)
{
    // The first file holding the value wins, so the set installed beside the program overrides the
    // per-user file. foundIn tells CoGetClassObject which file to resolve relative paths against.
    for (auto& path : searchPaths()) {
        if (auto v = ComponentRegistry(path).value(key, name)) {
            if (foundIn)
                *foundIn = path;
            return v;
        }
    }
    return std::nullopt;
}

std::string classKey(const CLSID& clsid) { return "CLSID\\" + toString(clsid); }
std::string serverKey(const CLSID& clsid) { return classKey(clsid) + "\\InprocServer32"; }
std::string filterKey(const CLSID& clsid) { return "Filter\\" + toString(clsid); }

// Adds a dot only when the text has none, so "mkv" and ".mkv" give the same key.
static std::string dotted(std::string_view extension)
{
    std::string e(extension);
    if (e.find('.') == std::string::npos)
        e.insert(e.begin(), '.');
    return e;
}

std::string extensionKey(std::string_view extension) { return "Media Type\\Extensions\\" + dotted(extension); }

std::optional<CLSID> sourceFilterForExtension(std::string_view extension)
{
    if (extension.empty() || extension == ".")
        return std::nullopt;
    auto v = ComponentRegistry::find(extensionKey(extension), "Source Filter");
    if (!v)
        return std::nullopt;
    return fromString(*v);
}

HRESULT RegisterSourceExtension(std::string_view extension, REFCLSID clsid)
{
    if (extension.empty())
        return E_INVALIDARG;
    HRESULT h = ComponentRegistry(ComponentRegistry::writePath())
                    .setValue(extensionKey(extension), "Source Filter", toString(clsid));
    // Any failure is reported as E_FAIL.
    return FAILED(h) ? E_FAIL : S_OK;
}

HRESULT UnregisterSourceExtension(std::string_view extension)
{
    if (extension.empty())
        return E_INVALIDARG;
    HRESULT h = ComponentRegistry(ComponentRegistry::writePath()).deleteKey(extensionKey(extension));
    // S_FALSE, when there was nothing to remove, is not a failure and so comes back as S_OK.
    return FAILED(h) ? E_FAIL : S_OK;
}

} // namespace com
