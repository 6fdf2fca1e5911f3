// Media fixtures for the decoder tests, made by ffmpeg at test time in one folder per test
// program, and FFmpeg's own decode of them as the reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace decodertest {

// The folder the fixtures are made in (removed when the program ends).
const std::filesystem::path& MediaDir();

// Runs a shell command; its standard output, or the exit status through `status`.
std::string Capture(const std::string& command, int* status = nullptr);

// Makes `name` in MediaDir() with `ffmpeg -y <arguments> <file>` unless it exists; its path.
std::string Make(const std::string& name, const std::string& arguments);

// The fixtures the tests share.
namespace fixture {
std::string Mpeg2Ts(); // 320x240 MPEG-2 video with B pictures, MP2 audio, 2 s
std::string H264Mp4(); // 320x240 H.264 with B pictures, AAC audio, 2 s
std::string H264Mov();
std::string SixChannelTs(); // MPEG-2 video, 5.1 AC-3 with six different tones, 1 s
std::string AudioOnlyTs();
std::string AudioOnlyMp4();
std::string TwoAudioTs();   // video and two MP2 streams
std::string InterlacedTs(); // 720x576 interlaced MPEG-2, top field first
std::string NotMedia(const std::string& extension);
std::string UnknownVideoCodecMp4(); // the video sample description renamed to a code no decoder knows
} // namespace fixture

// `ffmpeg -f framemd5` of the last video stream, decoded with `inputOptions` and converted
// through `filters` (may be empty) to `pixelFormat` with nearest-neighbour scaling.
std::vector<std::string> ReferenceFrameMd5(const std::string& file, const std::string& inputOptions,
                                           const std::string& filters, const std::string& pixelFormat);
// Interleaved 16-bit PCM of an audio stream (`map` such as "0:a:1"), in its own layout and rate.
std::vector<uint8_t> ReferencePcm(const std::string& file, const std::string& map);

std::string Md5Hex(const uint8_t* data, size_t size);

} // namespace decodertest
