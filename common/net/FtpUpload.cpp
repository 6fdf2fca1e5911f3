#include "FtpUpload.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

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

std::string EscapedUrl(const FtpServer& server, const std::string& remotePath)
{
    std::string url = "ftp://" + server.host + ":" + std::to_string(server.port) + "/";
    bool first = true;
    for (const std::string& part : Split(remotePath)) {
        char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
        if (!first)
            url += "/";
        url += escaped ? escaped : "";
        curl_free(escaped);
        first = false;
    }
    return url;
}

struct Transfer {
    std::FILE* file = nullptr;
    const FtpUploadEvents* events = nullptr;
    uint64_t total = 0;
};

size_t ReadFile(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->events->abort && t->events->abort->load())
        return CURL_READFUNC_ABORT;
    return std::fread(buffer, size, count, t->file);
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->events->abort && t->events->abort->load())
        return 1;
    if (t->events->progress)
        t->events->progress(static_cast<uint64_t>(ulnow), t->total);
    return 0;
}

int AbortOnly(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* events = static_cast<const FtpUploadEvents*>(user);
    return events->abort && events->abort->load() ? 1 : 0;
}

void Common(CURL* c, const FtpServer& server, const std::string& url, const FtpLimits& limits, char* errors)
{
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.lowSpeedTime_s);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTime_s);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, server.binary ? 0L : 1L);
    if (!server.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
}

std::string ErrorText(CURLcode code, const char* errors)
{
    std::string text = errors && *errors ? errors : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

std::string FtpRemotePath(const std::string& remoteName)
{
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

FtpUploadResult FtpUploadFile(const FtpServer& server, const std::string& remoteName, std::FILE* file,
                              const FtpUploadEvents& events, const FtpLimits& limits)
{
    GlobalInit();
    FtpUploadResult result;
    const std::string remotePath = FtpRemotePath(remoteName);
    if (remotePath.empty() || remotePath.back() == '/') {
        result.error = "\"" + remoteName + "\" names no remote file";
        return result;
    }
    if (!file) {
        result.error = "no local file";
        return result;
    }
    const std::string url = EscapedUrl(server, remotePath);
    char errors[CURL_ERROR_SIZE] = {};

    if (events.askReplace) {
        // Does the remote file exist? (SIZE on the file; a missing file answers with an error.)
        Easy probe(curl_easy_init());
        if (!probe) {
            result.error = "libcurl could not start";
            return result;
        }
        Common(probe.get(), server, url, limits, errors);
        curl_easy_setopt(probe.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(probe.get(), CURLOPT_XFERINFOFUNCTION, AbortOnly);
        curl_easy_setopt(probe.get(), CURLOPT_XFERINFODATA, &events);
        const CURLcode rc = curl_easy_perform(probe.get());
        if (rc == CURLE_ABORTED_BY_CALLBACK) {
            result.outcome = FtpUploadResult::Outcome::Aborted;
            result.error = "Abort";
            return result;
        }
        if (rc == CURLE_OK && !events.askReplace(remoteName)) {
            result.outcome = FtpUploadResult::Outcome::NotReplaced;
            result.error = "The file '" + remoteName + "' already exists.";
            return result;
        }
        if (rc != CURLE_OK && rc != CURLE_REMOTE_FILE_NOT_FOUND && rc != CURLE_FTP_COULDNT_RETR_FILE &&
            rc != CURLE_REMOTE_ACCESS_DENIED) {
            // The server cannot be reached or refused the log-on: the upload would fail the same way.
            result.error = ErrorText(rc, errors);
            return result;
        }
        errors[0] = 0;
    }

    Easy c(curl_easy_init());
    if (!c) {
        result.error = "libcurl could not start";
        return result;
    }
    Transfer t;
    t.file = file;
    t.events = &events;
    std::rewind(file);
    struct stat st {};
    if (::fstat(fileno(file), &st) == 0)
        t.total = static_cast<uint64_t>(st.st_size);
    Common(c.get(), server, url, limits, errors);
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadFile);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &t);
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.total));
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &t);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc == CURLE_OK) {
        if (events.progress)
            events.progress(t.total, t.total);
        result.outcome = FtpUploadResult::Outcome::Done;
        return result;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK || (events.abort && events.abort->load())) {
        result.outcome = FtpUploadResult::Outcome::Aborted;
        result.error = "Abort";
        return result;
    }
    result.error = ErrorText(rc, errors);
    return result;
}
