// The screen benchmark runs the real player on a virtual screen and gives sane figures: one round of a
// fresh player's first items (a picture, a web page, a Flash movie) and two switches (with the Flash runtime
// also a movie after a movie and after a short Flash item, held against each other), each measured (the new
// item seen on the screen), with counts of frames, the references and the player's processor time at rest.
// Nothing here asserts a time: the figures themselves are the benchmark's business.
#include "SuitePaths.h"
#include "TestWatchdog.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

TEST(ScreenBenchSmoke, OneRoundOfAFewSwitchesGivesFiguresForEach)
{
    const bool flash = QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js");
    QString chosen = "picture->picture,picture->text";
    if (flash)
        chosen += ",flash->flash,flash0.3s->flash";
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(QString::fromStdString(suitepaths::BinDir()) + "/sorvik_screen_bench",
                {"--rounds", "1", "--rest", "2", "--cases", chosen, "--raw"});
    ASSERT_TRUE(bench.waitForStarted(suitetest::WaitBound_ms(5000)))
        << "bench did not start: " << bench.errorString().toStdString();
    ASSERT_TRUE(bench.waitForFinished(500000)) << "the benchmark did not end";
    const QString out = QString::fromUtf8(bench.readAllStandardOutput());
    ASSERT_EQ(bench.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(bench.exitCode(), 0) << out.toStdString();

    std::map<QString, QStringList> cases;
    std::map<QString, double> rest;
    std::map<QString, QStringList> against;
    QStringList reference;
    for (const QString& line : out.split('\n')) {
        const QStringList f = line.split('\t');
        if (f.value(0) == "raw" && f.size() == 9)
            cases[f[2]] = f;
        else if (f.value(0) == "rawref" && f.size() == 4)
            reference = f;
        else if (f.value(0) == "rawrest" && f.size() == 3)
            rest[f[1]] = f[2].toDouble();
        else if (f.value(0) == "rawshort" && f.size() == 4)
            against[f[1]] = f;
    }
    // A fresh player's first picture, web page and Flash movie (when the Flash runtime is there), then the
    // switches.
    QStringList names = {"fresh->picture", "fresh->web", "picture->picture", "picture->text"};
    if (flash)
        names << "fresh->flash" << "flash->flash" << "flash0.3s->flash";
    ASSERT_EQ(cases.size(), size_t(names.size())) << out.toStdString();
    for (const QString& name : names) {
        ASSERT_TRUE(cases.count(name)) << name.toStdString() << " missing:\n" << out.toStdString();
        const QStringList& f = cases[name];
        EXPECT_GE(f[3].toDouble(), 0.0) << name.toStdString() << ": the new item never showed";
        for (int i = 4; i <= 8; ++i)
            EXPECT_GE(f[i].toInt(), 0) << name.toStdString();
        EXPECT_TRUE(out.contains(name + " ")) << "no table row for " << name.toStdString();
    }
    // The movie after the short item against the movie after one of the usual time.
    if (flash) {
        ASSERT_TRUE(against.count("flash0.3s->flash")) << "no line against flash->flash:\n" << out.toStdString();
        EXPECT_EQ(against["flash0.3s->flash"][2], "flash->flash");
        EXPECT_GT(against["flash0.3s->flash"][3].toDouble(), 0.0) << out.toStdString();
        EXPECT_TRUE(out.contains("flash0.3s->flash against flash->flash: ")) << out.toStdString();
    } else {
        EXPECT_TRUE(against.empty()) << out.toStdString();
    }
    ASSERT_EQ(rest.size(), 2u) << out.toStdString();
    for (const auto& [what, percent] : rest)
        EXPECT_GT(percent, 0.0) << what.toStdString() << ": no processor time at all, nothing was measured";
    ASSERT_EQ(reference.size(), 4);
    EXPECT_GT(reference[1].toDouble(), 0.0) << "no reference window time";
    EXPECT_GT(reference[2].toDouble(), 0.0) << "no sampler interval";
    EXPECT_GT(reference[3].toInt(), 10) << "the sampler took hardly any frames";
}
