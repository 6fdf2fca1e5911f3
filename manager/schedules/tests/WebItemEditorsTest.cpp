// The Web Page and RSS Feeder item editors opened from the Schedule dialog on a saved schedule: what they
// show and preview (real web views), their messages, and the changed item read back from the file.
#include "SuitePaths.h"
#include "CDlgSchedRssFeeder.h"
#include "CDlgSchedWebPage.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "FeedServer.h"
#include "HistoryComboBox.h"
#include "HungPageRescue.h"
#include "ItemEditorsFixture.h"
#include "RssFeedReader.h"
#include "ScreenChecks.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <source_location>

using screentest::IsColour;
using screentest::waitUntil;

namespace {

const char* const kFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>News</title>
<item><title>First</title><link>http://example.com/1</link><description>One</description></item>
<item><title>Second</title><link>http://example.com/2</link><description>Two</description></item>
</channel></rss>)";

// Adds helpers to ItemEditors: writing pages under the base directory, testing a view's pixels for
// a colour, reading stored history entries, and catching the next modal dialog as a given editor.
struct WebItemEditors : ItemEditors {
    // The parent folders are created first, so names such as "Pages/x.html" work. The full path
    // returned is what tests store as an item's address.
    std::string File(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = base.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    // A one-word page whose whole background is the colour, so a shot of its view is almost all
    // that colour.
    std::string Page(const std::string& name, const char* colour)
    {
        return File(name, std::string("<html><body style='background:") + colour + "'>Hi</body></html>");
    }
    // Whether the view shows the colour anywhere (a page's background, or the titles of a feed page).
    static bool Shows(QWidget* view, int r, int g, int b)
    {
        // Every second pixel in each direction is sampled, a quarter of them, with a tolerance of
        // 40. That is enough because any coloured area spans many pixels.
        const QImage shot = modal::Shot(view);
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (IsColour(shot.pixel(x, y), r, g, b, 40))
                    return true;
        return false;
    }
    static QString History(const char* list, int entry)
    {
        // History lives in QSettings as "<group>/HistoryComboEx<n>". The tests treat entry 0 as
        // the top of the list.
        return QSettings().value(QStringLiteral("%1/HistoryComboEx%2").arg(list).arg(entry)).toString();
    }
    // The next dialog to open must be an `Editor`: `opened` is set and `check(editor, dialog)` runs in it
    // (and closes it).
    template <class Editor, class Check>
    static void OnEditor(bool& opened, Check check, const std::source_location& where = std::source_location::current())
    {
        // ASSERT_NE inside the lambda only returns from the lambda. A dialog of the wrong type
        // therefore leaves `opened` false, and the test's own ASSERT_TRUE(opened) reports it. The
        // check must close the dialog itself so its modal loop ends.
        modal::OnNext(
            [&opened, check](QWidget* w) {
                auto* editor = qobject_cast<Editor*>(w);
                ASSERT_NE(editor, nullptr);
                opened = true;
                check(editor, w);
            },
            nullptr, 10000, where);
    }
};

// Content type "5" is the kind the schedule dialog opens in the Web Page editor. Scroll type 0
// shows as radio button 1087 checked, with a delay of 20 and auto cycle on.
ScheduleEntry WebItem(const std::string& address)
{
    ScheduleEntry e;
    e.strContentType = "5";
    e.strContentName = "Lobby";
    e.iDuration = 60;
    e.strWebSite = address;
    e.iScrollType = 0;
    e.iDelay = 20;
    e.bAutoCycle = 1;
    return e;
}

TEST_F(WebItemEditors, WebPageShowsItsPageAndStoresWhatIsTyped)
{
    const std::string green = Page("Pages/Lobby.HTML", "#00ff00");
    const std::string blue = Page("Pages/Hall.html", "#0000ff");
    // One seeded history entry lets the end of the test show that OK left the history as it was.
    QSettings().setValue("Addresses/HistoryComboEx0", "http://old.example.com");
    SaveSchedule({WebItem(green)});
    auto dlg = OpenSchedule();
    bool opened = false;
    OnEditor<CDlgSchedWebPage>(opened, [&](CDlgSchedWebPage* editor, QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Web Page");
        // The item as stored, its page shown at once in a view that takes no input.
        EXPECT_EQ(modal::Child<HistoryComboBox>(w, "1116")->currentText().toStdString(), green);
        EXPECT_TRUE(modal::Child<QRadioButton>(w, "1087")->isChecked());
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1022")->value(), 20);
        EXPECT_TRUE(modal::Child<QCheckBox>(w, "1047")->isChecked());
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1033")->value(), 60);
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1071")->dateTime().time(), QTime(8, 0, 0));
        EXPECT_FALSE(modal::Child<QDateTimeEdit>(w, "1072")->isEnabled());
        EXPECT_FALSE(modal::Child<QPushButton>(w, "1068")->isVisible());
        // One preview was started when the editor opened. Later tests count upward from this.
        EXPECT_EQ(editor->PreviewStarts(), 1);
        ASSERT_NE(editor->View(), nullptr);
        EXPECT_FALSE(editor->View()->isEnabled());
        // Pages load asynchronously, so waitUntil polls until the green background has painted.
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 0, 255, 0); }));
        modal::Grab(w, "item_editor_web_page");
        modal::Shot(w).save(
            QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("item_editor_web_page_screen.png"));
        // A delay typed past the arrows' range is kept as typed; the arrows stay within 10 .. 500.
        auto* delay = modal::Child<QSpinBox>(w, "1022");
        delay->setFocus();
        // At 500 the Up arrow leaves the value unchanged. Typing "600" over the selected text then
        // sets 600, which is what the reloaded item holds.
        delay->setValue(500);
        QTest::keyClick(delay, Qt::Key_Up);
        EXPECT_EQ(delay->value(), 500);
        delay->selectAll();
        QTest::keyClicks(delay, "600");
        EXPECT_EQ(delay->value(), 600);
        // Button 1088 selects scroll type 1 in the stored item.
        modal::Child<QRadioButton>(w, "1088")->click();
        modal::Child<QCheckBox>(w, "1047")->setChecked(false);
        modal::Child<QSpinBox>(w, "1033")->setValue(90);
        // An address typed and confirmed with OK is stored without a preview.
        modal::Child<HistoryComboBox>(w, "1116")->setEditText(QString::fromStdString(blue));
        // Button 1112 confirms the dialog. The new address is stored without starting another
        // preview.
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    // The edits raised no message box.
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    // Column 4 of the item list shows the new duration at once, before any save.
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "90");

    // The schedule is written and read back, so the checks below see what the file holds rather
    // than the dialog's memory.
    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strWebSite, blue);
    EXPECT_EQ(zone[0].iDelay, 600);
    EXPECT_EQ(zone[0].iScrollType, 1);
    EXPECT_EQ(zone[0].bAutoCycle, 0);
    EXPECT_EQ(zone[0].iDuration, 90);
    EXPECT_EQ(zone[0].strContentName, "Lobby");
    EXPECT_EQ(History("Addresses", 0), "http://old.example.com"); // OK writes no history
}

// An item whose page loops for ever once it has painted, shown at once when its editor opens: a preview of
// another page of its site ends the looping page's process and shows that page.
TEST_F(WebItemEditors, WebPagePreviewRecoversFromAnItemThatLoopsForEver)
{
    // The page paints red first. Then, one frame later, a timer starts an endless loop that blocks
    // its renderer with the red still on screen.
    const std::string looping = File("Pages/Looping.html", "<html><body style='background:#ff0000'>Busy<script>"
                                                           "requestAnimationFrame(function(){setTimeout(function(){"
                                                           "for(;;){}},0)})</script></body></html>");
    const std::string green = Page("Pages/Green.html", "#00ff00");
    SaveSchedule({WebItem(looping)});
    auto dlg = OpenSchedule();
    bool opened = false;
    OnEditor<CDlgSchedWebPage>(opened, [&](CDlgSchedWebPage* editor, QWidget* w) {
        ASSERT_NE(editor->View(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 255, 0, 0); })) << "the looping page never showed";
        modal::Child<HistoryComboBox>(w, "1116")->setEditText(QString::fromStdString(green));
        // Button 1005 is Preview.
        modal::Child<QPushButton>(w, "1005")->click();
        // The long wait gives the rescue time to end the stuck page's process and load the green
        // page.
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 0, 255, 0); }, 90000))
            << "the preview stayed on the looping page";
        // Exactly one rescue was needed.
        ASSERT_NE(editor->View()->Rescue(), nullptr);
        EXPECT_EQ(editor->View()->Rescue()->Rescues(), 1);
        // Button "2" cancels and closes the editor.
        modal::Child<QPushButton>(w, "2")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    EXPECT_TRUE(opened);
}

TEST_F(WebItemEditors, WebPagePreviewsAnAddressPickedFromTheHistoryAndPutsItOnTop)
{
    const std::string green = Page("Pages/Lobby.html", "#00ff00");
    const std::string red = Page("Pages/Alarm.html", "#ff0000");
    QSettings().setValue("Addresses/HistoryComboEx0", "http://old.example.com");
    QSettings().setValue("Addresses/HistoryComboEx1", QString::fromStdString(red));
    SaveSchedule({WebItem(green)});
    auto dlg = OpenSchedule();
    // A single click only selects the row. Button 1079 then opens the editor for the selected row,
    // instead of the double click used elsewhere.
    ClickRow(dlg->ItemList(), 0);
    bool opened = false;
    OnEditor<CDlgSchedWebPage>(opened, [&](CDlgSchedWebPage* editor, QWidget* w) {
        auto* address = modal::Child<HistoryComboBox>(w, "1116");
        // The two seeded history entries fill the list.
        ASSERT_EQ(address->count(), 2);
        // Preview shows the page typed; a page picked from the list is shown too.
        address->setEditText(QString::fromStdString(green));
        modal::Child<QPushButton>(w, "1005")->click();
        // Two previews so far: one at opening and one from this click.
        EXPECT_EQ(editor->PreviewStarts(), 2);
        address->setCurrentIndex(1);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
        // sends it itself to act as a pick from the list.
        emit address->activated(1);
        EXPECT_EQ(editor->PreviewStarts(), 3);
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 255, 0, 0); }));
        // Previewing a picked address leaves the editor open.
        EXPECT_TRUE(w->isVisible());
        // The picked address moves to entry 0 and the old one drops to 1. Previewing writes
        // history, unlike OK.
        EXPECT_EQ(History("Addresses", 0).toStdString(), red);
        EXPECT_EQ(History("Addresses", 1), "http://old.example.com");
        modal::Child<QPushButton>(w, "2")->click();
    });
    modal::Child<QPushButton>(dlg.get(), "1079")->click();
    ASSERT_TRUE(opened);

    // Cancel keeps the item.
    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strWebSite, green);
    EXPECT_EQ(zone[0].iDelay, 20);
}

// Content type "8" opens the RSS Feeder editor. Scroll type 2 and the delay have no control there,
// so they test that unseen fields survive an edit.
ScheduleEntry FeedItem(const std::string& address)
{
    ScheduleEntry e;
    e.strContentType = "8";
    e.strContentName = "News";
    e.iDuration = 120;
    e.strWebSite = address;
    e.iScrollType = 2; // "Scroll Right", which this editor does not offer
    e.strFontName = "Arial";
    e.strFontSize = "20";
    e.strFgColor = Rgb{0, 0, 0};
    e.strBgColor = Rgb{0, 0, 255};
    e.iImageEffect = 5;
    e.iDelay = 77; // carried through, no control shows it
    e.bAutoCycle = 1;
    return e;
}

TEST_F(WebItemEditors, RssFeederShowsTheFeedPageAtOpeningAndKeepsWhatItDoesNotShow)
{
    const std::string feed = File("Feeds/News.XML", kFeed);
    // The feed editor reads its history from "Addresses2", a group apart from the web page
    // addresses.
    QSettings().setValue("Addresses2/HistoryComboEx0", "http://feeds.example.com/old.xml");
    SaveSchedule({FeedItem(feed)});
    auto dlg = OpenSchedule();
    bool opened = false;
    OnEditor<CDlgSchedRssFeeder>(opened, [&](CDlgSchedRssFeeder* editor, QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "RSS Feeder");
        EXPECT_EQ(modal::Child<HistoryComboBox>(w, "1116")->currentText().toStdString(), feed);
        EXPECT_TRUE(modal::Child<QPlainTextEdit>(w, "1028")->toPlainText().isEmpty());
        auto* sizes = modal::Child<QComboBox>(w, "1055");
        // The size list holds 49 entries, with the stored "20" selected.
        EXPECT_EQ(sizes->count(), 49);
        EXPECT_EQ(sizes->currentText(), "20");
        EXPECT_TRUE(modal::Child<QComboBox>(w, "1054")->currentText().startsWith("Arial"));
        // Spin box 1046 shows the item's iImageEffect value. Setting it to 1 below stores
        // iImageEffect 1.
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1046")->value(), 5);
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1033")->value(), 120);
        // No visible scroll button stands for the stored "Scroll Right".
        EXPECT_FALSE(modal::Child<QRadioButton>(w, "1089")->isVisible());
        EXPECT_FALSE(modal::Child<QRadioButton>(w, "1087")->isChecked());
        EXPECT_FALSE(modal::Child<QRadioButton>(w, "1088")->isChecked());
        EXPECT_FALSE(modal::Child<QPushButton>(w, "1068")->isVisible());
        // The page is written and shown a second after opening, as outside content, the titles in the
        // header colour.
        EXPECT_EQ(editor->PagesShown(), 0);
        ASSERT_TRUE(waitUntil([&] { return editor->PagesShown() == 1; }, 10000));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(base.Str() + "/tempr.htm")));
        EXPECT_TRUE(editor->View()->OutsideContent());
        EXPECT_FALSE(editor->View()->isEnabled());
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 0, 0, 255); }));
        modal::Grab(w, "item_editor_rss_feeder");
        modal::Shot(w).save(QDir(QString::fromStdString(suitepaths::OutputDir("manager")))
                                .filePath("item_editor_rss_feeder_screen.png"));
        // Another header colour and one item: Preview shows them.
        modal::Child<ColorPickerButton>(w, "1035")->SetColor(QColor(255, 0, 0));
        modal::Child<QSpinBox>(w, "1046")->setValue(1);
        modal::Child<QPushButton>(w, "1005")->click();
        ASSERT_TRUE(waitUntil([&] { return editor->PagesShown() == 2; }, 10000));
        EXPECT_TRUE(waitUntil([&] { return Shows(editor->View(), 255, 0, 0); }));
        // Button "1" is OK. Once it closes, the temporary page is gone.
        modal::Child<QPushButton>(w, "1")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base.Str() + "/tempr.htm")));

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strWebSite, feed);
    // Scroll type 2 and delay 77 come back unchanged even though no control showed them.
    EXPECT_EQ(zone[0].iScrollType, 2);
    EXPECT_EQ(zone[0].iImageEffect, 1);
    EXPECT_EQ(zone[0].strBgColor, (Rgb{255, 0, 0}));
    EXPECT_EQ(zone[0].strFgColor, (Rgb{0, 0, 0}));
    EXPECT_EQ(zone[0].strVideoFile, "");
    EXPECT_EQ(zone[0].strFontSize, "20");
    EXPECT_EQ(zone[0].iDelay, 77);
    EXPECT_EQ(zone[0].bAutoCycle, 1);
    EXPECT_EQ(zone[0].strContentName, "News");
    // The feed history is read, never written.
    EXPECT_EQ(History("Addresses2", 0), "http://feeds.example.com/old.xml");
    // Entry 1 stays empty, so nothing was added to the feed history.
    EXPECT_TRUE(History("Addresses2", 1).isEmpty());
}

TEST_F(WebItemEditors, RssFeederWithoutAddressAsksForOneAndFetchesOverHttp)
{
    // Only /news.xml is set on the local server, so any other path fails to fetch.
    FeedServer server;
    server.Set("/news.xml", {200, kFeed});
    SaveSchedule({FeedItem("")});
    auto dlg = OpenSchedule();
    bool opened = false;
    OnEditor<CDlgSchedRssFeeder>(opened, [&](CDlgSchedRssFeeder* editor, QWidget* w) {
        // No address: nothing is fetched at opening, and Preview asks for one.
        screentest::turn(1500);
        EXPECT_EQ(editor->PagesShown() + editor->PreviewsFailed(), 0);
        modal::Child<QPushButton>(w, "1005")->click();
        EXPECT_EQ(prompt.LastText(), "Please input Address");
        // The prompt comes before any read is started.
        EXPECT_FALSE(editor->Reader()->Reading());
        prompt.Clear();
        // PreviewDone's first argument is the outcome: false when the feed could not be read.
        QSignalSpy done(editor, &CDlgSchedRssFeeder::PreviewDone);
        // A feed that cannot be read says why in the view, without a message box.
        auto* address = modal::Child<HistoryComboBox>(w, "1116");
        address->setEditText(QString::fromStdString(server.Url("/missing.xml")));
        modal::Child<QPushButton>(w, "1005")->click();
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
        // The failed read is shown in the view, with no message box.
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
        address->setEditText(QString::fromStdString(server.Url("/news.xml")));
        modal::Child<QPushButton>(w, "1005")->click();
        ASSERT_TRUE(waitUntil([&] { return done.count() == 2; }));
        EXPECT_TRUE(done.at(1).at(0).toBool());
        // On success the view loads the written tempr.htm.
        EXPECT_TRUE(waitUntil([&] { return editor->View()->url().toString().endsWith("tempr.htm"); }));
        modal::Child<QPushButton>(w, "1")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    // The address last previewed is the one stored after OK.
    EXPECT_EQ(zone[0].strWebSite, server.Url("/news.xml"));
}

} // namespace
