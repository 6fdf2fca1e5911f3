#pragma once
// How the media layer opens a file or an address with FFmpeg, and which further files it may open then.
//
// A demuxer may open files of its own while it reads one: an HLS playlist its segments, a QuickTime
// file its references, an IMF composition its tracks, a DASH manifest its segments, a concat list its
// entries. Once a process sets a rule for local files (the player limited to its folders), every open of
// a local file's demuxer asks the rule, the same one that admitted the item's own file, and opens only
// the file it admits; the demuxers that open files past that question (DASH manifests, concat lists,
// VobSub pairs) are refused for local files, and whatever else would open a file past it finds no
// protocol allowed. Addresses (http, rtsp, ...) open as FFmpeg opens them, their nested opens asking the
// rule too. Without a rule (the manager's previews) files open as FFmpeg opens them.
#include <functional>
#include <optional>
#include <string>

struct AVFormatContext;

namespace media {

// The text to open for a path or an address (a local file: its resolved path), or nothing when it may
// not be opened.
using LocalFileRule = std::function<std::optional<std::string>(const std::string& url)>;

// Set once, before any file is opened; an empty rule removes it.
void SetLocalFileRule(LocalFileRule rule);
bool HasLocalFileRule();

// avformat_open_input for `url` (no format forced, no options) under the rule: 0, or a negative AVERROR
// (AVERROR(EACCES) for what the rule refuses). On failure `*context` is null.
int OpenInput(AVFormatContext** context, const std::string& url);

} // namespace media
