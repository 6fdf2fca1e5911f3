// Zone windows of every web kind (picture, clock, web page, feed page, HTML control, Flash movie) ended
// while their pages load, draw or answer scripts: stopped, given new content, deleted at once or later,
// one after the other, hundreds of times. A page that goes runs the script callbacks it still has, and
// none of them may reach a window, view or watch that has gone: the test passes when the process lives
// through every round (and, under AddressSanitizer, touches nothing freed) and a last zone still shows its
// page.
#include "CDlgThread.h"
#include "CFlashZoneDlg.h"
#include "CHtmlCtrl.h"
#include "CPageZoneDlg.h"
#include "CShockwaveFlash.h"
#include "CWebZoneDlg.h"
#include "FlashContentServer.h"
#include "SwfWriter.h"
#include "TestHandover.h"
#include "WebPaintWatch.h"
#include "WebViewSpare.h"
#include "ZoneTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zonetest;

namespace {

// How the window ends.
enum class End { Quit, Delete, StopThenDelete, ReplaceThenDelete, ReplaceThenQuit };
const char* Name(End e)
{
    switch (e) {
    case End::Quit: return "quit";
    case End::Delete: return "deleted at once";
    case End::StopThenDelete: return "stopped, then deleted";
    case End::ReplaceThenDelete: return "given new content, then deleted";
    case End::ReplaceThenQuit: return "given new content, then quit";
    }
    return "?";
}

class ZoneTeardownTest : public ::testing::Test {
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
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    QString Picture(const QString& name, QColor colour)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = temp.filePath(name);
        img.save(path);
        return path;
    }
    QImage Grab()
    {
        return player.screen()->grabWindow(player.winId(), 0, 0, player.width(), player.height()).toImage();
    }

    QTemporaryDir temp;
    QWidget player;
    std::unique_ptr<WebViewSpare> spare;
    // The zone windows a test left go while the spare views they give their views back to are there.
    ~ZoneTeardownTest() override { zonetest::EndZoneWindows(player); }
};

// A kind of zone: its settings (two items, the second one for a window given new content) and its window.
struct Kind {
    std::string name;
    ZoneItemSettings first, second;
    std::function<CZoneDlg*(const ZoneItemSettings&, QWidget*)> make;
};

} // namespace

TEST_F(ZoneTeardownTest, ZonesEndedWhileTheirPagesLoadAndDrawLeaveNothingThatCallsBack)
{
    // A page that never stops drawing and keeps a script busy, and a plain one.
    const QString busy = Write("busy.html",
                               "<html><body style='margin:0;background:#ff00ff'><div id=d style='width:50px;height:50px;"
                               "background:#00ff00'></div><script>var n=0;(function f(){n++;document.getElementById('d')"
                               ".style.marginLeft=(n%200)+'px';var t=Date.now();while(Date.now()-t<3);"
                               "requestAnimationFrame(f);})();setInterval(function(){location.hash=n;},7);</script>"
                               "</body></html>");
    const QString plain = Write("plain.html", "<html><body style='margin:0;background:#00ffff'></body></html>");
    const QString feedPage = Write("1.htm", "<html><body style='margin:0;background:#ffff00'>News</body></html>");

    std::vector<Kind> kinds;
    {
        ZoneItemSettings s;
        s.kind = ZoneKind::Image;
        s.zone = 1;
        s.rect = {0, 0, 200, 150};
        s.picturePath = Picture("red.png", Qt::red).toStdString();
        s.imageBgColor = 0x00FF0000;
        s.imageEffect = 1; // a transition: the page draws for a while
        s.imageEffect1 = 1;
        s.imageEffect2 = 2;
        ZoneItemSettings t = s;
        t.picturePath = Picture("green.png", Qt::green).toStdString();
        const QString folder = temp.path();
        kinds.push_back({"picture", s, t, [folder](const ZoneItemSettings& z, QWidget* p) {
                             return new CImageZoneDlg(z, p, folder);
                         }});
        ZoneItemSettings c;
        c.kind = ZoneKind::Clock;
        c.zone = 2;
        c.rect = {200, 0, 400, 150};
        c.clockBgColor = 0x00008000;
        c.clockTextColor = 0x00FFFFFF;
        c.timeFlag = 1;
        ZoneItemSettings c2 = c;
        c2.clockBgColor = 0x00800000;
        kinds.push_back({"clock", c, c2, [folder](const ZoneItemSettings& z, QWidget* p) {
                             return new CClockZoneDlg(z, p, folder);
                         }});
    }
    {
        ZoneItemSettings w;
        w.kind = ZoneKind::Web;
        w.zone = 3;
        w.rect = {400, 0, 600, 150};
        w.url = busy.toStdString();
        w.scrollType = 999;
        ZoneItemSettings w2 = w;
        w2.url = plain.toStdString();
        kinds.push_back({"web page", w, w2, [](const ZoneItemSettings& z, QWidget* p) { return new CWebZoneDlg(z, p); }});
        // A feed page: first waiting for its feed, then read.
        ZoneItemSettings f = w;
        f.zone = 4;
        f.url = feedPage.toStdString();
        f.outsideContent = true;
        f.feedPending = true;
        f.delay_s = 60;
        f.autoCycle = 1;
        ZoneItemSettings f2 = f;
        f2.feedPending = false;
        kinds.push_back({"feed page", f, f2, [](const ZoneItemSettings& z, QWidget* p) { return new CWebZoneDlg(z, p); }});
        ZoneItemSettings h;
        h.kind = ZoneKind::Flash;
        h.htmlMode = 1;
        h.zone = 5;
        h.rect = {0, 200, 200, 350};
        h.htmlPath = busy.toStdString();
        ZoneItemSettings h2 = h;
        h2.htmlPath = plain.toStdString();
        kinds.push_back({"HTML control", h, h2, [](const ZoneItemSettings& z, QWidget* p) { return new CHtmlZoneDlg(z, p); }});
    }
    const bool flash = flashruntime::RuffleInstalled();
    if (flash) {
        const QString movie = temp.filePath("teal.swf");
        ASSERT_TRUE(WriteColourMovie(movie, 160, 120, 0, 128, 128));
        const QString other = temp.filePath("olive.swf");
        ASSERT_TRUE(WriteColourMovie(other, 160, 120, 128, 128, 0));
        ZoneItemSettings m;
        m.kind = ZoneKind::Flash;
        m.zone = 6;
        m.rect = {200, 200, 400, 350};
        m.flashPath = movie.toStdString();
        m.flashBgColor = 0x00FF0000;
        ZoneItemSettings m2 = m;
        m2.flashPath = other.toStdString();
        kinds.push_back({"Flash movie", m, m2, [](const ZoneItemSettings& z, QWidget* p) { return new CFlashZoneDlg(z, p); }});
    }

    // Views made ahead, as the player has them: Flash views go back to it and come again.
    spare = std::make_unique<WebViewSpare>(&player);
    spare->Start();

    const std::vector<End> ends = {End::Quit, End::Delete, End::StopThenDelete, End::ReplaceThenDelete,
                                   End::ReplaceThenQuit};
    // How long the window's page has before the end: none, a few turns of the event loop, or until its page
    // has loaded (its paint watch then asks it for frames and marks).
    const std::vector<int> delays_ms = {0, 3, 20, 60, 150, -1};
    const int rounds = int(kinds.size() * ends.size() * delays_ms.size()) * 2;
    int loadsSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        const Kind& kind = kinds[size_t(round) % kinds.size()];
        const End end = ends[(size_t(round) / kinds.size()) % ends.size()];
        const int delay = delays_ms[(size_t(round) / (kinds.size() * ends.size())) % delays_ms.size()];
        SCOPED_TRACE("round " + std::to_string(round) + ": " + kind.name + ", " + Name(end) + ", after " +
                     (delay < 0 ? std::string("its page loaded") : std::to_string(delay) + " ms"));
        auto item = std::make_unique<CDlgThread>(kind.first);
        CZoneDlg* dialog = kind.make(kind.first, &player);
        dialog->SetViewSpare(spare.get());
        item->InitInstance(dialog);
        auto loaded = std::make_shared<bool>(false);
        if (auto* view = dialog->findChild<QWebEngineView*>())
            QObject::connect(view, &QWebEngineView::loadFinished, dialog, [loaded] { *loaded = true; });
        // A feed page waiting for its feed loads nothing: it gets the longest of the delays instead.
        if (delay < 0 && kind.first.feedPending)
            turn(delays_ms[delays_ms.size() - 2]);
        else if (delay < 0)
            loadsSeen += waitUntil([&] { return *loaded || dialog->IsRevealed(); }, 10000) ? 1 : 0;
        else
            turn(delay);
        switch (end) {
        case End::Quit: item->Quit(); break;
        case End::Delete: delete dialog; break;
        case End::StopThenDelete:
            item->Hide();
            turn(1);
            delete dialog;
            break;
        case End::ReplaceThenDelete:
            item->Update(kind.second);
            turn(delay < 0 ? 5 : delay / 2);
            delete dialog;
            break;
        case End::ReplaceThenQuit:
            item->Update(kind.second);
            turn(delay < 0 ? 5 : delay / 2);
            item->Quit();
            break;
        }
        item.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What the pages that went still had to say arrives now, into nothing.
        turn(round % 7 == 0 ? 30 : 2);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(loadsSeen, 0) << "no page loaded before its window ended: the rounds tore down nothing that loads";

    // The player lives on: a last web zone shows its page.
    ZoneItemSettings last = kinds[2].second;
    CDlgThread item(last);
    auto* dialog = new CWebZoneDlg(last, &player);
    dialog->SetViewSpare(spare.get());
    item.InitInstance(dialog);
    EXPECT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(500, 75), 0, 255, 255); }, 30000))
        << "the last zone never showed its page after " << rounds << " rounds";
}

// The order in which a page goes when its view is taken apart: the view's page (made first) goes before
// the watch (a later child of the view), and runs the script callbacks it still has while the view and
// the watch are still there. None of them may ask the view for its page (a view being taken apart would
// make itself a new one) or talk to the page that goes. Here nothing halts the watch first, so the watch
// alone must hold.
TEST_F(ZoneTeardownTest, AViewTakenApartWhileItsWatchAwaitsTheViewsPageLeavesNothingThatCallsBack)
{
    const QString busy = Write("busy.html",
                               "<html><body style='margin:0;background:#ff00ff'><div id=d style='width:50px;height:50px;"
                               "background:#00ff00'></div><script>var n=0;(function f(){n++;document.getElementById('d')"
                               ".style.marginLeft=(n%200)+'px';var t=Date.now();while(Date.now()-t<3);"
                               "requestAnimationFrame(f);})();</script></body></html>");
    const int rounds = 60;
    int asked = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* control = new CHtmlCtrl(&player);
        control->setGeometry(0, 0, 200, 150);
        control->show();
        auto* watch = new WebPaintWatch(control);
        watch->Expect(QUrl::fromLocalFile(busy));
        auto loaded = std::make_shared<bool>(false);
        QObject::connect(control, &QWebEngineView::loadFinished, watch, [loaded] { *loaded = true; });
        control->Navigate(busy.toStdString());
        // Loaded: the watch now asks the page for frames and its mark, and awaits the answers.
        asked += waitUntil([&] { return *loaded; }, 10000) ? 1 : 0;
        turn(round % 8 * 4);
        delete control; // its page goes first, with the watch's questions still unanswered
        turn(2);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(asked, rounds / 2) << "few pages loaded before their views went: the rounds left no question open";

    // The process lives on: a last view shows its page.
    auto* control = new CHtmlCtrl(&player);
    control->setGeometry(0, 0, 200, 150);
    control->show();
    control->Navigate(Write("plain.html", "<html><body style='margin:0;background:#00ffff'></body></html>").toStdString());
    EXPECT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(100, 75), 0, 255, 255); }, 30000))
        << "the last view never showed its page after " << rounds << " rounds";
    delete control;
}
