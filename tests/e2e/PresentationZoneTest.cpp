// A presentation built by Pelodex plays in the player's video zone: the player window (off screen) gets
// the CMD_PLAY_VIDEO record of a .pptx file as the scheduler sends it, the zone plays the package
// through the PPTX source filter, and shows the first slide, then, after its delay, the second.
#include "SuitePaths.h"
#include "CPlayerDlg.h"
#include "CommandCodes.h"
#include "FreshProcess.h"
#include "Pelodex.h"
#include "ScreenChecks.h"
#include "ZoneItemRecord.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

QString SaveColour(const QTemporaryDir& dir, const char* name, QRgb colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

} // namespace

TEST(PresentationZone, PelodexPackageShowsItsSlidesInTurn)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string red = SaveColour(dir, "red.png", qRgb(255, 0, 0)).toStdString();
    const std::string blue = SaveColour(dir, "blue.png", qRgb(0, 0, 255)).toStdString();
    ASSERT_FALSE(red.empty() || blue.empty());

    // Two picture slides on coloured backgrounds: the first for three seconds, the second for a minute.
    const std::string package = dir.filePath("show.pptx").toStdString();
    const auto codes = RunFresh([&](std::vector<int>& r) {
        r.push_back(AddImage(0, red.c_str()));
        r.push_back(SetBgColor(0, 255, 255, 0));
        r.push_back(SetSlideDelay(0, 3));
        r.push_back(AddImage(1, blue.c_str()));
        r.push_back(SetBgColor(1, 0, 255, 0));
        r.push_back(SetSlideDelay(1, 60));
        r.push_back(AddAnimation(1, 5));
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes) << "the library calls crashed";
    ASSERT_EQ(*codes, std::vector<int>(codes->size(), PELODEX_OK));

    CPlayerDlg player;
    player.show();
    // A 4:3 zone like the slides: the picture sits in the middle, the background shows at the edges.
    const QRect zone(40, 30, 400, 300);
    ZoneItemFields item;
    item.strContentType = "2";
    item.strVideoFile = package;
    item.bMute = 1;
    const auto record = BuildZoneItemRecord(
        item, {{zone.left(), zone.top(), zone.left() + zone.width(), zone.top() + zone.height()}, 0, 3},
        RecordSender::Scheduler);
    ASSERT_TRUE(record);
    player.Dispatcher().OnCopyData(CMD_PLAY_VIDEO, record->View());

    struct Slide {
        const char* name;
        QRgb picture, background;
    };
    const QString shots = QString::fromStdString(suitepaths::OutputDir("presentation_zone"));
    for (const Slide& slide :
         {Slide{"first", qRgb(255, 0, 0), qRgb(255, 255, 0)}, Slide{"second", qRgb(0, 0, 255), qRgb(0, 255, 0)}}) {
        QImage shot;
        const bool shown = waitUntil(
            [&] {
                shot = player.grab(zone).toImage();
                return IsColour(shot.pixel(200, 150), slide.picture) && IsColour(shot.pixel(5, 5), slide.background) &&
                       IsColour(shot.pixel(395, 295), slide.background);
            },
            15000);
        shot.save(QDir(shots).filePath(QString("%1.png").arg(slide.name)));
        EXPECT_TRUE(shown) << "the " << slide.name << " slide never showed: centre #" << std::hex
                           << (shot.pixel(200, 150) & 0xFFFFFF) << ", corner #" << (shot.pixel(5, 5) & 0xFFFFFF);
    }
}
