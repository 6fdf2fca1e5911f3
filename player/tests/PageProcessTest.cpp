// The operator's pages in web profiles of their zones' own, their page processes watched: apart from the
// player's own pages and from each other's zones; a page that loops or grows without end is ended with one
// line that names it, a page that works hard but answers is left alone, and the zone's next page comes in.
#include "CapturedLog.h"
#include "FeedServer.h"
#include "PageProcessFixture.h"
#include "PageProcessWatch.h"
#include "ProcessTable.h"

#include <QElapsedTimer>
#include <QUrl>

#include <csignal>
#include <vector>

#include <unistd.h>

using namespace zonetest;

namespace {
// A page of some 20 kB its server sends over a minute, its first byte at once.
FeedServer::Answer SlowPage()
{
    FeedServer::Answer slow{
        200, "<html><body style='margin:0;background:#ffff00'>slow<!--" + QByteArray(20000, 'x') + "--></body></html>",
        false, "text/html"};
    slow.firstByte_ms = 200;
    slow.spread_ms = 60000;
    return slow;
}

// The web engine's zygotes (of this process), which start its page processes, held until released or
// until this goes: no page process starts meanwhile.
struct HeldZygotes {
    std::vector<pid_t> pids;
    HeldZygotes()
    {
        for (const proctable::Process& p : proctable::TreeOf(proctable::Processes(), ::getpid()))
            if (proctable::CommandLine(p.pid).find("--type=zygote") != std::string::npos)
                pids.push_back(p.pid);
        for (pid_t p : pids)
            ::kill(p, SIGSTOP);
    }
    ~HeldZygotes() { Release(); }
    HeldZygotes(const HeldZygotes&) = delete;
    HeldZygotes& operator=(const HeldZygotes&) = delete;
    void Release()
    {
        for (pid_t p : pids)
            ::kill(p, SIGCONT);
        pids.clear();
    }
};
} // namespace

// Pages of two zones from files run in two processes, neither of which the player's own pages (a feed
// page, a page of the default profile) share.
TEST_F(PageProcessTest, OperatorPagesShareNoProcessWithOtherZonesOrThePlayersOwnPages)
{
    const QString page = Page("plain.html", kPlain);
    auto first = Start(1, page), second = Start(2, page), feed = Start(3, page, true);
    CTestHtmlView own(&player);
    own.setGeometry(400, 0, 90, 90);
    own.show();
    own.NavigateUrl(page.toStdString());
    ASSERT_TRUE(waitUntil(
        [&] { return Shown(first) && Shown(second) && Shown(feed) && own.page()->renderProcessPid(); }, 60000))
        << "pages drawn: " << Shown(first) << Shown(second) << Shown(feed);
    EXPECT_NE(Pid(first), Pid(second));
    EXPECT_NE(Pid(first), Pid(feed));
    EXPECT_NE(Pid(second), Pid(feed));
    EXPECT_NE(Pid(first), own.page()->renderProcessPid());
    EXPECT_NE(Pid(second), own.page()->renderProcessPid());
    EXPECT_TRUE(Window(first)->ProcessWatch());
    EXPECT_FALSE(Window(feed)->ProcessWatch()) << "a feed page is the player's own";
}

// A page whose script loops (before or after it has drawn) or allocates without end, or a page served as
// HTML without end (no script at all: its parser and layout keep its process busy and growing), is ended,
// with one line naming it and why; a page beside it that works hard but answers is not; the zone then shows
// its next page, in a new process. A page streamed slowly, which answers, is ended when its zone moves on
// while its document still loads (left for a blank page it would go on loading, and hold what it took): the
// line names it by its own address, and its stream ends.
TEST_F(PageProcessTest, ARunawayPageIsEndedAndTheZonesNextPageComesIn)
{
    // Busy four fifths of the time, in pieces of 200 ms: a heavy page, but one that answers.
    const QString busy = Page("busy.html", "<html><body style='background:#ffff00'><script>"
                                           "setInterval(function(){var t=Date.now();while(Date.now()-t<200){}},250);"
                                           "</script></body></html>");
    // A page from the web with a frame from another site ("localhost" beside "127.0.0.1"), which the engine
    // runs in its page's process; the frame fills memory once its page tells it to.
    FeedServer web;
    web.Set("/grow.html", {200,
                           "<html><body style='background:#ff0000'><script>var k=[],go=0;"
                           "addEventListener('message',function(){if(go++)return;setInterval(function(){"
                           "var b=new Uint8Array(2e7);b.fill(1);k.push(b);},50);});</script></body></html>",
                           false, "text/html"});
    const QByteArray frame = QByteArray::fromStdString(web.Url("/grow.html")).replace("127.0.0.1", "localhost");
    // A page that is drawn runs away once the test has seen it come in (it calls the page's runAway()).
    const QByteArray streamHead = "<html><body style='margin:0;background:#ff8000'>";
    const QByteArray streamFiller = "<p>A page without end, and no script in it: lorem ipsum dolor sit amet.</p>\n";
    const struct {
        const char* name;
        QByteArray html;
        bool drawn; // the page comes in before it runs away
        const char* why;
        bool fromWeb = false; // served by `web` rather than written to a file
        int streamed_Bps = 0; // served by `web` without end, `html` then more and more, at this rate
        bool leave = false;   // the zone moves on to its next page while the page still streams
    } cases[] = {
        {"a script looping after its first paint",
         "<html><body style='background:#ff00ff'><script>function runAway(){setTimeout(function(){for(;;){}},0);}"
         "</script></body></html>",
         true, "without answering"},
        {"a script looping before anything is drawn", "<html><body><script>for(;;){}</script></body></html>", false,
         "without answering"},
        {"a script allocating without end",
         "<html><body><script>var a=[];while(1)a.push(new Array(1e6))</script></body></html>", false, ""},
        {"a page filling memory while it answers",
         "<html><body style='background:#ffff00'><script>var k=[];function runAway(){setInterval(function(){"
         "var b=new Uint8Array(2e7);b.fill(1);k.push(b);},50);}</script></body></html>",
         true, "more than the 512 MB a page may hold"},
        {"a frame from another site filling memory",
         "<html><body style='background:#ffff00'><iframe src='" + frame +
             "' width=50 height=50></iframe><script>function runAway(){"
             "setInterval(function(){frames[0].postMessage('go','*');},100);}</script></body></html>",
         true, "more than the 512 MB a page may hold", true},
        // Ended while it streams (not answering, or past the memory bound), drawn or not yet.
        {"HTML streamed without end, fast", streamHead, false, "its document was still loading", true, 4 << 20},
        {"HTML streamed without end, slowly, its zone moving on", streamHead, false, "its document was still loading",
         true, 256 << 10, true},
    };
    auto beside = Start(2, busy);
    ASSERT_TRUE(waitUntil([&] { return Shown(beside); }, 60000));
    const qint64 besidePid = Pid(beside);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString("runaway-%1.html").arg(++n);
        if (c.fromWeb) {
            FeedServer::Answer answer{200, c.html, false, "text/html"};
            answer.rate_Bps = c.streamed_Bps;
            answer.filler = streamFiller;
            web.Set("/" + name, answer);
        }
        const QString page = c.fromWeb ? QString::fromStdString(web.Url("/" + name)) : Page(name, c.html);
        const std::string line =
            "zone 1: the page " + (c.fromWeb ? page : QUrl::fromLocalFile(page).toString()).toStdString();
        CapturedLog log;
        auto item = Start(1, page);
        auto lines = [&] {
            int count = 0;
            for (const std::string& l : log.Taken())
                count += l.rfind(line, 0) == 0;
            return count;
        };
        ZoneItemSettings next = item->Settings();
        next.url = Page("next.html", kPlain).toStdString();
        if (c.leave) {
            // Moves on once its document has loaded as long as a page left may (come in or not: on a busy
            // processor its parsing and layout may keep it from being drawn for long).
            ASSERT_TRUE(waitUntil(
                [&] {
                    return Window(item)->ProcessWatch()->DocumentLoading_ms() >= PageProcessWatch::kLeaveLoading_ms;
                },
                60000))
                << "its document stopped loading: " << lines() << " lines";
            item->Update(next);
        } else if (c.drawn) {
            ASSERT_TRUE(waitUntil([&] { return Window(item)->IsRevealed(); }, 60000)) << "the page never came in";
            Window(item)->View()->page()->runJavaScript(QStringLiteral("runAway()"));
        }
        // A bound far beyond the few seconds a quiet machine takes: the page's script must have run for
        // seconds of processor time first.
        ASSERT_TRUE(waitUntil([&] { return lines() > 0; }, 120000)) << "no line named the page";
        ASSERT_TRUE(waitUntil([&] { return !Window(item)->ProcessWatch()->Ending(); }, 30000));
        if (c.streamed_Bps) {
            EXPECT_TRUE(waitUntil([&] { return web.Streaming("/" + name) == 0; }, 10000))
                << "the page's stream goes on after its process was ended";
        }
        if (c.leave) {
            // The zone shows its next page (below).
        } else if (c.streamed_Bps)
            EXPECT_TRUE(waitUntil([&] { return Window(item)->KeepsPicture() || Window(item)->GaveUp(); }, 10000))
                << "the zone neither keeps the page's last picture nor gave the item up";
        else if (c.drawn)
            EXPECT_TRUE(Window(item)->KeepsPicture()) << "the zone keeps the page's last picture";
        else
            EXPECT_TRUE(waitUntil([&] { return Window(item)->GaveUp(); }, 10000)) << "the item never gave up";
        EXPECT_EQ(lines(), 1);
        for (const std::string& l : log.Taken())
            if (l.rfind(line, 0) == 0) {
                EXPECT_NE(l.find(c.why), std::string::npos) << l;
            }
        EXPECT_EQ(Pid(beside), besidePid) << "the page beside it was ended too";

        // The zone's next page comes in, in a new process.
        if (!c.leave)
            item->Update(next);
        EXPECT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the next page never came in";
        EXPECT_FALSE(Window(item)->KeepsPicture());
        EXPECT_EQ(lines(), 1);
    }
}

// Pages stopped and followed by the next one, as the scheduler does: a page left as soon as it was asked
// for, or read to its end but for a picture that never comes, is not taken for one still loading, and is
// left alone when its zone moves on; a page still coming from a slow server when its zone moves on is
// ended; the page after that one, whose load never ends either, comes in once painted.
TEST_F(PageProcessTest, APageLeftIsEndedOnlyWhileItsOwnDocumentStillLoads)
{
    FeedServer web;
    web.Set("/never.png", {200, {}, true});
    const QByteArray deadPicture = "<img src='" + QByteArray::fromStdString(web.Url("/never.png")) + "'>";
    web.Set("/dead-picture.html",
            {200, "<html><body style='margin:0;background:#0000ff'>news" + deadPicture + "</body></html>", false,
             "text/html"});
    web.Set("/slow.html", SlowPage());
    web.Set("/after.html",
            {200, "<html><body style='margin:0;background:#00ff00'>after" + deadPicture + "</body></html>", false,
             "text/html"});
    const auto url = [&](const char* path) { return web.Url(path); };

    CapturedLog log;
    auto ended = [&](const std::string& path) {
        int count = 0;
        for (const std::string& l : log.Taken())
            count += l.rfind("zone 1: the page " + url(path.c_str()), 0) == 0;
        return count;
    };
    auto item = Start(1, Page("first.html", kPlain));
    ASSERT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the first page never came in";
    const auto showNext = [&](const char* path) {
        item->Hide();
        ZoneItemSettings next = item->Settings();
        next.url = url(path);
        item->Update(next);
    };

    // Left at once, a page from the slow server is not ended (it had hardly begun), and counts as loading no
    // longer: "about:blank" has taken its place.
    showNext("/slow.html");
    item->Hide();
    EXPECT_EQ(Window(item)->ProcessWatch()->DocumentLoading_ms(), 0) << "a page left counts as still loading";

    showNext("/dead-picture.html");
    ASSERT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the page whose picture never comes never came in";
    ASSERT_TRUE(waitUntil([&] { return Window(item)->ProcessWatch()->DocumentLoading_ms() == 0; }, 30000))
        << "a page read to its end but for its picture counts as still loading";

    showNext("/slow.html");
    ASSERT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the slow page never came in";
    ASSERT_TRUE(waitUntil(
        [&] { return Window(item)->ProcessWatch()->DocumentLoading_ms() >= PageProcessWatch::kLeaveLoading_ms; },
        60000))
        << "the slow page stopped loading";
    showNext("/after.html");
    ASSERT_TRUE(waitUntil([&] { return ended("/slow.html") > 0; }, 30000)) << "the slow page was not ended";
    EXPECT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the page after the slow one never came in";
    EXPECT_EQ(ended("/dead-picture.html"), 0) << "the page whose picture never comes was ended";
    EXPECT_EQ(ended("/slow.html"), 1);
    EXPECT_EQ(ended("/after.html"), 0);
}

// A page its zone leaves while its document still comes, before the page process that is to show it has
// started (on a busy machine the engine's network service, in the player's own process, reads a document long
// before then): it is named once all the same, by the address its zone sent it to, its load is stopped, and
// the zone's next page comes in. (The engine's zygote, which starts page processes, is held meanwhile.)
TEST_F(PageProcessTest, APageLeftLoadingBeforeItsProcessStartedIsNamed)
{
    FeedServer web;
    web.Set("/unstarted.html", SlowPage());
    const std::string address = web.Url("/unstarted.html");
    // The engine is up (a page of the player's own shown), so its zygotes are there.
    auto first = Start(1, Page("first.html", kPlain));
    ASSERT_TRUE(waitUntil([&] { return Shown(first); }, 60000)) << "the first page never came in";
    HeldZygotes zygotes;
    ASSERT_FALSE(zygotes.pids.empty()) << "no zygote of the web engine found";

    CapturedLog log;
    auto said = [&] {
        int count = 0;
        for (const std::string& l : log.Taken())
            count += l.rfind("zone 2: the page " + address, 0) == 0;
        return count;
    };
    // A zone of its own, whose profile has no page process yet.
    auto item = Start(2, QString::fromStdString(address));
    CWebZoneDlg* window = Window(item);
    ASSERT_TRUE(waitUntil(
        [&] { return window->ProcessWatch()->DocumentLoading_ms() >= PageProcessWatch::kLeaveLoading_ms; }, 60000))
        << "the page never counted as loading";
    EXPECT_EQ(window->View()->page()->renderProcessPid(), 0) << "its page process started while the zygote was held";
    item->Hide();
    ASSERT_TRUE(waitUntil([&] { return said() > 0; }, 10000)) << "the page left loading was not named";
    std::string line;
    for (const std::string& l : log.Taken())
        if (l.rfind("zone 2: the page " + address, 0) == 0)
            line = l;
    EXPECT_NE(line.find("before its page process had started"), std::string::npos) << line;
    EXPECT_EQ(window->ProcessWatch()->DocumentLoading_ms(), 0) << "the page left counts as still loading";

    // The engine starts page processes again: the zone's next page comes in, and nothing more is said.
    zygotes.Release();
    ZoneItemSettings next = item->Settings();
    next.url = Page("next.html", kPlain).toStdString();
    item->Update(next);
    EXPECT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the zone's next page never came in";
    EXPECT_EQ(said(), 1);
}

// A page is loading from when its zone asks for it: until its own document has come, the page before it
// still answers in the view (its document read to its end long ago), and that says nothing of the page's
// load. Were it taken for the page's, the page's first answer would start its clock again, and a page
// without end left a second later would be left to go on loading, unnamed.
TEST_F(PageProcessTest, APageLoadsFromWhenItWasAskedForWhileThePageBeforeItStillAnswers)
{
    FeedServer web;
    web.Set("/slow.html", SlowPage());
    auto item = Start(1, Page("first.html", kPlain));
    ASSERT_TRUE(waitUntil([&] { return Shown(item); }, 60000)) << "the first page never came in";
    const qint64 before = Pid(item);
    // The page from the web needs a page process of its own, which cannot start meanwhile: the page
    // before it answers on.
    HeldZygotes zygotes;
    ASSERT_FALSE(zygotes.pids.empty()) << "no zygote of the web engine found";
    ZoneItemSettings next = item->Settings();
    next.url = web.Url("/slow.html");
    QElapsedTimer asked;
    asked.start();
    item->Update(next);
    PageProcessWatch* watch = Window(item)->ProcessWatch();
    const auto loadingSinceAsked = [&] { return watch->DocumentLoading_ms() >= asked.elapsed() - 500; };
    waitUntil([&] { return asked.elapsed() >= 3 * PageProcessWatch::kPing_ms; }, 60000);
    EXPECT_EQ(Pid(item), before) << "the page's own process started while the zygotes were held";
    EXPECT_TRUE(loadingSinceAsked()) << "loading for " << watch->DocumentLoading_ms() << " ms, asked for "
                                     << asked.elapsed() << " ms ago, the page before it answering";
    // Its own document answers from now on, still loading: its clock goes on.
    zygotes.Release();
    ASSERT_TRUE(waitUntil([&] { return Pid(item) != before && Pid(item) != 0; }, 60000))
        << "the page's own process never started";
    const qint64 started = asked.elapsed();
    waitUntil([&] { return asked.elapsed() >= started + 3 * PageProcessWatch::kPing_ms; }, 60000);
    EXPECT_TRUE(loadingSinceAsked()) << "loading for " << watch->DocumentLoading_ms() << " ms, asked for "
                                     << asked.elapsed() << " ms ago, its own document answering";
}
