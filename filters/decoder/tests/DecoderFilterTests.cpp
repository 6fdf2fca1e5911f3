// The two plug-ins in filter graphs: registration, the filter object, its media types, and files
// rendered into a sample grabber and a null renderer, checked against FFmpeg's own decode.
#include "DecoderTestMedia.h"

#include "Activation.h"
#include "ComponentRegistry.h"
#include "FilterGraph.h"
#include "GraphHelpers.h"
#include "SuitePaths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace media;
using namespace mediatest;
using namespace decodertest;
using com::ComPtr;

namespace {

// Neither CLSID is chosen by a test; the extension and RenderFile tests compare against them, so
// each must match what the plug-ins register.
constexpr com::CLSID TsavrinClsid = com::guid("C559CACB-ED21-43B3-9F0E-30DBABE7B573");
constexpr com::CLSID MovandelClsid = com::guid("F5823DF3-EB49-4FB3-BC21-CEBCCF7C789B");
// Both builds report this same class ID from GetClassID, so a test can tell the decoder filter
// apart from whatever other source filter a graph might pick.
constexpr com::CLSID ObjectClassId = com::guid("FE362404-72E4-4AC9-A097-DEFEFA5B1086");

// Describes one plug-in build, so that one test body can run against both tsavrin and movandel.
struct Build {
    const char* name;
    com::CLSID clsid;
    // Error codes are checked as errorBase plus an offset, so each build reports the same
    // conditions within its own range of codes.
    uint32_t errorBase; // the code of the container-name test; the others follow
    std::string (*file)();
    std::string (*audioOnly)();
    // inputOptions and filters are passed to the reference ffmpeg decode, so FFmpeg's pictures
    // come out the way this build's pictures do; Movandel needs neither.
    const char* inputOptions;
    const char* filters;
};
const Build Tsavrin{
    "tsavrin", TsavrinClsid, 0x80110016, fixture::Mpeg2Ts, fixture::AudioOnlyTs, "-skip_loop_filter all", "pp=fd"};
const Build Movandel{"movandel", MovandelClsid, 0x8011000C, fixture::H264Mp4, fixture::AudioOnlyMp4, "", ""};

std::u16string U16(const std::string& s) { return com::toUtf16(s); }

// QueryPinInfo returns the owning filter with a reference added, so it is released here and only
// the name is kept.
std::u16string PinName(IPin* pin)
{
    PIN_INFO info;
    pin->QueryPinInfo(&info);
    if (info.pFilter)
        info.pFilter->Release();
    return info.achName;
}

// Asks findPin for output pins by index until it returns none, so the vector holds them in the
// filter's own order, with video first and audio second.
std::vector<ComPtr<IPin>> OutputPins(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> pins;
    for (int i = 0;; ++i) {
        ComPtr<IPin> p = findPin(filter, PINDIR_OUTPUT, i);
        if (!p)
            break;
        pins.push_back(p);
    }
    return pins;
}

// Copies each offered type into a CMediaType and frees the enumerator's copy at once. An
// enumeration that fails yields an empty list, which the size checks then report.
std::vector<CMediaType> MediaTypes(IPin* pin)
{
    std::vector<CMediaType> types;
    ComPtr<IEnumMediaTypes> e;
    if (FAILED(pin->EnumMediaTypes(e.put())))
        return types;
    AM_MEDIA_TYPE* mt = nullptr;
    while (e->Next(1, &mt, nullptr) == com::S_OK) {
        types.emplace_back(*mt);
        DeleteMediaType(mt);
    }
    return types;
}

// MD5 of a grabbed picture's rows top down.
std::string PictureMd5(const GrabbedSample& s, const BITMAPINFOHEADER& h)
{
    // Rows are padded to 4 bytes: at 32 bits and 320 wide, (10240+7)/8 = 1280, already a multiple
    // of 4; at 24 bits and 321 wide, 963 is rounded up to 964.
    const size_t stride = size_t(((h.biBitCount * h.biWidth + 7) / 8 + 3) & ~3);
    const size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // The sentinel can never equal a hex MD5, so a truncated sample shows up as a mismatch rather
    // than as a read past the buffer.
    if (s.data.size() < stride * rows)
        return "short sample";
    // Only uncompressed RGB with a positive height is stored bottom-up; YUV types are top-down
    // whatever the sign. Flipping RGB makes the hash follow the top-down row order of FFmpeg's
    // framemd5.
    const bool bottomUp = h.biHeight > 0 && h.biCompression == BI_RGB;
    if (!bottomUp)
        return Md5Hex(s.data.data(), stride * rows);
    std::vector<uint8_t> flipped(stride * rows);
    for (size_t r = 0; r < rows; ++r)
        std::memcpy(&flipped[r * stride], &s.data[(rows - 1 - r) * stride], stride);
    return Md5Hex(flipped.data(), flipped.size());
}

// source -> sample grabber -> null renderer for video, source -> sample grabber -> null
// renderer for audio; no clock, so the graph runs as fast as the filter decodes.
struct Playback {
    // control, events and seeking are all interfaces of this one graph, taken once in the
    // constructor.
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IBaseFilter> source;
    ComPtr<IBaseFilter> videoGrabber, audioGrabber, videoSink, audioSink;
    ComPtr<ISampleGrabber> videoGrab, audioGrab;
    Recorder video, audio;
    // Stays a failure code until AddSourceFilter answers, and every test asserts it before
    // touching the other members.
    HRESULT loaded = com::E_FAIL;
    // Taken from the video grabber's connected type after connection, and used by Md5s to hash
    // each grabbed picture.
    BITMAPINFOHEADER header;

    explicit Playback(const std::string& file)
    {
        CreateFilterGraph(graph.put());
        graph.as(control);
        graph.as(events);
        graph.as(seeking);
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        mf->SetSyncSource(nullptr);
        std::u16string name = U16(file);
        // The graph resolves the file's extension to a source filter through the registration,
        // which is how the decoder filter gets into the graph.
        loaded = graph->AddSourceFilter(name.c_str(), u"Source", source.put());
        if (FAILED(loaded))
            return;
        // Each filter is made in its own pair of grabber and null renderer, so the video and audio
        // branches never share a renderer.
        for (auto* p : {&videoGrabber, &audioGrabber})
            com::CreateInstance(CLSID_SampleGrabber, *p);
        for (auto* p : {&videoSink, &audioSink})
            com::CreateInstance(CLSID_NullRenderer, *p);
        videoGrabber.as(videoGrab);
        audioGrabber.as(audioGrab);
        // Each grabber calls its recorder for every sample that passes; the recorders are members,
        // so they must outlive the running graph.
        videoGrab->SetCallback(&video, 0);
        audioGrab->SetCallback(&audio, 0);
        graph->AddFilter(videoGrabber.get(), u"Video Grabber");
        graph->AddFilter(audioGrabber.get(), u"Audio Grabber");
        graph->AddFilter(videoSink.get(), u"Video Sink");
        graph->AddFilter(audioSink.get(), u"Audio Sink");
        auto pins = OutputPins(source.get());
        // Pin 0 is taken to be video, the order that FilterObjectBeforeAndAfterLoad checks. at(0)
        // throws if the source exposed no output pin.
        EXPECT_EQ(graph->Connect(pins.at(0).get(), findPin(videoGrabber.get(), PINDIR_INPUT).get()), com::S_OK);
        EXPECT_EQ(graph->Connect(findPin(videoGrabber.get(), PINDIR_OUTPUT).get(),
                                 findPin(videoSink.get(), PINDIR_INPUT).get()),
                  com::S_OK);
        // The audio branch is connected only when a second pin exists; otherwise its filters stay
        // in the graph unconnected.
        if (pins.size() > 1) {
            EXPECT_EQ(graph->Connect(pins[1].get(), findPin(audioGrabber.get(), PINDIR_INPUT).get()), com::S_OK);
            EXPECT_EQ(graph->Connect(findPin(audioGrabber.get(), PINDIR_OUTPUT).get(),
                                     findPin(audioSink.get(), PINDIR_INPUT).get()),
                      com::S_OK);
        }
        AM_MEDIA_TYPE mt;
        // The type is known only once a connection is made, which is why the header is read here
        // and not earlier.
        if (videoGrab->GetConnectedMediaType(&mt) == com::S_OK) {
            if (const BITMAPINFOHEADER* h = HeaderOf(mt))
                header = *h;
            FreeMediaType(mt);
        }
    }
    // The graph is stopped and the callbacks cleared before the members go away; the recorders are
    // declared after the grabbers and so are destroyed first, and without this a grabber could
    // still call into a freed recorder.
    ~Playback()
    {
        if (control)
            control->Stop();
        if (videoGrab)
            videoGrab->SetCallback(nullptr, 0);
        if (audioGrab)
            audioGrab->SetCallback(nullptr, 0);
    }
    // Hashes each recorded video sample with the connected header, so the list lines up one for
    // one with ReferenceFrameMd5.
    std::vector<std::string> Md5s()
    {
        std::vector<std::string> out;
        for (const GrabbedSample& s : video.take())
            out.push_back(PictureMd5(s, header));
        return out;
    }
    // Joins the audio samples in arrival order into one byte stream, to be compared with ffmpeg's
    // raw 16-bit little-endian output.
    std::vector<uint8_t> Pcm()
    {
        std::vector<uint8_t> out;
        for (const GrabbedSample& s : audio.take())
            out.insert(out.end(), s.data.begin(), s.data.end());
        return out;
    }
};

} // namespace

TEST(DecoderPlugins, RegisteredForTheirExtensions)
{
    // Extensions resolve both with and without a leading dot.
    EXPECT_EQ(com::sourceFilterForExtension("ts"), TsavrinClsid);
    EXPECT_EQ(com::sourceFilterForExtension(".m2ts"), TsavrinClsid);
    EXPECT_EQ(com::sourceFilterForExtension("mov"), MovandelClsid);
    EXPECT_EQ(com::sourceFilterForExtension(".mp4"), MovandelClsid);
}

TEST(DecoderPlugins, RegisterAndUnregisterWriteTheExtensionKeys)
{
    // The component registry is redirected to a temporary file through its environment variable,
    // so registering and unregistering change only this test's copy.
    QTemporaryDir dir;
    const std::string registry = dir.filePath("components.reg").toStdString();
    const char* before = std::getenv(com::ComponentRegistry::EnvironmentVariable);
    // The old value is copied because setenv may overwrite the string that getenv returned.
    const std::string saved = before ? before : "";
    setenv(com::ComponentRegistry::EnvironmentVariable, registry.c_str(), 1);
    struct Case {
        const char* plugin;
        const char* extensions[2];
        com::CLSID clsid;
    };
    for (const Case& c :
         {Case{"tsavrin.so", {".ts", ".m2ts"}, TsavrinClsid}, Case{"movandel.so", {".mov", ".mp4"}, MovandelClsid}}) {
        // The plug-ins are loaded from the suite's binary directory by file name, the same way a
        // registration tool would load them.
        const std::string plugin = (std::filesystem::path(suitepaths::BinDir()) / c.plugin).string();
        std::string error;
        ASSERT_EQ(com::RegisterServerFile(plugin, true, &error), com::S_OK) << error;
        // Opened after registering, so that it reads the keys the plug-in just wrote.
        com::ComponentRegistry reg(registry);
        for (const char* ext : c.extensions)
            EXPECT_EQ(reg.value(std::string("Media Type\\Extensions\\") + ext, "Source Filter"), com::toString(c.clsid))
                << ext;
        EXPECT_TRUE(reg.hasKey(com::serverKey(c.clsid)));
        // Unregistering must remove both the extension keys and the server key, checked per
        // extension below.
        ASSERT_EQ(com::RegisterServerFile(plugin, false, &error), com::S_OK) << error;
        for (const char* ext : c.extensions)
            EXPECT_FALSE(reg.hasKey(std::string("Media Type\\Extensions\\") + ext)) << ext;
        EXPECT_FALSE(reg.hasKey(com::serverKey(c.clsid)));
    }
    if (before)
        setenv(com::ComponentRegistry::EnvironmentVariable, saved.c_str(), 1);
    else
        unsetenv(com::ComponentRegistry::EnvironmentVariable);
}

TEST(DecoderPlugins, FilterObjectBeforeAndAfterLoad)
{
    for (const Build* b : {&Tsavrin, &Movandel}) {
        SCOPED_TRACE(b->name);
        ComPtr<IBaseFilter> filter;
        // Creation alone must succeed with no file; lastActivationError explains a failure to load
        // the plug-in.
        ASSERT_EQ(com::CreateInstance(b->clsid, filter), com::S_OK) << com::lastActivationError();
        com::CLSID id;
        ASSERT_EQ(filter->GetClassID(&id), com::S_OK);
        EXPECT_EQ(id, ObjectClassId);
        ComPtr<IAMFilterMiscFlags> flags;
        ASSERT_EQ(filter.as(flags), com::S_OK);
        // The misc flags are checked both before and after Load, so they must not depend on a file
        // being loaded.
        EXPECT_EQ(flags->GetMiscFlags(), 2u);
        ComPtr<IMediaSeeking> seeking;
        // No seeking interface exists until a file has been loaded and its pins exist.
        EXPECT_EQ(filter.as(seeking), com::E_NOINTERFACE);
        ComPtr<IFileSourceFilter> fs;
        ASSERT_EQ(filter.as(fs), com::S_OK);
        com::LPWSTR name = nullptr;
        // Asking for the file name before any Load fails with the build's own code.
        EXPECT_EQ(uint32_t(fs->GetCurFile(&name, nullptr)), b->errorBase + 8);

        // A file without video: the build's code, no pin, and the filter takes a good file after.
        std::u16string audioOnly = U16(b->audioOnly());
        EXPECT_EQ(uint32_t(fs->Load(audioOnly.c_str(), nullptr)), b->errorBase + 3);
        // The rejected load must leave no pins behind, or the good Load that follows would find
        // stale ones.
        EXPECT_TRUE(OutputPins(filter.get()).empty());

        std::u16string file = U16(b->file());
        ASSERT_EQ(fs->Load(file.c_str(), nullptr), com::S_OK);
        auto pins = OutputPins(filter.get());
        ASSERT_EQ(pins.size(), 2u);
        EXPECT_EQ(PinName(pins[0].get()), u"Video");
        EXPECT_EQ(PinName(pins[1].get()), u"Audio");
        ASSERT_EQ(fs->GetCurFile(&name, nullptr), com::S_OK);
        EXPECT_EQ(std::u16string(name), file);
        com::CoTaskMemFree(name);
        // The filter's seeking is the audio pin's.
        ASSERT_EQ(filter.as(seeking), com::S_OK);
        ComPtr<IMediaSeeking> audioSeeking;
        ASSERT_EQ(pins[1].as(audioSeeking), com::S_OK);
        // Same pointer, not just an equal interface: the filter hands out the audio pin's seeking
        // object.
        EXPECT_EQ(seeking.get(), audioSeeking.get());
        LONGLONG duration = 0;
        EXPECT_EQ(seeking->GetDuration(&duration), com::S_OK);
        // Durations are in 100 ns units, so 2e7 is the fixture's 2 seconds, allowed ±0.1 s.
        EXPECT_NEAR(double(duration), 2e7, 1e6);
        EXPECT_EQ(flags->GetMiscFlags(), 2u);
        // One filter plays one file.
        std::u16string other = U16(fixture::TwoAudioTs());
        // After one file has loaded, a second Load is refused even for a valid file.
        EXPECT_EQ(fs->Load(other.c_str(), nullptr), com::E_UNEXPECTED);
        // Stop on a loaded filter that never ran leaves it ready for another Pause.
        EXPECT_EQ(filter->Stop(), com::S_OK);
    }
}

TEST(DecoderPlugins, VideoMediaTypesInOrder)
{
    struct Expect {
        const GUID* subtype;
        const GUID* format;
        WORD bits;
    };
    // Tsavrin offers each subtype twice, VIDEOINFOHEADER2 before VIDEOINFOHEADER; Movandel offers
    // only the VIDEOINFOHEADER form, in the same subtype order.
    const Expect tsavrin[] = {
        {&MEDIASUBTYPE_RGB32, &FORMAT_VideoInfo2, 32}, {&MEDIASUBTYPE_RGB32, &FORMAT_VideoInfo, 32},
        {&MEDIASUBTYPE_UYVY, &FORMAT_VideoInfo2, 16},  {&MEDIASUBTYPE_UYVY, &FORMAT_VideoInfo, 16},
        {&MEDIASUBTYPE_YUY2, &FORMAT_VideoInfo2, 16},  {&MEDIASUBTYPE_YUY2, &FORMAT_VideoInfo, 16},
    };
    const Expect movandel[] = {
        {&MEDIASUBTYPE_RGB32, &FORMAT_VideoInfo, 32},
        {&MEDIASUBTYPE_UYVY, &FORMAT_VideoInfo, 16},
        {&MEDIASUBTYPE_YUY2, &FORMAT_VideoInfo, 16},
    };
    for (const Build* b : {&Tsavrin, &Movandel}) {
        SCOPED_TRACE(b->name);
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(com::CreateInstance(b->clsid, filter), com::S_OK);
        ComPtr<IFileSourceFilter> fs;
        filter.as(fs);
        std::u16string file = U16(b->file());
        ASSERT_EQ(fs->Load(file.c_str(), nullptr), com::S_OK);
        // Pin 0 is the video pin, as FilterObjectBeforeAndAfterLoad checks.
        std::vector<CMediaType> types = MediaTypes(OutputPins(filter.get())[0].get());
        const Expect* expect = b == &Tsavrin ? tsavrin : movandel;
        const size_t count = b == &Tsavrin ? std::size(tsavrin) : std::size(movandel);
        ASSERT_EQ(types.size(), count);
        for (size_t i = 0; i < count; ++i) {
            const CMediaType& mt = types[i];
            EXPECT_EQ(mt.majortype, MEDIATYPE_Video) << i;
            EXPECT_EQ(mt.subtype, *expect[i].subtype) << i;
            EXPECT_EQ(mt.formattype, *expect[i].format) << i;
            const BITMAPINFOHEADER* h = HeaderOf(mt);
            ASSERT_NE(h, nullptr) << i;
            EXPECT_EQ(h->biWidth, 320);
            EXPECT_EQ(h->biHeight, 240);
            EXPECT_EQ(h->biBitCount, expect[i].bits);
            // For example, 320 × 240 × 32 / 8 = 307200 for RGB32 and 153600 for the 16-bit YUV
            // types, with no row padding at this width.
            EXPECT_EQ(h->biSizeImage, 320u * 240 * expect[i].bits / 8);
            EXPECT_EQ(mt.lSampleSize, h->biSizeImage);
            if (mt.formattype == FORMAT_VideoInfo2) {
                const auto* v2 = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
                EXPECT_EQ(v2->rcSource, (RECT{0, 0, 320, 240}));
                EXPECT_EQ(v2->dwInterlaceFlags, AMINTERLACE_IsInterlaced);
                EXPECT_EQ(v2->dwPictAspectRatioX, 320u); // square pixels: the picture's own size
                EXPECT_EQ(v2->dwPictAspectRatioY, 240u);
                // 400000 units of 100 ns is 1/25 s, the fixture's 25 frames per second.
                EXPECT_EQ(v2->AvgTimePerFrame, 400000);
            } else {
                EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->AvgTimePerFrame, 400000);
            }
        }
    }
}

TEST(DecoderPlugins, SixChannelAudioOffersSixThenTwo)
{
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(com::CreateInstance(TsavrinClsid, filter), com::S_OK);
    ComPtr<IFileSourceFilter> fs;
    filter.as(fs);
    std::u16string file = U16(fixture::SixChannelTs());
    ASSERT_EQ(fs->Load(file.c_str(), nullptr), com::S_OK);
    // Pin 1 is the audio pin; the six-channel file also has a video stream, so pin 0 is video here
    // too.
    std::vector<CMediaType> types = MediaTypes(OutputPins(filter.get())[1].get());
    ASSERT_EQ(types.size(), 3u);
    // The six-channel form comes first, followed by two stereo forms.
    const WORD channels[] = {6, 2, 2};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(types[i].formattype, FORMAT_WaveFormatEx);
        ASSERT_GE(types[i].cbFormat, sizeof(WAVEFORMATEX));
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(types[i].pbFormat);
        EXPECT_EQ(wfx->nChannels, channels[i]);
        EXPECT_EQ(wfx->nSamplesPerSec, 48000u);
        EXPECT_EQ(wfx->wBitsPerSample, 16);
        EXPECT_EQ(wfx->cbSize, 0);
        // 6 × 2 × 48000 = 576000 is expected on all three types, the stereo ones included.
        EXPECT_EQ(types[i].lSampleSize, 6u * 2 * 48000);
    }
}

struct PlaybackCase {
    const char* name;
    const Build* build;
    std::string (*file)();
    // Lets gtest print the case's short name in failure messages instead of the struct's bytes.
    friend void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << c.name; }
};

class DecoderGraphPlayback : public ::testing::TestWithParam<PlaybackCase> {};

std::string M2ts()
{
    std::filesystem::path copy = MediaDir() / "mpeg2.m2ts";
    if (!std::filesystem::exists(copy))
        std::filesystem::copy_file(fixture::Mpeg2Ts(), copy);
    return copy.string();
}

// Each extension's file reaches its filter through the registration, and the pictures and the
// sound that come out of the graph are FFmpeg's own.
TEST_P(DecoderGraphPlayback, FramesAndSoundMatchFfmpeg)
{
    const PlaybackCase& c = GetParam();
    const std::string file = c.file();
    Playback p(file);
    ASSERT_EQ(p.loaded, com::S_OK);
    com::CLSID id;
    p.source->GetClassID(&id);
    // Shows that the registration, not a generic file source, put the decoder filter into the
    // graph.
    EXPECT_EQ(id, ObjectClassId);      // the decoder filter, not the stock file source
    // A positive height means the first offered type, bottom-up RGB32, was connected, so
    // PictureMd5 flips its rows.
    EXPECT_EQ(p.header.biHeight, 240); // the first type: RGB32, bottom-up
    ASSERT_EQ(p.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(p.events.get(), EC_COMPLETE));
    std::vector<GrabbedSample> frames = p.video.take();
    std::vector<GrabbedSample> sound = p.audio.take();
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(sound.empty());
    // Times start at 0 with the first sample either pin times; a picture at 0 is a discontinuity.
    EXPECT_TRUE(frames[0].start == 0 || sound[0].start == 0) << frames[0].start << " " << sound[0].start;
    // The first picture carries the discontinuity flag exactly when its start time is 0.
    EXPECT_EQ(frames[0].discontinuity, frames[0].start == 0);
    EXPECT_TRUE(frames[0].sync);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_FALSE(frames[i].discontinuity) << i;
    // The reference decode uses the build's own input options and filters, with bgra matching
    // RGB32's byte order in memory.
    EXPECT_EQ(p.Md5s(), ReferenceFrameMd5(file, c.build->inputOptions, c.build->filters, "bgra"));
    // Map 0:a:0 takes the file's first audio stream, the one the filter puts on its audio pin.
    EXPECT_EQ(p.Pcm(), ReferencePcm(file, "0:a:0"));
}

INSTANTIATE_TEST_SUITE_P(Extensions, DecoderGraphPlayback,
                         ::testing::Values(PlaybackCase{"ts", &Tsavrin, fixture::Mpeg2Ts},
                                           PlaybackCase{"m2ts", &Tsavrin, M2ts},
                                           PlaybackCase{"mp4", &Movandel, fixture::H264Mp4},
                                           PlaybackCase{"mov", &Movandel, fixture::H264Mov}),
                         [](const ::testing::TestParamInfo<PlaybackCase>& info) {
                             // Each instance is named by its extension, so failures show up as ts,
                             // m2ts, mp4 or mov.
                             return std::string(info.param.name);
                         });

TEST(DecoderGraph, SeekRestartsTimesAndRunsToTheEnd)
{
    for (const Build* b : {&Tsavrin, &Movandel}) {
        SCOPED_TRACE(b->name);
        const std::string file = b->file();
        const std::vector<std::string> reference = ReferenceFrameMd5(file, b->inputOptions, b->filters, "bgra");
        Playback p(file);
        ASSERT_EQ(p.loaded, com::S_OK);
        // One full run first, so that each seek starts from a graph that has already reached the
        // end.
        ASSERT_EQ(p.control->Run(), com::S_OK);
        ASSERT_TRUE(waitForEvent(p.events.get(), EC_COMPLETE));
        // Targets are in 100 ns units: 0.8 s and then 0.3 s, the second seeking backwards.
        for (LONGLONG target : {8'000'000LL, 3'000'000LL}) {
            SCOPED_TRACE(target);
            ASSERT_EQ(p.control->Pause(), com::S_OK);
            p.video.clear();
            ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), com::S_OK);
            ASSERT_EQ(p.control->Run(), com::S_OK);
            ASSERT_TRUE(waitForEvent(p.events.get(), EC_COMPLETE));
            std::vector<GrabbedSample> frames = p.video.take();
            ASSERT_FALSE(frames.empty());
            // After a seek, times start again near zero rather than at the target, within one
            // second.
            EXPECT_LT(std::abs(frames[0].start), 10'000'000);
            std::vector<std::string> md5s = p.Md5s();
            auto at = std::find(reference.begin(), reference.end(), md5s.front());
            ASSERT_NE(at, reference.end());
            // The frames after a seek must be exactly the rest of the reference, starting from the
            // first matching frame with none skipped or repeated.
            EXPECT_EQ(md5s, std::vector<std::string>(at, reference.end()));
            // At 0.04 s per frame, the first frame may come at most 0.1 s before the target; for
            // 8e6 that means index 18 or later, since 7e6 / 4e5 = 17.5.
            EXPECT_GE(double(at - reference.begin()) * 400000.0, double(target) - 1e6);
        }
    }
}

TEST(DecoderGraph, StopAndRunAgainPlaysTheWholeFile)
{
    Playback p(fixture::Mpeg2Ts());
    ASSERT_EQ(p.loaded, com::S_OK);
    const std::vector<std::string> reference =
        ReferenceFrameMd5(fixture::Mpeg2Ts(), Tsavrin.inputOptions, Tsavrin.filters, "bgra");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        p.video.clear();
        ASSERT_EQ(p.control->Run(), com::S_OK);
        ASSERT_TRUE(waitForEvent(p.events.get(), EC_COMPLETE));
        EXPECT_EQ(p.Md5s(), reference);
        // Stop must rewind, so the second round again yields every reference frame from the start.
        ASSERT_EQ(p.control->Stop(), com::S_OK);
    }
}

TEST(DecoderGraph, RenderFilePicksTheDecoderFilter)
{
    for (const Build* b : {&Tsavrin, &Movandel}) {
        SCOPED_TRACE(b->name);
        ComPtr<IGraphBuilder> graph;
        CreateFilterGraph(graph.put());
        std::u16string file = U16(b->file());
        // RenderFile adds a source filter through the extension registration and renders its pins
        // with whatever the graph chooses.
        HRESULT h = graph->RenderFile(file.c_str(), nullptr);
        EXPECT_TRUE(SUCCEEDED(h)) << std::hex << h;
        ComPtr<IBaseFilter> source;
        // The graph names the source filter after the file path, which is how it is found here.
        ASSERT_EQ(graph->FindFilterByName(file.c_str(), source.put()), com::S_OK);
        com::CLSID id;
        source->GetClassID(&id);
        EXPECT_EQ(id, ObjectClassId);
    }
}
