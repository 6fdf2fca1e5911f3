// The feed previews of the RSS Feeder and RSS Text editors, as contents and as schedule items: the feed
// is read off the window's thread, the window answers all the while, a later preview gives up an earlier
// one, and closing the editor while a feed is read neither waits for the reading nor gets its answer.
#include "CDlgRssFeeder.h"
#include "CDlgRssText.h"
#include "CDlgSchedBanner.h"
#include "CDlgSchedRssFeeder.h"
#include "CInternetView.h"
#include "HistoryComboBox.h"
#include "ItemEditorsFixture.h"
#include "RssFeedReader.h"
#include "ScreenChecks.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

using screentest::waitUntil;

namespace {

const char* const kFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>News</title>
<item><title>First</title><link>http://example.com/1</link><description>One</description></item>
<item><title>Second</title><link>http://example.com/2</link><description>Two</description></item>
</channel></rss>)";

// A feed whose descriptions open 999 different formatting elements and then close and open paragraphs
// thousands of times, so that an HTML parser re-opens every one of them in each paragraph.
std::string HostileFeed()
{
    std::string description;
    for (int i = 0; i < 999; ++i)
        description += "<font size=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < 9000; ++i)
        description += "</p><p>x";
    std::string feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Heavy</title>";
    for (int i = 0; i < 20; ++i)
        feed += "<item><title>Heavy " + std::to_string(i) +
                "</title><link>http://example.com/h</link><description><![CDATA[" + description +
                "]]></description></item>";
    return feed + "</channel></rss>";
}

// One editor under test, made and initialised as its command makes it.
struct Editor {
    std::unique_ptr<QDialog> dialog;
    RssFeedReader* reader = nullptr;
    const char* address = nullptr; // the address box
    const char* preview = nullptr; // the Preview button
    // What the editor shows: the banner's text, or the page shown.
    std::function<std::string()> shown;
};

struct EditorCase {
    const char* name;
    std::function<Editor()> make;
};

void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

template <typename Dialog>
Editor TextEditor(const char* address)
{
    auto* dialog = new Dialog;
    dialog->Initialise();
    return {std::unique_ptr<QDialog>(dialog), dialog->Reader(), address, "1051",
            [dialog] { return dialog->LastPreview().text; }};
}

// The page the feed editors wrote (UTF-16LE after its byte-order mark), "" before the first.
std::string PreviewPage()
{
    QFile file(QString::fromStdString(DataContext::Current().baseFolder + "/tempr.htm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).toStdString();
}

template <typename Dialog>
Editor PageEditor()
{
    auto* dialog = new Dialog;
    dialog->Initialise();
    return {std::unique_ptr<QDialog>(dialog), dialog->Reader(), "1116", "1005",
            [dialog] { return dialog->PagesShown() > 0 ? PreviewPage() : std::string(); }};
}

const EditorCase kEditors[] = {
    {"RssFeederContent", [] { return PageEditor<CDlgRssFeeder>(); }},
    {"RssTextContent", [] { return TextEditor<CDlgRssText>("1118"); }},
    {"RssFeederItem", [] { return PageEditor<CDlgSchedRssFeeder>(); }},
    {"RssTextItem", [] { return TextEditor<CDlgSchedRssText>("1118"); }},
};

struct FeedPreviews : ItemEditors, ::testing::WithParamInterface<EditorCase> {
    // Makings that begin while `holding` is set wait on their thread until `release` is set.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<int> entered{0};
    std::atomic<bool> onWindowThread{false};
    Qt::HANDLE windowThread = QThread::currentThreadId();

    void SetUp() override
    {
        ItemEditors::SetUp();
        RssFeedReader::SetMakingHook([this] {
            if (QThread::currentThreadId() == windowThread)
                onWindowThread = true;
            ++entered;
            if (!holding)
                return;
            // Held a minute at most, so that a reading on the window's thread fails the test, not hang it.
            for (int i = 0; i < 6000 && !release; ++i)
                QThread::msleep(10);
        });
    }
    void TearDown() override
    {
        release = true;
        EXPECT_TRUE(waitUntil([] { return RssFeedReader::Making() == 0; }, 60000)) << RssFeedReader::Making();
        RssFeedReader::SetMakingHook({});
    }
    std::string File(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = base.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    static void Preview(QWidget* w, const char* addressId, const char* previewId, const std::string& address)
    {
        modal::Child<QSpinBox>(w, "1046")->setValue(20); // a new item shows none
        modal::Child<HistoryComboBox>(w, addressId)->setEditText(QString::fromStdString(address));
        modal::Child<QPushButton>(w, previewId)->click();
    }
};

} // namespace

TEST_P(FeedPreviews, TheWindowAnswersWhileAFeedIsReadAndClosesWithoutWaitingForIt)
{
    const std::string hostile = File("Feeds/Heavy.xml", HostileFeed());
    const std::string plain = File("Feeds/News.xml", kFeed);
    Editor editor = GetParam().make();
    QDialog* w = editor.dialog.get();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    prompt.Clear();
    QSignalSpy done(w, SIGNAL(PreviewDone(bool)));

    // The heavy feed's making is held on its thread: the window answers meanwhile, and shows that it reads.
    holding = true;
    Preview(w, editor.address, editor.preview, hostile);
    ASSERT_TRUE(waitUntil([&] { return entered == 1 || done.count() > 0; }, 30000)) << "the making never began";
    EXPECT_FALSE(onWindowThread) << "the feed is made on the window's thread";
    bool fired = false;
    QTimer::singleShot(10, w, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; })) << "the window did not answer while the feed was read";
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(editor.reader->Reading());
    EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor);

    // A later preview gives the held one up: the ordinary feed shows, and the held one never answers.
    holding = false;
    Preview(w, editor.address, editor.preview, plain);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 30000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    const std::string shown = editor.shown();
    EXPECT_NE(shown.find("First"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Two"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Heavy"), std::string::npos) << shown.substr(0, 200);
    EXPECT_NE(w->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(editor.reader->Reading());
    EXPECT_EQ(RssFeedReader::Making(), 1) << "the held making";

    // The heavy feed again, and the editor closed while it is read: neither the close nor the end of the
    // window waits for the reading, and no answer comes from it.
    holding = true;
    Preview(w, editor.address, editor.preview, hostile);
    ASSERT_TRUE(waitUntil([&] { return entered == 3; }, 30000)) << entered;
    modal::Child<QPushButton>(w, "2")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(editor.reader->Reading());
    EXPECT_EQ(RssFeedReader::Making(), 2) << "the close waited for the reading";
    editor.dialog.reset();
    EXPECT_EQ(RssFeedReader::Making(), 2) << "the end of the editor waited for the reading";
    release = true;
    ASSERT_TRUE(waitUntil([] { return RssFeedReader::Making() == 0; }, 60000)) << RssFeedReader::Making();
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    EXPECT_FALSE(std::filesystem::exists(base.Path() / "tempr.htm")) << "a page given up was written";
}

// The heavy feed read to its end: the preview shows what the bounds let through, and nothing is asked.
TEST_P(FeedPreviews, AHeavyFeedIsShownWithinItsBounds)
{
    const std::string hostile = File("Feeds/Heavy.xml", HostileFeed());
    Editor editor = GetParam().make();
    QDialog* w = editor.dialog.get();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    prompt.Clear();
    QSignalSpy done(w, SIGNAL(PreviewDone(bool)));
    Preview(w, editor.address, editor.preview, hostile);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000));
    EXPECT_TRUE(done.at(0).at(0).toBool()) << prompt.LastText();
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    EXPECT_NE(editor.shown().find("Heavy 0"), std::string::npos) << editor.shown().substr(0, 200);
    EXPECT_EQ(RssFeedReader::Making(), 0);
}

INSTANTIATE_TEST_SUITE_P(Editors, FeedPreviews, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });
