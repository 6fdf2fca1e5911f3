/*
 * Decides whether a closed gate lets paths and addresses through, and with what text. Each local
 * path goes through RealPath (made absolute, with links and ".." resolved) and must then lie
 * strictly inside one of the roots, which were resolved the same way when the gate was built.
 * Network addresses pass or fail by their scheme.
 */
#include "LocalFileGate.h"

#include "MediaPath.h"
#include "PageAddress.h"

#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Resolves what exists of the path (links, "..") and keeps the rest as written.
fs::path RealPath(const std::string& path)
{
    std::error_code ec;
    // A relative path is taken from the current working folder; any filesystem error gives the
    // empty path, which callers treat as refused.
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return {};
    fs::path real = fs::weakly_canonical(absolute, ec);
    return ec ? fs::path() : real.lexically_normal();
}

// Strictly inside: the folder itself is no file of it.
bool Inside(const fs::path& file, const fs::path& folder)
{
    // The check goes element by element: the folder /srv/Data admits /srv/Data/a.png, but not
    // /srv/DataX/a.png (an element differs) and not /srv/Data itself (nothing is left).
    auto f = file.begin();
    for (auto p = folder.begin(); p != folder.end(); ++p) {
        if (p->empty())
            continue; // a trailing separator
        if (f == file.end() || *f != *p)
            return false;
        ++f;
    }
    // A file that ends in a separator leaves only an empty element here, which does not count as a
    // file inside the folder.
    return f != file.end() && !f->empty();
}

std::string SchemeOf(const std::string& text)
{
    return QUrl(QString::fromStdString(text)).scheme().toLower().toStdString();
}

} // namespace

// m_open is false even when no root resolves, so an empty or wholly unresolvable list refuses
// every local file.
LocalFileGate::LocalFileGate(const std::vector<std::string>& roots) : m_open(false)
{
    // A root that cannot be resolved admits nothing; the gate stays closed all the same.
    for (const std::string& root : roots) {
        const fs::path real = root.empty() ? fs::path() : RealPath(root);
        if (!real.empty())
            m_roots.push_back(real.string());
    }
}

std::optional<std::string> LocalFileGate::Resolved(const std::string& path) const
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    const fs::path real = RealPath(path);
    if (real.empty())
        return std::nullopt;
    for (const std::string& root : m_roots)
        if (Inside(real, fs::path(root)))
            return real.string();
    return std::nullopt;
}

bool LocalFileGate::Admits(const std::string& path) const { return IsOpen() || Resolved(path).has_value(); }

bool LocalFileGate::AdmitsUrl(const QUrl& url) const
{
    // Only file URLs are checked; http, data and every other scheme pass here.
    if (IsOpen() || !url.isLocalFile())
        return true;
    return Admits(url.toLocalFile().toStdString());
}

std::optional<std::string> LocalFileGate::File(const std::string& text) const
{
    if (IsOpen() || text.empty())
        return text;
    if (const std::optional<std::string> local = mediapath::LocalFileOf(text))
        return Resolved(*local);
    if (mediapath::IsAddress(text)) {
        static const std::vector<std::string> network = {"http", "https", "rtsp", "rtmp", "rtp", "udp", "mms"};
        const std::string scheme = SchemeOf(text);
        if (std::find(network.begin(), network.end(), scheme) != network.end())
            return text;
        return std::nullopt;
    }
    return Resolved(text);
}

std::optional<std::string> LocalFileGate::Page(const std::string& address) const
{
    if (IsOpen() || address.empty())
        return address;
    if (mediapath::IsFileUrl(address))
        return File(address);
    const QUrl url = pageaddress::ToUrl(address);
    // Reached only for whitespace-only text, which passes unchanged like the empty text above.
    if (url.isEmpty())
        return address;
    if (url.isLocalFile())
        return Resolved(url.toLocalFile().toStdString());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return address;
    if (scheme == QLatin1String("about") && url.path() == QLatin1String("blank"))
        return address;
    return std::nullopt;
}
