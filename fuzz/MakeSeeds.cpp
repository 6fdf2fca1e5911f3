// Writes the seed corpus of every fuzz target, made by the suite's own code: records by the record
// builders, frames by the frame encoder, packages by Pelodex, profile files by the profile writer, Flash
// movies by the tests' movie writer (plain, zlib and LZMA).
//   make-fuzz-seeds <folder>     (one sub-folder per target)
#include "CommandRecord.h"
#include "Frame.h"
#include "LongRecords.h"
#include "Pelodex.h"
#include "ProfileFile.h"
#include "ShortRecords.h"
#include "SwfWriter.h"
#include "ZoneItemRecord.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The output folder from the command line. main sets it before any seed is written, and every seed
// and scratch file lies below it.
fs::path g_root;

// Writes one seed to g_root/target/name and creates the target's sub-folder on first use. A seed
// of the same name is overwritten. The stream is binary and the string carries its own length, so
// zero bytes in a seed are written too.
void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_root / target);
    std::ofstream(g_root / target / name, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// A record contributes its first Size() bytes, starting at Data().
std::string Bytes(const CommandRecord& r) { return std::string(r.Data(), r.Data() + r.Size()); }

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the records shared by the records, relays and frames seeds: zone items for six content
// types, then the stop-zone, end-overlay, queue-call, schedule-uploaded and ad hoc text records. A
// zone item whose build tests false is left out, so the number of records follows the builder.
std::vector<CommandRecord> Records()
{
    std::vector<CommandRecord> records;
    ZoneItemFields item;
    // One item is reused for every type; each round changes only the type, because the other
    // fields get the same values again.
    for (const char* type : {"0", "1", "4", "5", "8", "9"}) {
        item.strContentType = type;
        item.strWebSite = "http://127.0.0.1/feed.xml";
        item.strText = "Welcome";
        item.strFontName = "Arial";
        item.strFontSize = "20";
        if (auto r = BuildZoneItemRecord(item, {{0, 0, 640, 480}, 0, 1}, RecordSender::Scheduler))
            records.push_back(*r);
    }
    records.push_back(BuildStopZone(3));
    records.push_back(BuildEndOverlayText(13));
    records.push_back(BuildQueueCall(42));
    records.push_back(BuildScheduleUploaded("Morning", DateTime::FromParts(2026, 12, 13, 8, 0, 0)));
    AdHocTextFields text;
    text.zone = 13;
    text.text = "Ad hoc";
    text.fontName = "Arial";
    text.fontSize = "24";
    records.push_back(BuildAdHocShowText(text));
    return records;
}

// Each record yields one seed for each of three targets, plus a second records seed with a
// different first byte. In each, the first byte is the selector that target reads and the record
// follows it.
void RecordSeeds()
{
    int n = 0;
    for (const CommandRecord& r : Records()) {
        const std::string bytes = Bytes(r);
        // First byte 0 is index 0 of FuzzRecords' kinds table, the copy-data message.
        Seed("records", "record" + std::to_string(n), std::string(1, '\0') + bytes);
        // 2 + n % 3 cycles through indexes 2 to 4, the user messages 0x6C, 0x6F and 0x71. For
        // example, n = 4 gives 3, which is 0x6F.
        Seed("records", "user" + std::to_string(n), std::string(1, char(2 + n % 3)) + bytes);
        // n % 3 is the relay case. The seventh record (n = 6) gets 0 and is checked as shown text,
        // and n = 7 gets 1, the short-record case.
        Seed("relays", "relay" + std::to_string(n), std::string(1, char(n % 3)) + bytes);
        ipc::Message m;
        m.message = ipc::kWmCopyData;
        // The data word is the record's code, the same value FuzzRecords takes from a record of
        // eight or more bytes.
        m.dataWord = r.Code();
        m.data.assign(r.Data(), r.Data() + r.Size());
        // The encoder's second argument alternates, false for even n and true for odd n, so the
        // corpus holds frames made both ways.
        Seed("frames", "frame" + std::to_string(n), Bytes(ipc::EncodeFrame(m, n % 2 == 1)));
        ++n;
    }
    // A close frame with no data, so the frames corpus also holds a message kind other than
    // copy-data.
    ipc::Message close;
    close.message = ipc::kWmClose;
    Seed("frames", "close", Bytes(ipc::EncodeFrame(close, false)));
}

// The feed seeds are whole documents with no selector byte: an RSS channel and an RDF document
// declared ISO-8859-1 with a non-ASCII title byte. Each description seed starts with a one-byte
// selector and continues with markup.
void FeedSeeds()
{
    const std::string rss =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>News</title>"
        "<item><title>Rain &amp; wind</title><link>https://news.example.com/1</link>"
        "<description><![CDATA[<p>Heavy <b>rain</b> <img src=\"/i.png\" "
        "alt=\"x\"></p><table><tr><td>1</td></tr></table>]]>"
        "</description></item><item><title>Two</title><description>&lt;a href=&quot;https://e.example/&quot;&gt;"
        "link&lt;/a&gt; &amp;nbsp;</description></item></channel></rss>";
    Seed("feed", "rss", rss);
    Seed("feed", "rdf",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rdf:RDF xmlns:rdf=\"r\"><item><title>caf\xE9</title>"
         "<description>d</description></item></rdf:RDF>");
    const char* descriptions[] = {
        "<p>Rain <b>today</b> &amp; <i>tomorrow</i><br/></p>",
        "<select><style><input><img src=x onerror=alert(1)></style>",
        "<svg><style><img src=x onerror=alert(1)></style></svg><math><mtext><table><mglyph><style><img src=x>",
        "<template><img src=x></template><noscript><p title=\"</noscript><img src=x>\"></noscript>",
        "<a href=\" JaVa&#x09;script&colon;alert(1)\">y</a><img src=\"data:image/png;base64,AAAA\">",
        "<table><tr><td>cell<b>bold<i>both",
    };
    int n = 0;
    for (const char* d : descriptions) {
        // The first byte alternates with n (d0 gets 0, d1 gets 1), so both values appear among the
        // sample descriptions.
        Seed("description", "d" + std::to_string(n), std::string(1, char(n % 2)) + d);
        ++n;
    }
    // Markup that costs far more than its size: formatting re-opened in every paragraph, attributes
    // without blanks, tags behind odd comments, a container whose unwrapping makes the markup grow.
    std::string formatting = "<p>";
    // The seed comes to 6,493 bytes: the 3-byte opening paragraph, 4,090 bytes for the 300 tags
    // (12 to 14 bytes each as the number grows) and 2,400 bytes for the 300 breaks.
    for (int i = 0; i < 300; ++i)
        formatting += "<b class=c" + std::to_string(i) + ">";
    for (int i = 0; i < 300; ++i)
        formatting += "</p><p>x";
    Seed("description", "reopened", std::string(1, '\0') + formatting);
    std::string attributes = "<b ";
    // Each round adds the same 7 bytes with no blank between attributes. With the opening "<b "
    // and the closing ">", the seed is 8,404 bytes long.
    for (int i = 0; i < 1200; ++i)
        attributes += "a=\"1\"b/";
    Seed("description", "attributes", std::string(1, '\0') + attributes + ">");
    Seed("description", "comments", std::string(1, '\0') + "<!--><b a b c><!-- x --!><i>y<!---><u>z");
    Seed("description", "marquee", std::string(1, '\0') + "<p><marquee><b class=1><i class=2><p>x<p>y<p>z");
}

// Page seeds have no selector byte. The first page refers to files through a stylesheet link, a
// CSS url, a body background, img src and srcset, an iframe, a link and a path above the page's
// folder.
void PageSeeds()
{
    Seed("page_files", "page",
         "<html><head><link rel=stylesheet href=look.css><style>h1{background:url(img/a.png)}</style></head>"
         "<body background='b%20c.png'><img src=img/a.png srcset='img/a.png 1x, b%20c.png 2x'>"
         "<img src=../outside.png><iframe src=frame.html></iframe><a href=x>y</a></body></html>");
    std::string deep = "<svg>";
    // 2,000 nested groups with no closing tags and an image at the bottom.
    for (int i = 0; i < 2000; ++i)
        deep += "<g>";
    Seed("page_files", "deep", deep + "<img src=img/a.png>");
    std::string tables;
    // 500 rounds of five unclosed elements, 2,500 open elements in all.
    for (int i = 0; i < 500; ++i)
        tables += "<table><tr><td><b id=" + std::to_string(i) + "><p>";
    Seed("page_files", "tables", tables);
    Seed("page_files", "hidden", "<img src=img/a.png><!--><img a=\"1\"b=\"2\"src=b%20c.png><!-- x --!><img a/b/src=x.png>");
    // The length 38 is given because the literal holds zero bytes; without it the string would end
    // after its third byte. The bytes FF FE are followed by each character with a zero byte after
    // it, which is little-endian UTF-16 with its byte-order mark.
    Seed("page_files", "utf16", std::string("\xFF\xFE<\0i\0m\0g\0 \0s\0r\0c\0=\0l\0o\0o\0k\0.\0c\0s\0s\0>\0", 38));
    Seed("page_files", "forged", "<img src=\"x.png&#10;brivane.handover: FORGED LINE, every file carried\">");
}

// The profile is written through the suite's own writer into a scratch file under g_root. Its
// bytes are read back as the seed, and the file is then deleted so that only target sub-folders
// remain.
void ProfileSeeds()
{
    const fs::path path = g_root / "profile.avf";
    ProfileFile file(path.string());
    file.WriteString("Settings", "Name", "Sorvik");
    file.WriteString("Settings", "Path", "\"/srv/media\"");
    file.WriteString("Zone1", "x", "  spaced  ");
    // The two leading bytes are FuzzProfile's selectors: 0 % 7 picks section "Settings", 1 % 7
    // picks key "name" and (1 / 7) % 7 = 0 picks the other key "Name". The explicit length keeps
    // the zero byte.
    Seed("profile", "settings", std::string("\x00\x01", 2) + ReadAll(path));
    fs::remove(path);
}

// Saves two 40x30 pictures, a red PNG and a blue JPEG, and passes them to the package builder by
// path. The builder fills slides 0 to 2. The same package bytes become the seed of both the pptx
// and the extract targets.
void PackageSeeds()
{
    const fs::path folder = g_root / "packages";
    fs::create_directories(folder);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(QString::fromStdString((folder / "red.png").string()));
    picture.fill(Qt::blue);
    picture.save(QString::fromStdString((folder / "blue.jpg").string()));
    // The package builder keeps its state between calls, so Reset comes first, the slide calls
    // next and CreatePptx last.
    Reset();
    AddImage(0, (folder / "red.png").c_str());
    AddPptxText(0, "Hello", 0, 0, "Arial", 24, 255, 0, 0, 1, 0, 1);
    AddTitle(1, "Title", "Arial", 32, 0, 0, 0, 1, 0, 0);
    const char* lines[] = {"one", "two"};
    AddBulletList(1, 2, lines, 2, "Arial", 18, 0, 0, 255, 0, 1, 0);
    AddImage(2, (folder / "blue.jpg").c_str());
    SetBgColor(2, 0, 255, 0);
    SetSlideDelay(0, 3);
    AddAnimation(1, 2);
    const fs::path package = folder / "deck.pptx";
    CreatePptx(package.c_str());
    const std::string bytes = ReadAll(package);
    Seed("pptx", "deck", bytes);
    Seed("extract", "deck", bytes);
    // The folder is removed only after the package has been read back into bytes.
    fs::remove_all(folder);
}

// One scripted movie in three encodings, plus the zlib copy cut to half its bytes, so the corpus
// also holds a compressed stream that ends early.
void MovieSeeds()
{
    using namespace swffile;
    const QByteArray plain = ScriptMovie(160, 120, 0, 255, 0, {avm1::NewKeep(), avm1::KeepArrays(2)});
    const QByteArray zlib = ZlibMovie(plain), lzma = LzmaMovie(plain);
    Seed("movie", "plain", plain.toStdString());
    Seed("movie", "zlib", zlib.toStdString());
    Seed("movie", "lzma", lzma.toStdString());
    Seed("movie", "zlib-half", zlib.left(zlib.size() / 2).toStdString());
}

} // namespace

// Takes exactly one argument, the output folder, and returns 2 without writing anything otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds <folder>\n");
        return 2;
    }
    // Qt reads the platform variable when the application object is built, so it is set first, and
    // the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // g_root must be set before any seed function runs, because each of them writes below it.
    g_root = argv[1];
    fs::create_directories(g_root);
    RecordSeeds();
    FeedSeeds();
    PageSeeds();
    ProfileSeeds();
    PackageSeeds();
    MovieSeeds();
    return 0;
}
