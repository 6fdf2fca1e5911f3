// Decoding speed of the stock file source on a 1080p H.264 clip into a null renderer, as a ratio
// against "ffmpeg -threads N -i clip -f null -" on the same file in the same run (goal: 0.9 or more).
//   build/bin/bench-filesource [threads] [clip]
// Without a clip, a ten-second 1080p clip is made with ffmpeg in a temporary folder.
#include "Activation.h"
#include "FileSource.h"
#include "GraphHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace media;
using namespace mediatest;
using com::ComPtr;

// Plays the clip from Run to EC_COMPLETE and returns frames per second; for example, 250 frames in
// 2.5 s gives 100. The frame count is written through `frames` for the ffmpeg side to reuse.
static double ours(const QString& clip, int threads, int* frames)
{
    CFileSource::SetDecoderThreads(threads);
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(graph.put());
    ComPtr<IMediaFilter> mf;
    graph.as(mf);
    mf->SetSyncSource(nullptr);
    ComPtr<IBaseFilter> source, grabber, sink;
    std::u16string p = clip.toStdU16String();
    // Here the graph chooses the source for the file; on failure 0 is returned and `frames` is
    // left as it was.
    if (FAILED(graph->AddSourceFilter(p.c_str(), u"Source", source.put())))
        return 0;
    com::CreateInstance(CLSID_SampleGrabber, grabber);
    com::CreateInstance(CLSID_NullRenderer, sink);
    graph->AddFilter(grabber.get(), u"Counter");
    graph->AddFilter(sink.get(), u"Null Renderer");
    // Connect, unlike ConnectDirect, lets the graph put converting filters between the pins.
    graph->Connect(findPin(source.get(), PINDIR_OUTPUT).get(), findPin(grabber.get(), PINDIR_INPUT).get());
    graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get());
    Recorder counter;
    // The recorder only counts, so no picture data is copied or kept.
    counter.keepData = false;
    ComPtr<ISampleGrabber> grab;
    grabber.as(grab);
    grab->SetCallback(&counter, 0);
    ComPtr<IMediaControl> control;
    graph.as(control);
    ComPtr<IMediaEvent> events;
    graph.as(events);
    QElapsedTimer t;
    t.start();
    control->Run();
    // The wait is bounded at 600000 ms, so the time measured can include a timeout if the stream
    // never completes.
    waitForEvent(events.get(), EC_COMPLETE, 600000);
    double seconds = double(t.nsecsElapsed()) / 1e9;
    control->Stop();
    // The callback is cleared before `counter` goes out of scope at return.
    grab->SetCallback(nullptr, 0);
    *frames = int(counter.count());
    return *frames / seconds;
}

// ffmpeg's own frame count is not read, so the count from our run divides ffmpeg's wall time,
// process start-up included; a non-zero exit yields 0.
static double reference(const QString& clip, int threads, int frames)
{
    QString cmd = QString("ffmpeg -loglevel error -threads %1 -i '%2' -an -f null -").arg(threads).arg(clip);
    QElapsedTimer t;
    t.start();
    if (std::system(cmd.toUtf8().constData()) != 0)
        return 0;
    return frames / (double(t.nsecsElapsed()) / 1e9);
}

int main(int argc, char** argv)
{
    // An offscreen platform is set only when none is given, so QApplication can start without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument every hardware thread is used.
    int threads = argc > 1 ? atoi(argv[1]) : int(std::thread::hardware_concurrency());
    QTemporaryDir dir;
    // The made clip lives in the temporary folder, which is removed when `dir` is destroyed at the
    // end of main.
    QString clip = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("clip1080.mkv");
    if (argc <= 2) {
        std::printf("making a 10 s 1080p H.264 clip...\n");
        QString make = QString("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 "
                               "-c:v libx264 -preset veryfast -pix_fmt yuv420p '%1'").arg(clip);
        if (std::system(make.toUtf8().constData()) != 0) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
    }
    int frames = 0;
    double best = 0, bestRef = 0;
    // Two rounds, keeping the best rate of each side; `frames` holds the count of the last round
    // of ours.
    for (int round = 0; round < 2; ++round) {
        best = std::max(best, ours(clip, threads, &frames));
        bestRef = std::max(bestRef, reference(clip, threads, frames));
    }
    std::printf("file source decoding %s, %d frames, %d threads (best of two)\n", clip.toLocal8Bit().constData(), frames,
                threads);
    std::printf("%-40s %10s %10s\n", "decoder", "fps", "ratio");
    std::printf("%-40s %10.1f %10.2f\n", "ffmpeg -f null (reference)", bestRef, 1.0);
    // When ffmpeg failed in both rounds the ratio shows 0 rather than dividing by zero.
    std::printf("%-40s %10.1f %10.2f\n", "file source -> RGB32 -> null renderer", best, bestRef > 0 ? best / bestRef : 0.0);
    return 0;
}
