// The Power Point editor's preview of packages written to weigh the manager down (a slide of millions of
// empty elements, of deep nesting, of a tag of millions of attributes): the editor's window keeps
// answering while the package is read, the manager grows by well under 300 MB, the preview plays the
// ordinary slide before the one over the reader's bounds, and one line of the log says why.
#include "CDatabaseHelper.h"
#include "CDlgFlash.h"
#include "CapturedLog.h"
#include "DataContext.h"
#include "DateTime.h"
#include "EditorFiles.h"
#include "ModalDialogs.h"
#include "PackageBuilder.h"
#include "Prompt.h"
#include "ScreenChecks.h"
#include "SuitePaths.h"
#include "TempBaseFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

using screentest::IsColour;
using screentest::waitUntil;
using hostileparts::Repeat;
using hostileparts::SlideXml;

namespace {

int64_t StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key)));
    return -1;
}

// The Power Point editor on a fresh base folder; its browse button picks `chosen`.
class PowerPointPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        editorfiles::SetChooser([this](QWidget*, const std::string&) { return chosen; });
    }
    void TearDown() override
    {
        if (dlg)
            dlg->reject();
        dlg.reset();
        editorfiles::SetChooser({});
    }
    // The editor of a new Power Point item, shown.
    CDlgFlash& OpenEditor()
    {
        dlg = std::make_unique<CDlgFlash>();
        dlg->UsePresentationPreview();
        dlg->m_bPowerPoint = 1;
        dlg->m_strContentName = "Deck";
        dlg->Initialise();
        dlg->resize(700, 600);
        dlg->show();
        return *dlg;
    }

    TempBaseFolder base;
    FakeClock clock{DateTime::FromParts(2026, 2, 1, 9, 0, 0)};
    ScriptedPrompt prompt;
    std::string chosen;
    std::unique_ptr<CDlgFlash> dlg;
};

} // namespace

TEST_F(PowerPointPreview, AHostilePackageNeitherHoldsNorSwellsTheManager)
{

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

    CDlgFlash& dlg = OpenEditor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRgb backgrounds[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 255)};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString path = QString::fromStdString((base.Path() / ("hostile" + std::to_string(i) + ".pptx")).string());
        {
            PackageBuilder b;
            TestSlide first;
            char colour[8];
            std::snprintf(colour, sizeof colour, "%06X", unsigned(backgrounds[i] & 0xFFFFFF));
            first.background = colour;
            b.addSlide(1, first);
            b.add("ppt/slides/slide2.xml", cases[i].slide2());
            ASSERT_TRUE(b.write(path));
        }
        chosen = path.toStdString();
        CapturedLog log;
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t before = StatusKb("VmRSS:");
        modal::Child<QAbstractButton>(&dlg, "1156")->click();
        // The window answers: a timer of its event loop fires while the preview comes up.
        int turns = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
        beat.start(50);
        QImage shot;
        const bool shown = waitUntil(
            [&] {
                shot = dlg.PresentationArea()->grab().toImage();
                return IsColour(shot.pixel(shot.width() / 2, shot.height() / 2), backgrounds[i]);
            },
            20000);
        EXPECT_TRUE(shown) << "the first slide never showed: #" << std::hex << shot.pixel(shot.width() / 2, shot.height() / 2);
        // The reading of the rest goes on beside it: the event loop keeps turning (a first slide that showed
        // at once may have come before the first beat).
        EXPECT_TRUE(waitUntil([&] { return turns > 0; }, 20000)) << "the window's event loop did not turn";
        const int64_t grown_kB = StatusKb("VmHWM:") - before;
        EXPECT_LT(grown_kB, 300 * 1024) << "the manager grew by " << grown_kB / 1024 << " MB";
        int lines = 0;
        for (const std::string& line : log.Taken())
            lines += line.find("pptx source: ") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}

// A package of which no slide can be read (not a package, cut, over a bound on its first slide) leaves
// the preview black with the reason in words over it, never a blank white slide; a readable package
// chosen afterwards shows, and the words go.
TEST_F(PowerPointPreview, APackageThatShowsNothingSaysWhyInWords)
{
    const std::string readable = (base.Path() / "readable.pptx").string();
    {
        PackageBuilder b;
        b.addSlide(1, TestSlide{"", "00FF00", "", ""});
        ASSERT_TRUE(b.write(QString::fromStdString(readable)));
    }

    CDlgFlash& dlg = OpenEditor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    int n = 0;
    for (const UnshowablePackage& package : UnshowablePackages(false)) {
        SCOPED_TRACE(package.name);
        const std::string path = (base.Path() / ("unshowable" + std::to_string(++n) + ".pptx")).string();
        ASSERT_TRUE(package.write(QString::fromStdString(path)));
        chosen = path;
        modal::Child<QAbstractButton>(&dlg, "1156")->click();
        QLabel* words = dlg.PresentationWords();
        ASSERT_TRUE(waitUntil([&] { return words->isVisible(); }, 20000)) << "no words came";
        EXPECT_TRUE(words->text().contains(package.why)) << words->text().toStdString();
        EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
        const QImage shot = dlg.PresentationArea()->grab().toImage();
        int white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                white += IsColour(shot.pixel(x, y), qRgb(255, 255, 255), 20);
        EXPECT_EQ(white, 0) << "white in the preview";
        EXPECT_TRUE(IsColour(shot.pixel(2, 2), qRgb(0, 0, 0)));
        shot.save(QDir(QString::fromStdString(suitepaths::OutputDir("manager")))
                      .filePath(QString("powerpoint_unshown%1.png").arg(n)));

        chosen = readable;
        modal::Child<QAbstractButton>(&dlg, "1156")->click();
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage again = dlg.PresentationArea()->grab().toImage();
                return IsColour(again.pixel(again.width() / 2, again.height() / 2), qRgb(0, 255, 0));
            },
            20000))
            << "the readable package did not show";
        EXPECT_FALSE(words->isVisible());
    }
}
