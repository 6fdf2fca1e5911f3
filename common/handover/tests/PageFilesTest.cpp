#include "PageFiles.h"
#include "TestWatchdog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(PageFilesTest, ReferencesResolveInsideThePageFolderOnly)
{
    struct Case {
        const char* reference;
        const char* from; // the folder of the file it is written in, relative to the page's
        const char* relative;
        bool refused; // a file reference that is not taken (else no file reference at all)
    } cases[] = {
        {"img/logo.png", "", "img/logo.png", false},
        {"  ./img/logo.png?v=2#top ", "", "img/logo.png", false},
        {"my%20pics/a%20b.png", "", "my pics/a b.png", false},
        {"img\\logo.png", "", "img/logo.png", false},  // the browser reads a backslash as a separator
        {"../img/bg.png", "css", "img/bg.png", false}, // from a style sheet in css/, still inside
        {"a//b.png", "", "a/b.png", false},
        {"../secret.png", "", "", true},
        {"../../etc/passwd", "css", "", true},
        {"img/../../x.png", "", "", true},
        {"/etc/passwd", "", "", true},
        {"\\etc\\passwd", "", "", true},
        {"//host/share/x.png", "", "", true},
        {"file:///etc/passwd", "", "", true},
        {"FILE:/etc/passwd", "", "", true},
        {"C:\\pics\\a.png", "", "", true},
        {"img/", "", "", true},
        {"img/%0a.png", "", "", true},
        {"%2Fetc%2Fpasswd", "css", "", true},
        {"img/..", "", "", true},
        {"https://example.org/a.png", "", "", false},
        {"data:image/png;base64,AAAA", "", "", false},
        {"javascript:alert(1)", "", "", false},
        {"#top", "", "", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        std::string why;
        const auto relative = pagefiles::Resolve(c.reference, c.from, &why);
        if (*c.relative) {
            ASSERT_TRUE(relative);
            EXPECT_EQ(*relative, c.relative);
        } else {
            EXPECT_FALSE(relative);
            EXPECT_EQ(!why.empty(), c.refused) << why;
        }
    }
}

class LocalPageTest : public ::testing::Test {
protected:
    fs::path Root() const { return fs::path(m_dir.path().toStdString()); }
    fs::path Site() const { return Root() / "site"; }
    void Write(const fs::path& relative, const std::string& text, const fs::path& base = {}) const
    {
        const fs::path p = (base.empty() ? Site() : base) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> Relatives(const pagefiles::Files& files) const
    {
        std::vector<std::string> out;
        for (const auto& f : files.files)
            out.push_back(f.relative);
        return out;
    }
    bool Noted(const pagefiles::Files& files, const std::string& text) const
    {
        return std::any_of(files.notes.begin(), files.notes.end(),
                           [&](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    // The limits as shipped, but for the reading's time: a case of another bound is not held to it (on a
    // busy machine the parse of a large page alone can take longer; the cases of the time set their own).
    static pagefiles::Limits Untimed()
    {
        pagefiles::Limits l;
        l.maxTime = std::chrono::hours(1);
        return l;
    }
    QTemporaryDir m_dir;
};

TEST_F(LocalPageTest, APageTakesItsPicturesStyleSheetsAndFramesAndNothingOutside)
{
    Write("page.htm", R"html(<html><head>
<link rel="stylesheet" href="css/site.css"><link rel="alternate" href="other.htm">
<style>h1 { background: url( 'img/head.png' ) }</style>
<script src="js/run.js"></script></head>
<body background="img/body.jpg">
<img src="img/logo.png" srcset="img/logo2x.png 2x, img/logo.png 1x">
<img src="my%20pics/a%20b.png"><img src="img/missing.png"><img src="../outside.png">
<img src="/etc/passwd"><img src="file:///etc/passwd"><img src="https://example.org/remote.png">
<div style="background-image:url(img/div.png)"></div>
<iframe src="frames/inner.html"></iframe>
<a href="img/linked.png">not carried: a link</a>
<img src="img/escape.png">
</body></html>)html");
    Write("css/site.css", "/* url(img/commented.png) */ @import 'more.css'; @import url(last.css);\n"
                          "body { background: url(\"../img/bg.png\") }");
    Write("css/more.css", "p { background: url(../img/more.png) }");
    Write("css/last.css", "h2 { background: url(../img/last.png) }");
    Write("frames/inner.html", "<img src='pic.png'><img src='../img/logo.png'>");
    for (const char* f : {"js/run.js", "img/head.png", "img/body.jpg", "img/logo.png", "img/logo2x.png",
                          "my pics/a b.png", "img/div.png", "img/bg.png", "img/more.png", "img/last.png",
                          "frames/pic.png", "img/linked.png", "img/commented.png"})
        Write(f, std::string("data of ") + f);
    Write("outside.png", "outside", Root());
    Write("secret.png", "secret", Root());
    fs::create_symlink(Root() / "secret.png", Site() / "img" / "escape.png");

    const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string());
    const std::vector<std::string> want = {"css/site.css",      "img/head.png",   "js/run.js",       "img/body.jpg",
                                           "img/logo.png",      "img/logo2x.png", "my pics/a b.png", "img/div.png",
                                           "frames/inner.html", "css/more.css",   "img/bg.png",      "frames/pic.png",
                                           "img/more.png",      "css/last.css",   "img/last.png"};
    std::vector<std::string> got = Relatives(files);
    std::vector<std::string> sortedWant = want;
    std::sort(got.begin(), got.end());
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(got, sortedWant);
    for (const auto& f : files.files)
        EXPECT_EQ(fs::weakly_canonical(f.source), fs::weakly_canonical(Site() / f.relative)) << f.relative;
    EXPECT_TRUE(Noted(files, "img/missing.png: no such file"));
    EXPECT_TRUE(Noted(files, "../outside.png: outside the page's folder"));
    EXPECT_TRUE(Noted(files, "/etc/passwd: an absolute path"));
    EXPECT_TRUE(Noted(files, "file:///etc/passwd: an absolute path"));
    EXPECT_TRUE(Noted(files, "img/escape.png: outside the page's folder")); // a link out of the folder
}

// Each bound on what a page carries: the files named before it are carried, and the page is named as cut,
// with the reason, in what the operator reads (the cuts), not only in the notes of the log.
TEST_F(LocalPageTest, ThePageFilesAreBoundedInCountAndSize)
{
    std::string html;
    for (int i = 0; i < 6; ++i) {
        html += "<img src='p" + std::to_string(i) + ".png'>";
        Write("p" + std::to_string(i) + ".png", std::string(100, 'x'));
    }
    Write("page.html", html);
    const std::string page = (Site() / "page.html").string();

    const auto limits = [](auto set) {
        pagefiles::Limits l = Untimed();
        set(l);
        return l;
    };
    const struct {
        const char* name;
        pagefiles::Limits limits;
        std::vector<std::string> carried;
        const char* note;
        std::string cut;
        bool stopped;
    } cases[] = {
        {"files", limits([](auto& l) { l.maxFiles = 4; }), {"p0.png", "p1.png", "p2.png", "p3.png"},
         "p4.png: left out", page + ": 2 files it names left out, the page references more than 4 files", false},
        {"bytes", limits([](auto& l) { l.maxBytes = 250; }), {"p0.png", "p1.png"}, "p2.png: left out",
         page + ": 4 files it names left out, the page's files would exceed 250 bytes", false},
        {"references of one file", limits([](auto& l) { l.maxReferencesPerFile = 3; }),
         {"p0.png", "p1.png", "p2.png"}, "only its first 3 references looked at",
         page + ": only its first 3 references looked at", false},
        {"references in all", limits([](auto& l) { l.maxReferences = 3; }), {"p0.png", "p1.png", "p2.png"}, nullptr,
         page + ": its references from p3.png on not looked at, the page's files name more than 3", true},
        // A page too large to read is carried without its references.
        {"a page too large to read", limits([](auto& l) { l.maxReadBytes = 10; }), {}, "not read",
         page + ": not read for the files it references (larger than 10 bytes, or unreadable)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pagefiles::Files files = pagefiles::ReferencedFiles(page, c.limits);
        EXPECT_EQ(Relatives(files), c.carried);
        if (c.note) {
            EXPECT_TRUE(Noted(files, c.note)) << ::testing::PrintToString(files.notes);
        }
        EXPECT_EQ(files.cuts, std::vector<std::string>{c.cut});
        EXPECT_EQ(!files.stopped.empty(), c.stopped) << files.stopped;
    }
    // A missing page references nothing.
    EXPECT_TRUE(pagefiles::ReferencedFiles((Site() / "none.htm").string()).files.empty());
}

// 64 style sheets of 4 MB, each naming a hundred thousand missing pictures: the reading stops at its
// bounds, soon, with little memory and a handful of notes, and what came before is still carried.
TEST_F(LocalPageTest, ThePageFilesAreBoundedInWork)
{
    constexpr int kSheets = 64;
    const size_t sheetBytes = (size_t(4) << 20) - 1024;
    std::string html = "<img src='first.png'>";
    Write("first.png", "picture");
    for (int s = 0; s < kSheets; ++s) {
        const std::string name = "s" + std::to_string(s) + ".css";
        html += "<link rel='stylesheet' href='" + name + "'>";
        std::string css;
        css.reserve(sheetBytes + 64);
        for (int n = 0; css.size() < sheetBytes; ++n)
            css += "a{background:url(m" + std::to_string(s) + "_" + std::to_string(n) + ".png)}";
        Write(name, css);
    }
    Write("page.htm", html);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto started = std::chrono::steady_clock::now();
    const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string());
    const auto took = std::chrono::steady_clock::now() - started;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    const pagefiles::Limits limits;
    // Soon: within its time (and a moment to notice it), on a machine however busy.
    EXPECT_LT(took, std::chrono::milliseconds(
                        suitetest::WaitBound_ms(int((limits.maxTime + std::chrono::seconds(20)).count()))))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more at the peak";
    EXPECT_LE(files.notes.size(), limits.maxNotes);
    EXPECT_GT(files.notesLeftOut, 0u);
    EXPECT_FALSE(files.stopped.empty());
    ASSERT_FALSE(files.files.empty());
    EXPECT_EQ(files.files.front().relative, "first.png");
    // Each style sheet looked at only in part is named as cut, the first few word for word; the last line
    // counts the rest.
    ASSERT_FALSE(files.cuts.empty());
    EXPECT_LE(files.cuts.size(), limits.maxNotes + 1);
    EXPECT_EQ(files.cuts.front(), "s0.css: only its first 4096 references looked at");
    if (files.cuts.size() == limits.maxNotes + 1) {
        EXPECT_NE(files.cuts.back().find(" more of its files read only in part or not read"), std::string::npos)
            << files.cuts.back();
    }
    const std::string summary = pagefiles::Summary(files);
    EXPECT_NE(summary.find(files.stopped), std::string::npos) << summary;
    EXPECT_EQ(summary.find('\n'), std::string::npos) << summary;
    EXPECT_LT(summary.size(), 1000u);
}

// Pages whose markup would take the parser long, deep or much: each is cut where its bound lies, or
// left out, with a note that the summary (the hand-over's log line) carries; what came before the cut
// is still carried, and an ordinary page of many unclosed paragraphs and list items is read whole.
TEST_F(LocalPageTest, ThePageMarkupIsBoundedBeforeAndDuringTheParse)
{
    const auto repeat = [](const std::string& text, size_t n) {
        std::string out;
        out.reserve(text.size() * n);
        for (size_t i = 0; i < n; ++i)
            out += text;
        return out;
    };
    std::string manyAttributes = "<div";
    for (int i = 0; i < 200000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=1";
    manyAttributes += ">";
    const pagefiles::Limits untimed = Untimed();
    pagefiles::Limits smallParse = untimed;
    smallParse.maxParseBytes = 1 << 20;
    // Far less time than even a fast parse of 2 MB of markup takes: the page is read again in pieces, and
    // what its first piece names is carried.
    pagefiles::Limits littleTime;
    littleTime.maxTime = std::chrono::milliseconds(1);
    const struct {
        const char* name;
        std::string middle;
        pagefiles::Limits limits;
        const char* note; // nullptr: read whole
        std::vector<std::string> carried;
    } cases[] = {
        {"nested SVG groups", "<svg>" + repeat("<g>", 300000), untimed, "nested deeper than 1000", {"first.png"}},
        {"nested tables", repeat("<table><tr><td>", 10000), untimed, "nested deeper than 1000", {"first.png"}},
        {"end tags that close nothing",
         repeat("<div></span>", 3000),
         untimed,
         "nested deeper than 1000",
         {"first.png"}},
        {"closed elements", repeat("<div><span>x</span></div>", 12000), untimed, nullptr, {"first.png", "last.png"}},
        {"flat tags", repeat("<br>", 60000), untimed, "more than 50000 nodes", {"first.png"}},
        {"unclosed paragraphs",
         repeat("<li><p>text", 3000) + repeat("<tr><td>cell", 3000),
         untimed,
         nullptr,
         {"first.png", "last.png"}},
        {"many attributes", manyAttributes, untimed, "a tag of more than 1000 attributes", {"first.png"}},
        {"much text", std::string(2 << 20, 'x'), smallParse, "more than 1 MB of memory", {"first.png"}},
        {"more than its time", repeat("<b>" + std::string(100, 'x') + "</b>", 20000), littleTime,
         "(the page's files took longer than 1 ms)", {"first.png"}},
    };
    Write("first.png", "first");
    Write("last.png", "last");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("page.htm", "<img src='first.png'>" + c.middle + "<img src='last.png'>");
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string(), c.limits);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more at the peak";
        EXPECT_TRUE(files.stopped.empty()) << files.stopped;
        EXPECT_EQ(Relatives(files), c.carried);
        if (!c.note) {
            EXPECT_TRUE(files.notes.empty()) << files.notes.front();
            EXPECT_TRUE(files.cuts.empty()) << files.cuts.front();
            continue;
        }
        ASSERT_EQ(files.notes.size(), 1u);
        EXPECT_TRUE(Noted(files, c.note)) << files.notes.front();
        EXPECT_NE(pagefiles::Summary(files).find(c.note), std::string::npos) << pagefiles::Summary(files);
        ASSERT_EQ(files.cuts.size(), 1u);
        EXPECT_EQ(files.cuts.front().rfind((Site() / "page.htm").string() + ": read for the files it references only up to byte ", 0), 0u)
            << files.cuts.front();
    }
}

TEST(PageFilesTest, TheSummaryIsOneLineAndEmptyWhenNothingWasLeft)
{
    pagefiles::Files files;
    files.files.push_back({"/site/a.png", "a.png"});
    EXPECT_EQ(pagefiles::Summary(files), "");
    files.notes = {"b.png: no such file", "../c.png: outside the page's folder"};
    files.notesLeftOut = 3;
    EXPECT_EQ(pagefiles::Summary(files), "1 file carried, 5 notes (b.png: no such file, …)");
}

// Markup that hides its tags and attributes from a careless count is counted all the same: each page is
// cut where its bound lies, still carries the files it named before the cut, and says why (the cut names
// the page); the reading stays small.
TEST_F(LocalPageTest, HiddenMarkupIsCountedAndACutPageCarriesWhatCameBefore)
{
    const auto repeat = [](const std::string& text, size_t n) {
        std::string out;
        out.reserve(text.size() * n);
        for (size_t i = 0; i < n; ++i)
            out += text;
        return out;
    };
    std::string formatting; // each different, so that the parser re-opens every one
    for (int i = 0; i < 900; ++i)
        formatting += "<b class=c" + std::to_string(i) + ">";
    const struct {
        const char* name;
        std::string middle;
        const char* why;
    } cases[] = {
        {"attributes without blanks", "<div " + repeat("a=\"1\"", 5000) + ">", "a tag of more than 1000 attributes"},
        {"attributes behind slashes", "<div " + repeat("a/", 5000) + ">", "a tag of more than 1000 attributes"},
        {"tags behind empty comments", repeat("<!--><br>", 60000), "more than 50000 nodes"},
        {"tags behind comments ended by --!>", repeat("<!-- x --!><br>", 60000), "more than 50000 nodes"},
        {"nesting behind <!--->", repeat("<!---><div>", 2000), "nested deeper than 1000"},
        {"formatting re-opened in each paragraph", "<p>" + formatting + repeat("</p><p>x", 9000), "more than 50000 nodes"},
    };
    Write("first.png", "first");
    Write("last.png", "last");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("page.htm", "<img src='first.png'>" + c.middle + "<img src='last.png'>");
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string(), Untimed());
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more at the peak";
        EXPECT_EQ(Relatives(files), std::vector<std::string>{"first.png"});
        ASSERT_EQ(files.cuts.size(), 1u);
        EXPECT_EQ(files.cuts.front().rfind((Site() / "page.htm").string() + ": read for the files it references only up to byte ", 0), 0u)
            << files.cuts.front();
        EXPECT_NE(files.cuts.front().find(c.why), std::string::npos) << files.cuts.front();
    }
}

// Pages saved as UTF-16 or UTF-32 with a byte-order mark are read for their files as UTF-8 pages are.
TEST_F(LocalPageTest, PagesInUtf16AndUtf32AreRead)
{
    const std::u32string page = U"<html><body><img src=\"pics/\u00e9t\u00e9.png\"><img src='b.png'></body></html>";
    const auto encode = [&](int unit, bool little) {
        std::string out;
        const auto put = [&](uint32_t value) {
            for (int i = 0; i < unit; ++i) {
                const int shift = little ? 8 * i : 8 * (unit - 1 - i);
                out += char(value >> shift & 0xFF);
            }
        };
        put(0xFEFF);
        for (char32_t c : page)
            put(uint32_t(c));
        return out;
    };
    Write("pics/\xC3\xA9t\xC3\xA9.png", "summer");
    Write("b.png", "b");
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"UTF-16LE", encode(2, true)}, {"UTF-16BE", encode(2, false)},
             {"UTF-32LE", encode(4, true)}, {"UTF-32BE", encode(4, false)},
             {"UTF-8 with a mark", "\xEF\xBB\xBF<img src='pics/\xC3\xA9t\xC3\xA9.png'><img src=b.png>"}}) {
        SCOPED_TRACE(name);
        Write("page.htm", bytes);
        const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string());
        EXPECT_EQ(Relatives(files), (std::vector<std::string>{"pics/\xC3\xA9t\xC3\xA9.png", "b.png"}));
        EXPECT_TRUE(files.cuts.empty());
    }
}

// What a page writes reaches the notes, the cuts and the summary as printable text: a reference with a line
// break cannot start a line of its own in the hand-over's log.
TEST_F(LocalPageTest, AReferenceWithALineBreakCannotForgeALine)
{
    Write("page.htm", "<img src=\"missing.png&#10;brivane.handover: FORGED LINE\"><img src=\"../x&#13;y.png\">");
    const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string());
    ASSERT_EQ(files.notes.size(), 2u);
    for (const std::string& note : files.notes)
        EXPECT_EQ(note.find_first_of("\r\n"), std::string::npos) << note;
    EXPECT_TRUE(Noted(files, "missing.png\\nbrivane.handover: FORGED LINE: a control character in the path"));
    EXPECT_EQ(pagefiles::Summary(files).find_first_of("\r\n"), std::string::npos);
}

// All the pages of a hand-over share one time: a page met once it has run out is named as not read.
TEST_F(LocalPageTest, OneTimeForAllThePages)
{
    Write("first.png", "first");
    Write("page.htm", "<img src='first.png'>");
    pagefiles::Limits limits;
    limits.deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    const pagefiles::Files files = pagefiles::ReferencedFiles((Site() / "page.htm").string(), limits);
    EXPECT_TRUE(files.files.empty());
    ASSERT_EQ(files.cuts.size(), 1u);
    EXPECT_NE(files.cuts.front().find("not read, the page's files took longer than the time left"), std::string::npos)
        << files.cuts.front();
    EXPECT_FALSE(files.stopped.empty());
}
