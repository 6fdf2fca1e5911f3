// An opened media file: the container, the chosen video and audio streams and their opened
// decoders, and the stream information that the pins describe their media types with.
#pragma once

#include "DecoderTypes.h"
#include "DecoderVariant.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;

namespace decoder {

class DecoderFile {
public:
    // Opens a file. On failure *result holds the variant's code and null is returned; whatever
    // was opened on the way is closed again.
    static std::unique_ptr<DecoderFile> Open(const DecoderVariant& variant, const std::string& path, Result* result);
    ~DecoderFile();
    DecoderFile(const DecoderFile&) = delete;
    DecoderFile& operator=(const DecoderFile&) = delete;

    AVFormatContext* container() const { return m_container; }
    AVStream* videoStream() const;
    AVStream* audioStream() const;
    AVCodecContext* videoCodec() const { return m_videoCodec; }
    AVCodecContext* audioCodec() const { return m_audioCodec; }
    int videoIndex() const { return m_videoIndex; }
    int audioIndex() const { return m_audioIndex; }
    bool hasAudio() const { return m_audioCodec != nullptr; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Stream durations and the container's, in 100-ns units (0 when unknown).
    int64_t videoDuration() const { return m_videoDuration; }
    int64_t audioDuration() const { return m_audioDuration; }
    int64_t containerDuration() const;

    VideoFrameFormat frameFormat() const;
    int64_t avgTimePerFrame() const;
    AspectRatio pictureAspectRatio() const;
    AudioFormat audioFormat() const;

private:
    DecoderFile() = default;
    Result open(const DecoderVariant& variant, const std::string& path);

    AVFormatContext* m_container = nullptr;
    AVCodecContext* m_videoCodec = nullptr;
    AVCodecContext* m_audioCodec = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    int m_width = 0;
    int m_height = 0;
    int64_t m_videoDuration = 0;
    int64_t m_audioDuration = 0;
};

} // namespace decoder
