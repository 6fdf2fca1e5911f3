// The views on QtWebEngine, offscreen: generated pages really render, pictures really transition,
// clocks really tick, pages scroll by themselves. Each test grabs what the view shows (the PNGs land in
// the temporary folder's render_web_tests/ for a look).
#include "SuitePaths.h"
#include "CHtmlCtrl.h"
#include "CHtmlPageBuilder.h"
#include "CInternetView.h"
#include "CRssHtmlWriter.h"
#include "CTestHtmlView.h"
#include "FeedServer.h"

#include <gtest/gtest.h>
#include <iostream>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QBuffer>
#include <QWidget>

#include "TestWatchdog.h"

#include <functional>
#include <optional>
#include <source_location>

namespace {

// Runs the event loop until `done` holds (checked every 20 ms) or the suite's bound of a wait for what
// comes within `limit_ms` on a quiet machine passes (a busy machine's web engine may take many seconds for
// a page).
bool WaitFor(const std::function<bool()>& done, int limit_ms = 60000,
             const std::source_location& where = std::source_location::current())
{
    limit_ms = suitetest::WaitBound_ms(limit_ms);
    const suitetest::WaitNote note(where, limit_ms);
    bool met = done();
    if (met)
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met)
            loop.quit();
        else
            poll.start(20);
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    poll.start(20);
    loop.exec();
    return met;
}

// Starts a navigation and waits until the page has loaded.
bool Load(QWebEngineView* view, const std::function<void()>& navigate)
{
    bool loaded = false;
    const auto connection = QObject::connect(view, &QWebEngineView::loadFinished, [&] { loaded = true; });
    navigate();
    const bool ok = WaitFor([&] { return loaded; });
    QObject::disconnect(connection);
    return ok;
}

QVariant Eval(QWebEnginePage* page, const QString& script, quint32 world = QWebEngineScript::ApplicationWorld)
{
    std::optional<QVariant> result;
    page->runJavaScript(script, world, [&](const QVariant& v) { result = v; });
    WaitFor([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

// What the view shows on the screen, from the top-level window's backing store.
QImage Grab(QWidget* view)
{
    const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
    return view->screen()->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height()).toImage();
}

void SaveForALook(const QImage& image, const QString& name)
{
    const QString folder = QString::fromStdString(suitepaths::OutputDir("render_web_tests"));
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Share of the image's pixels within 40 of the colour in every channel.
double Share(const QImage& image, QColor colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 hits = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    return rgb.isNull() ? 0 : double(hits) / (double(rgb.width()) * rgb.height());
}

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

class WebViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests open and close windows one after the other: closing one must not end the application.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_window.resize(400, 300);
        m_window.show();
    }
    std::string Path(const QString& name) const { return m_dir.filePath(name).toStdString(); }

    std::string SolidPicture(const QString& name, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        image.save(m_dir.filePath(name));
        return Path(name);
    }

    // Shows the picture page and waits for its transition from one colour to the other: half way (both
    // seen) and done (the second whole). The grabs are kept as "<name>_half_way" and "<name>_done".
    void WatchTransition(CTestHtmlView& view, const std::string& page, QColor from, QColor to, const QString& name)
    {
        view.setGeometry(0, 0, 400, 300);
        view.show();
        view.SetUrl(page);
        view.SetScrollMode(999);
        view.OnInitialUpdate();
        QImage shown;
        ASSERT_TRUE(WaitFor([&] {
            shown = Grab(&view);
            return Share(shown, from) > 0.1 && Share(shown, to) > 0.1;
        })) << "nothing half way: "
            << Share(shown, from) << " of the first colour, " << Share(shown, to) << " of the second";
        SaveForALook(shown, name + "_half_way");
        ASSERT_TRUE(WaitFor([&] {
            shown = Grab(&view);
            return Share(shown, to) > 0.98;
        })) << "the second colour never showed whole: "
            << Share(shown, to);
        SaveForALook(shown, name + "_done");
    }

    QTemporaryDir m_dir;
    QWidget m_window;
};

} // namespace

TEST_F(WebViews, ClockPageTicks)
{
    const std::string page = Path("clock.htm");
    {
        CHtmlPageBuilder b;
        ASSERT_EQ(b.OpenPage(page, "iso-8859-1"), 1);
        b.m_clockLeft_percent = 5;
        b.m_clockTop_percent = 20;
        b.SetClockBackColor(Rgb(0, 0, 255));
        b.SetClockColor(Rgb(255, 255, 255));
        b.m_showTime = 1;
        b.m_clockFontSize = 40;
        b.SetClockFont("Liberation Sans");
        b.WriteClockPage(0);
    }
    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetUrl(page);
    view.SetScrollMode(999);
    ASSERT_TRUE(Load(&view, [&] { view.NavigateUrl(page); }));

    // The time is there once the page has loaded, not a tick later (the page is shown as soon as it is drawn).
    const QStringList atLoad =
        Eval(view.page(), "[document.getElementById('clock').innerText,"
                          "String(performance.now()-performance.getEntriesByType('navigation')[0].loadEventEnd)]")
            .toStringList();
    ASSERT_EQ(atLoad.size(), 2);
    if (atLoad[1].toDouble() < 900)
        EXPECT_FALSE(atLoad[0].isEmpty()) << "no time " << atLoad[1].toStdString() << " ms after the page loaded";
    else
        std::cout << "looked " << atLoad[1].toStdString() << " ms after the load: too late to tell" << std::endl;
    const auto clockText = [&] { return Eval(view.page(), "document.getElementById('clock').innerText").toString(); };
    ASSERT_TRUE(WaitFor([&] { return !clockText().isEmpty(); })) << "the clock never showed";
    const QString first = clockText();
    EXPECT_TRUE(QRegularExpression(R"(^\s*\d{1,2}:\d\d:\d\d (AM|PM)$)").match(first).hasMatch()) << first.toStdString();
    ASSERT_TRUE(WaitFor([&] { return clockText() != first; })) << "the clock does not tick";

    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = Grab(&view);
        return Share(shown, Qt::blue) > 0.5 && Share(shown, Qt::white) > 0.005;
    })) << "blue "
        << Share(shown, Qt::blue) << " white " << Share(shown, Qt::white);
    SaveForALook(shown, "clock");
}

TEST_F(WebViews, PicturePageTransitionsToItsSecondPicture)
{
    const std::string page = Path("image.htm");
    {
        CHtmlPageBuilder b;
        ASSERT_EQ(b.OpenPage(page, "iso-8859-1"), 1);
        b.SetSecondImage(SolidPicture("second.png", Qt::green));
        b.SetFirstImage(SolidPicture("first.png", Qt::red));
        b.SetCheckerboard(0, 0, 3, 3); // 2 by 2 squares, to the right, 3 seconds
        b.WriteImagePage();
    }
    CTestHtmlView view(&m_window);
    ASSERT_NO_FATAL_FAILURE(WatchTransition(view, page, Qt::red, Qt::green, "transition"));
    EXPECT_GE(Eval(view.page(), "window.__legacyPage.transitions", QWebEngineScript::MainWorld).toInt(), 1);
}

// An editor's preview page starts on its background, plays the transition into the picture and stays
// there: no timer turns it back to the background.
TEST_F(WebViews, PreviewPageTransitionsIntoItsPictureAndStays)
{
    const std::string page = Path("preview.htm");
    {
        CHtmlPageBuilder b;
        ASSERT_EQ(b.OpenPage(page, "iso-8859-1"), 1);
        b.SetImagePageBackColor(Rgb(0, 255, 0));
        b.SetFirstImage(SolidPicture("picture.png", Qt::red));
        b.SetCheckerboard(0, 0, 3, 3); // 2 by 2 squares, to the right, 3 seconds
        b.SetTransitionIntoFirstImage(true);
        b.WriteImagePage();
    }
    CTestHtmlView view(&m_window);
    ASSERT_NO_FATAL_FAILURE(WatchTransition(view, page, Qt::green, Qt::red, "preview"));
    EXPECT_EQ(Eval(view.page(), "window.__legacyPage.transitions", QWebEngineScript::MainWorld).toInt(), 1);
    EXPECT_EQ(Eval(view.page(), "typeof mytimeout", QWebEngineScript::MainWorld).toString(), "undefined");
}

TEST_F(WebViews, TextPageInItsCharsetWithEscapedText)
{
    const std::string page = Path("text.htm");
    {
        CHtmlPageBuilder b;
        ASSERT_EQ(b.OpenPage(page, "iso-8859-1"), 1);
        b.SetText("Caf\xC3\xA9 \xE2\x82\xAC <b>bold?</b>");
        b.m_fontSize = 40;
        b.SetBackColor(Rgb(0, 0, 128));
        b.WriteTextPage();
    }
    CInternetView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetUrl(page);
    view.SetScrollMode(999);
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    EXPECT_EQ(Eval(view.page(), "document.querySelector('marquee div').textContent").toString().trimmed(),
              QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC <b>bold?</b>"));
    EXPECT_EQ(Eval(view.page(), "document.querySelectorAll('b').length").toInt(), 0);
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = Grab(&view);
        return Share(shown, QColor(0, 0, 128)) > 0.5 && Share(shown, Qt::white) > 0.002;
    }));
    SaveForALook(shown, "text");
}

TEST_F(WebViews, FeedPageShowsItsItemsWithoutScripts)
{
    CRssHtmlWriter writer;
    writer.SetStyleBlock("<style>body{background:#FFFF00;font-size:30px}</style>");
    ASSERT_TRUE(writer.BuildHtml("<rss><item><title>Headline \xE2\x82\xAC</title><link>http://127.0.0.1:9/</link>"
                                 "<description><![CDATA[<b>Body</b><script>document.title='ran'</script>"
                                 "<img src=x onerror=\"document.title='ran'\">]]></description></item></rss>"));
    ASSERT_TRUE(writer.WriteFile(Path("tempr.htm")));
    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetUrl(Path("tempr.htm"));
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    EXPECT_EQ(Eval(view.page(), "document.characterSet").toString(), "UTF-16LE");
    EXPECT_EQ(Eval(view.page(), "document.querySelector('div.title a').textContent").toString(),
              QString::fromUtf8("Headline \xE2\x82\xAC"));
    EXPECT_EQ(Eval(view.page(), "document.querySelector('div.description b').textContent").toString(), "Body");
    EXPECT_NE(Eval(view.page(), "document.title").toString(), "ran");
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = Grab(&view);
        return Share(shown, Qt::yellow) > 0.5;
    }));
    SaveForALook(shown, "feed");
}

// The pictures a feed's descriptions show from the web load on its page, over http like https (the page
// itself is a file); nothing else from the web does (a style sheet written in without the filter).
TEST_F(WebViews, FeedPagePicturesComeFromTheWeb)
{
    FeedServer web;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    web.Set("/red.png", {200, png, false, "image/png"});
    web.Set("/blue.css", {200, "body{background:#0000FF !important}", false, "text/css"});
    const QString address = QString::fromStdString(web.Url("/red.png"));
    CRssHtmlWriter writer;
    writer.SetStyleBlock("<style>body{margin:0;background:#FFFF00}</style>");
    writer.SetBodyHeader("<link rel=stylesheet href='" + web.Url("/blue.css") + "'>");
    writer.SetUrl(web.Url("/feed.xml"));
    ASSERT_TRUE(
        writer.BuildHtml(("<rss><item><title>Picture</title><description><![CDATA[<img src=\"" + address.toStdString() +
                          "\" width=\"400\" height=\"300\">]]></description></item></rss>")
                             .c_str()));
    ASSERT_TRUE(writer.WriteFile(Path("pictures.htm")));
    ASSERT_TRUE(writer.Result().contains(address)) << "the filter dropped the picture";

    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetOutsideContent(true);
    view.SetUrl(Path("pictures.htm"));
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    QImage shown;
    const bool pictured = WaitFor([&] {
        shown = Grab(&view);
        return Share(shown, Qt::red) > 0.3;
    });
    SaveForALook(shown, "feed-web-picture");
    EXPECT_TRUE(pictured) << web.Requests("/red.png") << " requests for the picture";
    EXPECT_EQ(web.Requests("/blue.css"), 0) << "a style sheet from the web was fetched";
    EXPECT_LT(Share(shown, Qt::blue), 0.01);
}

// The second wall behind the feed filter: a page of outside content that still carried script (written
// here without the filter) runs none of it and reaches no file but itself and its pictures, while the
// view's own probes and scrolling keep working.
TEST_F(WebViews, OutsideContentRunsNoScriptAndReadsNoFiles)
{
    const std::string picture = SolidPicture("green.png", Qt::green);
    QFile secret(m_dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-TEXT");
    secret.close();
    QFile file(m_dir.filePath("outside.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<HTML><HEAD><link rel=stylesheet href='secret.txt'></HEAD>"
                "<BODY style='margin:0' onload=\"document.title='onload ran'\">"
                "<img src='" +
                QUrl::fromLocalFile(QString::fromStdString(picture)).toString().toStdString() +
                "' style='width:400px;height:300px;display:block'>"
                "<script>document.title='script ran';fetch('secret.txt').then(r=>r.text()).then(t=>document.title=t)"
                "</script><img src=x onerror=\"document.title='handler ran'\">"
                "<iframe id=f src='secret.txt'></iframe><div style='height:3000px'>tall</div></BODY></HTML>")
                   .c_str());
    file.close();

    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetOutsideContent(true);
    view.SetUrl(Path("outside.htm"));
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = Grab(&view);
        return Share(shown, Qt::green) > 0.5;
    })) << "the page's own picture is not shown";
    SaveForALook(shown, "outside");
    EXPECT_EQ(Eval(view.page(), "document.title").toString(), QString());
    EXPECT_EQ(Eval(view.page(), "(function(){var d=document.getElementById('f').contentDocument;"
                                "return d&&d.body?d.body.textContent:'';})()")
                  .toString(),
              QString());
    EXPECT_GE(view.RefusedRequests(), 1) << "the frame and the style sheet of a file were not refused";

    // Scrolling: the probes of the view run in their own world.
    view.SetTickInterval(50);
    view.SetScrollSteps(10);
    view.SetLoop(1);
    view.SetScrollMode(kScrollVertical);
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    EXPECT_TRUE(WaitFor([&] { return Eval(view.page(), "window.scrollY").toInt() > 0; })) << "the page did not scroll";
    EXPECT_EQ(Eval(view.page(), "document.title").toString(), QString());

    // The same page as an ordinary page runs its script: the wall is the view's setting.
    CTestHtmlView ordinary(&m_window);
    ordinary.setGeometry(0, 0, 400, 300);
    ordinary.show();
    ordinary.SetUrl(Path("outside.htm"));
    ASSERT_TRUE(Load(&ordinary, [&] { ordinary.OnInitialUpdate(); }));
    EXPECT_TRUE(WaitFor([&] { return !Eval(ordinary.page(), "document.title").toString().isEmpty(); }));
}

// The manager's feed preview view keeps the same wall: the page's script and handlers do not run, a file
// frame stays empty, and its own picture shows.
TEST_F(WebViews, InternetViewKeepsOutsideContentToItself)
{
    const std::string picture = SolidPicture("blue.png", Qt::blue);
    QFile secret(m_dir.filePath("secret2.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-TEXT");
    secret.close();
    QFile file(m_dir.filePath("preview.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<HTML><BODY style='margin:0' onload=\"document.title='onload ran'\"><img src='" +
                QUrl::fromLocalFile(QString::fromStdString(picture)).toString().toStdString() +
                "' style='width:400px;height:300px;display:block'><script>document.title='script ran'</script>"
                "<iframe id=f src='secret2.txt'></iframe></BODY></HTML>")
                   .c_str());
    file.close();

    CInternetView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetOutsideContent(true);
    view.SetUrl(Path("preview.htm"));
    ASSERT_TRUE(Load(&view, [&] { view.OnInitialUpdate(); }));
    ASSERT_TRUE(WaitFor([&] { return Share(Grab(&view), Qt::blue) > 0.5; })) << "the page's own picture is not shown";
    EXPECT_EQ(Eval(view.page(), "document.title").toString(), QString());
    EXPECT_EQ(Eval(view.page(), "(function(){var d=document.getElementById('f').contentDocument;"
                                "return d&&d.body?d.body.textContent:'';})()")
                  .toString(),
              QString());
}

TEST_F(WebViews, PagesScrollByThemselves)
{
    // A long page in standards mode: its body reports no offset, so the second phase scrolls it.
    QFile file(m_dir.filePath("long.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><body style='margin:0'><div style='height:3000px;"
               "background:linear-gradient(red,blue)'></div></body></html>");
    file.close();

    // The ticks are longer than a busy machine's renderer takes to carry out a move: a move not yet
    // carried out at the next tick reads as the page's end (as it would at the views' own 1.5 s on a
    // renderer that slow).
    constexpr int kTick_ms = 300;
    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetTickInterval(kTick_ms);
    view.SetNoScrollBars(1);
    view.SetUrl(Path("long.htm"));
    view.SetScrollSteps(10);
    view.SetLoop(1);
    view.SetScrollMode(kScrollVertical);
    view.OnInitialUpdate();
    ASSERT_TRUE(WaitFor([&] { return view.Scroller().SecondTimerRunning(); })) << "no second phase";
    ASSERT_TRUE(WaitFor([&] { return Eval(view.page(), "window.scrollY").toInt() >= 900; }));

    // A generated page (quirks mode) in the editors' view: moves, reaches its end and starts again.
    file.setFileName(m_dir.filePath("quirks.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<HTML><BODY><DIV style='height:1200px'>tall</DIV></BODY></HTML>");
    file.close();
    CInternetView internet(&m_window);
    internet.setGeometry(0, 0, 400, 300);
    internet.show();
    internet.SetTickInterval(kTick_ms);
    internet.SetUrl(Path("quirks.htm"));
    internet.SetScrollSteps(10);
    internet.SetScrollMode(kScrollVertical);
    ASSERT_TRUE(Load(&internet, [&] { internet.OnInitialUpdate(); }));
    // The page notes where each of the view's moves took it (the view moves it from the same script
    // world), so that no move goes unseen between two looks of the test on a busy machine.
    Eval(internet.page(), "(function(){var to=window.scrollTo.bind(window);window.highest=0;window.backAtTop=false;"
                          "window.scrollTo=function(x,y){to(x,y);var at=window.scrollY;"
                          "window.highest=Math.max(window.highest,at);"
                          "if(window.highest>0&&at===0)window.backAtTop=true;};return true;})()");
    ASSERT_TRUE(WaitFor([&] { return Eval(internet.page(), "window.backAtTop===true").toBool(); }, 120000))
        << "highest " << Eval(internet.page(), "window.highest").toInt();
    EXPECT_GE(Eval(internet.page(), "window.highest").toInt(), 800);
    EXPECT_EQ(Eval(internet.page(), "document.body.getAttribute('scroll')").toString(), "no");
}

TEST_F(WebViews, NoMessageBoxesNoNewWindowsAndFlagsNavigateAgain)
{
    QFile file(m_dir.filePath("rude.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><script>alert('hi'); window.open('about:blank');</script></body></html>");
    file.close();
    CTestHtmlView view(&m_window);
    view.setGeometry(0, 0, 400, 300);
    view.show();
    view.SetUrl(Path("rude.htm"));
    view.OnInitialUpdate();
    ASSERT_TRUE(WaitFor([&] { return view.Page()->SuppressedDialogs() == 1 && view.Page()->RefusedWindows() == 1; }))
        << view.Page()->SuppressedDialogs() << " dialogs, " << view.Page()->RefusedWindows() << " windows";

    int loads = 0;
    QObject::connect(&view, &RHtmlView::DocumentComplete, [&] { ++loads; });
    const int before = view.Navigations();
    view.SetNoScrollBars(1);
    view.SetNo3DBorder(1);
    EXPECT_EQ(view.GetHostFlags(), 0xC);
    EXPECT_EQ(view.Navigations(), before + 2);
    ASSERT_TRUE(WaitFor([&] { return loads >= 1; }));
    // The same flags again (as a zone sets them before each of its items) leave the page alone.
    view.SetNoScrollBars(1);
    view.SetNo3DBorder(1);
    view.SetOpenNewWindow(0);
    view.NavigateSilent(0);
    EXPECT_EQ(view.Navigations(), before + 2);
    view.NavigateSilent(1);
    EXPECT_EQ(view.Navigations(), before + 3);
}

namespace {

class AppCommandCtrl : public CHtmlCtrl {
public:
    using CHtmlCtrl::CHtmlCtrl;
    std::string last;

protected:
    void OnAppCmd(const std::string& command) override { last = command; }
};

} // namespace

TEST_F(WebViews, HtmlCtrlTakesThePlaceholdersPlaceAndKeepsAppLinks)
{
    auto* placeholder = new QWidget(&m_window);
    placeholder->setObjectName("preview");
    placeholder->setGeometry(10, 20, 300, 200);
    AppCommandCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateFromStatic("preview", &m_window));
    EXPECT_EQ(ctrl.geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(ctrl.parentWidget(), &m_window);
    EXPECT_EQ(m_window.findChildren<QWidget*>("preview"), QList<QWidget*>{&ctrl});
    EXPECT_FALSE(ctrl.CreateFromStatic("missing", &m_window));

    QFile file(m_dir.filePath("app.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body style='margin:0'><a href='APP:Play?slide=2' style='display:block;height:200px'>play</a>"
               "</body></html>");
    file.close();
    ASSERT_TRUE(Load(&ctrl, [&] { ctrl.Navigate(Path("app.htm")); }));
    // A click of the user's (the browser launches other protocols only on one).
    ASSERT_TRUE(WaitFor([&] { return ctrl.focusProxy() != nullptr; }));
    QTest::mouseClick(ctrl.focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(WaitFor([&] { return !ctrl.last.empty(); }));
    EXPECT_EQ(ctrl.last, "Play?slide=2");
    EXPECT_TRUE(ctrl.url().isLocalFile());
}
