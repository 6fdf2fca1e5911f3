#pragma once
// Which local files a player may open for the records it receives. A player started by the scheduler
// opens files only inside its roots (the scheduler folder's Data and its own temporary folder), links
// resolved, so no record, and no page a record shows, can show another file of the display computer.
// The manager's preview starts the player without roots: the gate is open and everything passes as it is.
#include <optional>
#include <string>
#include <vector>

class QUrl;

class LocalFileGate {
public:
    // Open: every text passes unchanged.
    LocalFileGate() = default;
    // Closed to everything outside `roots` (folders; made absolute and resolved now).
    explicit LocalFileGate(const std::vector<std::string>& roots);

    bool IsOpen() const { return m_open; }

    // Whether a local file lies inside a root, links resolved (always, when open). A relative path is
    // taken from the working folder.
    bool Admits(const std::string& path) const;
    // Whether a web view may request this address: anything but a file address outside the roots.
    bool AdmitsUrl(const QUrl& url) const;

    // A record's file (picture, background, video, movie, feed): the text to open, or nothing when it is
    // refused. Closed, a file path, relative path or file address gives the file's resolved path inside
    // a root; a network address (http, https, rtsp, rtmp, rtp, udp, mms) passes as it is; any other
    // address is refused.
    std::optional<std::string> File(const std::string& text) const;
    // A web page's address, read as the web views read it (a bare name is a web address): a local file
    // as File, a web address (http, https) or about:blank as it is; any other address is refused.
    std::optional<std::string> Page(const std::string& address) const;

private:
    std::optional<std::string> Resolved(const std::string& path) const;

    bool m_open = true;
    std::vector<std::string> m_roots;
};
