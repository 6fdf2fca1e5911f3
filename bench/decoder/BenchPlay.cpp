// One whole-process run for the decoder benchmarks: plays a clip through the named source filter
// into null renderers with no reference clock, counting the pictures on the way, and prints
// "pictures N" when the stream is complete. The filter is named, never looked up by the clip's
// extension, so that the figure is always the one asked for.
//
//   bench-play stock|tsavrin|movandel CLIP [decoder threads of the stock source, default 4]
#include "Activation.h"
#include "FileSource.h"
#include "FilterGraph.h"
#include "Interfaces.h"
#include "Strings.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace media;
using com::ComPtr;

namespace {

// The registered classes of the two decoder plug-ins.
constexpr CLSID TsavrinClass = com::guid("C559CACB-ED21-43B3-9F0E-30DBABE7B573");
constexpr CLSID MovandelClass = com::guid("F5823DF3-EB49-4FB3-BC21-CEBCCF7C789B");

// Counts the pictures the sample grabber hands over; AddRef and Release return fixed counts and
// never delete, because the one instance lives on the stack of play and is not owned through COM.
class Counter final : public ISampleGrabberCB {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == com::IID_IUnknown || riid == ISampleGrabberCB::iid)
            return com::GetInterface(static_cast<ISampleGrabberCB*>(this), ppv);
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample* sample) override
    {
        // Only samples that carry data count, so an empty sample does not add to the picture
        // total.
        if (sample->GetActualDataLength() > 0)
            ++pictures;
        return com::S_OK;
    }
    HRESULT BufferCB(double, BYTE*, LONG) override { return com::S_OK; }
    // Atomic because SampleCB runs on the graph's streaming thread while play reads the total on
    // the main thread after Stop.
    std::atomic<long> pictures{0};
};

// Returns the first pin of the given direction, or an empty pointer when the filter has none;
// attach takes over the reference from Next, so each pin that is passed over is released at the
// end of its turn.
ComPtr<IPin> firstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    ComPtr<IEnumPins> pins;
    filter->EnumPins(pins.put());
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == com::S_OK) {
        auto p = ComPtr<IPin>::attach(pin);
        PIN_DIRECTION d;
        if (SUCCEEDED(p->QueryDirection(&d)) && d == direction)
            return p;
    }
    return {};
}

// Judges a pin by the first media type it offers and by nothing else; DeleteMediaType frees the
// type that Next allocated.
bool isVideoPin(IPin* pin)
{
    ComPtr<IEnumMediaTypes> types;
    AM_MEDIA_TYPE* mt = nullptr;
    bool video = false;
    if (SUCCEEDED(pin->EnumMediaTypes(types.put())) && types->Next(1, &mt, nullptr) == com::S_OK) {
        video = mt->majortype == MEDIATYPE_Video;
        DeleteMediaType(mt);
    }
    return video;
}

// Returns 0 once the stream completes, 2 for an unknown filter name (as main does for bad usage)
// and 1 for any other failure.
int play(const char* filterName, const std::string& clip, int threads)
{
    // "stock" keeps the file source's class; any name but the three is rejected before anything is
    // built.
    CLSID clsid = CLSID_FileSource;
    if (std::strcmp(filterName, "tsavrin") == 0)
        clsid = TsavrinClass;
    else if (std::strcmp(filterName, "movandel") == 0)
        clsid = MovandelClass;
    else if (std::strcmp(filterName, "stock") != 0) {
        std::fprintf(stderr, "unknown filter %s (stock, tsavrin or movandel)\n", filterName);
        return 2;
    }
    // The thread count goes to CFileSource through a static call made before any graph or source
    // is created.
    CFileSource::SetDecoderThreads(threads);
    ComPtr<IGraphBuilder> graph;
    if (FAILED(CreateFilterGraph(graph.put())))
        return 1;
    ComPtr<IMediaFilter> mf;
    graph.as(mf);
    // With no reference clock the renderers do not wait for stream time, so samples are consumed
    // as fast as the decoder delivers them.
    mf->SetSyncSource(nullptr);
    ComPtr<IBaseFilter> source;
    if (FAILED(com::CreateInstance(clsid, source))) {
        std::fprintf(stderr, "the %s filter cannot be made\n", filterName);
        return 1;
    }
    ComPtr<IFileSourceFilter> file;
    std::u16string name = com::toUtf16(clip);
    // The short-circuit order matters: the source must give IFileSourceFilter and be in the graph
    // before Load is called.
    if (FAILED(source.as(file)) || FAILED(graph->AddFilter(source.get(), u"Source")) ||
        FAILED(file->Load(name.c_str(), nullptr))) {
        std::fprintf(stderr, "the %s filter cannot load %s\n", filterName, clip.c_str());
        return 1;
    }
    Counter counter;
    // All pins are gathered first and connected afterwards, in enumeration order.
    std::vector<ComPtr<IPin>> outputs;
    {
        ComPtr<IEnumPins> pins;
        source->EnumPins(pins.put());
        IPin* pin = nullptr;
        while (pins->Next(1, &pin, nullptr) == com::S_OK)
            outputs.push_back(ComPtr<IPin>::attach(pin));
    }
    // Only the first video output goes through the grabber. For example, with one video and one
    // audio pin, video gets grabber plus sink and audio gets a bare sink; a second video pin would
    // also get a bare sink under the audio name.
    bool video = false;
    for (auto& out : outputs) {
        PIN_DIRECTION d;
        if (FAILED(out->QueryDirection(&d)) || d != PINDIR_OUTPUT)
            continue;
        ComPtr<IBaseFilter> sink;
        com::CreateInstance(CLSID_NullRenderer, sink);
        ComPtr<IPin> into;
        if (isVideoPin(out.get()) && !video) {
            ComPtr<IBaseFilter> grabber;
            com::CreateInstance(CLSID_SampleGrabber, grabber);
            graph->AddFilter(grabber.get(), u"Counter");
            graph->AddFilter(sink.get(), u"Video Sink");
            if (FAILED(graph->ConnectDirect(out.get(), firstPin(grabber.get(), PINDIR_INPUT).get(), nullptr)) ||
                FAILED(graph->ConnectDirect(firstPin(grabber.get(), PINDIR_OUTPUT).get(),
                                            firstPin(sink.get(), PINDIR_INPUT).get(), nullptr))) {
                std::fprintf(stderr, "the video pin cannot be connected\n");
                return 1;
            }
            ComPtr<ISampleGrabber> grab;
            grabber.as(grab);
            grab->SetCallback(&counter, 0);
            video = true;
        } else {
            graph->AddFilter(sink.get(), u"Audio Sink");
            // A failed connection here is ignored, so an audio pin that cannot connect does not
            // stop the run.
            graph->ConnectDirect(out.get(), firstPin(sink.get(), PINDIR_INPUT).get(), nullptr);
        }
    }
    // Without a counted video pin no picture total could be printed.
    if (!video) {
        std::fprintf(stderr, "%s has no video\n", clip.c_str());
        return 1;
    }
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    graph.as(control);
    graph.as(events);
    if (FAILED(control->Run()))
        return 1;
    // The ten-minute deadline runs from Run; reaching it returns 1 with nothing printed.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        LONG code = 0;
        LONG_PTR p1, p2;
        // The 100 ms wait bounds how long the deadline check can be delayed; parameters of every
        // event, wanted or not, are freed.
        if (events->GetEvent(&code, &p1, &p2, 100) == com::S_OK) {
            events->FreeEventParams(code, p1, p2);
            if (code == EC_COMPLETE)
                break;
            if (code == EC_ERRORABORT) {
                std::fprintf(stderr, "the graph stopped with an error\n");
                return 1;
            }
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(10))
            return 1;
    }
    control->Stop();
    // Printed after Stop so no callback can still add to the total; DecoderBench reads this exact
    // "pictures N" line with sscanf.
    std::printf("pictures %ld\n", counter.pictures.load());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-play stock|tsavrin|movandel CLIP [threads]\n");
        return 2;
    }
    // The Qt application object is built before play and lives until it returns.
    QCoreApplication app(argc, argv);
    // The thread count defaults to 4; a non-numeric argument makes atoi give 0.
    return play(argv[1], argv[2], argc > 3 ? std::atoi(argv[3]) : 4);
}
