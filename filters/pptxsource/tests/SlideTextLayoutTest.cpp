// Slide text drawn by the PPTX source against LibreOffice, the reference presentation program: each
// package below is made by the PPTX writer, drawn by our renderer and rendered by LibreOffice at the
// same size, and the boxes of the text lines (left, right, top and bottom of their ink) must agree
// within a few pixels. SUITE_GRAB_DIR keeps both pictures of each case for a person to compare.
#include "Pelodex.h"

#include "FreshProcess.h"
#include "LibreOffice.h"
#include "PptxDocument.h"
#include "SlideRenderer.h"
#include "TestFiles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testfiles::TempDir;

constexpr int kWidth = 1440, kHeight = 1080;
// Lines are told apart by rows without ink; a gap narrower than this (an umlaut's dots) stays inside
// its line.
constexpr int kLineGap_px = 4;
constexpr int kTolerance_px = 5;

struct LineBox {
    int left, right, top, bottom;
};

std::ostream& operator<<(std::ostream& os, const LineBox& b)
{
    return os << "[" << b.left << ".." << b.right << " x " << b.top << ".." << b.bottom << "]";
}

bool Ink(QRgb c) { return qGray(c) < 140; }

// The text lines of a picture of dark text on a light page.
std::vector<LineBox> Lines(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    std::vector<int> rowsWithInk;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (Ink(row[x])) {
                rowsWithInk.push_back(y);
                break;
            }
    }
    std::vector<LineBox> lines;
    for (size_t i = 0; i < rowsWithInk.size();) {
        size_t j = i;
        while (j + 1 < rowsWithInk.size() && rowsWithInk[j + 1] - rowsWithInk[j] <= kLineGap_px)
            ++j;
        LineBox box{img.width(), -1, rowsWithInk[i], rowsWithInk[j]};
        for (int y = box.top; y <= box.bottom; ++y) {
            auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (Ink(row[x])) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                }
        }
        lines.push_back(box);
        i = j + 1;
    }
    return lines;
}

QImage OurSlide(const std::string& package)
{
    SlideList slides;
    PptxDocument().Load(QString::fromStdString(package).toStdU16String(), slides);
    SlideRenderer renderer;
    renderer.SetInfoOverlay(false);
    renderer.Setup(kWidth, kHeight);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    renderer.ComposeFrame(slides.SlideAt(0), 0, 0, frame.data(), frame.size());
    return renderer.canvas().copy();
}

struct Case {
    const char* name;
    std::function<void(const TempDir&)> fixtures;
    std::function<void(const TempDir&)> build; // library calls for slide 0, in a child process
};

std::vector<Case> Cases()
{
    return {
        {"CharacterGrid", nullptr,
         [](const TempDir&) {
             AddPptxText(0, "HELLO WORLD", 0, 0, "Liberation Sans", 28, 0, 0, 0, 0, 0, 0);
             AddPptxText(0, "the quick brown fox jumps", 0, 1, "Liberation Sans", 28, 0, 0, 0, 0, 0, 0);
             AddPptxText(0, "Serif 1234567890", 0, 2, "Liberation Serif", 36, 0, 0, 0, 1, 0, 0);
             AddPptxText(0, "mono text", 0, 3, "Liberation Mono", 20, 0, 0, 0, 0, 1, 0);
         }},
        {"GridWithGaps", nullptr,
         [](const TempDir&) {
             AddPptxText(0, "first", 0, 0, "Liberation Sans", 24, 0, 0, 0, 0, 0, 0);
             AddPptxText(0, "third row", 0, 2, "Liberation Sans", 24, 0, 0, 0, 0, 0, 0);
             AddPptxText(0, "large", 0, 3, "Liberation Sans", 54, 0, 0, 0, 0, 0, 0);
         }},
        {"CentredTitle", nullptr,
         [](const TempDir&) {
             AddTitle(0, "Spring Sale", "Liberation Sans", 40, 0, 0, 0, 1, 0, 0);
             AddPptxText(0, "under the title", 0, 0, "Liberation Sans", 24, 0, 0, 0, 0, 0, 0);
         }},
        {"BulletsSmall", nullptr,
         [](const TempDir&) {
             const char* lines[] = {"first point", "second point", "third"};
             AddBulletList(0, 3, lines, 0, "Liberation Sans", 15, 0, 0, 0, 0, 0, 0);
         }},
        {"BulletsLarge", nullptr,
         [](const TempDir&) {
             const char* lines[] = {"big point", "another"};
             AddBulletList(0, 2, lines, 0, "Liberation Sans", 36, 0, 0, 0, 0, 0, 0);
         }},
        {"BulletsWrapped", nullptr,
         [](const TempDir&) {
             // Points too long for one line: their second lines start under the text, at the margin.
             const char* lines[] = {"a point long enough to run past the right edge of the text box and wrap", "short",
                                    "another point that wraps onto a second line of its own as well"};
             AddBulletList(0, 3, lines, 0, "Liberation Sans", 28, 0, 0, 0, 0, 0, 0);
         }},
        {"ImportedText",
         [](const TempDir& d) {
             testfiles::WriteBytes(d / "notes.txt", "Opening hours\nMonday to Friday 9-18\nSaturday 10-14\n");
         },
         [](const TempDir& d) {
             ImportFromText(0, (d / "notes.txt").c_str(), "Liberation Sans", 24, 0, 0, 0, 0, 0, 0);
         }},
        {"NonAscii", nullptr,
         [](const TempDir&) {
             AddPptxText(0, "Grüße aus Köln", 0, 0, "DejaVu Sans", 28, 0, 0, 0, 0, 0, 0);
             AddPptxText(0, "Ça coûte 5 € — ñandú", 0, 1, "DejaVu Sans", 28, 0, 0, 0, 0, 0, 0);
         }},
    };
}

// Every package is built (each in a fresh process, as the library keeps one presentation per
// process), then LibreOffice renders them all in one run, then each is compared.
TEST(SlideTextLayout, LinesMatchLibreOffice)
{
    if (!libreoffice::Available())
        GTEST_SKIP() << "soffice is not installed";
    TempDir dir;
    const std::vector<Case> cases = Cases();
    std::vector<std::string> packages;
    for (const Case& c : cases) {
        if (c.fixtures)
            c.fixtures(dir);
        const std::string package = dir / (std::string(c.name) + ".pptx");
        const auto codes = RunFresh([&](std::vector<int>& r) {
            c.build(dir);
            r.push_back(CreatePptx(package.c_str()));
        });
        ASSERT_TRUE(codes.has_value()) << c.name;
        ASSERT_EQ(*codes, std::vector<int>{PELODEX_OK}) << c.name;
        packages.push_back(package);
    }
    const std::vector<std::string> pngs = libreoffice::RenderFirstSlides(dir.Path(), packages, kWidth, kHeight);
    const QByteArray grabs = qgetenv("SUITE_GRAB_DIR");

    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(pngs[k].empty()) << testfiles::ReadBytes(dir / "soffice.log");
        const QImage ours = OurSlide(packages[k]);
        const QImage reference(QString::fromStdString(pngs[k]));
        ASSERT_EQ(reference.size(), QSize(kWidth, kHeight));
        if (!grabs.isEmpty()) {
            ours.save(QString::fromLocal8Bit(grabs) + "/slidetext-" + c.name + "-ours.png");
            reference.save(QString::fromLocal8Bit(grabs) + "/slidetext-" + c.name + "-libreoffice.png");
        }
        const std::vector<LineBox> expected = Lines(reference), actual = Lines(ours);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const LineBox &e = expected[i], &a = actual[i];
            EXPECT_NEAR(a.left, e.left, kTolerance_px) << "line " << i << ": " << a << " vs " << e;
            EXPECT_NEAR(a.right, e.right, kTolerance_px) << "line " << i << ": " << a << " vs " << e;
            EXPECT_NEAR(a.top, e.top, kTolerance_px) << "line " << i << ": " << a << " vs " << e;
            EXPECT_NEAR(a.bottom, e.bottom, kTolerance_px) << "line " << i << ": " << a << " vs " << e;
        }
    }
}

} // namespace
