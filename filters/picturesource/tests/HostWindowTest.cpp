// The content filters and the file source as the hosts use them: created by class identifier,
// named in the graph, set up through their control interfaces, rendered into a video window that
// is a child widget of the host's window.
#include "Activation.h"
#include "ComponentRegistry.h"
#include "GraphHelpers.h"
#include "IGlenvar.h"
#include "IImageSourceControl.h"
#include "IMarqueeControl.h"
#include "PackageBuilder.h"
#include "VideoRenderer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// A host's top-level Qt window together with the graph whose video window is placed inside it. The
// constructor gets the graph and its control, event and video-window interfaces before any filter
// is added, so each test only has to add and connect its own filters.
struct HostWindow {
    QWidget window;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    ComPtr<IVideoWindow> video;

    // The window is given its size and shown first, because attach() reads width() and height()
    // from it to size the video.
    HostWindow(int w, int h)
    {
        window.resize(w, h);
        window.show();
        CreateFilterGraph(graph.put());
        graph.as(control);
        graph.as(events);
        graph.as(video);
    }
    // Makes the graph's video window a child of the host window that covers all of it. Each test
    // calls this after the graph is built and before Run.
    void attach()
    {
        ASSERT_EQ(video->put_AutoShow(OAFALSE), com::S_OK);
        ASSERT_EQ(video->put_Owner(&window), com::S_OK);
        ASSERT_EQ(video->put_MessageDrain(&window), com::S_OK);
        // WS_CHILD ties the video window to its owner's area. The rectangle below is therefore
        // relative to the host window: (0, 0, 400, 300) in the banner test.
        ASSERT_EQ(video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS), com::S_OK);
        ASSERT_EQ(video->SetWindowPosition(0, 0, window.width(), window.height()), com::S_OK);
        ASSERT_EQ(video->put_Visible(OATRUE), com::S_OK);
        // Black (0) fills whatever the video leaves uncovered. The video-file test relies on this
        // for its pillar-box pixel at (20, 180).
        ASSERT_EQ(video->put_BorderColor(0), com::S_OK);
        ASSERT_EQ(video->SetWindowForeground(OATRUE), com::S_OK);
    }
    // Pending paint events are handled before grab() renders the widget, so the picture includes
    // the latest frame drawn into the child video window.
    QImage shot()
    {
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }
    // The graph is stopped before the owner is cleared. Both steps run in the destructor body,
    // before any member is destroyed. The window, declared first, is destroyed last, after the
    // interfaces. The null checks let a host whose graph was not created be torn down.
    ~HostWindow()
    {
        if (control)
            control->Stop();
        if (video)
            video->put_Owner(nullptr);
    }
};

} // namespace

// Builds a one-slide package with background 336699 and renders the PPTX source at 1024x768 into a
// 512x384 window. The test passes once the window's centre pixel, (256, 192), shows that colour.
TEST(HostWindow, ShowsAPptxPackage)
{
    QTemporaryDir dir;
    PackageBuilder b;
    TestSlide s;
    s.background = "336699";
    b.addSlide(1, s);
    QString path = dir.filePath("show.pptx");
    ASSERT_TRUE(b.write(path));

    HostWindow host(512, 384);
    ComPtr<IBaseFilter> source, renderer;
    ASSERT_EQ(com::CreateInstance(CLSID_PptxSource, source), com::S_OK) << com::lastActivationError();
    ASSERT_EQ(host.graph->AddFilter(source.get(), u"Pptx Source"), com::S_OK);
    ComPtr<IGlenvar> glenvar;
    ASSERT_EQ(source.as(glenvar), com::S_OK);
    // The setters are called in the order the control interface documents, all before the graph is
    // connected.
    glenvar->SetWidth(1024);
    glenvar->SetHeight(768);
    // 0 turns off the information line, which would otherwise be drawn over every frame and could
    // cover the pixel checked below.
    glenvar->SetInfoOverlay(0);
    std::u16string p = path.toStdU16String();
    glenvar->SetFileName(p.c_str());
    glenvar->SetFrameRate(30);
    ASSERT_EQ(com::CreateInstance(CLSID_VideoMixingRenderer, renderer), com::S_OK);
    ASSERT_EQ(host.graph->AddFilter(renderer.get(), u"Video Renderer"), com::S_OK);
    ASSERT_EQ(host.graph->Render(findPin(source.get(), PINDIR_OUTPUT).get()), com::S_OK);
    host.attach();
    ASSERT_EQ(host.control->Run(), com::S_OK);
    ASSERT_TRUE(waitUntil([&] { return host.shot().pixel(256, 192) == qRgb(0x33, 0x66, 0x99); }));
}

// A fill-colour-only picture source (navy, 400x300) feeds the marquee filter, whose text has a red
// background. The test passes when more than 100 of the 400 pixels on row 102 are red, while rows
// 20 and 250 still show the fill colour. That means the banner covers only a band of the frame.
TEST(HostWindow, ShowsAPictureWithAScrollingBanner)
{
    HostWindow host(400, 300);
    ComPtr<IBaseFilter> picture, banner;
    ASSERT_EQ(com::CreateInstance(CLSID_ImageSourceFilter, picture), com::S_OK) << com::lastActivationError();
    host.graph->AddFilter(picture.get(), u"My Image Source");
    ComPtr<IImageSourceControl> settings;
    picture.as(settings);
    // 199999 s, the same as the text's end time below, so neither the stream nor the text ends
    // while the test waits.
    settings->SetDuration(199999.0);
    settings->SetFrameRate(25);
    settings->SetSize(400, 300);
    settings->SetFillColor(0, 0, 128);
    ComPtr<IFileSourceFilter> file;
    picture.as(file);
    // An empty name loads no picture, so every frame is the fill colour.
    file->Load(u"", nullptr);
    ASSERT_EQ(com::CreateInstance(CLSID_MarqueeFilter, banner), com::S_OK) << com::lastActivationError();
    host.graph->AddFilter(banner.get(), u"Banner Filter");
    ComPtr<IMarqueeControl> text;
    banner.as(text);
    text->SetDirection(2);
    text->SetStatic(0);
    text->SetTextBackground(1);
    text->SetFadeZones(0, 0);
    text->SetFont(u"Liberation Sans", 32, 1);
    text->SetTextColor(255, 255, 255, 255);
    text->SetBackColor(255, 0, 0, 255);
    text->AddText(u"Welcome", 0.0, 199999.0);
    text->SetSpeed(5);
    text->SetPosition(0, 100);
    // The picture is connected to the banner explicitly; Render then only has to complete the path
    // from the banner's output to a renderer.
    ASSERT_EQ(
        host.graph->Connect(findPin(picture.get(), PINDIR_OUTPUT).get(), findPin(banner.get(), PINDIR_INPUT).get()),
        com::S_OK);
    ASSERT_EQ(host.graph->Render(findPin(banner.get(), PINDIR_OUTPUT).get()), com::S_OK);
    host.attach();
    ASSERT_EQ(host.control->Run(), com::S_OK);
    ASSERT_TRUE(waitUntil([&] {
        QImage s = host.shot();
        int red = 0;
        for (int x = 0; x < 400; ++x)
            red += s.pixel(x, 102) == qRgb(255, 0, 0);
        return red > 100 && s.pixel(200, 20) == qRgb(0, 0, 128) && s.pixel(200, 250) == qRgb(0, 0, 128);
    }));
}

// Makes a 0.6 s, 25 fps, 320x240 green clip with ffmpeg; std::system returns 0 only when the
// command succeeds. RenderFile then builds the whole graph from the file.
TEST(HostWindow, ShowsAVideoFileToItsEnd)
{
    QTemporaryDir dir;
    QString clip = dir.filePath("clip.mkv");
    QString cmd = QString("ffmpeg -loglevel error -y -f lavfi -i color=c=0x00C000:size=320x240:rate=25:duration=0.6 "
                          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '%1'")
                      .arg(clip);
    ASSERT_EQ(std::system(cmd.toUtf8().constData()), 0);

    HostWindow host(640, 360); // 4:3 video in a 16:9 window: pillar-boxed
    std::u16string p = clip.toStdU16String();
    ASSERT_EQ(host.graph->RenderFile(p.c_str(), nullptr), com::S_OK);
    host.attach();
    ComPtr<IBasicVideo2> basic;
    host.graph.as(basic);
    LONG sl, st, sw, sh, dl, dt, dw, dh;
    ASSERT_EQ(basic->GetSourcePosition(&sl, &st, &sw, &sh), com::S_OK);
    ASSERT_EQ(basic->GetDestinationPosition(&dl, &dt, &dw, &dh), com::S_OK);
    // The source is 320x240 and the destination is 640x360. Scaling to the full height (360 / 240
    // = 1.5) gives a width of 480, centred at (640 - 480) / 2 = 80, which is what the expectations
    // below check: left 80, right 560.
    RECT fit = KeepAspect(sw, sh, RECT{dl, dt, dl + dw, dt + dh});
    ASSERT_EQ(basic->SetDestinationPosition(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top), com::S_OK);
    EXPECT_EQ(fit.left, 80);
    EXPECT_EQ(fit.right, 560);
    ASSERT_EQ(host.control->Run(), com::S_OK);
    // Waiting for EC_COMPLETE means the grab sees the clip's last frame. The green value is
    // allowed a margin of 12 because the colour goes through YUV 4:2:0 and back.
    ASSERT_TRUE(waitForEvent(host.events.get(), EC_COMPLETE));
    QImage s = host.shot();
    QRgb c = s.pixel(320, 180);
    EXPECT_NEAR(qGreen(c), 0xC0, 12);
    EXPECT_LT(qRed(c), 20);
    EXPECT_EQ(s.pixel(20, 180), qRgb(0, 0, 0)); // the border
}

// Runs against a private copy of the component registry, so the build's registry is left as it
// was. In the copy, the extension "stillpic" is mapped to the picture source. RenderFile on a file
// with that extension must then create the picture source, name it after the file's path, and add
// a renderer named "Video Renderer".
TEST(HostWindow, RenderFileTakesTheSourceFilterRegisteredForTheExtension)
{
    QTemporaryDir dir;
    // A private registry: the build's plug-ins plus one extension mapped to the picture source.
    QString registry = dir.filePath("components.reg");
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("SUITE_COMPONENT_REGISTRY"), registry));
    // The original variable is put back at the end of the test.
    QByteArray saved = qgetenv("SUITE_COMPONENT_REGISTRY");
    qputenv("SUITE_COMPONENT_REGISTRY", registry.toUtf8());
    // Plug-ins beside a registry are named without their folder: name this one in full here.
    com::ComponentRegistry(registry.toStdString())
        .setValue(com::serverKey(CLSID_ImageSourceFilter), "",
                  qEnvironmentVariable("SUITE_BIN_DIR").toStdString() + "/lettrane.so");
    ASSERT_EQ(com::RegisterSourceExtension("stillpic", CLSID_ImageSourceFilter), com::S_OK);

    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    QString path = dir.filePath("frame.stillpic");
    // The format is given explicitly because Qt cannot tell the image format from the ".stillpic"
    // suffix.
    ASSERT_TRUE(picture.save(path, "PNG"));
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(graph.put());
    std::u16string p = path.toStdU16String();
    EXPECT_EQ(graph->RenderFile(p.c_str(), nullptr), com::S_OK);
    ComPtr<IBaseFilter> source;
    // The graph names a source filter created by RenderFile after the file path, so that path is
    // the name looked up here.
    ASSERT_EQ(graph->FindFilterByName(p.c_str(), source.put()), com::S_OK);
    CLSID clsid;
    source->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ImageSourceFilter);
    ComPtr<IBaseFilter> renderer;
    EXPECT_EQ(graph->FindFilterByName(u"Video Renderer", renderer.put()), com::S_OK);
    qputenv("SUITE_COMPONENT_REGISTRY", saved);
}
