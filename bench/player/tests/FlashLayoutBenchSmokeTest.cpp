// The Flash layout benchmark runs the real player on a virtual screen and gives a line per round: a short
// run of three Flash zones, one round, a come-back after a few seconds of the one-zone layout and the
// round again, the player's output kept. Nothing here asserts a figure: that is the benchmark's business.
#include "SuitePaths.h"
#include "TestWatchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FlashLayoutBenchSmoke, ARoundAndItsComeBackGiveALineEach)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString log = work.filePath("sorvik.log");
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(QString::fromStdString(suitepaths::BinDir()) + "/sorvik_flash_layout_bench",
                {"--flash-zones", "3", "--rounds", "1", "--apart", "500", "--come-back", "0.1", "--log", log});
    ASSERT_TRUE(bench.waitForStarted(suitetest::WaitBound_ms(5000)))
        << "the benchmark did not start: " << bench.errorString().toStdString();
    ASSERT_TRUE(bench.waitForFinished(400000)) << "the benchmark did not end";
    const QString out = QString::fromUtf8(bench.readAllStandardOutput());
    ASSERT_EQ(bench.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(bench.exitCode(), 0) << out.toStdString();

    // A row per round (the Flash zones in, the worst time, the picture zone, the stops, the memory), each
    // followed by its zones' times.
    const QRegularExpression row(R"(^(1 \(fresh\)|back 1)\s+(\d+)/(\d+)\s+\S+ \| (.*)$)");
    const QStringList lines = out.split('\n');
    QStringList rounds;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = row.match(lines[i]);
        if (!m.hasMatch())
            continue;
        rounds << m.captured(1);
        EXPECT_EQ(m.captured(3).toInt(), 3) << lines[i].toStdString();
        EXPECT_LE(m.captured(2).toInt(), 3) << lines[i].toStdString();
        const QStringList f = m.captured(4).split(QRegularExpression(R"(\s*\|\s*|\s+)"), Qt::SkipEmptyParts);
        // picture, stops, longest, latest, >0.5s, flash held, player MB, tree MB, procs, pages, limits
        ASSERT_GE(f.size(), 11) << lines[i].toStdString();
        EXPECT_GT(f[1].toInt(), 0) << "no stop record was counted: " << lines[i].toStdString();
        EXPECT_GT(f[6].toDouble(), 0.0) << "no memory of the player: " << lines[i].toStdString();
        EXPECT_GE(f[7].toDouble(), f[6].toDouble())
            << "the tree holds less than the player: " << lines[i].toStdString();
        ASSERT_LT(i + 1, lines.size());
        EXPECT_TRUE(lines[i + 1].startsWith("  record->movie ms by zone: 1:")) << lines[i + 1].toStdString();
        EXPECT_EQ(lines[i + 1].count(QRegularExpression(R"( \d+:)")), 3) << lines[i + 1].toStdString();
    }
    EXPECT_EQ(rounds, (QStringList{"1 (fresh)", "back 1"})) << out.toStdString();
    EXPECT_TRUE(out.contains("processors this run may use: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("grabs: 30 a second asked")) << out.toStdString();
    EXPECT_TRUE(out.contains("after 0.1 minutes of the one-zone layout")) << out.toStdString();

    // The player's debug lines went to the kept output.
    QFile kept(log);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << log.toStdString();
    EXPECT_TRUE(kept.readAll().contains(" sorvik.")) << "no debug line of the player in " << log.toStdString();
}
