/*
 * Builds the test media with the ffmpeg command line in one temporary folder per process, and
 * produces FFmpeg's own decode of that media for the tests to compare against. MediaDir makes the
 * folder on first use and removes it at exit. Make, serialized by one mutex, writes each fixture
 * only once, under a part- name that it then renames, so later calls reuse the file. Capture runs
 * a shell command and returns its standard output; ReferenceFrameMd5 parses framemd5 lines out of
 * it and ReferencePcm returns it as raw 16-bit samples. Md5Hex formats an MD5 as lowercase hex,
 * the form framemd5 prints.
 */
#include "DecoderTestMedia.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace decodertest {

namespace {

struct MediaFolder {
    fs::path path;
    MediaFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "decoder-media-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why it is given the string's buffer and
        // the path is read back from it afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a media folder");
        path = pattern;
    }
    ~MediaFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of a destructor at
        // exit.
        fs::remove_all(path, ec);
    }
};

// Makes the exists-then-create steps in Make and UnknownVideoCodecMp4 atomic, so two threads never
// write the same file.
std::mutex g_makeLock;

} // namespace

const fs::path& MediaDir()
{
    // A function-local static is created on first call and destroyed at program exit, which
    // removes every file made in it.
    static MediaFolder folder;
    return folder.path;
}

std::string Capture(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run: " + command);
    std::array<char, 65536> buf;
    size_t n;
    // Reads to end of file before pclose, so the child is never left blocked on a full pipe. Only
    // standard output is captured.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    int rc = pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string Make(const std::string& name, const std::string& arguments)
{
    std::lock_guard lock(g_makeLock);
    fs::path file = MediaDir() / name;
    if (!fs::exists(file)) {
        fs::path part = MediaDir() / ("part-" + name);
        int status = 0;
        // The container is named explicitly from the final name's extension, with anything other
        // than ts, m2ts or mov written as mp4.
        Capture("ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " -f " +
                    (file.extension() == ".ts" || file.extension() == ".m2ts" ? std::string("mpegts")
                     : file.extension() == ".mov"                             ? std::string("mov")
                                                                              : std::string("mp4")) +
                    " '" + part.string() + "'",
                &status);
        if (status != 0)
            throw std::runtime_error("ffmpeg could not make " + name);
        // Renamed only after ffmpeg succeeds, so an interrupted or failed run never leaves a file
        // that the exists check would accept.
        fs::rename(part, file);
    }
    return file.string();
}

namespace fixture {

namespace {
// 2 s at 25 fps gives 50 frames of 320x240, the size the media-type tests expect.
const char* kVideo = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 ";
const char* kTone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
} // namespace

std::string Mpeg2Ts()
{
    return Make("mpeg2.ts", std::string(kVideo) + kTone + "-c:v mpeg2video -bf 2 -g 12 -b:v 1M -c:a mp2 -b:a 128k");
}

std::string H264Mp4()
{
    // This file uses its own 44.1 kHz tone instead of kTone's 48 kHz.
    return Make("h264.mp4", std::string(kVideo) + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 " +
                                "-c:v libx264 -preset ultrafast -bf 2 -g 12 -pix_fmt yuv420p -c:a aac -b:a 96k");
}

std::string H264Mov()
{
    return Make("h264.mov", std::string(kVideo) + kTone +
                                "-c:v libx264 -preset veryfast -bf 2 -g 15 -pix_fmt yuv420p -c:a aac -b:a 96k");
}

std::string SixChannelTs()
{
    // Six channel expressions laid out as 5.1, encoded as AC-3 for the six-then-two audio type
    // test.
    return Make("six.ts", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                          "-f lavfi -i \"aevalsrc=exprs=0.5*sin(2*PI*220*t)|0.4*sin(2*PI*330*t)|0.3*sin(2*PI*440*t)|"
                          "0.2*sin(2*PI*550*t)|0.3*sin(2*PI*660*t)|0.4*sin(2*PI*770*t):c=5.1:s=48000:d=1\" "
                          "-c:v mpeg2video -c:a ac3 -b:a 384k");
}

std::string AudioOnlyTs() { return Make("audio-only.ts", std::string(kTone) + "-c:a mp2"); }

std::string AudioOnlyMp4() { return Make("audio-only.mp4", std::string(kTone) + "-c:a aac"); }

std::string TwoAudioTs()
{
    return Make("two-audio.ts", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                                "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 "
                                "-f lavfi -i sine=frequency=700:sample_rate=48000:duration=1 "
                                "-map 0 -map 1 -map 2 -c:v mpeg2video -c:a mp2");
}

std::string InterlacedTs()
{
    return Make("interlaced.ts", "-f lavfi -i testsrc2=size=720x576:rate=25:duration=1 "
                                 "-c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 1M");
}

std::string NotMedia(const std::string& extension)
{
    fs::path file = MediaDir() / ("not-media." + extension);
    // Rewritten on every call, without the lock.
    std::ofstream(file) << "This is a text file, not a media file.\n";
    return file.string();
}

std::string UnknownVideoCodecMp4()
{
    fs::path file = MediaDir() / "unknown-codec.mp4";
    // Taken before the lock because Make locks the same non-recursive mutex.
    const std::string source = H264Mp4();
    std::lock_guard lock(g_makeLock);
    if (!fs::exists(file)) {
        std::ifstream in(source, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Replaces every occurrence of the four-byte tag, resuming the search just past each
        // replacement.
        for (size_t at = bytes.find("avc1"); at != std::string::npos; at = bytes.find("avc1", at + 4))
            bytes.replace(at, 4, "zqzq");
        std::ofstream(file, std::ios::binary) << bytes;
    }
    return file.string();
}

} // namespace fixture

std::vector<std::string> ReferenceFrameMd5(const std::string& file, const std::string& inputOptions,
                                           const std::string& filters, const std::string& pixelFormat)
{
    std::string vf = filters.empty() ? "" : "-vf " + filters + " ";
    // passthrough keeps each decoded frame exactly once, so the hash indexes line up with the
    // grabbed samples.
    std::string text = Capture("ffmpeg -hide_banner -loglevel error -nostdin -threads 4 -filter_threads 1 " +
                               inputOptions + " -i '" + file + "' -map 0:v:0 " + vf + "-pix_fmt " + pixelFormat +
                               " -sws_flags neighbor -fps_mode passthrough -f framemd5 -");
    std::vector<std::string> md5s;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // framemd5 header lines begin with '#'; in a data line the hash is the last
        // comma-separated field, with leading spaces removed.
        if (line.empty() || line[0] == '#')
            continue;
        size_t comma = line.rfind(',');
        std::string hash = line.substr(comma + 1);
        hash.erase(0, hash.find_first_not_of(' '));
        md5s.push_back(hash);
    }
    return md5s;
}

std::vector<uint8_t> ReferencePcm(const std::string& file, const std::string& map)
{
    std::string out = Capture("ffmpeg -hide_banner -loglevel error -nostdin -i '" + file + "' -map " + map +
                              " -f s16le -acodec pcm_s16le -");
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string Md5Hex(const uint8_t* data, size_t size)
{
    uint8_t digest[16];
    // av_md5_sum takes an int length, so the size is narrowed to int.
    av_md5_sum(digest, data, int(size));
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (uint8_t b : digest) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

} // namespace decodertest

// Under ThreadSanitizer: FFmpeg's decoders hand pictures between their own threads with
// synchronisation the sanitizer cannot see in the uninstrumented libraries; races reported
// inside them are theirs, not ours.
extern "C" const char* __tsan_default_suppressions()
{
    // Each line suppresses reported races whose stack matches the named library.
    return "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "race:libavfilter.so\n"
           "race:libswscale.so\n"
           "race:libswresample.so\n"
           "race:libpostproc.so\n";
}
