// Packages opened by LibreOffice Impress: a representative package with every kind of content
// and one with all 57 transition effects must convert to PDF with one page per slide.
#include "Pelodex.h"

#include "FreshProcess.h"
#include "LibreOffice.h"
#include "PackageInspector.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using testfiles::TempDir;

namespace {

bool HaveLibreOffice() { return libreoffice::Available(); }

std::string ConvertToPdf(const TempDir& dir, const std::string& package)
{
    return libreoffice::ConvertToPdf(dir.Path(), package);
}

using libreoffice::PdfPageCount;

void ExpectSound(const std::string& package)
{
    PackageInspector p(package);
    EXPECT_TRUE(p.Ok());
    EXPECT_EQ(p.Violations(), std::vector<std::string>{});
}

} // namespace

TEST(PelodexImpress, RepresentativePackageConverts)
{
    // Skip rather than fail when LibreOffice is absent, so the suite still passes on machines
    // without soffice.
    if (!HaveLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    TempDir dir;
    testfiles::WriteJpeg(dir / "a.jpg", 1920, 1080, true);
    testfiles::WritePng(dir / "b.png", 300, 400);
    testfiles::WriteBmp(dir / "c.bmp", 64, 48, true);
    testfiles::WriteGif(dir / "d.gif", 50, 50);
    testfiles::WriteTiff(dir / "e.tif", 200, 100, 150, 150);
    testfiles::WriteBytes(dir / "t.txt", "Imported line\nSecond line – ü\n");
    const std::string package = dir / "representative.pptx";
    // The package is built inside RunFresh; the lambda reports CreatePptx's result through r, and
    // the outer optional is checked before it is dereferenced.
    const auto codes = RunFresh([&](std::vector<int>& r) {
        const char* pictures[] = {"a.jpg", "b.png", "c.bmp", "d.gif", "e.tif"};
        // Slides 0 to 4 each get one picture of a different format, a title holding its file name,
        // and animation codes 1, 12, 23, 34 and 45 (1 + i * 11).
        for (int i = 0; i < 5; ++i) {
            AddImage(i, (dir / pictures[i]).c_str());
            AddTitle(i, pictures[i], "Liberation Sans", 20, 0, 0, 128, 1, 0, 0);
            AddAnimation(i, 1 + i * 11);
        }
        AddPptxText(5, "Grid text ä €", 0, 1, "Liberation Serif", 28, 200, 0, 0, 1, 1, 1);
        const char* lines[] = {"First & <bullet>", "Second"};
        // The first bullet holds & and <, characters that must be escaped in the package's XML.
        AddBulletList(5, 2, lines, 3, "Liberation Sans", 24, 0, 0, 0, 0, 0, 0);
        // Slide 6 takes its text from t.txt, which includes non-ASCII characters, and also gets a
        // background colour and a delay.
        ImportFromText(6, (dir / "t.txt").c_str(), "Liberation Mono", 18, 0, 0, 0, 0, 0, 0);
        SetBgColor(6, 240, 240, 200);
        SetSlideDelay(6, 4);
        PptxProperties("Representative", "Pelodex tests", "s", "k", "c", "draft", "d");
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(*codes, std::vector<int>{PELODEX_OK});
    // Non-fatal checks, so the PDF conversion still runs and reports its own result.
    ExpectSound(package);
    const std::string pdf = ConvertToPdf(dir, package);
    // An empty result means conversion failed; the soffice.log from the temporary folder is
    // printed with the failure.
    ASSERT_FALSE(pdf.empty()) << testfiles::ReadBytes(dir / "soffice.log");
    // Slides 0 to 6 make seven pages.
    EXPECT_EQ(PdfPageCount(pdf), 7);
}

TEST(PelodexImpress, EveryTransitionKioskShowConverts)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    TempDir dir;
    const std::string package = dir / "transitions.pptx";
    const auto codes = RunFresh([&](std::vector<int>& r) {
        // Code n goes on slide n - 1, so slides 0 to 56 each carry one code; the delay cycles 1,
        // 2, 3, 4, 0, so code 5 gets 0.
        for (int code = 1; code <= 57; ++code) {
            AddAnimation(code - 1, code);
            SetSlideDelay(code - 1, code % 5);
            // Each slide shows its own code number as text.
            AddPptxText(code - 1, std::to_string(code).c_str(), 0, 0, "Liberation Sans", 40, 0, 0, 0, 0, 0, 0);
        }
        DisableClicks(1);
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(*codes, std::vector<int>{PELODEX_OK});
    ExpectSound(package);
    const std::string pdf = ConvertToPdf(dir, package);
    ASSERT_FALSE(pdf.empty()) << testfiles::ReadBytes(dir / "soffice.log");
    // One page per slide, 57 in all.
    EXPECT_EQ(PdfPageCount(pdf), 57);
}
