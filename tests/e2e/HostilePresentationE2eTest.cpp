// Packages written to weigh the player down, played by the real Sorvik in a video zone on a virtual
// screen: a slide of 240 MB of empty elements in a package of a few hundred kilobytes, and others past
// the reader's bounds. While each is read the player answers every record within a second, its process
// grows by well under 300 MB, the zone plays the ordinary slide before the one over the bounds, and a
// SIGTERM ends the player within two seconds.
#include "CommandCodes.h"
#include "MessageSender.h"
#include "PackageBuilder.h"
#include "ProcessTable.h"
#include "ShortRecords.h"
#include "SorvikOnScreen.h"
#include "SuitePaths.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using screentest::VirtualScreen;
using screentest::waitUntil;
using hostileparts::Repeat;
using hostileparts::SlideXml;

namespace {

void ResetPeaks(pid_t root) { std::ofstream("/proc/" + std::to_string(root) + "/clear_refs") << "5"; }

} // namespace

TEST(HostilePresentationE2e, ThePlayerAnswersAndStaysSmallWhileItReadsAHostilePackage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString shots = QString::fromStdString(suitepaths::OutputDir("hostile_presentation_e2e"));

    struct Case {
        const char* name;
        std::function<QByteArray()> slide2;
    };
    const std::vector<Case> cases = {
        {"240 MB of empty elements in the shape tree", [] { return SlideXml(Repeat("<a/>", 60'000'000)); }},
        {"three million empty elements", [] { return SlideXml(Repeat("<a/>", 3'000'000)); }},
        {"elements nested a million deep",
         [] { return SlideXml(Repeat("<a>", 1'000'000) + Repeat("</a>", 1'000'000)); }},
        {"a tag of two million attributes", [] { return SlideXml("<a " + Repeat("b=\"\" ", 2'000'000) + "/>"); }},
    };
    const QRgb backgrounds[] = {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 0, 255)};
    std::vector<QString> packages;
    for (size_t i = 0; i < cases.size(); ++i) {
        PackageBuilder b;
        TestSlide first;
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06X", unsigned(backgrounds[i] & 0xFFFFFF));
        first.background = colour;
        b.addSlide(1, first);
        b.add("ppt/slides/slide2.xml", cases[i].slide2());
        packages.push_back(work.filePath(QString("hostile%1.pptx").arg(i)));
        ASSERT_TRUE(b.write(packages.back())) << cases[i].name;
    }
    EXPECT_LT(QFile(packages[0]).size(), 1 << 20) << "the first package is not the small one it stands for";
    // An ordinary package first: what a player grows by at its start and its first item (its page
    // processes, the views it makes ahead) is not what a hostile package costs.
    const QRgb ordinaryColour = qRgb(128, 128, 128);
    const QString ordinary = work.filePath("ordinary.pptx");
    {
        PackageBuilder b;
        TestSlide only;
        only.background = "808080";
        b.addSlide(1, only);
        ASSERT_TRUE(b.write(ordinary));
    }

    VirtualScreen screen{1024, 768};
    std::string error;
    ASSERT_TRUE(screen.Start(&error)) << error;
    const QString ipcDir = work.filePath("ipc");
    screentest::UseMeetingFolder(ipcDir);
    QProcess player;
    player.setProcessEnvironment(screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path()));
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error;
    const pid_t pid = pid_t(player.processId());

    // The player answers at once while it reads a package (how soon is the benchmark's business): a record
    // is given as long as a quiet machine's second takes on a busy one.
    ipc::SendOptions second;
    second.timeout_ms = suitetest::WaitBound_ms(1000);
    const auto send = [&](const CommandRecord& record) {
        return ipc::SendCopyData(kPlayerWindowClass, record.Code(), record.Data(), record.Size(), 0, second);
    };
    {
        const QRect zone(800, 600, 224, 168);
        ZoneItemFields item;
        item.strContentType = "2";
        item.strVideoFile = ordinary.toStdString();
        item.bMute = 1;
        const auto record = BuildZoneItemRecord(
            item, {{zone.left(), zone.top(), zone.right() + 1, zone.bottom() + 1}, 0, 9}, RecordSender::Scheduler);
        ASSERT_TRUE(record);
        ASSERT_TRUE(ipc::SendCopyData(kPlayerWindowClass, record->Code(), record->Data(), record->Size(), 0, {})
                        .Delivered());
        ASSERT_TRUE(waitUntil([&] { return screentest::IsColour(screen.Grab().pixel(zone.center()), ordinaryColour); },
                              60000))
            << "the ordinary package never showed";
        // Settled: the tree holds its size for two seconds. A tree that keeps changing is measured as it
        // is after a minute: a bounded look, not a wait for what may never come.
        int64_t last = proctable::TreeKilobytes(pid, "VmRSS:");
        int steady = 0;
        screentest::comesWithin(
            [&] {
                screentest::turn(500);
                const int64_t now = proctable::TreeKilobytes(pid, "VmRSS:");
                steady = std::llabs(now - last) < 8 * 1024 ? steady + 1 : 0;
                last = now;
                return steady >= 4;
            },
            60000);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A zone of its own for each package, side by side.
        const QRect zone(int(i % 2) * 400, int(i / 2) * 300, 400, 300);
        ResetPeaks(pid);
        const int64_t before = proctable::TreeKilobytes(pid, "VmRSS:");
        ZoneItemFields item;
        item.strContentType = "2";
        item.strVideoFile = packages[i].toStdString();
        item.bMute = 1;
        const auto record = BuildZoneItemRecord(
            item, {{zone.left(), zone.top(), zone.right() + 1, zone.bottom() + 1}, 0, int32_t(i + 1)},
            RecordSender::Scheduler);
        ASSERT_TRUE(record);
        // The zone's own record sets the zone up (its window, its graph) before it is answered.
        const ipc::SendResult sent =
            ipc::SendCopyData(kPlayerWindowClass, record->Code(), record->Data(), record->Size(), 0, {});
        ASSERT_TRUE(sent.Delivered()) << "the zone's record was not answered: " << sent.error;
        // The player answers records while the package is read, until its first slide is on the screen.
        int probes = 0;
        const bool shown = waitUntil(
            [&] {
                ++probes;
                const ipc::SendResult probe = send(BuildStopZone(7));
                EXPECT_TRUE(probe.Delivered()) << "record " << probes << " was not answered within "
                                               << second.timeout_ms << " ms: " << probe.error;
                return screentest::IsColour(screen.Grab().pixel(zone.center()), backgrounds[i]);
            },
            30000);
        screen.Grab().save(QDir(shots).filePath(QString("case%1.png").arg(i)));
        EXPECT_TRUE(shown) << "the ordinary first slide never showed";
        const int64_t grown_kB = proctable::TreeKilobytes(pid, "VmHWM:") - before;
        EXPECT_LT(grown_kB, 300 * 1024) << "the player grew by " << grown_kB / 1024 << " MB";
    }

    // A package being read does not hold the player's end.
    ZoneItemFields item;
    item.strContentType = "2";
    item.strVideoFile = packages[0].toStdString();
    item.bMute = 1;
    const auto record = BuildZoneItemRecord(item, {{0, 0, 400, 300}, 0, 1}, RecordSender::Scheduler);
    ASSERT_TRUE(record);
    send(*record);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(2000)))
        << "the player did not end after SIGTERM while it read a package" << screentest::HangReport(player);
    if (player.state() != QProcess::NotRunning) {
        player.kill();
        player.waitForFinished(10000);
    }
    screen.Stop();
}
