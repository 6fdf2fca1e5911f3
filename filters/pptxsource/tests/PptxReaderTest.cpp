/*
 * Checks the PPTX reader against packages the test builds: which slide elements it keeps and how
 * it converts their values, how part targets resolve inside the package, what an unreadable
 * package leaves in the list, and the bounds on oversized or pathological packages. It also checks
 * SlideClock's stepping against an injected millisecond tick, and SlideRenderer's information line
 * and coordinate scaling. Each reader test writes a package with PackageBuilder into a
 * QTemporaryDir, loads it with PptxDocument::Load into a SlideList, and then inspects the slides
 * and the Cut or Error it leaves. The memory checks read /proc/self, so they rely on Linux.
 */
#include "CapturedLog.h"
#include "ScopedEnv.h"
#include "PackageBuilder.h"
#include "PptxDocument.h"
#include "SlideClock.h"
#include "SlideRenderer.h"
#include "Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// Load takes the package path as a UTF-16 string.
std::u16string u16(const QString& s) { return s.toStdU16String(); }

// Returns the slide's first text object in list order, or null if it has none. Tests that expect
// one text box per slide read it through this.
const CSldText* textOf(const Slide* s)
{
    for (auto& o : s->objects)
        if (o->type == CSldObject::Text)
            return static_cast<const CSldText*>(o.get());
    return nullptr;
}

// Returns the first picture object in list order, or null. A picture whose target was refused is
// still returned, with size 0.
const CSldImage* pictureOf(const Slide* s)
{
    for (auto& o : s->objects)
        if (o->type == CSldObject::Picture)
            return static_cast<const CSldImage*>(o.get());
    return nullptr;
}

} // namespace

TEST(PptxReader, ReadsTheWritersElements)
{
    QTemporaryDir dir;
    PackageBuilder b;
    // This show is not a kiosk and loops. The flags come from the presentation properties that
    // setShow writes, and GetKiosk and GetLoop are checked after Load.
    b.setShow(false, true);
    TestSlide s1;
    // This is the writer's transition form, which is where the reader takes advance times from.
    // Slide 2 shows that a bare p:transition is ignored.
    s1.transition = PackageBuilder::advance(5000);
    s1.background = "00FF00";
    // The slide has two pictures and two text boxes, and only the first of each is kept. The first
    // box's runs test the conversions checked below: sz is in hundredths of a point (2400 → 24),
    // only b="1" and u="sng" count, and sz="0" falls back to 10.
    s1.shapes =
        PackageBuilder::picture("rId2", 762000, 571500, 7620000, 5715000) +
        PackageBuilder::picture("rId3", 0, 0, 100, 100) +
        PackageBuilder::textBox("<a:p><a:pPr algn=\"ctr\"><a:buChar char=\"&#8226;\"/></a:pPr>"
                                "<a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\" u=\"sng\"><a:solidFill><a:srgbClr "
                                "val=\"FF0000\"/></a:solidFill>"
                                "<a:cs typeface=\"Liberation Serif\"/></a:rPr><a:t>Hello</a:t></a:r>"
                                "<a:r><a:rPr b=\"true\" u=\"dbl\" i=\"1\"/><a:t></a:t></a:r><a:endParaRPr/></a:p>"
                                "<a:p><a:pPr algn=\"r\"/><a:r><a:rPr sz=\"0\"/><a:t>x</a:t></a:r></a:p>",
                                914400, 457200, 8000000, 1000000) +
        PackageBuilder::textBox("<a:p><a:r><a:t>second box</a:t></a:r></a:p>");
    // rId2 is listed twice. Only image2.png exists in the package, and the picture data matches
    // it, so the first relationship with a given id wins. rId3 has no relationship at all.
    s1.rels = PackageBuilder::relationship("rId1", "../slideLayouts/slideLayout1.xml") +
              PackageBuilder::relationship("rId2", "../media/image2.png") +
              PackageBuilder::relationship("rId2", "../media/other.png");
    b.addSlide(1, s1);
    TestSlide s2;
    s2.transition = "<p:transition advTm=\"3000\"/>"; // not inside mc:AlternateContent: not read
    // A colour that does not parse leaves the default white background, 0xFFFFFF.
    s2.background = "zz";
    b.addSlide(2, s2);
    TestSlide s4;
    b.addSlide(4, s4); // slide 3 is missing: slide 4 is never reached
    // This is the only media part. The picture's bytes must equal it exactly, so the reader keeps
    // the PNG undecoded.
    b.add("ppt/media/image2.png", PackageBuilder::png(4, 3, 0x0000FF));
    QString path = dir.filePath("show.pptx");
    ASSERT_TRUE(b.write(path));

    SlideList list;
    PptxDocument doc;
    // Slides are read by number from 1, and reading stops at the first missing number. Slides 1
    // and 2 give a count of 2, and slide 4 is dropped.
    doc.Load(u16(path), list);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_FALSE(list.GetKiosk());
    EXPECT_TRUE(list.GetLoop());

    const Slide* a = list.SlideAt(0);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(a->advanceTime, 5000);
    EXPECT_EQ(a->background, 0x00FF00u);
    ASSERT_EQ(a->objects.size(), 2u); // the first picture and the first text box only
    EXPECT_EQ(a->objects[0]->type, CSldObject::Picture);
    const CSldImage* pic = pictureOf(a);
    EXPECT_EQ(pic->x, 762000);
    EXPECT_EQ(pic->cy, 5715000);
    EXPECT_GT(pic->size, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pic->data.data()), pic->size),
              PackageBuilder::png(4, 3, 0x0000FF));

    const CSldText* t = textOf(a);
    EXPECT_EQ(t->x, 914400);
    ASSERT_EQ(t->paragraphs.size(), 2u);
    const TextParagraph& p0 = t->paragraphs[0];
    // The bullet character comes from buChar's char attribute, with its character reference
    // resolved.
    EXPECT_EQ(p0.bullet, u"\u2022");
    ASSERT_EQ(p0.runs.size(), 2u);
    EXPECT_EQ(p0.runs[0].text, u"Hello");
    EXPECT_EQ(p0.runs[0].size, 24);
    EXPECT_EQ(p0.runs[0].bold, 1);
    EXPECT_EQ(p0.runs[0].underline, 1);
    EXPECT_EQ(p0.runs[0].colour, 0xFF0000u);
    EXPECT_EQ(p0.runs[0].typeface, u"Liberation Serif");
    // algn="ctr" maps to 1. The alignment is carried on each run, not only on the paragraph.
    EXPECT_EQ(p0.runs[0].alignment, 1);
    EXPECT_EQ(p0.runs[1].text, u" ");   // empty a:t
    EXPECT_EQ(p0.runs[1].bold, 0);      // "true" is not 1
    EXPECT_EQ(p0.runs[1].underline, 0); // "dbl" is not "sng"
    EXPECT_EQ(p0.runs[1].italic, 1);
    EXPECT_EQ(p0.runs[1].size, 10); // none given
    EXPECT_EQ(p0.runs[1].typeface, u"Arial");
    EXPECT_EQ(t->paragraphs[1].runs[0].alignment, 0); // right-aligned reads as near
    EXPECT_EQ(t->paragraphs[1].runs[0].size, 10);

    const Slide* b2 = list.SlideAt(1);
    // A bare transition gives advance time 0, meaning no timed advance. This differs from the -1
    // of the placeholder slide for an unreadable package.
    EXPECT_EQ(b2->advanceTime, 0);
    EXPECT_EQ(b2->background, 0xFFFFFFu);
    ASSERT_EQ(b2->objects.size(), 1u); // always one text object
    EXPECT_TRUE(textOf(b2)->paragraphs.empty());
}

TEST(PptxReader, TargetsThatLeaveThePackageAreRefusedAndNothingTouchesTheDisk)
{
    struct Case {
        std::string base, target;
        std::optional<std::string> entry;
    };
    // Each target is resolved against the slide folder. Relative paths are joined and normalised,
    // with backslashes taken as separators, and a leading slash starts at the package root. A
    // target that climbs above the root, carries a URI scheme or is empty gives nullopt.
    for (const Case& k :
         {Case{"ppt/slides", "../media/image1.png", "ppt/media/image1.png"},
          Case{"ppt/slides", "media/x.png", "ppt/slides/media/x.png"},
          Case{"ppt/slides", "/ppt/media/a.png", "ppt/media/a.png"},
          Case{"ppt/slides", "..\\media\\b.png", "ppt/media/b.png"},
          Case{"ppt/slides", "../../../etc/passwd", std::nullopt}, Case{"ppt/slides", "../../..", std::nullopt},
          Case{"ppt/slides", "file:///etc/passwd", std::nullopt}, Case{"ppt/slides", "", std::nullopt}})
        EXPECT_EQ(ResolvePartTarget(k.base, com::toUtf16(k.target)), k.entry) << k.target;

    QTemporaryDir dir;
    QTemporaryDir tmp; // the reader's temporary folder must stay empty
    // For the test's span, TMPDIR points at an empty folder. Any temporary file the reader wrote
    // would remain there and fail the check at the end.
    const ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString());
    PackageBuilder b;
    TestSlide s;
    s.shapes = PackageBuilder::picture("rId1", 0, 0, 9144000, 6858000);
    // Enough ../ to climb out of the package from ppt/slides. Slide 2 instead uses an absolute
    // target marked external.
    s.rels = PackageBuilder::relationship("rId1", "../../../../../../../../etc/hostname");
    b.addSlide(1, s);
    TestSlide s2;
    s2.shapes = PackageBuilder::picture("rId1", 0, 0, 9144000, 6858000);
    s2.rels = PackageBuilder::relationship("rId1", "/etc/hostname", true);
    b.addSlide(2, s2);
    // These ZIP entries have names that climb out or are absolute. Reading must never create them
    // beside the package.
    b.add("../../escape.txt", "an entry whose name climbs out");
    b.add("/abs/escape.txt", "an entry with an absolute name");
    QString path = dir.filePath("evil.pptx");
    ASSERT_TRUE(b.write(path));

    // Load must leave the process's working directory as it found it.
    std::filesystem::path before = std::filesystem::current_path();
    SlideList list;
    PptxDocument().Load(u16(path), list);
    EXPECT_EQ(std::filesystem::current_path(), before);
    ASSERT_EQ(list.Count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CSldImage* pic = pictureOf(list.SlideAt(i));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->size, 0); // refused: a picture without data
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("../escape.txt")));
}

TEST(PptxReader, UnreadablePackagesGiveOneBlankSlideAndFlagsResetEachLoad)
{
    QTemporaryDir dir;
    PackageBuilder kiosk;
    kiosk.setShow(true, true);
    kiosk.addSlide(1, TestSlide{});
    QString kioskPath = dir.filePath("kiosk.pptx");
    ASSERT_TRUE(kiosk.write(kioskPath));
    PackageBuilder plain;
    plain.addSlide(1, TestSlide{}); // no presProps.xml
    QString plainPath = dir.filePath("plain.pptx");
    ASSERT_TRUE(plain.write(plainPath));
    PackageBuilder broken;
    // The only slide part is unclosed XML, so no slide can be read.
    broken.add("ppt/slides/slide1.xml", "<p:sld><unclosed>");
    QString brokenPath = dir.filePath("broken.pptx");
    ASSERT_TRUE(broken.write(brokenPath));
    QFile junk(dir.filePath("junk.pptx"));
    junk.open(QIODevice::WriteOnly);
    // The file starts with the ZIP local-header signature but is not an archive.
    junk.write("PK\x03\x04 not really a zip");
    junk.close();

    SlideList list;
    PptxDocument doc;
    doc.Load(u16(kioskPath), list);
    EXPECT_TRUE(list.GetKiosk());
    EXPECT_TRUE(list.GetLoop());
    // The list is cleared between loads. The kiosk and loop flags must come from each package
    // alone, and a package without presProps.xml turns both off.
    list.Clear();
    doc.Load(u16(plainPath), list);
    EXPECT_FALSE(list.GetKiosk()); // not carried over from the earlier package
    EXPECT_FALSE(list.GetLoop());
    EXPECT_EQ(doc.Unshown(), "");
    // Broken XML, a non-ZIP file and a missing path each leave one placeholder slide and a
    // non-empty Unshown reason. The placeholder has advance time -1, a white background and no
    // objects.
    for (const QString& p : {brokenPath, junk.fileName(), dir.filePath("missing.pptx")}) {
        list.Clear();
        doc.Load(u16(p), list);
        // Hosts show nothing of it (the blank slide is the list's placeholder), and are told why.
        EXPECT_NE(doc.Unshown(), "") << p.toStdString();
        ASSERT_EQ(list.Count(), 1u) << p.toStdString();
        EXPECT_EQ(list.SlideAt(0)->advanceTime, -1);
        EXPECT_EQ(list.SlideAt(0)->background, 0xFFFFFFu);
        EXPECT_TRUE(list.SlideAt(0)->objects.empty());
    }
}

TEST(PptxReader, NumberConversions)
{
    // ParseLeadingInt skips leading blanks, takes a sign and digits and ignores what follows. It
    // gives 0 when no digit leads and clamps to INT32_MAX on overflow. ParseHexColour accepts
    // either case and gives nullopt for empty or non-hex text.
    EXPECT_EQ(ParseLeadingInt(u"2400"), 2400);
    EXPECT_EQ(ParseLeadingInt(u"  -12px"), -12);
    EXPECT_EQ(ParseLeadingInt(u"true"), 0);
    EXPECT_EQ(ParseLeadingInt(u""), 0);
    EXPECT_EQ(ParseLeadingInt(u"99999999999"), INT32_MAX);
    EXPECT_EQ(ParseHexColour(u"FF0000"), 0xFF0000u);
    EXPECT_EQ(ParseHexColour(u"00ff00"), 0x00FF00u);
    EXPECT_EQ(ParseHexColour(u""), std::nullopt);
    EXPECT_EQ(ParseHexColour(u"zz"), std::nullopt);
}

TEST(SlideClock, AdvancesByWallClockWrapsAndSteps)
{
    uint32_t now = 1000;
    // The clock reads time only through this lambda, so the test moves time by hand in
    // milliseconds.
    SlideClock clock([&] { return now; });
    SlideList list;
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_unique<Slide>();
        s->index = i;
        // Slides 0 and 2 advance after 5000 ms, and slide 1 never advances by time.
        s->advanceTime = i == 1 ? 0 : 5000;
        list.Append(std::move(s));
    }
    // Reset takes the current tick, 1000, as the start of slide 0, so slide 0 runs until tick
    // 6000.
    clock.Reset(&list);
    EXPECT_EQ(clock.Current(), 0);
    now += 4999;
    EXPECT_EQ(clock.Current(), 0);
    // At exactly 5000 ms after the start the advance time is reached: 4999 was not enough.
    now += 1;
    EXPECT_EQ(clock.Current(), 1);
    now += 100000;
    EXPECT_EQ(clock.Current(), 1); // advance time 0: stays until stepped
    clock.Next();
    EXPECT_EQ(clock.Current(), 2);
    clock.Next();
    EXPECT_EQ(clock.Current(), 2); // not beyond the last
    // Next entered slide 2 at the earlier tick. 5000 ms later its advance time is up and there is
    // no further slide, so the show goes back to 0.
    now += 5000;
    EXPECT_EQ(clock.Current(), 0); // wraps to the first
    clock.Previous();
    EXPECT_EQ(clock.Current(), 0); // not below the first
    // With kiosk set, Next is ignored, but timed advances go on.
    list.SetKiosk(true);
    clock.Next();
    EXPECT_EQ(clock.Current(), 0); // a kiosk show ignores the host's steps
    now += 5000;
    EXPECT_EQ(clock.Current(), 1); // but still advances by time
    SlideList empty;
    // An empty list has no current slide, so Current gives -1.
    clock.Reset(&empty);
    EXPECT_EQ(clock.Current(), -1);
    // Tick wrap-around of the 32-bit millisecond counter.
    now = 0xFFFFFF00u;
    clock.Reset(&list);
    // Reset happens at 0xFFFFFF00 and the read at 0x1400. Unsigned 32-bit subtraction gives 0x100
    // + 0x1400 = 5376 ms, past slide 0's 5000, so the clock shows slide 1.
    now = 0x00001400u; // 5376 ms later
    EXPECT_EQ(clock.Current(), 1);
}

TEST(SlideRenderer, InformationLineAndScaling)
{
    // The frame number is padded to seven digits and the slide number to two. Times are in 100 ns
    // units, 333333 per frame at 30 fps. 1800 frames give 599999400, just under 60 s, which shows
    // as 00:00:59, so seconds are truncated; 1801 frames pass 60 s.
    EXPECT_EQ(SlideRenderer::InfoLineText(0, 0, 0), "Frame number: 0000000, Slide number: 00, Stream time: 00:00:00");
    EXPECT_EQ(SlideRenderer::InfoLineText(1800, 3, 1800LL * 333333),
              "Frame number: 0001800, Slide number: 03, Stream time: 00:00:59");
    EXPECT_EQ(SlideRenderer::InfoLineText(1801, 3, 1801LL * 333333),
              "Frame number: 0001801, Slide number: 03, Stream time: 00:01:00");
    // The expected values match coordinate × output size ÷ 9144000 (or 6858000), truncated. For
    // example, 762000 × 1024 ÷ 9144000 ≈ 85.3, which gives 85.
    EXPECT_EQ(SlideRenderer::ScaleX(762000, 1024), 85);
    EXPECT_EQ(SlideRenderer::ScaleY(571500, 768), 64);
    EXPECT_EQ(SlideRenderer::ScaleX(7620000, 1024), 853);
    EXPECT_EQ(SlideRenderer::ScaleY(5715000, 768), 640);
}

// Packages made to exhaust the reader: each is read in time and memory in line with its size.
TEST(PptxReaderLimits, ManyParagraphsAndSharedPicturesStayLinear)
{
    QTemporaryDir dir;
    PackageBuilder b;
    std::string paragraphs;
    // Slide 1's box gets 50,000 empty paragraphs, and all of them must be kept, as the count check
    // below shows.
    for (int i = 0; i < 50000; ++i)
        paragraphs += "<a:p/>";
    const int slides = 200;
    // Each of the 200 slides points its picture at the same image1.png.
    for (int n = 1; n <= slides; ++n) {
        TestSlide s;
        s.shapes = PackageBuilder::picture("rId2", 0, 0, 100, 100) +
                   PackageBuilder::textBox(n == 1 ? paragraphs : "<a:p><a:r><a:t>t</a:t></a:r></a:p>");
        s.rels = PackageBuilder::relationship("rId2", "../media/image1.png");
        b.addSlide(n, s);
    }
    b.add("ppt/media/image1.png", PackageBuilder::png(300, 200, 0x00FF00));
    const QString path = dir.filePath("big.pptx");
    ASSERT_TRUE(b.write(path));

    SlideList list;
    PptxDocument doc;
    doc.Load(u16(path), list);
    EXPECT_EQ(doc.Error(), "");
    ASSERT_EQ(list.Count(), size_t(slides));
    EXPECT_EQ(textOf(list.SlideAt(0))->paragraphs.size(), 50000u);
    // One picture in memory, whichever slide shows it.
    const CSldImage* first = pictureOf(list.SlideAt(0));
    const CSldImage* last = pictureOf(list.SlideAt(slides - 1));
    ASSERT_TRUE(first && last);
    EXPECT_GT(first->size, 0);
    // Both pictures share one buffer, since the shared object behind data is the same. The image
    // is held once, however many slides show it.
    EXPECT_EQ(first->data.Shared().get(), last->data.Shared().get());
}

TEST(PptxReaderLimits, APackageThatDecompressesPastTheCapIsRefusedWithAnError)
{
    QTemporaryDir dir;
    PackageBuilder b;
    // Slides of nothing but blanks: they compress to almost nothing and together pass the cap (made
    // small here; the real one is PackageReader::MaxTotalSize).
    const int limit = 1 << 20;
    for (int n = 1; n <= 3; ++n) {
        QByteArray xml = "<?xml version=\"1.0\"?><p:sld xmlns:p=\"p\"><p:cSld/>";
        xml += QByteArray(limit / 2, ' ');
        xml += "</p:sld>";
        b.add("ppt/slides/slide" + std::to_string(n) + ".xml", xml);
    }
    const QString path = dir.filePath("bomb.pptx");
    ASSERT_TRUE(b.write(path));
    ASSERT_LT(QFileInfo(path).size(), limit / 50);

    SlideList list;
    PptxDocument doc;
    // The cap is lowered for this document before Load, so the package passes it.
    doc.SetTotalSizeLimit(limit);
    doc.Load(u16(path), list);
    // The error names the cap in bytes, 1 << 20 = 1048576. The whole package is refused, leaving
    // only the blank placeholder.
    EXPECT_NE(doc.Error().find("more than 1048576 bytes"), std::string::npos) << doc.Error();
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_TRUE(list.SlideAt(0)->objects.empty());
}

namespace {

// How far this process's resident memory rises above where it stood while `work` runs, in bytes: the
// peak is reset before (clear_refs), read after.
int64_t PeakGrowth(const std::function<void()>& work)
{
    // Finds a "Key:   N kB" line in /proc/self/status. stoll skips the blanks and stops at " kB",
    // giving N, or -1 when the key is absent.
    const auto kB = [](const char* key) -> int64_t {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(key, 0) == 0)
                return std::stoll(line.substr(std::strlen(key)));
        return -1;
    };
    // On Linux, writing 5 to clear_refs resets the peak resident size (VmHWM) to the current size,
    // so the peak read after work reflects only work.
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = kB("VmRSS:");
    work();
    // The result is the peak minus the resident size before, converted from kB to bytes. Memory
    // freed before work ends still counts.
    return (kB("VmHWM:") - before) * 1024;
}

std::string Repeat(const std::string& piece, size_t times)
{
    // Reserving once keeps building multi-megabyte parts from reallocating at every append.
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray SlideXml(const std::string& spTree)
{
    // Wraps shape-tree markup in a minimal slide part, the same as hostileparts::SlideXml but
    // taking a std::string.
    return QByteArray::fromStdString("<?xml version=\"1.0\"?><p:sld xmlns:a=\"a\" xmlns:p=\"p\"><p:cSld><p:spTree>" +
                                     spTree + "</p:spTree></p:cSld></p:sld>");
}

TestSlide OrdinarySlide()
{
    // This is slide 1 of every package in the next test. Its green background and single "Title"
    // run are checked afterward to show it was read whole.
    TestSlide s;
    s.background = "00FF00";
    s.shapes = PackageBuilder::textBox("<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Title</a:t></a:r></a:p>");
    return s;
}

} // namespace

// Packages written to weigh the reader down, as a careless or hostile author could write them: each
// shows the ordinary slides before the one that goes over a bound (or is refused), says why in one
// line, and the reading never makes the process grow by 300 MB.
TEST(PptxReaderLimits, HostilePackagesCostLittleAndShowWhatWasReadBeforeTheBound)
{
    struct Case {
        const char* name;
        std::function<void(PackageBuilder&)> make; // adds what follows the ordinary first slide
        size_t slides;                             // slides shown
        const char* why;                           // in the cut (or the error, when none is shown)
    };
    // For each case, slides is the count of slides shown and why is a substring of the Cut, or of
    // the Error when nothing is shown.
    const std::vector<Case> cases = {
        {"ten million empty elements in the shape tree",
         [](PackageBuilder& b) { b.add("ppt/slides/slide2.xml", SlideXml(Repeat("<a/>", 10'000'000))); }, 1,
         "larger than"},
        {"three million empty elements in the shape tree",
         [](PackageBuilder& b) { b.add("ppt/slides/slide2.xml", SlideXml(Repeat("<a/>", 3'000'000))); }, 1,
         "elements"},
        {"elements nested a million deep",
         [](PackageBuilder& b) {
             // A million opening tags then a million closing ones, so nesting depth goes with
             // element count. The reason given is "elements".
             b.add("ppt/slides/slide2.xml", SlideXml(Repeat("<a>", 1'000'000) + Repeat("</a>", 1'000'000)));
         },
         1, "elements"},
        {"one tag of two million attributes",
         [](PackageBuilder& b) { b.add("ppt/slides/slide2.xml", SlideXml("<a " + Repeat("b=\"\" ", 2'000'000) + "/>")); },
         1, "attributes"},
        {"attributes written without blanks",
         [](PackageBuilder& b) { b.add("ppt/slides/slide2.xml", SlideXml("<a b=\"\"" + Repeat("c=\"\"", 2'000'000) + "/>")); },
         1, "attributes"},
        {"elements behind comments",
         [](PackageBuilder& b) { b.add("ppt/slides/slide2.xml", SlideXml(Repeat("<!--><a/>--!><b/>", 500'000))); },
         1, "elements"},
        {"a slide in UTF-16",
         [](PackageBuilder& b) {
             // The declaration is changed to say UTF-16. The part is a byte-order mark followed by
             // the QString's UTF-16 code units, so the element bound must hold after decoding.
             const QString xml = QString::fromUtf8(SlideXml(Repeat("<a/>", 1'000'000)))
                                     .replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
             QByteArray bytes("\xFF\xFE", 2);
             bytes += QByteArray(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
             b.add("ppt/slides/slide2.xml", bytes);
         },
         1, "elements"},
        {"a run of 20 MB of text",
         [](PackageBuilder& b) {
             // About 20 MB of "x " in one run goes over the part size bound, reported as "larger
             // than".
             b.add("ppt/slides/slide2.xml",
                   SlideXml(PackageBuilder::textBox("<a:p><a:r><a:t>" + Repeat("x ", 10'000'000) + "</a:t></a:r></a:p>")));
         },
         1, "larger than"},
        {"a run of a million characters",
         [](PackageBuilder& b) {
             // A million characters is expected to stay under the part size bound but pass the
             // bound on characters.
             b.add("ppt/slides/slide2.xml",
                   SlideXml(PackageBuilder::textBox("<a:p><a:r><a:t>" + Repeat("x ", 500'000) + "</a:t></a:r></a:p>")));
         },
         1, "characters"},
        {"a relationships part of 300,000 relationships",
         [](PackageBuilder& b) {
             TestSlide s = OrdinarySlide();
             s.shapes += PackageBuilder::picture("rIdLast", 0, 0, 100, 100);
             // Slide 2's relationships part holds 300,000 empty Relationship elements. Its picture
             // id matches none of them.
             s.rels = Repeat("<Relationship/>", 300'000);
             b.addSlide(2, s);
         },
         1, "elements"},
        {"slides that together hold too many elements",
         [](PackageBuilder& b) {
             // Slides 2 to 30 hold 150,000 elements each. The running total across the package
             // stops the list at 14 slides.
             for (int n = 2; n <= 30; ++n)
                 b.add("ppt/slides/slide" + std::to_string(n) + ".xml", SlideXml(Repeat("<a/>", 150'000)));
         },
         14, "package holds more than"},
        {"slides that together hold too much text",
         [](PackageBuilder& b) {
             // Each slide holds 60,000 characters of text. The package-wide total stops the list
             // after 9 slides.
             for (int n = 2; n <= 30; ++n)
                 b.add("ppt/slides/slide" + std::to_string(n) + ".xml",
                       SlideXml(PackageBuilder::textBox("<a:p><a:r><a:t>" + Repeat("x", 60'000) + "</a:t></a:r></a:p>")));
         },
         9, "characters"},
        {"more slides than are shown",
         [](PackageBuilder& b) {
             // Adding slides 2 to 10,010 gives 10,010 slides, of which only the first 10,000 are
             // kept.
             for (int n = 2; n <= 10'010; ++n)
                 b.addSlide(n, TestSlide{});
         },
         10'000, "more than 10000 slides"},
        {"a picture that decompresses to 100 MB",
         [](PackageBuilder& b) {
             TestSlide s = OrdinarySlide();
             s.shapes += PackageBuilder::picture("rId2", 0, 0, 100, 100);
             s.rels = PackageBuilder::relationship("rId2", "../media/image1.png");
             b.addSlide(2, s);
             // 100 MiB of zeros compresses to little inside the ZIP and is refused on
             // decompression.
             b.add("ppt/media/image1.png", QByteArray(100 << 20, '\0'));
         },
         1, "decompresses to more than"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("hostile.pptx");
        {
            // The builder is scoped so that its copies of the parts, up to hundreds of MB, are
            // freed before the read's memory is measured.
            PackageBuilder b;
            b.addSlide(1, OrdinarySlide());
            c.make(b);
            ASSERT_TRUE(b.write(path)) << c.name;
        }
        SlideList list;
        PptxDocument doc;
        // Captures the lines logged during Load. Exactly one must be logged, and it must name the
        // package file.
        CapturedLog log;
        const int64_t growth = PeakGrowth([&] { doc.Load(u16(path), list); });
        // The peak must rise by less than 300 MiB (300 << 20 bytes) while reading.
        EXPECT_LT(growth, int64_t(300) << 20) << c.name;
        const std::vector<std::string> lines = log.Taken();
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << (lines.empty() ? "no line" : lines.back());
        EXPECT_NE(lines[0].find("hostile.pptx: "), std::string::npos) << lines[0];
        EXPECT_EQ(list.Count(), c.slides) << c.name;
        // Cut holds why reading stopped after some slides were shown. Error holds why the whole
        // package was refused, and is used in its place when set.
        const std::string& why = doc.Error().empty() ? doc.Cut() : doc.Error();
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        if (doc.Error().empty()) {
            // The slides shown are the ordinary ones, whole.
            const CSldText* text = textOf(list.SlideAt(0));
            ASSERT_TRUE(text) << c.name;
            ASSERT_EQ(text->paragraphs.size(), 1u) << c.name;
            EXPECT_EQ(text->paragraphs[0].runs.at(0).text, u"Title") << c.name;
            EXPECT_EQ(list.SlideAt(0)->background, 0x00FF00u) << c.name;
        } else {
            EXPECT_TRUE(list.SlideAt(0)->objects.empty()) << c.name; // refused: one blank slide
        }
    }
}
