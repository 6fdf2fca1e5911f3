#include "MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <QtGlobal>

#include <memory>
#include <mutex>

namespace media {

namespace {

std::mutex g_ruleLock;
std::shared_ptr<const LocalFileRule> g_rule;

std::shared_ptr<const LocalFileRule> CurrentRule()
{
    std::lock_guard lock(g_ruleLock);
    return g_rule;
}

// Demuxers that open further files past io_open (contexts or protocol openings of their own): refused for
// local files under a rule.
constexpr const char* kOpensPastTheRule[] = {"concat", "dash", "vobsub"};

// A protocol list that names no protocol: whatever a demuxer opens past io_open finds every protocol
// refused (FFmpeg hands the list on to the contexts a demuxer makes).
constexpr const char* kNoProtocol = "none";

// Every demuxer but those, as a format whitelist (handed on like the protocol list).
const std::string& LocalFormats()
{
    static const std::string list = [] {
        std::string names;
        void* state = nullptr;
        while (const AVInputFormat* f = av_demuxer_iterate(&state)) {
            bool refused = false;
            for (const char* name : kOpensPastTheRule)
                refused = refused || std::string(f->name) == name;
            if (refused)
                continue;
            if (!names.empty())
                names += ',';
            names += f->name;
        }
        return names;
    }();
    return list;
}

using OpenFunction = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// What FFmpeg opens with by itself: every new context starts with it.
OpenFunction DefaultOpen()
{
    static const OpenFunction open = [] {
        AVFormatContext* s = avformat_alloc_context();
        const OpenFunction f = s ? s->io_open : nullptr;
        avformat_free_context(s);
        return f;
    }();
    return open;
}

bool IsAddress(const std::string& url) { return url.find("://") != std::string::npos; }

int AskedOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    const std::shared_ptr<const LocalFileRule> rule = CurrentRule();
    if (!rule || !*rule)
        return DefaultOpen()(s, pb, url, flags, options);
    if (!url || (flags & AVIO_FLAG_WRITE))
        return AVERROR(EACCES);
    const std::optional<std::string> admitted = (*rule)(url);
    if (!admitted) {
        qWarning("media: %s not opened, the rule for local files refuses it", url);
        return AVERROR(EACCES);
    }
    // A local file opens as a file, whatever FFmpeg would read into its name; what the rule admits opens
    // whatever protocol list the context has (a local file's names none).
    const std::string open = !admitted->empty() && admitted->front() == '/' ? "file:" + *admitted : *admitted;
    if (options) {
        av_dict_set(options, "protocol_whitelist", nullptr, 0);
        av_dict_set(options, "protocol_blacklist", nullptr, 0);
    }
    return avio_open2(pb, open.c_str(), flags, &s->interrupt_callback, options);
}

} // namespace

void SetLocalFileRule(LocalFileRule rule)
{
    std::lock_guard lock(g_ruleLock);
    g_rule = rule ? std::make_shared<const LocalFileRule>(std::move(rule)) : nullptr;
}

bool HasLocalFileRule() { return CurrentRule() != nullptr; }

int OpenInput(AVFormatContext** context, const std::string& url)
{
    *context = nullptr;
    if (!DefaultOpen())
        return AVERROR(ENOSYS);
    AVFormatContext* s = avformat_alloc_context();
    if (!s)
        return AVERROR(ENOMEM);
    s->io_open = AskedOpen;
    if (HasLocalFileRule() && !IsAddress(url)) {
        s->format_whitelist = av_strdup(LocalFormats().c_str());
        s->protocol_whitelist = av_strdup(kNoProtocol);
        if (!s->format_whitelist || !s->protocol_whitelist) {
            avformat_free_context(s);
            return AVERROR(ENOMEM);
        }
    }
    *context = s;
    return avformat_open_input(context, url.c_str(), nullptr, nullptr); // frees the context on failure
}

} // namespace media
