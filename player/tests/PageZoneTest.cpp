// The zones that show web pages: picture and clock pages generated into the player's temporary folder,
// web pages, HTML controls; their page files are reused per zone and go with the zone.
#include "SuitePaths.h"
#include "CDlgThread.h"
#include "CPageZoneDlg.h"
#include "CTestHtmlView.h"
#include "CWebZoneDlg.h"
#include "CommandCodes.h"
#include "PlayerDispatcher.h"
#include "PlayerHost.h"
#include "ShortRecords.h"
#include "TestHandover.h"
#include "ZoneHandover.h"
#include "WebPaintWatch.h"
#include "ZoneTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zonetest;

namespace {

class PageZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        player.setGeometry(0, 0, 640, 480);
        player.setAutoFillBackground(true);
        QPalette pal = player.palette();
        pal.setColor(QPalette::Window, Qt::black);
        player.setPalette(pal);
        player.show();
    }
    QImage Grab()
    {
        return player.screen()->grabWindow(player.winId(), 0, 0, player.width(), player.height()).toImage();
    }
    QString Picture(const QString& name, QColor colour)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = temp.filePath(name);
        img.save(path);
        return path;
    }
    QStringList Pages() const { return QDir(temp.path()).entryList({"*.htm"}, QDir::Files); }

    QTemporaryDir temp;
    QWidget player;
};

// 0x00BBGGRR
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;

// A clock zone's item: the time in white, in 36 pt Arial, on `background`, in a zone of 400 by 120.
ZoneItemSettings WhiteClock(uint32_t background)
{
    ZoneItemSettings s;
    s.kind = ZoneKind::Clock;
    s.zone = 1;
    s.rect = {0, 0, 400, 120};
    s.clockBgColor = background;
    s.clockTextColor = 0x00FFFFFF;
    s.timeFlag = 1;
    s.clockFont = "Arial";
    s.clockFontSize = 36;
    return s;
}

} // namespace

TEST_F(PageZoneTest, ImageZoneShowsThePictureOverItsBackgroundAndReusesItsPageFiles)
{
    ZoneItemSettings s;
    s.kind = ZoneKind::Image;
    s.zone = 3;
    s.rect = {40, 40, 360, 280};
    s.picturePath = Picture("red.png", Qt::red).toStdString();
    s.imageBgColor = kBlue;
    s.imageEffect = 0;
    CDlgThread item(s);
    item.InitInstance(new CImageZoneDlg(s, &player, temp.path()));
    ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(200, 160), 255, 0, 0); }, 20000)) << "no picture";
    EXPECT_TRUE(IsColour(Grab().pixel(20, 20), 0, 0, 0, 10)) << "outside the zone";

    // Refreshes write the other file in turn: never more than two pages per zone.
    for (QColor c : {QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::white)}) {
        ZoneItemSettings next = s;
        next.picturePath = Picture(c.name().mid(1) + ".png", c).toStdString();
        item.Update(next);
        ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(200, 160), c.red(), c.green(), c.blue()); }, 20000))
            << c.name().toStdString();
    }
    EXPECT_EQ(Pages().size(), 2);

    item.Hide();
    EXPECT_FALSE(item.Dialog()->isVisible());
    item.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Pages().isEmpty()) << Pages().join(" ").toStdString();
}

// A picture that cannot be read (missing, or no picture at all) leaves the zone in the item's
// background colour when it comes in: no broken picture, no black.
TEST_F(PageZoneTest, APictureThatCannotBeReadLeavesTheBackgroundColour)
{
    const QString notAPicture = temp.filePath("notes.png");
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("these are no picture's bytes");
    }
    ZoneItemSettings s;
    s.kind = ZoneKind::Image;
    s.zone = 2;
    s.rect = {40, 40, 360, 280};
    s.picturePath = Picture("red.png", Qt::red).toStdString();
    s.imageBgColor = kGreen;
    CDlgThread item(s);
    item.InitInstance(new CImageZoneDlg(s, &player, temp.path()));
    ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(200, 160), 255, 0, 0); }, 20000)) << "no picture";
    for (const QString& path : {temp.filePath("missing.png"), notAPicture}) {
        SCOPED_TRACE(path.toStdString());
        ZoneItemSettings next = s;
        next.picturePath = path.toStdString();
        auto* dialog = static_cast<CZoneDlg*>(item.Dialog());
        item.Update(next);
        ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 20000));
        EXPECT_TRUE(dialog->CameInWithFirstFrame());
        EXPECT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(200, 160), 0, 255, 0); }, 20000));
        const QImage zone = Grab().copy(40, 40, 320, 240);
        zone.save(
            QDir(QString::fromStdString(suitepaths::OutputDir("player"))).filePath("player_unreadable_picture.png"));
        int green = 0;
        for (int y = 0; y < zone.height(); y += 4)
            for (int x = 0; x < zone.width(); x += 4)
                green += IsColour(zone.pixel(x, y), 0, 255, 0) ? 1 : 0;
        EXPECT_EQ(green, (zone.width() / 4) * (zone.height() / 4)) << "the zone is not all its background colour";
        // The next readable picture shows again in the same window.
        item.Update(s);
        ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(200, 160), 255, 0, 0); }, 20000));
    }
}

TEST_F(PageZoneTest, ClockZoneShowsItsBackgroundColourAndText)
{
    ZoneItemSettings s = WhiteClock(kGreen);
    s.dateFlag = 1;
    CDlgThread item(s);
    item.InitInstance(new CClockZoneDlg(s, &player, temp.path()));
    ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(390, 110), 0, 255, 0); }, 20000)) << "no clock page";
    // The ticking clock draws white text somewhere on the green.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = Grab().copy(0, 0, 400, 120);
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    if (IsColour(shot.pixel(x, y), 255, 255, 255, 40))
                        return true;
            return false;
        },
        10000))
        << "no clock text";
}

TEST_F(PageZoneTest, WebAndHtmlZonesShowTheirPages)
{
    const QString page = temp.filePath("page.html");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body style='margin:0;background:#ff00ff'></body></html>");
    f.close();

    ZoneItemSettings web;
    web.kind = ZoneKind::Web;
    web.rect = {0, 0, 200, 200};
    web.url = page.toStdString();
    web.scrollType = 999;
    CDlgThread webItem(web);
    webItem.InitInstance(new CWebZoneDlg(web, &player));

    ZoneItemSettings html;
    html.kind = ZoneKind::Flash;
    html.htmlMode = 1;
    html.rect = {300, 0, 500, 200};
    html.htmlPath = page.toStdString();
    CDlgThread htmlItem(html);
    htmlItem.InitInstance(new CHtmlZoneDlg(html, &player));

    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = Grab();
            return IsColour(shot.pixel(100, 100), 255, 0, 255) && IsColour(shot.pixel(400, 100), 255, 0, 255);
        },
        20000));
    EXPECT_TRUE(IsColour(Grab().pixel(250, 100), 0, 0, 0, 10));
}

// A page zone comes onto the screen only once its page has been drawn: what it shows the moment it comes
// in is the page, never a white or empty view, nor the page before it (a reused picture window).
TEST_F(PageZoneTest, APageComesIntoItsZoneOnlyOnceDrawn)
{
    const QString page = temp.filePath("page.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='margin:0;background:#ff00ff'></body></html>");
    }
    ZoneItemSettings web;
    web.kind = ZoneKind::Web;
    web.rect = {0, 0, 200, 200};
    web.url = page.toStdString();
    web.scrollType = 999;
    ZoneItemSettings pic;
    pic.kind = ZoneKind::Image;
    pic.zone = 2;
    pic.rect = {300, 0, 500, 200};
    pic.picturePath = Picture("red.png", Qt::red).toStdString();
    pic.imageBgColor = kBlue;

    struct Case {
        const char* what;
        ZoneItemSettings settings;
        QColor colour;
    };
    for (const Case& c : {Case{"web page", web, QColor(255, 0, 255)}, Case{"picture", pic, QColor(Qt::red)}}) {
        SCOPED_TRACE(c.what);
        CDlgThread item(c.settings);
        CZoneDlg* dialog = c.settings.kind == ZoneKind::Web
                               ? static_cast<CZoneDlg*>(new CWebZoneDlg(c.settings, &player))
                               : static_cast<CZoneDlg*>(new CImageZoneDlg(c.settings, &player, temp.path()));
        QImage atReveal;
        QObject watching; // goes before `atReveal`, and with it the connection: the item outlives both
        QObject::connect(dialog, &CZoneDlg::Revealed, &watching, [&] { atReveal = dialog->grab().toImage(); });
        item.InitInstance(dialog);
        ASSERT_TRUE(waitUntil([&] { return !atReveal.isNull(); }, 20000)) << "never came into its zone";
        const QRgb seen = atReveal.pixel(100, 100);
        EXPECT_TRUE(IsColour(seen, c.colour.red(), c.colour.green(), c.colour.blue()))
            << std::hex << seen << " when it came into its zone";

        // New content for a reused window: again shown only once drawn.
        if (c.settings.kind == ZoneKind::Image) {
            atReveal = QImage();
            ZoneItemSettings next = c.settings;
            next.picturePath = Picture("green.png", Qt::green).toStdString();
            item.Update(next);
            ASSERT_TRUE(waitUntil([&] { return !atReveal.isNull(); }, 20000)) << "the new picture never came in";
            EXPECT_TRUE(IsColour(atReveal.pixel(100, 100), 0, 255, 0))
                << std::hex << atReveal.pixel(100, 100) << " when the new picture came in";
        }
    }
}

// An RSS feed page comes into its zone with its feed drawn, whether the feed is read while the page
// starts loading or long after: never as the empty page it starts with, and not by giving up on the
// page's first frame (a second load of the same page while the first one was under way went unnoticed).
TEST_F(PageZoneTest, AFeedPageComesInWithItsFeedDrawn)
{
    const QString page = temp.filePath("1.htm");
    enum class Read { WhileLoading, Late };
    for (const Read when : {Read::WhileLoading, Read::Late}) {
        SCOPED_TRACE(when == Read::Late ? "read late" : "read while loading");
        {
            QFile f(page);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<html><body></body></html>");
        }
        ZoneItemSettings feed;
        feed.kind = ZoneKind::Web;
        feed.zone = 1;
        feed.rect = {0, 0, 200, 200};
        feed.url = page.toStdString();
        feed.delay_s = 60;
        feed.autoCycle = 1;
        feed.outsideContent = true;
        feed.feedPending = true;
        CDlgThread item(feed);
        auto* dialog = new CWebZoneDlg(feed, &player);
        QImage atReveal;
        bool started = false;
        QObject watching; // goes before what the connections write to: the item outlives them
        QObject::connect(dialog, &CZoneDlg::Revealed, &watching, [&] { atReveal = dialog->grab().toImage(); });
        item.InitInstance(dialog);
        QObject::connect(dialog->View(), &QWebEngineView::loadStarted, &watching, [&] { started = true; });
        // Either way the zone keeps waiting for its feed (these waits may simply run out).
        if (when == Read::WhileLoading)
            comesWithin([&] { return started; }, 1000);
        else
            comesWithin([&] { return dialog->IsRevealed(); }, 2500);
        EXPECT_FALSE(dialog->IsRevealed()) << "came in before its feed had been read";
        // The feed has been read: the page is written again with it, and the item told.
        {
            QFile f(page);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<html><body style='margin:0;background:#00ff00'><div>News</div></body></html>");
        }
        ZoneItemSettings read = feed;
        read.feedPending = false;
        item.Update(read);
        ASSERT_TRUE(waitUntil([&] { return !atReveal.isNull(); }, 20000)) << "never came into its zone";
        EXPECT_TRUE(dialog->CameInWithFirstFrame()) << "came in only when it gave up waiting for its page";
        EXPECT_TRUE(IsColour(atReveal.pixel(100, 150), 0, 255, 0))
            << std::hex << atReveal.pixel(100, 150) << " when it came into its zone";
    }
}

// A feed page that cannot be made (the feed unread, or over the reader's bounds: the host answers with no
// page) after a web page in the same zone, through the player's dispatcher: the zone keeps the web page,
// never the empty feed page, and the window gives up at once.
TEST_F(PageZoneTest, AFeedPageThatCannotBeMadeLeavesThePreviousItem)
{
    const QString previous = temp.filePath("previous.html");
    {
        QFile f(previous);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<html><body style='margin:0;background:#00ffff'></body></html>");
    }
    struct Host : PlayerHost {
        QString folder;
        FeedReady ready;
        ScreenSize Screen() const override { return {640, 480}; }
        void Pause(int ms) override { turn(ms); }
        void SetBackground(const std::string&, int, int) override {}
        std::string BuildRssPage(const RssPageRequest& request, FeedReady done) override
        {
            // As the player does: the zone's page is empty until the feed has been read.
            const QString path = folder + "/rss" + QString::number(request.zone) + ".htm";
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write("<html><body></body></html>");
            ready = std::move(done);
            return path.toStdString();
        }
        void BuildRssText(const RssTextRequest&, FeedReady) override {}
        void AppendQueueLog(const std::string&) override {}
        void TakeFocus() override {}
    } host;
    host.folder = temp.path();
    TestHandover handover(&player);
    ZoneDialogFactory factory(&player);
    factory.SetHandover(&handover);
    factory.SetMaker(ZoneKind::Web, [](const ZoneItemSettings& z, QWidget* p) { return new CWebZoneDlg(z, p); });
    const ZoneRect rect{0, 0, 200, 200};
    {
        PlayerDispatcher dispatcher(factory, host);
        CommandRecord page(CMD_SHOW_WEB_PAGE);
        page.SetZone(rect, 0, 1);
        page.SetText(field::WebSite, previous.toStdString());
        dispatcher.OnCopyData(page.Code(), page.View());
        ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(100, 100), 0, 255, 255); }, 20000))
            << "the web page never showed";

        const CommandRecord stop = BuildStopZone(1);
        dispatcher.OnCopyData(stop.Code(), stop.View());
        CommandRecord feed(CMD_SHOW_RSS_FEED);
        feed.SetZone(rect, 0, 1);
        feed.SetText(field::WebSite, "http://127.0.0.1:9/feed.xml");
        dispatcher.OnCopyData(feed.Code(), feed.View());
        ASSERT_TRUE(host.ready);
        host.ready({}); // the page could not be made
        ASSERT_EQ(dispatcher.ZoneList(1).size(), 1u);
        auto* item = static_cast<CDlgThread*>(dispatcher.ZoneList(1).front().get());
        CZoneDlg* window = item->Dialog();
        QRgb seen = 0;
        const auto shows = [&](int r, int g, int b) {
            seen = Grab().pixel(100, 100);
            return IsColour(seen, r, g, b);
        };
        EXPECT_TRUE(waitUntil([&] { return window->GaveUp() || window->IsRevealed(); }, 20000))
            << "the feed's window neither gave up nor came in";
        EXPECT_FALSE(window->IsRevealed()) << "the window of a feed page that could not be made came in";
        EXPECT_TRUE(shows(0, 255, 255)) << "the zone shows " << std::hex << (seen & 0xFFFFFF) << ", not the web page";
        // Nor later, once a stop's grace has passed.
        EXPECT_FALSE(comesWithin([&] { return !shows(0, 255, 255); }, 3 * ZoneHandover::kStopGrace_ms))
            << "the zone turned " << std::hex << (seen & 0xFFFFFF) << " while the feed's item lasted";
        dispatcher.OnQuitAllZones();
    }
    // The windows go before the hand-over they tell.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pages larger than their zone, in web zones (no scroll bars) and HTML zones (the engine's scroll bars),
// and pages with something of their own in the corner where the paint watch puts its mark: each comes
// into its zone, with its page drawn, rather than leaving the zone to the item before for its whole slot.
TEST_F(PageZoneTest, PagesLargerThanTheirZoneOrCoveringTheirCornerComeIn)
{
    struct Page {
        const char* what;
        const char* style; // the page's style sheet; the page's colour is #ff00ff
        const char* body;
        QRgb seen = qRgb(255, 0, 255); // what the zone shows of it (an effect on the root changes it)
    };
    const Page pages[] = {
        {"taller than the zone", "", "<div style='height:3000px'></div>"},
        {"wider than the zone", "", "<div style='width:3000px;height:10px'></div>"},
        {"taller and wider", "", "<div style='width:3000px;height:3000px'></div>"},
        {"its own box in the corner at the highest z-index",
         "#c{position:fixed;right:0;bottom:0;width:60px;height:60px;z-index:2147483647;background:#00ff00}",
         "<div style='height:3000px'></div><div id=c></div>"},
        {"every box of its own hidden, at the highest z-index",
         "div{display:none!important;z-index:2147483647!important}", "<div style='height:3000px'></div>"},
        {"a body scaled and moved", "body{transform:translate(40px,30px) scale(0.5)}",
         "<div style='width:3000px;height:3000px'></div>"},
        {"a body zoomed", "body{zoom:2.5}", "<div style='height:3000px'></div>"},
        {"a root moved", "html{transform:translate(17px,9px)}", "<div style='height:3000px'></div>"},
        {"a root zoomed", "html{zoom:1.5}", "<div style='height:3000px'></div>"},
        // Effects on the root, as sites put them (a grey page on a day of mourning), which change or hide
        // whatever the page draws inside its root.
        {"a grey root", "html{filter:grayscale(1)}", "<div style='height:3000px'></div>", qRgb(73, 73, 73)},
        {"an inverted root", "html{filter:invert(1)}", "<div style='height:3000px'></div>", qRgb(0, 255, 0)},
        {"a blurred root", "html{filter:blur(3px)}", "<div style='height:3000px'></div>"},
        {"a half-transparent root", "html{opacity:0.5}", "<div style='height:3000px'></div>", qRgb(255, 128, 255)},
        {"a root scaled and turned", "html{transform:scale(0.5) rotate(10deg)}", "<div style='height:3000px'></div>"},
        {"a root blended", "html{mix-blend-mode:difference}", "<div style='height:3000px'></div>", qRgb(0, 255, 0)},
        {"a root clipped to its left half", "html{clip-path:inset(0 50% 0 0)}", "<div style='height:3000px'></div>"},
    };
    enum class Zone { Web, Html };
    for (const Zone zone : {Zone::Web, Zone::Html})
        for (const Page& p : pages) {
            SCOPED_TRACE(std::string(zone == Zone::Web ? "web zone, " : "HTML zone, ") + p.what);
            const QString path = temp.filePath("large.html");
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QString("<!DOCTYPE html><html><head><style>html,body{margin:0;background:#ff00ff}%1</style>"
                                "</head><body>%2</body></html>")
                            .arg(p.style, p.body)
                            .toUtf8());
            }
            ZoneItemSettings s;
            s.rect = {0, 0, 400, 300};
            s.zone = 1;
            CZoneDlg* dialog = nullptr;
            if (zone == Zone::Web) {
                s.kind = ZoneKind::Web;
                s.url = path.toStdString();
                s.scrollType = 999;
                dialog = new CWebZoneDlg(s, &player);
            } else {
                s.kind = ZoneKind::Flash;
                s.htmlMode = 1;
                s.htmlPath = path.toStdString();
                dialog = new CHtmlZoneDlg(s, &player);
            }
            CDlgThread item(s);
            QImage atReveal;
            QObject watching; // goes before `atReveal`, and with it the connection: the item outlives both
            QObject::connect(dialog, &CZoneDlg::Revealed, &watching, [&] { atReveal = dialog->grab().toImage(); });
            item.InitInstance(dialog);
            // Each case on its own: one that never comes in does not hide how the others fare.
            if (waitUntil([&] { return !atReveal.isNull(); }, 30000)) {
                EXPECT_TRUE(dialog->CameInWithFirstFrame());
                const QRgb seen = atReveal.pixel(100, 100);
                EXPECT_TRUE(IsColour(seen, p.seen)) << std::hex << seen << " when it came into its zone";
            } else {
                ADD_FAILURE() << "never came into its zone";
            }
            item.Quit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

namespace {
// The lines of the zone windows' log while a test runs.
struct ZoneWindowLines {
    ZoneWindowLines()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& m) {
            if (context.category && QByteArray(context.category) == "sorvik.zonewindow")
                Lines().push_back(m);
        });
    }
    ~ZoneWindowLines() { qInstallMessageHandler(m_previous); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    int Count(const QString& part) const { return int(Lines().filter(part).size()); }
    QtMessageHandler m_previous;
};
} // namespace

// A page whose server takes the request and never answers, after a page that showed, with nothing after
// it in the zone: the zone keeps the page before for as long as it waits, and the log says once, while it
// waits, that the item was never drawn (not again when the item ends).
TEST_F(PageZoneTest, AnItemStuckBeforeItsFirstFrameIsLoggedOnceWhileThePreviousOneStays)
{
    QTcpServer server; // takes connections and answers none
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)) << server.errorString().toStdString();
    const QString previous = temp.filePath("previous.html");
    {
        QFile f(previous);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<html><body style='margin:0;background:#00ffff'></body></html>");
    }
    ZoneWindowLines lines;
    TestHandover handover(&player);
    ZoneItemSettings s;
    s.kind = ZoneKind::Web;
    s.zone = 4;
    s.rect = {0, 0, 200, 200};
    s.url = previous.toStdString();
    s.scrollType = 999;
    constexpr int kLimit_ms = 1500;
    {
        CDlgThread item(s);
        auto* dialog = new CWebZoneDlg(s, &player);
        dialog->SetHandover(&handover);
        item.InitInstance(dialog);
        ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 30000)) << "the first page never came in";
        ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(100, 100), 0, 255, 255); }, 20000));

        ZoneItemSettings stuck = s;
        stuck.url = QString("http://127.0.0.1:%1/never.html").arg(server.serverPort()).toStdString();
        // A short bound for this item only (the first page may well have taken longer on a busy machine).
        dialog->SetDrawnLimit(kLimit_ms);
        lines.Lines().clear();
        item.Update(stuck);
        const QString line = QStringLiteral("zone 4: its item was never drawn");
        EXPECT_TRUE(waitUntil([&] { return lines.Count(line) > 0; }, 30000))
            << "no line while the item waits: " << lines.Lines().join('\n').toStdString();
        EXPECT_FALSE(dialog->IsRevealed());
        QRgb seen = 0;
        EXPECT_TRUE(IsColour(seen = Grab().pixel(100, 100), 0, 255, 255))
            << std::hex << (seen & 0xFFFFFF) << " in the zone, not the page before";
        // Not again while it waits on, and the zone still has the page before.
        EXPECT_FALSE(comesWithin([&] { return lines.Count(line) > 1 || dialog->IsRevealed(); }, 3 * kLimit_ms))
            << lines.Lines().join('\n').toStdString();
        EXPECT_TRUE(IsColour(seen = Grab().pixel(100, 100), 0, 255, 255))
            << std::hex << (seen & 0xFFFFFF) << " in the zone, not the page before";
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(lines.Count(QStringLiteral("never drawn")), 1) << lines.Lines().join('\n').toStdString();
}

// A page zone comes in showing what its page drew: a clock with its time, and never the mark the watch
// puts in the page's corner while it waits for the page's frames. (The view's own picture is what the
// screen shows; asking the scene for a picture of its own drew the page's latest frame there and left the
// view's picture without it, now and then: a clock came in as an empty box, a picture with the mark.)
TEST_F(PageZoneTest, APageZoneComesInWithItsLatestFrame)
{
    ZoneItemSettings s = WhiteClock(kBlue);
    CDlgThread item(s);
    auto* dialog = new CClockZoneDlg(s, &player, temp.path());
    QImage atReveal;
    QObject watching; // goes before `atReveal`, and with it the connection: the item outlives both
    QObject::connect(dialog, &CZoneDlg::Revealed, &watching, [&] { atReveal = dialog->grab().toImage(); });
    int withoutTime = 0, withMark = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        atReveal = QImage();
        s.clockBgColor = round % 2 ? kGreen : kBlue;
        if (round == 0)
            item.InitInstance(dialog);
        else
            item.Update(s);
        ASSERT_TRUE(waitUntil([&] { return !atReveal.isNull(); }, 20000)) << "round " << round << " never came in";
        withoutTime += screentest::CountColour(atReveal, atReveal.rect(), qRgb(255, 255, 255)) < 30;
        int mark = 0;
        for (QRgb m : WebPaintWatch::kMarkColours)
            mark += screentest::CountColour(atReveal, QRect(atReveal.width() - 12, atReveal.height() - 12, 12, 12), m);
        withMark += mark > 0;
    }
    EXPECT_EQ(withoutTime, 0) << "of " << kRounds << " clocks, so many came in without their time";
    EXPECT_EQ(withMark, 0) << "of " << kRounds << " clocks, so many came in with the mark in their corner";
}
