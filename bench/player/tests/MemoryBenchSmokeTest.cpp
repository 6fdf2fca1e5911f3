// The memory benchmark runs the real player on a virtual screen for half a minute and gives sane figures:
// a row at the start and at every tenth of the run, each with the player's own memory and its tree's,
// items played, and the second half's growth. Nothing here asserts a figure: that is the benchmark's business.
#include "SuitePaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(MemoryBenchSmoke, HalfAMinuteGivesARowAtEveryTenth)
{
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(QString::fromStdString(suitepaths::BinDir()) + "/sorvik_memory_bench", {"--minutes", "0.5"});
    ASSERT_TRUE(bench.waitForStarted(5000));
    ASSERT_TRUE(bench.waitForFinished(570000)) << "the benchmark did not end";
    const QString out = QString::fromUtf8(bench.readAllStandardOutput());
    ASSERT_EQ(bench.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(bench.exitCode(), 0) << out.toStdString();

    // start, 1/10 ... 10/10: minutes, switches, own RSS, own PSS, tree RSS, tree PSS, processes, pages,
    // threads, open files.
    const QRegularExpression row(R"(^(start|\d+/10)\s+(.*)$)");
    QStringList labels;
    int lastSwitches = -1;
    for (const QString& line : out.split('\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        labels << m.captured(1);
        const QStringList f = m.captured(2).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 10) << line.toStdString();
        EXPECT_GE(f[1].toInt(), lastSwitches) << "switches went back: " << line.toStdString();
        lastSwitches = f[1].toInt();
        EXPECT_GT(f[2].toDouble(), 0.0) << "no RSS of the player: " << line.toStdString();
        EXPECT_GT(f[3].toDouble(), 0.0) << "no PSS of the player: " << line.toStdString();
        EXPECT_GE(f[4].toDouble(), f[2].toDouble()) << "the tree holds less than the player: " << line.toStdString();
        EXPECT_GE(f[6].toInt(), 1) << line.toStdString();
        EXPECT_GT(f[8].toInt(), 0) << "no threads: " << line.toStdString();
    }
    QStringList expected = {"start"};
    for (int tenth = 1; tenth <= 10; ++tenth)
        expected << QString("%1/10").arg(tenth);
    EXPECT_EQ(labels, expected) << out.toStdString();
    EXPECT_GT(lastSwitches, 0) << "no item was played:\n" << out.toStdString();
    EXPECT_TRUE(out.contains("second half, own RSS:")) << out.toStdString();
    EXPECT_TRUE(out.contains("second half, tree PSS:")) << out.toStdString();
}
