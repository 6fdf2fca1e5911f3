// The Web Page, Flash and Power Point, Digital Clock, RSS Feeder, RSS Text, Queue and Online Information
// editors, driven headless against a fresh library: controls to row to controls, their refusals, their
// previews, database errors, and the road from Add Content to the content list.
#include "SuitePaths.h"
#include "CBannerPreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDlgAddContent.h"
#include "CDlgContentList.h"
#include "CDlgDigitalClock.h"
#include "CDlgTextMessage.h"
#include "CDlgTvCapture.h"
#include "CDlgVideo.h"
#include "CDlgFlash.h"
#include "CDlgOnlineInfo.h"
#include "CDlgQueue.h"
#include "CDlgRssFeeder.h"
#include "CDlgRssText.h"
#include "CDlgWebPage.h"
#include "CInternetView.h"
#include "CQueueCanvas.h"
#include "CShockwaveFlash.h"
#include "CTestHtmlView.h"
#include "CapturedLog.h"
#include "ColorPickerButton.h"
#include "ContentDialogs.h"
#include "DialogRunners.h"
#include "EditorFiles.h"
#include "FeedServer.h"
#include "FlashContentServer.h"
#include "FreshProcess.h"
#include "HistoryComboBox.h"
#include "HungPageRescue.h"
#include "ModalDialogs.h"
#include "Pelodex.h"
#include "ScreenChecks.h"
#include "StripedListCtrl.h"
#include "SwfWriter.h"
#include "TempBaseFolder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using screentest::IsColour;
using screentest::waitUntil;

namespace {

const char* const kFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>News</title>
<item><title>First</title><link>http://example.com/1</link><description>One</description></item>
<item><title>Second</title><link>http://example.com/2</link><description>Two</description></item>
</channel></rss>)";

struct Editors : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 2, 1, 9, 0, 0)};
    DialogRunners runners;
    QTemporaryDir profile;
    std::string chosenFile;
    std::string lastFilter;

    void SetUp() override
    {
        // Closing an editor must not quit the application, because most tests close one editor and
        // then go on to open another or wait on events.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // QSettings() then reads and writes under this test's own temporary profile, so the
        // address histories one test writes never reach another.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
        // From here on, the editors' messages go to the scripted prompt, their database and
        // temporary pages to the base folder, and their time to the fake clock.
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        RegisterContentDialogs(runners);
        // Every file button of the editors gets chosenFile instead of a real file dialog, and the
        // filter it asked with is kept for the tests to compare. The lambda holds this, so
        // TearDown clears the chooser before the fixture goes away.
        editorfiles::SetChooser([this](QWidget*, const std::string& filter) {
            lastFilter = filter;
            return chosenFile;
        });
    }
    void TearDown() override { editorfiles::SetChooser({}); }

    // Finds a dialog's child by its object name. A missing child is reported with its id but not
    // stopped here, since gtest's ASSERT cannot be used in a function that returns a value.
    template <typename T>
    static T* C(QWidget* w, const char* id)
    {
        T* c = modal::Child<T>(w, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // click() emits clicked as a user's press would, so the editor's own slot for that button
    // runs.
    static void Click(QWidget* w, const char* id) { C<QAbstractButton>(w, id)->click(); }
    static void Type(QWidget* w, const char* id, const QString& text) { C<QLineEdit>(w, id)->setText(text); }
    // findText matches exactly and case-sensitively. setCurrentIndex alone does not emit
    // activated, so the signal is emitted by hand, as a user's choice from the list would emit it.
    static void Pick(QWidget* w, const char* id, const QString& text)
    {
        QComboBox* c = C<QComboBox>(w, id);
        const int at = c->findText(text);
        ASSERT_GE(at, 0) << id << " " << text.toStdString();
        c->setCurrentIndex(at);
        emit c->activated(at);
    }
    // Writes text to a file under the base folder, making its folders first, and returns the full
    // path. The temporary stream is flushed and closed at the end of the statement, before the
    // path is used.
    std::string File(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = base.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    // Saves a picture of one colour, 16 by 16 unless told otherwise, in the format QImage picks
    // from the name's extension, and returns its path.
    std::string Picture(const std::string& name, QColor colour, int w = 16, int h = 16)
    {
        const std::string path = (base.Path() / name).string();
        std::filesystem::create_directories((base.Path() / name).parent_path());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        img.save(QString::fromStdString(path));
        return path;
    }
    // What a shown window has on the screen (the web views paint into the window's backing store).
    static QImage Shot(QWidget* w)
    {
        // The grab is taken from the screen in window coordinates: the widget's origin mapped into
        // its window gives the x and y, and its size gives the rest. So the widget must be shown
        // for the shot to hold it.
        return w->screen()
            ->grabWindow(w->window()->winId(), w->mapTo(w->window(), QPoint(0, 0)).x(),
                         w->mapTo(w->window(), QPoint(0, 0)).y(), w->width(), w->height())
            .toImage();
    }

    // The Web Page editor's preview: what it is sent to, and whether it shows a colour.
    static void Preview(CDlgWebPage& dlg, const std::string& address)
    {
        // 1005 is the button that starts a preview, as PreviewStarts counts it in the tests below.
        C<HistoryComboBox>(&dlg, "1116")->setEditText(QString::fromStdString(address));
        Click(&dlg, "1005");
    }
    static bool PreviewShows(CDlgWebPage& dlg, QRgb c)
    {
        // One pixel, 20 in from the view's top left, stands for the whole page, since every test
        // page is one flat colour.
        return IsColour(Shot(dlg.View()).pixel(20, 20), qRed(c), qGreen(c), qBlue(c));
    }
    static std::string PreviewColour(CDlgWebPage& dlg)
    {
        std::ostringstream seen;
        // Alpha is masked off, and the number has no zero padding, so an opaque green 0xFF00FF00
        // prints as "#ff00". It is only used in failure messages.
        seen << '#' << std::hex << (Shot(dlg.View()).pixel(20, 20) & 0xFFFFFF);
        return seen.str();
    }
    // Shows the editor with its preview on `looping`, a red page that loops or is about to, and gives the
    // page process that holds it.
    static void PreviewALoopingPage(CDlgWebPage& dlg, const std::string& looping, qint64& process)
    {
        dlg.Initialise();
        dlg.show();
        Preview(dlg, looping);
        // Waiting for the red makes sure the page has painted before its script starts looping, so
        // the process taken next is the one that holds it.
        ASSERT_TRUE(waitUntil([&] { return PreviewShows(dlg, qRgb(255, 0, 0)); })) << "the looping page never showed";
        // No process, reported as zero, fails the helper. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE, since an ASSERT here only leaves the helper.
        process = dlg.View()->page()->renderProcessPid();
        ASSERT_GT(process, 0);
    }
    static bool Ends(qint64 process)
    {
        // The process has ended once its /proc entry is gone. This is polled for up to a minute.
        return waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(process)); }, 60000);
    }
};

// ---- Web Page ----

TEST_F(Editors, WebPageSavesTheAddressAsTypedAndOpensItShown)
{
    // A current history entry is set beforehand, so the test can see that a new item ignores it.
    QSettings().setValue("Addresses/HistoryComboEx", "http://old.example.com");
    // The mixed-case name and extension let the stored address show that letter case is kept.
    const std::string page = File("Pages/Welcome.HTML", "<html><body style='background:#00ff00'>Hi</body></html>");
    CDlgWebPage dlg;
    dlg.m_strContentName = "Lobby page";
    dlg.Initialise();
    dlg.show();
    auto* address = C<HistoryComboBox>(&dlg, "1116");
    EXPECT_TRUE(address->currentText().isEmpty()); // a new item ignores the history's current entry
    EXPECT_EQ(C<QSpinBox>(&dlg, "1033")->value(), 60);
    EXPECT_TRUE(C<QRadioButton>(&dlg, "1087")->isChecked());
    address->setEditText(QString::fromStdString(page));
    // Choosing 1088 over the default 1087 is what the stored scrollType of 1 below reflects.
    C<QRadioButton>(&dlg, "1088")->setChecked(true);
    Click(&dlg, "1005");
    ASSERT_NE(dlg.View(), nullptr);
    // While the preview shows, the view is expected to take no input.
    EXPECT_FALSE(dlg.View()->isEnabled());
    EXPECT_EQ(dlg.PreviewStarts(), 1);
    EXPECT_TRUE(waitUntil([&] { return PreviewShows(dlg, qRgb(0, 255, 0)); }));
    modal::Grab(&dlg, "web_page_editor");
    Click(&dlg, "1112");
    // If the editor did not accept, the prompt's last message says why.
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();

    WebPageContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadWebPageContent("Lobby page", stored));
    EXPECT_EQ(stored.address, page); // letter case kept
    EXPECT_EQ(stored.scrollType, 1);
    // The delay and repeat were never set here, so these are the values a new item is stored with.
    EXPECT_EQ(stored.delay, 10);
    EXPECT_TRUE(stored.repeat);
    EXPECT_EQ(stored.typeCode, "5");

    // The handler runs on the next modal dialog, the one the runner below opens for the stored
    // row. It checks that the stored row came back, then clicks 2, so the runner returns Cancel.
    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgWebPage*>(w);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(C<HistoryComboBox>(w, "1116")->currentText().toStdString(), page);
        EXPECT_EQ(again->PreviewStarts(), 1); // shown at once
        EXPECT_TRUE(C<QRadioButton>(w, "1088")->isChecked());
        Click(w, "2");
    });
    // The runner opens the Web Page editor for an existing row, by its name and the type code
    // stored above.
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::WebPage)("Lobby page", "5"), DialogResult::Cancel);
}

// A page whose script loops for ever once it has painted holds its page process: the engine would send the
// later pages of its site there (pages of the web), where they are never shown, or leave it running beside
// them (pages from files). The next preview ends it and shows its page, and so do the previews after it.
TEST_F(Editors, WebPagePreviewsRecoverFromAPageThatLoopsForEver)
{
    FeedServer server;
    // A page from files is written under the base folder. A page of the web is served by the feed
    // server with status 200 as HTML, and its URL is returned.
    auto page = [&](bool web, const char* name, const QByteArray& html) {
        if (!web)
            return File(std::string("Pages/") + name, html.toStdString());
        server.Set(QString("/") + name, {200, html, false, "text/html"});
        return server.Url(QString("/") + name);
    };
    // Both kinds of page are checked, each with a fresh editor, so the rescue count below is per
    // dialog.
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "pages of the web" : "pages from files");
        const std::string looping =
            page(web, "Looping.html",
                 "<html><body style='background:#ff0000'>Busy"
                 "<script>requestAnimationFrame(function(){setTimeout(function(){for(;;){}},0)})</script>"
                 "</body></html>");
        const std::string green = page(web, "Green.html", "<html><body style='background:#00ff00'>Hi</body></html>");
        const std::string blue = page(web, "Blue.html", "<html><body style='background:#0000ff'>Hi</body></html>");
        CDlgWebPage dlg;
        qint64 busy = 0;
        ASSERT_NO_FATAL_FAILURE(PreviewALoopingPage(dlg, looping, busy));
        // Two previews follow the looping page, so the recovery must hold for the preview after
        // the first one too.
        for (const auto& [next, colour] : {std::pair{green, qRgb(0, 255, 0)}, std::pair{blue, qRgb(0, 0, 255)}}) {
            Preview(dlg, next);
            // The long wait leaves room for the looping process to be ended and a new one to load
            // the page.
            EXPECT_TRUE(waitUntil([&] { return PreviewShows(dlg, colour); }, 90000))
                << next << " never showed; the preview shows " << PreviewColour(dlg);
        }
        EXPECT_TRUE(Ends(busy)) << "the looping page's process " << busy << " is still there";
        ASSERT_NE(dlg.View()->Rescue(), nullptr);
        // Exactly one rescue for both following previews: the second preview must not need
        // another.
        EXPECT_EQ(dlg.View()->Rescue()->Rescues(), 1);
    }
}

// A page that answers the preview's first look and only then begins to loop, while the page the preview
// was sent to comes late from its server: the preview keeps looking until that page has loaded, ends the
// looping page's process, names that page, and shows the late one.
TEST_F(Editors, WebPagePreviewRecoversFromAPageThatBeginsToLoopAfterTheFirstLook)
{
    FeedServer server;
    // Two nested animation frames and a timer of a second put the loop after the preview's first
    // look at the page.
    server.Set("/Looping.html", {200,
                                 "<html><body style='background:#ff0000'>Busy"
                                 "<script>requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                 "setTimeout(function(){for(;;){}},1000)})})</script></body></html>",
                                 false, "text/html"});
    // The entry's extra fields make this page come late, as the comment above says.
    server.Set("/Green.html",
               {200, "<html><body style='background:#00ff00'>Hi</body></html>", false, "text/html", 5000, 0});
    const std::string looping = server.Url("/Looping.html");
    const std::string green = server.Url("/Green.html");
    // The log is captured for the whole test, so the rescue's message can be counted below.
    CapturedLog log;
    CDlgWebPage dlg;
    qint64 busy = 0;
    ASSERT_NO_FATAL_FAILURE(PreviewALoopingPage(dlg, looping, busy));
    Preview(dlg, green);
    EXPECT_TRUE(waitUntil([&] { return PreviewShows(dlg, qRgb(0, 255, 0)); }, 90000))
        << "the late page never showed; the preview shows " << PreviewColour(dlg) << " after "
        << server.Requests("/Green.html") << " requests for it";
    EXPECT_TRUE(Ends(busy)) << "the looping page's process " << busy << " is still there";
    std::vector<std::string> ended;
    // Only lines naming an unanswering page are kept. There must be exactly one, for the looping
    // page.
    for (const std::string& line : log.Taken())
        if (line.find("does not answer") != std::string::npos)
            ended.push_back(line);
    ASSERT_EQ(ended.size(), 1u) << testing::PrintToString(ended);
    // The line must read, for example, "<looping URL> does not answer: its page process 4242",
    // with the process id taken when the page looped.
    EXPECT_NE(ended[0].find(looping + " does not answer: its page process " + std::to_string(busy)), std::string::npos)
        << ended[0];
    EXPECT_EQ(dlg.View()->Rescue()->Rescues(), 1);
}

TEST_F(Editors, WebPageRefusesFlashAndShortPowerPointAndEnterKeepsTheHistory)
{
    CDlgWebPage dlg;
    dlg.Initialise();
    dlg.show();
    auto* address = C<HistoryComboBox>(&dlg, "1116");
    // The upper-case ".SWF" is still refused, so the check on the extension does not depend on
    // letter case.
    address->setEditText("http://x/Movie.SWF");
    // The preview, OK and Apply buttons each refuse the address with the same message, and none of
    // them starts a preview.
    for (const char* button : {"1005", "1112", "1068"}) {
        prompt.Clear();
        Click(&dlg, button);
        EXPECT_EQ(prompt.LastText(), "This file format not support") << button;
    }
    EXPECT_EQ(dlg.PreviewStarts(), 0);
    // Enter previews (refused here) and still adds the address to the history; the dialog stays open.
    address->lineEdit()->setFocus();
    // Return in the address box previews (refused here) and adds the address to the history. Entry
    // 0 of the history in QSettings then holds it.
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QSettings().value("Addresses/HistoryComboEx0").toString(), "http://x/Movie.SWF");

    Type(&dlg, "1010", "Deck");
    address->setEditText("http://x/deck.ppt");
    // 59 seconds is just below the least duration allowed for a PowerPoint address. 60, set next,
    // is accepted.
    C<QSpinBox>(&dlg, "1033")->setValue(59);
    prompt.Clear();
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "The duration of PowerPoint must larger 60 seconds");
    C<QSpinBox>(&dlg, "1033")->setValue(60);
    // With the duration now allowed, the empty name is what is refused.
    Type(&dlg, "1010", "");
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    // Apply saves and stays open; Cancel then keeps the row.
    Type(&dlg, "1010", "Deck");
    prompt.Clear();
    // 1068 is Apply here. It must save without asking anything and leave the editor open.
    Click(&dlg, "1068");
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    EXPECT_TRUE(dlg.isVisible());
    // Cancel after Apply does not take the saved row away, as the load below shows.
    Click(&dlg, "2");
    WebPageContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadWebPageContent("Deck", stored));
    EXPECT_EQ(stored.address, "http://x/deck.ppt");
    EXPECT_EQ(stored.duration_s, 60);
}

// ---- Flash and Power Point ----

TEST_F(Editors, FlashPlaysTheChosenMovieAndStoresItsPathAsChosen)
{
    const QString movie = QString::fromStdString((base.Path() / "Movies" / "Intro.SWF").string());
    std::filesystem::create_directories(base.Path() / "Movies");
    // A green movie of 200 by 100. Its width twice its height leaves room above and below it in a
    // taller control.
    ASSERT_TRUE(swffile::WriteColourMovie(movie, 200, 100, 0, 255, 0));
    CDlgFlash dlg;
    // UseFlashPlayer puts the Flash control in the editor instead of the presentation area, as the
    // visibility checks below show.
    dlg.UseFlashPlayer();
    dlg.m_strContentName = "Intro";
    dlg.Initialise();
    dlg.resize(700, 600);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CShockwaveFlash* flash = dlg.FlashControl();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_FALSE(dlg.PresentationArea()->isVisible());
    // A new item starts on black in both the control and the colour button, with a duration of 300
    // and 1047 checked.
    EXPECT_EQ(flash->BackgroundColor(), 0u); // a new item: black
    EXPECT_EQ(C<ColorPickerButton>(&dlg, "1164")->Color(), QColor(Qt::black));
    EXPECT_EQ(C<QSpinBox>(&dlg, "1033")->value(), 300);
    EXPECT_TRUE(C<QCheckBox>(&dlg, "1047")->isChecked());

    chosenFile = movie.toStdString();
    Click(&dlg, "1156");
    // The filter string is the exact text the editor passes to the chooser.
    EXPECT_EQ(lastFilter, "Flash Files(*.swf)|*.swf|ALL files(*.*)|*.*||");
    EXPECT_EQ(C<QLabel>(&dlg, "1155")->text(), movie);
    EXPECT_EQ(flash->MoviePath(), movie.toStdString());
    // Choosing the file shows its path in the label and loads it into the control with quality 1.
    EXPECT_EQ(flash->Quality(), 1);
    C<ColorPickerButton>(&dlg, "1164")->SetColor(QColor(0, 0, 255));
    // The signal is emitted explicitly, the way a user's pick would emit it, and the control's
    // background is checked after it.
    emit C<ColorPickerButton>(&dlg, "1164")->ColorChanged(QColor(0, 0, 255));
    EXPECT_EQ(flash->BackgroundColor(), 0x0000FFu);
    // The pixels are only checked where the player runtime is installed. Elsewhere, only the
    // control's settings are checked.
    if (flashruntime::RuffleInstalled()) {
        // The movie in the middle, the item's colour above and below it (the whole movie is shown).
        const bool shown = waitUntil(
            [&] {
                const QImage shot = Shot(flash);
                // Green at the centre is the movie. Blue three pixels from the top is the item's
                // colour, showing above the whole movie.
                return IsColour(shot.pixel(shot.width() / 2, shot.height() / 2), 0, 255, 0) &&
                       IsColour(shot.pixel(shot.width() / 2, 3), 0, 0, 255);
            },
            30000);
        const QImage shot = Shot(flash);
        EXPECT_TRUE(shown) << "the movie's green in the middle and the item's blue above it never showed: #" << std::hex
                           << (shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF) << " and #"
                           << (shot.pixel(shot.width() / 2, 3) & 0xFFFFFF);
        Shot(flash).save(QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("flash_editor.png"));
    }
    modal::Grab(&dlg, "flash_editor");
    // Unchecking 1047 gives scale mode 2, and the item is stored with keepAspectRatio false.
    C<QCheckBox>(&dlg, "1047")->click(); // stretch
    EXPECT_EQ(flash->ScaleMode(), 2);
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();
    FlashContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadFlashContent("Intro", stored));
    EXPECT_EQ(stored.file, movie.toStdString());
    EXPECT_EQ(stored.bgColor, (Rgb{0, 0, 255}));
    EXPECT_FALSE(stored.keepAspectRatio);
    EXPECT_EQ(stored.typeCode, "7");

    // Reopened, the stored movie plays a second after the dialog opens.
    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgFlash*>(w);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(C<QCheckBox>(w, "1047")->isChecked());
        // Right after the editor opens, the control holds no movie. It is loaded later, within
        // five seconds.
        EXPECT_TRUE(again->FlashControl()->MoviePath().empty());
        EXPECT_TRUE(waitUntil([&] { return again->FlashControl()->MoviePath() == movie.toStdString(); }, 5000));
        EXPECT_EQ(again->FlashControl()->BackgroundColor(), 0x0000FFu);
        // 1121 closes this editor without saving, so the runner returns Cancel.
        Click(w, "1121");
    });
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::Flash)("Intro", "7"), DialogResult::Cancel);
}

TEST_F(Editors, FlashChecksNameAndFileAndApplyThenCancelKeepsTheRow)
{
    CDlgFlash dlg;
    dlg.UseFlashPlayer();
    dlg.Initialise();
    // The name is checked before the file. OK is refused for each in turn and the editor does not
    // accept.
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    Type(&dlg, "1010", "No file yet");
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input file name!");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    prompt.Clear();
    // Apply saves even without a file, so the stored row below has an empty file.
    Click(&dlg, "1027"); // Apply saves without a file
    EXPECT_TRUE(prompt.AskedList().empty());
    Click(&dlg, "1121");
    FlashContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadFlashContent("No file yet", stored));
    EXPECT_TRUE(stored.file.empty());
}

TEST_F(Editors, PowerPointPlaysAPackageAndKeepsAFileThatIsNone)
{
    // A package of one red picture slide on a yellow background, built by Pelodex.
    const std::string red = Picture("red.png", Qt::red, 320, 240);
    const std::string package = (base.Path() / "Shows" / "Deck.PPTX").string();
    std::filesystem::create_directories(base.Path() / "Shows");
    // Each Pelodex call's return code is collected. codes holds no value if the run itself failed.
    const auto codes = RunFresh([&](std::vector<int>& r) {
        r.push_back(AddImage(0, red.c_str()));
        r.push_back(SetBgColor(0, 255, 255, 0));
        r.push_back(SetSlideDelay(0, 60));
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes);
    // Comparing against a vector of the same length, all PELODEX_OK, checks every call at once and
    // prints every code on failure.
    ASSERT_EQ(*codes, std::vector<int>(codes->size(), PELODEX_OK));

    CDlgFlash dlg;
    dlg.UsePresentationPreview();
    // m_bPowerPoint makes the same editor a Power Point one: its title changes, it has no Flash
    // control, and the colour and 1047 controls are hidden.
    dlg.m_bPowerPoint = 1;
    dlg.m_strContentName = "Deck";
    dlg.Initialise();
    dlg.resize(700, 600);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Power Point");
    EXPECT_EQ(dlg.FlashControl(), nullptr);
    EXPECT_FALSE(C<QWidget>(&dlg, "1164")->isVisible());
    EXPECT_FALSE(C<QWidget>(&dlg, "1047")->isVisible());
    EXPECT_TRUE(dlg.PresentationArea()->isVisible());

    chosenFile = package;
    Click(&dlg, "1156");
    EXPECT_EQ(lastFilter, "Power Point(*.pptx )|*.pptx|ALL files(*.*)|*.*||");
    // Choosing the package opens it once and starts its presentation. The red slide is then looked
    // for at the centre of the presentation area.
    EXPECT_EQ(dlg.PresentationOpens(), 1);
    EXPECT_TRUE(dlg.PresentationRunning());
    QImage shot;
    const bool shown = waitUntil(
        [&] {
            shot = dlg.PresentationArea()->grab().toImage();
            return IsColour(shot.pixel(shot.width() / 2, shot.height() / 2), 255, 0, 0);
        },
        20000);
    EXPECT_TRUE(shown) << std::hex << shot.pixel(shot.width() / 2, shot.height() / 2);
    shot.save(QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("powerpoint_editor.png"));
    modal::Grab(&dlg, "powerpoint_editor");

    // A file that is no package: shown and kept, no preview, no crash.
    chosenFile = File("Shows/notes.swf", "not a package");
    // A file that is no package is not opened again: the count stays at 1 and nothing runs. Yet
    // the label and the stored row keep its path.
    Click(&dlg, "1156");
    EXPECT_EQ(dlg.PresentationOpens(), 1);
    EXPECT_FALSE(dlg.PresentationRunning());
    EXPECT_EQ(C<QLabel>(&dlg, "1155")->text().toStdString(), chosenFile);
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();
    PowerPointContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadPowerPointContent("Deck", stored));
    EXPECT_EQ(stored.file, chosenFile);
    // Power Point items are stored with type code 99, as the Add Content test also expects.
    EXPECT_EQ(stored.typeCode, "99");
}

// ---- Digital Clock ----

TEST_F(Editors, ClockOpensWithItsDefaultsAndShowsItsPage)
{
    CDlgDigitalClock dlg;
    dlg.Initialise();
    dlg.resize(800, 600);
    dlg.show();
    // 1015 is on and 1017 disabled for a new clock, the other way round from picture mode in the
    // next test.
    EXPECT_TRUE(C<QRadioButton>(&dlg, "1015")->isChecked());
    EXPECT_FALSE(C<QWidget>(&dlg, "1017")->isEnabled());
    EXPECT_EQ(C<ColorPickerButton>(&dlg, "1019")->Color(), QColor(Qt::black));
    EXPECT_EQ(C<ColorPickerButton>(&dlg, "1053")->Color(), QColor(Qt::white));
    EXPECT_EQ(C<QComboBox>(&dlg, "1054")->currentText(), "Arial");
    EXPECT_EQ(C<QComboBox>(&dlg, "1055")->currentText(), "72");
    // The font size list has 49 entries, with 72 as a new clock's size.
    EXPECT_EQ(C<QComboBox>(&dlg, "1055")->count(), 49);
    EXPECT_EQ(C<QSpinBox>(&dlg, "1009")->value(), 0); // below the spin's 1, as the item holds it
    EXPECT_EQ(C<QSpinBox>(&dlg, "1033")->value(), 90);
    for (const char* id : {"1047", "1048", "1050"})
        EXPECT_TRUE(C<QCheckBox>(&dlg, id)->isChecked());
    // Nothing has been previewed yet, so no page is written until 1051 is clicked.
    EXPECT_EQ(dlg.PageWrites(), 0);

    Type(&dlg, "1010", "Hall clock");
    C<ColorPickerButton>(&dlg, "1019")->SetColor(QColor(0, 0, 255));
    Pick(&dlg, "1055", "40");
    C<QCheckBox>(&dlg, "1050")->setChecked(false);
    // 1051 writes the clock's page as temp.htm in the base folder and shows it in the preview
    // view.
    Click(&dlg, "1051");
    const auto page = base.Path() / "temp.htm";
    ASSERT_TRUE(std::filesystem::exists(page));
    // The page's colour, away from the time at its top left.
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = Shot(dlg.PreviewView());
        return shot.width() > 10 && shot.height() > 10 &&
               IsColour(shot.pixel(shot.width() - 5, shot.height() - 5), 0, 0, 255);
    }));
    // The clock ticks in white on the page.
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = Shot(dlg.PreviewView());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (IsColour(shot.pixel(x, y), 255, 255, 255, 30))
                    return true;
        return false;
    }));
    modal::Grab(&dlg, "clock_editor");
    // Apply saves and stays open; Cancel then keeps the row and takes the page along.
    Click(&dlg, "1027");
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    // Cancel after Apply removes temp.htm but keeps the saved row.
    Click(&dlg, "2");
    EXPECT_FALSE(std::filesystem::exists(page));
    ClockContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadClockContent("Hall clock", stored));
    EXPECT_EQ(stored.bgColor, (Rgb{0, 0, 255}));
    EXPECT_EQ(stored.fontSize, "40");
    // Unchecking 1050 is what the stored showWeekday of false reflects.
    EXPECT_FALSE(stored.showWeekday);
    EXPECT_TRUE(stored.selectBgColor);
    EXPECT_FALSE(stored.selectBgPic);
}

TEST_F(Editors, ClockInPictureModeReopensWithItsPicture)
{
    const std::string back = Picture("Pictures/Back.PNG", Qt::green);
    CDlgDigitalClock dlg;
    dlg.Initialise();
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    Type(&dlg, "1010", "Picture clock");
    // Picture mode enables the picture button 1017 and disables the colour button 1019.
    C<QRadioButton>(&dlg, "1014")->click();
    EXPECT_TRUE(C<QWidget>(&dlg, "1017")->isEnabled());
    EXPECT_FALSE(C<QWidget>(&dlg, "1019")->isEnabled());
    chosenFile = back;
    // The chooser returns the picture, which 1017 takes as the background.
    Click(&dlg, "1017");
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgDigitalClock*>(w);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(C<QRadioButton>(w, "1014")->isChecked());
        EXPECT_TRUE(C<QWidget>(w, "1017")->isEnabled());
        EXPECT_EQ(C<QLabel>(w, "1016")->text().toStdString(), back);
        // Reopened in picture mode, the editor writes its page once at once, without 1051 being
        // clicked.
        EXPECT_EQ(again->PageWrites(), 1); // shown at once
        Click(w, "2");
    });
    // The Digital Clock runner opens the row with type code 4.
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::DigitalClock)("Picture clock", "4"), DialogResult::Cancel);
}

// ---- RSS Feeder ----

TEST_F(Editors, RssFeederShowsALocalFeedAndSaysWhyAnotherCannotBeShown)
{
    const std::string feed = File("Feeds/News.XML", kFeed);
    CDlgRssFeeder dlg;
    dlg.m_strContentName = "News page";
    dlg.Initialise();
    dlg.show();
    // PreviewDone carries one bool, whether the feed could be shown. The spy counts each preview
    // that ends.
    QSignalSpy done(&dlg, &CDlgRssFeeder::PreviewDone);
    // A preview with no address is refused with a message before anything is read.
    Click(&dlg, "1005");
    EXPECT_EQ(prompt.LastText(), "Please input Address");
    prompt.Clear();
    C<HistoryComboBox>(&dlg, "1116")->setEditText(QString::fromStdString(feed));
    C<QRadioButton>(&dlg, "1087")->setChecked(true); // the page stays at its top
    Click(&dlg, "1005");
    // The preview ends asynchronously, so the signal is waited for before its argument is read.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_TRUE(std::filesystem::exists(base.Path() / "tempr.htm"));
    EXPECT_TRUE(dlg.View()->OutsideContent()) << "a feed page is outside content";
    // The view is expected to end up on the generated tempr.htm rather than on the feed's own
    // address.
    EXPECT_TRUE(waitUntil([&] { return dlg.View()->url().toString().endsWith("tempr.htm"); }));
    // The item titles show as links in the header colour.
    const bool titles = waitUntil([&] {
        const QImage shot = Shot(dlg.View());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (IsColour(shot.pixel(x, y), 0, 0, 255, 40))
                    return true;
        return false;
    });
    EXPECT_TRUE(titles) << "no title in the header colour (blue) on the preview: see rss_feeder_preview.png";
    Shot(dlg.View())
        .save(QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("rss_feeder_preview.png"));

    // A feed that cannot be shown (missing, or read without items) says why in the view, in words, and
    // asks nothing.
    struct Unshown {
        std::string address;
        const char* why;
    };
    // Three feeds that cannot be shown: a path with no file, an Atom feed whose entries are not
    // read as items, and an RSS channel with no items.
    const std::vector<Unshown> unshown = {
        {(base.Path() / "missing.xml").string(), "Could not load RSS feed"},
        {File("Feeds/Atom.xml", "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>A</title>"
                                "<entry><title>Entry</title></entry></feed>"),
         "read without items"},
        {File("Feeds/Empty.xml", "<rss><channel><title>Nothing yet</title></channel></rss>"), "read without items"},
    };
    for (const Unshown& u : unshown) {
        SCOPED_TRACE(u.address);
        // Each preview must add one signal. The signal at the index counted before is this case's
        // result, and it must be false.
        const int before = done.count();
        C<HistoryComboBox>(&dlg, "1116")->setEditText(QString::fromStdString(u.address));
        Click(&dlg, "1005");
        ASSERT_TRUE(waitUntil([&] { return done.count() == before + 1; }));
        EXPECT_FALSE(done.at(before).at(0).toBool());
        EXPECT_TRUE(prompt.AskedList().empty()); // silent
        // The words are read from the page file itself, so they can be checked apart from what the
        // view shows.
        QFile words(QString::fromStdString((base.Path() / "tempr.htm").string()));
        ASSERT_TRUE(words.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(words.readAll());
        EXPECT_TRUE(page.contains("This feed cannot be shown") && page.contains(u.why)) << page.toStdString();
        // The view shows these words, on their grey page, never a blank white one.
        auto shownText = std::make_shared<QString>();
        EXPECT_TRUE(waitUntil([&] {
            dlg.View()->page()->toPlainText([shownText](const QString& text) { *shownText = text; });
            // The page text must hold the reason, and the top-left pixel must be the grey page,
            // within 6 of 0xe8 in each channel.
            return shownText->contains(u.why) && IsColour(Shot(dlg.View()).pixel(4, 4), 0xe8, 0xe8, 0xe8, 6);
        })) << "the view shows: "
            << shownText->toStdString();
    }
    Shot(dlg.View())
        .save(QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("rss_feeder_unshown.png"));
    C<HistoryComboBox>(&dlg, "1116")->setEditText(QString::fromStdString(feed));
    C<QSpinBox>(&dlg, "1046")->setValue(3);
    // 1 closes this editor with a save, and the save removes tempr.htm.
    Click(&dlg, "1");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(base.Path() / "tempr.htm"));
    RssFeederContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadRssFeederContent("News page", stored));
    EXPECT_EQ(stored.address, feed);
    EXPECT_EQ(stored.itemCount, 3);
    EXPECT_EQ(stored.scrollType, 0);
    // The header colour was never set, so blue is a new feeder's header colour.
    EXPECT_EQ(stored.headerColor, (Rgb{0, 0, 255}));

    // Reopened, it previews itself a second after it opens.
    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgRssFeeder*>(w);
        ASSERT_NE(again, nullptr);
        // Reopened, the editor shows its feed once by itself, within ten seconds.
        EXPECT_TRUE(waitUntil([&] { return again->PagesShown() == 1; }, 10000));
        Click(w, "2");
    });
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::RssFeeder)("News page", "8"), DialogResult::Cancel);
    Click(&dlg, "1");
}

// ---- RSS Text ----

TEST_F(Editors, RssTextPreviewsTheFeedTextAndReportsAFailingFeed)
{
    const std::string feed = File("Feeds/News.xml", kFeed);
    CDlgRssText dlg;
    dlg.Initialise();
    dlg.show();
    QSignalSpy done(&dlg, &CDlgRssText::PreviewDone);
    // The font size list has 54 entries, with 40 as a new item's size. The prefix and suffix start
    // as "[" and "] ".
    EXPECT_EQ(C<QComboBox>(&dlg, "1055")->count(), 54);
    EXPECT_EQ(C<QComboBox>(&dlg, "1055")->currentText(), "40");
    EXPECT_EQ(C<QLineEdit>(&dlg, "1028")->text(), "[");
    EXPECT_EQ(C<QLineEdit>(&dlg, "1029")->text(), "] ");
    EXPECT_EQ(C<ColorPickerButton>(&dlg, "1019")->Color(), QColor(0, 0, 255));
    Click(&dlg, "1051");
    EXPECT_EQ(prompt.LastText(), "Please input RSS Address");
    C<HistoryComboBox>(&dlg, "1118")->setEditText(QString::fromStdString(feed));
    // 1062 and 1064 are toggle buttons. With both on, the preview's fontStyle is 4.
    C<QPushButton>(&dlg, "1062")->setChecked(true);
    C<QPushButton>(&dlg, "1064")->setChecked(true);
    Click(&dlg, "1051");
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    // Each item adds prefix, title, suffix and description, with no separator between items: "[" +
    // "First" + "] " + "One" followed by "[Second] Two".
    EXPECT_EQ(dlg.LastPreview().text, "[First] One[Second] Two");
    EXPECT_EQ(dlg.LastPreview().fontStyle, 4);
    EXPECT_EQ(dlg.PreviewWindow()->m_strText, "[First] One[Second] Two");
    // The preview window gets half a second to paint before the screenshot.
    QTest::qWait(500);
    modal::Grab(&dlg, "rss_text_editor");

    prompt.Clear();
    C<HistoryComboBox>(&dlg, "1118")->setEditText("/nowhere/feed.xml");
    Click(&dlg, "1051");
    ASSERT_TRUE(waitUntil([&] { return done.count() == 2; }));
    // A feed that cannot be read asks with a message. The preview window keeps the text it had.
    EXPECT_EQ(prompt.LastText(), "failed to get the RSS source");
    EXPECT_EQ(dlg.PreviewWindow()->m_strText, "[First] One[Second] Two"); // kept what it showed
}

TEST_F(Editors, RssTextRefusesInOrderAndSavesEveryField)
{
    const std::string feed = File("Feeds/News.xml", kFeed);
    const std::string back = Picture("back.png", Qt::blue);
    // The refusals come in a fixed order: name, then address, then a picture mode with no picture.
    // Each case fills in all that comes before its own refusal.
    struct Case {
        const char* name;
        bool address;
        bool picture;
        std::string message;
    } cases[] = {
        {"", false, true, "Please input Content Name."},
        {"Ticker", false, true, "Please input RSS Address"},
        {"Ticker", true, true, "Please input background image file!"},
    };
    for (const Case& c : cases) {
        prompt.Clear();
        // A fresh editor for each case, so no value from an earlier case carries over.
        CDlgRssText dlg;
        dlg.Initialise();
        Type(&dlg, "1010", c.name);
        if (c.address)
            C<HistoryComboBox>(&dlg, "1118")->setEditText(QString::fromStdString(feed));
        if (c.picture)
            C<QRadioButton>(&dlg, "1014")->click();
        Click(&dlg, "1112");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(prompt.LastText(), c.message);
    }
    CDlgRssText dlg;
    dlg.Initialise();
    dlg.show();
    QSignalSpy done(&dlg, &CDlgRssText::PreviewDone);
    Type(&dlg, "1010", "Ticker");
    Type(&dlg, "1011", "Headlines");
    C<HistoryComboBox>(&dlg, "1118")->setEditText(QString::fromStdString(feed));
    C<QRadioButton>(&dlg, "1167")->setChecked(true);
    // Twelve '<' are set, more than the prefix box holds. Only 9 are stored.
    Type(&dlg, "1028", "<<<<<<<<<<<<");
    C<QRadioButton>(&dlg, "1014")->click();
    chosenFile = back;
    Click(&dlg, "1017");
    // The combo texts "Up" and "Style 2" are stored as direction 3 and fadeEdge 2.
    Pick(&dlg, "1031", "Up");
    Pick(&dlg, "1032", "Style 2");
    C<QSpinBox>(&dlg, "1068")->setValue(7);
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();
    RssTextContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadRssTextContent("Ticker", stored));
    EXPECT_EQ(stored.feedAddress, feed);
    EXPECT_EQ(stored.titlePrefix, "<<<<<<<<<"); // cut to 9
    EXPECT_EQ(stored.showMode, 1);
    EXPECT_EQ(stored.bgPic, back);
    EXPECT_FALSE(stored.selectBgColor);
    EXPECT_EQ(stored.direction, 3);
    EXPECT_EQ(stored.fadeEdge, 2);
    EXPECT_EQ(stored.scrollSpeed, 7);
    // The delay and repeat were never set here, so these are a new item's values.
    EXPECT_EQ(stored.delay, 100);
    EXPECT_TRUE(stored.repeat);
    EXPECT_EQ(stored.typeCode, "9");
    // The save's preview, when it comes at all (the editor's close may give its reading up): a bounded look.
    screentest::comesWithin([&] { return done.count() == 1; }, 20000);

    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgRssText*>(w);
        ASSERT_NE(again, nullptr);
        // The reopened editor's item must equal the stored row field by field.
        EXPECT_EQ(again->Item(), stored);
        EXPECT_TRUE(waitUntil([&] { return again->PreviewsShown() == 1; }));
        // With showMode 1 from 1167, the text holds titles only, each between the cut prefix and
        // the default suffix, with no descriptions.
        EXPECT_EQ(again->LastPreview().text, "<<<<<<<<<First] <<<<<<<<<Second] ");
        Click(w, "2");
    });
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::RssText)("Ticker", "9"), DialogResult::Cancel);
}

// ---- Queue ----

TEST_F(Editors, QueueDrawsItsPreviewAndSavesAsRssTextWithAName)
{
    // The icon is written where the queue's preview is expected to take it from. The cyan is
    // looked for on the preview canvas below.
    const std::string icon = Picture("queue/queueicon.bmp", QColor(0, 255, 255), 40, 30);
    CDlgQueue dlg;
    dlg.Initialise();
    dlg.show();
    EXPECT_TRUE(C<QRadioButton>(&dlg, "1014")->isChecked());
    EXPECT_TRUE(C<QWidget>(&dlg, "1017")->isEnabled());
    EXPECT_FALSE(C<QWidget>(&dlg, "1019")->isEnabled());
    EXPECT_EQ(C<QSpinBox>(&dlg, "1033")->value(), 50400); // beyond the arrows' 20864, kept
    EXPECT_EQ(C<QComboBox>(&dlg, "1055")->currentText(), "48");
    // More than three presents show that the canvas keeps redrawing. A new queue draws five lines.
    ASSERT_TRUE(waitUntil([&] { return dlg.Canvas()->Presents() > 3; }));
    EXPECT_EQ(dlg.LastLines().size(), 5u);
    // Every change shows on the next tick.
    C<QSpinBox>(&dlg, "1158")->setValue(2);
    C<QSpinBox>(&dlg, "1159")->setValue(100);
    C<QCheckBox>(&dlg, "1047")->click();
    ASSERT_TRUE(waitUntil([&] { return dlg.LastLines().size() == 2u; }));
    QTest::qWait(50);
    const QImage& frame = dlg.Canvas()->FrontImage();
    // The pixel at x 70 on the newest line's row must be the icon's cyan.
    EXPECT_EQ(frame.pixel(70, dlg.LastLines().back().y) & 0xFFFFFF, 0x00FFFFu); // the icon left of the newest line
    EXPECT_TRUE(
        waitUntil([&] { return IsColour(dlg.findChild<QFrame*>("1157")->grab().toImage().pixel(5, 5), 0, 0, 0); }));

    modal::Grab(&dlg, "queue_editor");
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    Type(&dlg, "1010", "Counter 3");
    // Switching to colour mode before saving is why bSelectBgColor is stored true.
    C<QRadioButton>(&dlg, "1015")->click();
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();
    const auto rows = CDatabaseHelper().LoadContentList();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [](const ContentListRow& r) { return r.name == "Counter 3"; });
    ASSERT_NE(row, rows.end());
    // A queue is listed with type code 9, the same code as RSS Text items, and with its duration
    // of 50400.
    EXPECT_EQ(row->typeCode, "9");
    EXPECT_EQ(row->duration_s, 50400);
    // The content table is read directly, for columns that no load method of the helper returns.
    ado::Connection c(base.Database("content.dcm").string());
    ado::Recordset rs(c, "content");
    rs.SetFilter({{"strContentName", std::string("Counter 3")}});
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_TRUE(rs.GetBool("bSelectBgColor"));
    EXPECT_EQ(rs.GetText("strTicketText"), "Ticket # Please go to ");
    EXPECT_EQ(rs.GetInt32("iNoLine"), 2);
    EXPECT_TRUE(rs.GetBool("bShowIcon"));
}

// ---- Online Information ----

TEST_F(Editors, OnlineInformationStoresItsAddressAsRssFeed)
{
    CDlgOnlineInfo dlg;
    dlg.Initialise();
    EXPECT_EQ(C<QSpinBox>(&dlg, "1033")->value(), 9999);
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    Type(&dlg, "1010", "Encoder");
    modal::Grab(&dlg, "online_info_editor");
    Click(&dlg, "1027"); // Apply with a blank address: saved as 0.0.0.0, the dialog stays
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // Each call opens its own connection, so it reads what the editor has written by then. A
    // missing row reads as "(none)".
    auto column = [&](const char* name) {
        ado::Connection c(base.Database("content.dcm").string());
        ado::Recordset rs(c, "content");
        rs.SetFilter({{"strContentName", std::string("Encoder")}});
        return rs.IsEOF() ? std::string("(none)") : rs.GetText(name);
    };
    EXPECT_EQ(column("strVideoFile"), "0.0.0.0");
    dlg.SetAddressFields({192, 168, 10, 7});
    // The Apply above has already made the row, so OK asks whether to overwrite it. The queued Yes
    // answers that question.
    prompt.Queue(PromptAnswer::Yes);
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    // The four fields are stored joined with dots, in the strVideoFile column, with type code 8.
    EXPECT_EQ(column("strVideoFile"), "192.168.10.7");
    EXPECT_EQ(column("strTypeCode"), "8");
    // An existing address, and one with parts missing, go back into the fields.
    CDlgOnlineInfo stored;
    stored.m_bNewContent = 0;
    // An address of only three parts fills the missing fourth field with 0.
    stored.m_strAddress = "10.0.3";
    stored.Initialise();
    EXPECT_EQ(stored.AddressFields(), (std::array<int, 4>{10, 0, 3, 0}));
    EXPECT_EQ(runners.HasContentEditor(ContentEditor::OnlineInfo), true);
}

// ---- Database errors ----

TEST_F(Editors, ADatabaseErrorIsShownAndTheEditorStaysOpen)
{
    // With the content database removed, every save below fails on the database.
    std::filesystem::remove(base.Database("content.dcm"));
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
        const char* save;
    };
    // Flash saves with Apply, 1027, since its OK would stop at the missing file first. The feeder
    // saves with 1.
    const Case cases[] = {
        {"web", [] { return new CDlgWebPage; }, "1112"},
        {"flash",
         [] {
             auto* d = new CDlgFlash;
             d->UseFlashPlayer();
             return static_cast<QDialog*>(d);
         },
         "1027"},
        {"clock", [] { return new CDlgDigitalClock; }, "1112"},
        {"feeder", [] { return new CDlgRssFeeder; }, "1"},
        {"queue", [] { return new CDlgQueue; }, "1112"},
        {"online", [] { return new CDlgOnlineInfo; }, "1112"},
    };
    // Each dialog is deleted when its iteration ends, through the unique_ptr.
    for (const Case& c : cases) {
        prompt.Clear();
        std::unique_ptr<QDialog> dlg(c.make());
        // Initialise is not a QDialog member, so each concrete type is tried in turn, and only the
        // cast that matches calls it.
        if (auto* w = qobject_cast<CDlgWebPage*>(dlg.get()))
            w->Initialise();
        if (auto* w = qobject_cast<CDlgFlash*>(dlg.get()))
            w->Initialise();
        if (auto* w = qobject_cast<CDlgDigitalClock*>(dlg.get()))
            w->Initialise();
        if (auto* w = qobject_cast<CDlgRssFeeder*>(dlg.get()))
            w->Initialise();
        if (auto* w = qobject_cast<CDlgQueue*>(dlg.get()))
            w->Initialise();
        if (auto* w = qobject_cast<CDlgOnlineInfo*>(dlg.get()))
            w->Initialise();
        dlg->show();
        Type(dlg.get(), "1010", "Anything");
        Click(dlg.get(), c.save);
        // Exactly one message, with the error icon, and the editor must stay open without
        // accepting.
        ASSERT_EQ(prompt.AskedList().size(), 1u) << c.name;
        EXPECT_EQ(prompt.AskedList()[0].icon, PromptIcon::Error) << c.name;
        EXPECT_NE(dlg->result(), QDialog::Accepted) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
    }
}

// ---- The road: Add Content, the editor, the content list ----

TEST_F(Editors, EveryNewTypeIsMadeFromAddContentAndListed)
{
    const std::string feed = File("Feeds/News.xml", kFeed);
    const std::string movie = (base.Path() / "m.swf").string();
    ASSERT_TRUE(swffile::WriteColourMovie(QString::fromStdString(movie), 20, 20, 0, 0, 255));
    struct Road {
        const char* type;
        const char* name;
        const char* code;
        std::function<void(QWidget*)> fill;
    };
    // Each road fills only what its editor needs before saving. The clock needs nothing beyond its
    // name, and Power Point takes any file.
    const Road roads[] = {
        {"Digital Clock", "Road clock", "4", [](QWidget*) {}},
        {"Web Page", "Road page", "5",
         [](QWidget* w) { C<HistoryComboBox>(w, "1116")->setEditText("http://example.com"); }},
        {"Flash", "Road movie", "7",
         [&](QWidget* w) {
             chosenFile = movie;
             Click(w, "1156");
         }},
        {"RSS Feeder", "Road feed", "8",
         [&](QWidget* w) { C<HistoryComboBox>(w, "1116")->setEditText(QString::fromStdString(feed)); }},
        {"RSS Text", "Road ticker", "9",
         [&](QWidget* w) { C<HistoryComboBox>(w, "1118")->setEditText(QString::fromStdString(feed)); }},
        {"Power Point", "Road deck", "99",
         [&](QWidget* w) {
             chosenFile = File("deck.pptx", "x");
             Click(w, "1156");
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.type);
        CDlgAddContent add;
        add.Initialise();
        C<QLineEdit>(&add, "1010")->setText(road.name);
        // Add Content is given the name and the type by its combo text. OnOK then opens that
        // type's editor modally.
        Pick(&add, "1012", road.type);
        bool opened = false;
        modal::OnNext([&](QWidget* w) {
            opened = true;
            // The name typed in Add Content must reach the editor's name box.
            EXPECT_EQ(C<QLineEdit>(w, "1010")->text(), road.name);
            road.fill(w);
            // The RSS Feeder, code 8, saves with 1. Every other editor saves with 1112.
            Click(w, QString(road.code) == "8" ? "1" : "1112");
        });
        add.OnOK();
        EXPECT_TRUE(opened);
        // No road may ask anything, except for the RSS source message.
        EXPECT_TRUE(prompt.AskedList().empty() || prompt.LastText() == "failed to get the RSS source")
            << prompt.LastText();
    }
    CDlgContentList list;
    list.Initialise();
    StripedListCtrl* rows = list.List();
    // Column 0 of the content list holds the name and column 5 the type code. Every road's row
    // must be there with its code.
    for (const Road& road : roads) {
        bool found = false;
        for (int r = 0; r < rows->RowCount(); ++r)
            if (rows->ItemText(r, 0) == road.name) {
                found = true;
                EXPECT_EQ(rows->ItemText(r, 5), road.code) << road.name;
            }
        EXPECT_TRUE(found) << road.name;
    }
}

} // namespace

// Every text box of the editors holds at most what its column stores (the content table's widths):
// 300 characters typed stop at the width, and 300 pasted show cut to it at once, their beginning kept.
TEST_F(Editors, EveryTextBoxHoldsWhatItsColumnStores)
{
    QString text;
    // 30 blocks of ten characters, a letter and then "123456789", 300 in all. A cut at any width
    // keeps a recognisable start, for example left(9) is "a12345678" and left(50) ends with the
    // "e" block.
    for (int i = 0; i < 30; ++i)
        text += QChar('a' + i % 26) + QStringLiteral("123456789");
    // Any dialog is wrapped as a unique_ptr to QWidget, so the table's factories share one type.
    const auto make = [](auto* dialog) { return std::unique_ptr<QWidget>(dialog); };
    const struct Box {
        const char* editor;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* id;
        int width;
    } boxes[] = {
        {"Text", [&] { return make(new CDlgTextMessage); }, "1060", 255},
        {"Text", [&] { return make(new CDlgTextMessage); }, "1010", 50},
        {"Text", [&] { return make(new CDlgTextMessage); }, "1011", 80},
        {"RSS Text", [&] { return make(new CDlgRssText); }, "1118", 255},
        {"RSS Text", [&] { return make(new CDlgRssText); }, "1028", 9},
        {"RSS Text", [&] { return make(new CDlgRssText); }, "1029", 9},
        {"RSS Feeder", [&] { return make(new CDlgRssFeeder); }, "1116", 255},
        {"RSS Feeder", [&] { return make(new CDlgRssFeeder); }, "1028", 255},
        {"Web Page", [&] { return make(new CDlgWebPage); }, "1116", 255},
        {"Web Page", [&] { return make(new CDlgWebPage); }, "1034", 80},
        {"Queue", [&] { return make(new CDlgQueue); }, "1028", 255},
        {"Queue", [&] { return make(new CDlgQueue); }, "1030", 255},
        {"Clock", [&] { return make(new CDlgDigitalClock); }, "1010", 50},
        {"Flash", [&] { return make(new CDlgFlash); }, "1034", 80},
        {"Video", [&] { return make(new CDlgVideo); }, "1010", 50},
        {"TV Capture", [&] { return make(new CDlgTvCapture); }, "1011", 80},
        {"Edit Channel", [&] { return make(new CDlgEditChannel); }, "1028", 200},
        {"Add Content", [&] { return make(new CDlgAddContent); }, "1010", 50},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(std::string(b.editor) + " " + b.id);
        // The dialogs are only constructed, not initialised, so each limit must already hold right
        // after construction.
        const std::unique_ptr<QWidget> dlg = b.open();
        QWidget* box = modal::Child<QWidget>(dlg.get(), b.id);
        ASSERT_NE(box, nullptr);
        // For a combo box, its line edit is the box that takes the text.
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        ASSERT_NE(box, nullptr);
        // Every box is either a QLineEdit or a QPlainTextEdit. Reading and clearing handle both.
        const auto shown = [box] {
            if (auto* line = qobject_cast<QLineEdit*>(box))
                return line->text();
            return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
        };
        const auto clear = [box] {
            if (auto* line = qobject_cast<QLineEdit*>(box))
                line->clear();
            else
                qobject_cast<QPlainTextEdit*>(box)->clear();
        };
        clear();
        // Keys are sent one by one, so typing must stop at the width.
        QTest::keyClicks(box, text);
        EXPECT_EQ(shown(), text.left(b.width)) << "typed";
        clear();
        QGuiApplication::clipboard()->setText(text);
        // Ctrl+V pastes the whole 300 at once, and they must show cut to the width, with the
        // beginning kept.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(), text.left(b.width)) << "pasted";
    }
}
