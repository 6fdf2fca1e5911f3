#include "FtpUpload.h"

#include "TextRules.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kPartMarker = ".part-";
constexpr size_t kPartRandom = 6;
// A folder listing is read up to this much; names past it are not looked at.
constexpr size_t kListingCap = 4u << 20;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Commands = std::unique_ptr<curl_slist, ListDeleter>;

void Append(Commands& list, const std::string& command)
{
    curl_slist* grown = curl_slist_append(list.get(), command.c_str());
    if (grown) {
        list.release();
        list.reset(grown);
    }
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string Escaped(const std::string& part)
{
    char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// "ftp://host:port/" followed by the escaped folders of `folder`, each with a "/" behind it.
std::string FolderUrl(const FtpServer& server, const std::string& folder)
{
    std::string url = "ftp://" + server.host + ":" + std::to_string(server.port) + "/";
    for (const std::string& part : Split(folder))
        url += Escaped(part) + "/";
    return url;
}

std::string RandomPart()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
    std::string out;
    for (size_t i = 0; i < kPartRandom; ++i)
        out.push_back(kChars[pick(random)]);
    return out;
}

struct Transfer {
    std::FILE* file = nullptr;
    const FtpUploadEvents* events = nullptr;
    uint64_t total = 0;
};

bool Aborted(const FtpUploadEvents& events) { return events.abort && events.abort->load(); }

size_t ReadFile(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (Aborted(*t->events))
        return CURL_READFUNC_ABORT;
    return std::fread(buffer, size, count, t->file);
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    if (Aborted(*t->events))
        return 1;
    if (t->events->progress)
        t->events->progress(static_cast<uint64_t>(ulnow), t->total);
    return 0;
}

int AbortOnly(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return Aborted(*static_cast<const FtpUploadEvents*>(user)) ? 1 : 0;
}

size_t CollectListing(char* data, size_t size, size_t count, void* user)
{
    auto* listing = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (listing->size() < kListingCap)
        listing->append(data, std::min(bytes, kListingCap - listing->size()));
    return bytes;
}

// The first libcurl release that ends an upload's TLS data connection only after the server has read
// all of it. Before it, a TLS 1.3 data connection can be closed under the server's last read (the
// server answers 426 and keeps a cut file); TLS 1.2 does not lose the end.
constexpr unsigned kTls13SafeUploadsFrom = 0x080a01; // 8.10.1

bool TlsCappedAt12()
{
    static const bool capped = FtpTls13Unsafe(curl_version_info(CURLVERSION_NOW)->version_num);
    return capped;
}

void Common(CURL* c, const FtpServer& server, const std::string& url, const FtpLimits& limits, char* errors)
{
    errors[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(server.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, server.caFile.c_str());
    const long tlsMinimum = CURL_SSLVERSION_TLSv1_2;
    const long tlsMaximum = TlsCappedAt12() ? long{CURL_SSLVERSION_MAX_TLSv1_2} : long{CURL_SSLVERSION_MAX_NONE};
    curl_easy_setopt(c, CURLOPT_SSLVERSION, tlsMinimum | tlsMaximum);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.lowSpeedTime_s);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTime_s);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, server.binary ? 0L : 1L);
    // PASV only: after a data connection that EPSV named fails, this libcurl asks again with PASV while
    // the server's answer to the next command is still on its way, and the control connection is out of
    // step from then on. Every server that runs on a display unit knows PASV (units are IPv4).
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);
    if (!server.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
}

std::string Detail(CURLcode code, const char* errors)
{
    std::string text = errors && *errors ? errors : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ErrorText(CURLcode code, const char* errors, const FtpServer& server)
{
    const std::string detail = Detail(code, errors);
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return "the server does not offer TLS (FTPS is required: plain FTP to display units is off)";
    case CURLE_LOGIN_DENIED: return "the server refused the log-on (user name or password)";
    case CURLE_PEER_FAILED_VERIFICATION: return "the server's certificate is not trusted (" + detail + ")";
    case CURLE_SSL_CACERT_BADFILE: return "the trusted certificate file cannot be used (" + detail + ")";
    case CURLE_SSL_CONNECT_ERROR: return "the TLS handshake with the server failed (" + detail + ")";
    case CURLE_COULDNT_CONNECT:
        return "no connection to " + server.host + " port " + std::to_string(server.port) + " (" + detail + ")";
    default: return detail;
    }
}

// The names of a folder listing (one a line; a name given with its folder counts by its last part).
std::vector<std::string> ListedNames(const std::string& listing)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto slash = line.find_last_of('/');
        if (slash != std::string::npos)
            line = line.substr(slash + 1);
        if (!line.empty())
            names.push_back(line);
        start = end + 1;
    }
    return names;
}

// Lists the names in `folder` (below the log-on folder), those that begin with "." too: a server that
// hides them from a plain listing (vsftpd) shows them to "NLST -a"; one that takes "-a" for a name
// (pyftpdlib) shows them anyway. With `events`, their abort flag ends it.
CURLcode ListFolder(CURL* c, const FtpServer& server, const std::string& folder, const FtpLimits& limits,
                    const FtpUploadEvents* events, std::vector<std::string>& names, char* errors)
{
    CURLcode rc = CURLE_OK;
    for (const char* request : {"NLST -a", "NLST"}) {
        curl_easy_reset(c);
        std::string listing;
        Common(c, server, FolderUrl(server, folder), limits, errors);
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectListing);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
        if (events) {
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, AbortOnly);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, events);
        }
        rc = curl_easy_perform(c);
        if (rc == CURLE_OK) {
            names = ListedNames(listing);
            return rc;
        }
        // In the folder, but the listing refused: the option, most likely.
        if (rc != CURLE_FTP_COULDNT_RETR_FILE && rc != CURLE_REMOTE_FILE_NOT_FOUND)
            return rc;
    }
    return rc;
}

// Whether `name` is in `folder` on the server (its size asked for); nothing when the server cannot say.
std::optional<bool> RemoteExists(CURL* c, const FtpServer& server, const std::string& folder, const std::string& name,
                                 const FtpLimits& limits)
{
    curl_easy_reset(c);
    char errors[CURL_ERROR_SIZE] = {};
    Common(c, server, FolderUrl(server, folder) + Escaped(name), limits, errors);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    switch (curl_easy_perform(c)) {
    case CURLE_OK: return true;
    case CURLE_REMOTE_FILE_NOT_FOUND: return false;
    default: return std::nullopt;
    }
}

// Removes the file `name` from `folder` on the server: the DELE follows the change into the folder, on
// the upload's own connection when it still stands (which may stand in that folder already), else on a
// fresh one. True only when the file is gone: removed, or not there (an upload refused before its first
// byte made none).
bool RemoveRemote(CURL* c, const FtpServer& server, const std::string& folder, const std::string& name,
                  const FtpLimits& limits)
{
    curl_easy_reset(c);
    char errors[CURL_ERROR_SIZE] = {};
    Common(c, server, FolderUrl(server, folder), limits, errors);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    Commands dele;
    Append(dele, "DELE " + name);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, dele.get());
    if (curl_easy_perform(c) == CURLE_OK)
        return true;
    return RemoteExists(c, server, folder, name, limits) == false;
}

} // namespace

std::string FtpRemotePath(const std::string& remoteName)
{
    for (unsigned char ch : remoteName)
        if (ch < 0x20 || ch == 0x7f)
            return {}; // a line break would end an FTP command early
    std::vector<std::string> parts = Split(remoteName);
    if (parts.empty() || remoteName.front() == '/' || remoteName.front() == '\\')
        return {};
    for (const std::string& p : parts)
        if (p == "." || p == "..")
            return {};
    if (parts.size() > 1) {
        const std::string first = Lower(parts.front());
        if (first == "data")
            parts.front() = "Data";
        else if (first == "schedule")
            parts.front() = "Schedule";
    }
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

std::string FtpShownName(const std::string& remoteName)
{
    std::string single;
    for (char c : remoteName)
        if (c != '/' || single.empty() || single.back() != '/')
            single.push_back(c);
    return PrintableText(single);
}

bool FtpTls13Unsafe(unsigned libcurlVersion) { return libcurlVersion < kTls13SafeUploadsFrom; }

bool IsFtpTemporaryOf(const std::string& entry, const std::string& fileName)
{
    const std::string prefix = "." + fileName + kPartMarker;
    if (entry.size() != prefix.size() + kPartRandom || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), IsAlnum);
}

FtpUploadResult FtpUploadFile(const FtpServer& server, const std::string& remoteName, std::FILE* file,
                              const FtpUploadEvents& events, const FtpLimits& limits)
{
    GlobalInit();
    FtpUploadResult result;
    const std::string remotePath = FtpRemotePath(remoteName);
    if (remotePath.empty()) {
        result.error = "\"" + FtpShownName(remoteName) + "\" names no remote file";
        return result;
    }
    if (!file) {
        result.error = "no local file";
        return result;
    }
    const auto slash = remotePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : remotePath.substr(0, slash);
    const std::string name = slash == std::string::npos ? remotePath : remotePath.substr(slash + 1);
    const std::string temporary = "." + name + kPartMarker + RandomPart();
    const std::string folderUrl = FolderUrl(server, folder);
    auto aborted = [&result] {
        result.outcome = FtpUploadResult::Outcome::Aborted;
        result.error = "Abort";
        return result;
    };

    Easy c(curl_easy_init());
    if (!c) {
        result.error = "libcurl could not start";
        return result;
    }
    char errors[CURL_ERROR_SIZE] = {};

    // Log on and list the folder: the first contact with the server, and the leftovers of uploads of the
    // same name whose server went away before they could be removed. A folder that is not there yet has
    // nothing to remove (the upload creates it).
    std::vector<std::string> names;
    CURLcode rc = ListFolder(c.get(), server, folder, limits, &events, names, errors);
    if (rc == CURLE_ABORTED_BY_CALLBACK || Aborted(events))
        return aborted();
    if (rc != CURLE_OK && rc != CURLE_REMOTE_ACCESS_DENIED && rc != CURLE_REMOTE_FILE_NOT_FOUND &&
        rc != CURLE_FTP_COULDNT_RETR_FILE) {
        result.error = ErrorText(rc, errors, server);
        return result;
    }
    Commands before;
    for (const std::string& entry : names)
        if (IsFtpTemporaryOf(entry, name))
            Append(before, "*DELE " + entry); // "*": a leftover that cannot go does not stop the upload

    // The file under its temporary name, renamed over the old one once all of it is there.
    curl_easy_reset(c.get());
    Transfer t;
    t.file = file;
    t.events = &events;
    std::rewind(file);
    struct stat st {};
    if (::fstat(fileno(file), &st) == 0)
        t.total = static_cast<uint64_t>(st.st_size);
    Common(c.get(), server, folderUrl + Escaped(temporary), limits, errors);
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadFile);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &t);
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.total));
    curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &t);
    Commands rename;
    Append(rename, "RNFR " + temporary);
    Append(rename, "RNTO " + name);
    curl_easy_setopt(c.get(), CURLOPT_PREQUOTE, before.get());
    curl_easy_setopt(c.get(), CURLOPT_POSTQUOTE, rename.get());
    rc = curl_easy_perform(c.get());
    if (rc == CURLE_OK) {
        if (events.progress)
            events.progress(t.total, t.total);
        result.outcome = FtpUploadResult::Outcome::Done;
        return result;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK || Aborted(events))
        aborted();
    else if (rc == CURLE_QUOTE_ERROR) // every byte arrived, the rename did not happen
        result.error = "the server did not put the file in place (" + Detail(rc, errors) + ")";
    else
        result.error = ErrorText(rc, errors, server);

    // The old file is untouched; the temporary goes, from the folder it was written to.
    if (!RemoveRemote(c.get(), server, folder, temporary, limits)) {
        const std::string leftover = folder.empty() ? temporary : folder + "/" + temporary;
        result.error += "; the temporary file " + PrintableText(leftover) + " is left on the unit";
    }
    return result;
}
