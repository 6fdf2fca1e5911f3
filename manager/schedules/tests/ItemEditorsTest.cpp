// The zone-item editors opened from the Schedule dialog: a saved schedule is loaded, an item is opened
// by double click or Edit, a field changed, the schedule saved, and the file read back.
#include "CDatabaseHelper.h"
#include "DataContext.h"
#include "Prompt.h"
#include "CDlgSchedBanner.h"
#include "CDlgSchedClock.h"
#include "CDlgSchedRssFeeder.h"
#include "CDlgSchedWebPage.h"
#include "CDlgDigitalClock.h"
#include "CDlgFlash.h"
#include "CDlgImage.h"
#include "CDlgQueue.h"
#include "CDlgRssText.h"
#include "CDlgTextMessage.h"
#include "CDlgVideo.h"
#include "CDlgWebPage.h"
#include "CDlgSchedImage.h"
#include "CDlgSchedTvCapture.h"
#include "CDlgSchedVideo.h"
#include "CDlgSchedule.h"
#include "CCapturePreviewWnd.h"
#include "CMediaPreviewWnd.h"
#include "CMediaSlider.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "MediaClips.h"
#include "ScreenChecks.h"
#include "TestPatternDevice.h"
#include "ColorPickerButton.h"
#include "KeyboardTyping.h"
#include "ModalDialogs.h"
#include "ScheduleDialogDatabase.h"
#include "StripedListCtrl.h"
#include "ItemEditorsFixture.h"
#include "TempBaseFolder.h"
#include "CDlgSchedFlash.h"
#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "FreshProcess.h"
#include "Pelodex.h"
#include "SwfWriter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeWidget>

#include <QFrame>
#include <QScreen>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Builds a Picture item with every field the editor shows set off its default. The 60-second
// duration fixes where a second item begins: SaveSchedule leaves one second between items, so
// after "Poster" (08:00:00 to 08:01:00) the next item starts at 08:01:01.
ScheduleEntry Picture(const std::string& name)
{
    ScheduleEntry e;
    e.strContentType = "0";
    e.strContentName = name;
    e.iDuration = 60;
    e.strFgPic = "/media/poster.png";
    e.bSelectBgColor = 1;
    e.strBgColor = Rgb{0, 0, 128};
    e.iImageEffect = 1;
    e.iImageEffect1 = 2;
    e.iImageEffect2 = 1;
    return e;
}

// Opens the second of two pictures, checks what the editor loaded, tries a save the editor must
// refuse, changes the duration and the start, then saves the schedule with Apply and reads the
// zone back from the file.
TEST_F(ItemEditors, ImageItemIsEditedAndSaved)
{
    // Two items, so the edited one is not the first and its start, 08:01:01, depends on the item
    // before it.
    SaveSchedule({Picture("Poster"), Picture("Menu")});
    auto dlg = OpenSchedule();
    ASSERT_EQ(dlg->ItemList()->RowCount(), 2);
    bool opened = false;
    // The handler runs on the editor the next double click opens. `opened` is asserted right after
    // that double click, so the handler must have run and closed the editor before the click
    // returns.
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedImage*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        modal::Grab(w, "item_editor_image");
        // The item as stored: its pictures, its effect with the parameters, its times.
        EXPECT_EQ(modal::Child<QLabel>(w, "1013")->text(), "/media/poster.png");
        EXPECT_TRUE(modal::Child<QRadioButton>(w, "1015")->isChecked());
        // The three combo indexes equal the stored numbers: effect 1, then parameters 2 and 1. A
        // different load order would shift them.
        EXPECT_EQ(modal::Child<QComboBox>(w, "1020")->currentIndex(), 1);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1030")->currentIndex(), 2);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1031")->currentIndex(), 1);
        // 08:01:01 is the start SaveSchedule gave the second item. The end box is disabled because
        // the end is worked out from the start and the duration, not typed.
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1071")->dateTime().time(), QTime(8, 1, 1));
        EXPECT_FALSE(modal::Child<QDateTimeEdit>(w, "1072")->isEnabled());
        // While the editor is open, the page it wrote for its preview exists on disk. The check
        // after the editor closes looks for temp.htm in the base folder.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(editor->PagePath()))); // written, shown on Preview
        // Picture chosen without a file: refused, the editor stays.
        modal::Child<QRadioButton>(w, "1014")->click();
        modal::Child<QPushButton>(w, "1112")->click();
        EXPECT_EQ(prompt.LastText(), "Please input background image file!");
        EXPECT_TRUE(w->isVisible());
        modal::Child<QRadioButton>(w, "1015")->click();
        // 90 seconds from the start 08:01:01 gives the end 08:02:31, which the disabled end box
        // must show at once.
        modal::Child<QSpinBox>(w, "1024")->setValue(90);
        // The end shown follows the duration and the start.
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1072")->dateTime().time(), QTime(8, 2, 31));
        // A start typed as on a keyboard (Shift for ":" a key of its own) is the start taken.
        auto* start = modal::Child<QDateTimeEdit>(w, "1071");
        // Typing 08:01:11 moves the start ten seconds later, and the end follows by the same ten
        // seconds: 08:01:11 + 90 s = 08:02:41.
        keyboard::TypeIntoPicker(start, 12, QStringLiteral("08:01:11"), keyboard::Way::ShiftForColon);
        EXPECT_EQ(start->dateTime().time(), QTime(8, 1, 11)) << start->text().toStdString();
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1072")->dateTime().time(), QTime(8, 2, 41));
        // The start is typed back to the stored 08:01:01, so the saved item can be checked against
        // the times SaveSchedule gave it.
        keyboard::TypeIntoPicker(start, 12, QStringLiteral("08:01:01"), keyboard::Way::ShiftForColon);
        EXPECT_EQ(start->dateTime().time(), QTime(8, 1, 1)) << start->text().toStdString();
        modal::Child<QPushButton>(w, "1112")->click();
    });
    // Row 1 is "Menu". The double click first marks the row, which the SelectionMark check below
    // relies on.
    DoubleClickRow(dlg->ItemList(), 1);
    ASSERT_TRUE(opened);
    // The preview page is removed once the editor closes, so nothing is left in the base folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base.Str() + "/temp.htm")));
    // Column 4 of the item list shows the duration. The list is updated from the editor before
    // anything is saved.
    EXPECT_EQ(dlg->ItemList()->ItemText(1, 4), "90");
    EXPECT_EQ(dlg->ItemList()->SelectionMark(), 1);

    // SaveAndReload queues a Yes for the overwrite question, presses Apply and loads the zone from
    // the file. The checks that follow therefore test what was stored, not what the dialog holds.
    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 2);
    // The zone is kept in order of start, so "Menu" is still the second item after its start was
    // typed twice.
    EXPECT_EQ(zone[1].strContentName, "Menu");
    EXPECT_EQ(zone[1].iDuration, 90);
    EXPECT_EQ(zone[1].StartFromParts().ToDateText(), At(8, 1, 1).ToDateText());
    EXPECT_EQ(zone[1].EndFromParts().ToDateText(), At(8, 2, 31).ToDateText());
    // Column 1 shows the end time in date form. It matches the 08:02:31 worked out from the start
    // 08:01:01 and the duration 90.
    EXPECT_EQ(dlg->ItemList()->ItemText(1, 1), "2026/03/02 08:02:31");
    // The fields the edit never touched (the effect parameter and the colour background) must
    // survive the editor's round trip unchanged.
    EXPECT_EQ(zone[1].iImageEffect1, 2);
    EXPECT_EQ(zone[1].bSelectBgColor, 1);
    EXPECT_EQ(zone[1].strBgColor, (Rgb{0, 0, 128}));
}

// An edit that would pass the slot end is refused with its message and the item stays.
TEST_F(ItemEditors, AnEditPastTheSlotIsRefused)
{
    // A single Picture item from 08:00:00 in a slot that ends at 09:00:00 (SaveSchedule's default
    // end), which leaves 3600 seconds for it.
    SaveSchedule({Picture("Poster")});
    auto dlg = OpenSchedule();
    // ClickRow only marks the row. The Edit button pressed below then opens the marked row's
    // editor.
    ClickRow(dlg->ItemList(), 0);
    int opened = 0;
    modal::OnNext([&](QWidget* w) {
        ++opened;
        // 3601 seconds from 08:00:00 ends at 09:00:01, one second past the slot's end. That is the
        // smallest duration that must be refused.
        modal::Child<QSpinBox>(w, "1024")->setValue(3601);
        modal::Child<QPushButton>(w, "1112")->click();
        // Refused: the editor opens again with what was typed; Cancel then leaves the item.
        modal::OnNext([&](QWidget* again) {
            ++opened;
            EXPECT_EQ(prompt.LastText(), "Input Time invalid!");
            EXPECT_EQ(modal::Child<QSpinBox>(again, "1024")->value(), 3601);
            modal::Child<QPushButton>(again, "2")->click();
        });
    });
    // Edit on the Schedule dialog opens the marked row, here row 0, without any double click.
    modal::Child<QPushButton>(dlg.get(), "1079")->click();
    // Two openings: the refused editor and the one reopened with what was typed.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(prompt.LastText(), "Input Time invalid!");
    // After Cancel on the reopened editor, the row's duration is still the stored 60, not the
    // refused 3601.
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "60");
}

// Builds a text item ("1") or an RSS text item ("9") with every banner field set away from zero. A
// field an editor drops would then show in the read-back. Only the text and the address depend on
// the code.
ScheduleEntry Banner(const std::string& code, const std::string& name)
{
    ScheduleEntry e;
    e.strContentType = code;
    e.strContentName = name;
    e.iDuration = 30;
    e.strText = code == "1" ? "Welcome" : "";
    e.strWebSite = code == "9" ? "http://feeds.example/news.xml" : "";
    e.strFontName = "Arial";
    e.strFontSize = "0"; // no size begins with it: the first size is shown
    e.bSelectBgColor = 1;
    e.strBgColor = Rgb{0, 0, 255};
    e.strFgColor = Rgb{255, 255, 0};
    // Positions, scroll step, direction, behaviour and delay all carry distinct non-zero values,
    // so each check after the reload can tell a kept value from a reset one.
    e.iQueX = 20;
    e.iTextTopPos = 30;
    e.iTextScrollPixel = 4;
    e.iTextDirection = 2;
    e.iTextBehavior = 1;
    e.iLang = 1; // "Stay"
    e.iQueY = 1;
    e.iImageEffect = 5;
    e.iDelay = 100;
    return e;
}

// Opens a text item, checks its loaded fields, previews bold with underline, then enters 300
// characters and accepts. The editor warns and keeps only the first 255.
TEST_F(ItemEditors, TextItemIsEditedAndSaved)
{
    SaveSchedule({Banner("1", "Hello")});
    auto dlg = OpenSchedule();
    // 300 characters, 45 more than the 255 the editor keeps.
    const std::string longText(300, 'x');
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedText*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(modal::Child<QPlainTextEdit>(w, "1060")->toPlainText(), "Welcome");
        auto* sizes = modal::Child<QComboBox>(w, "1055");
        // 54 sizes are listed. The stored "0" matches none of them, so the first, "8", is current,
        // and that is the size saved.
        EXPECT_EQ(sizes->count(), 54);
        EXPECT_EQ(sizes->currentText(), "8");
        // The behaviour index follows the stored iLang of 1. The effect index follows the stored
        // direction or effect fields. Both show the load maps the numbers straight to indexes.
        EXPECT_EQ(modal::Child<QComboBox>(w, "1057")->currentIndex(), 1);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1031")->currentIndex(), 2);
        // iQueX of 20 is loaded into this spin box unchanged.
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1069")->value(), 20);
        // Bold with underline previews as underline.
        modal::Child<QPushButton>(w, "1062")->setChecked(true);
        modal::Child<QPushButton>(w, "1064")->setChecked(true);
        // Preview records what it would show in LastPreview, so the font style and the text can be
        // checked without reading the screen.
        modal::Child<QPushButton>(w, "1051")->click();
        EXPECT_EQ(editor->LastPreview().fontStyle, 4);
        EXPECT_EQ(editor->LastPreview().text, "Welcome");
        modal::Grab(w, "item_editor_text");
        modal::Child<QPlainTextEdit>(w, "1060")->setPlainText(QString::fromStdString(longText));
        // Accepting with 300 characters raises the truncation message checked below. The editor
        // still closes, unlike a refused save.
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(prompt.LastText(), "The Text larger than 255 character, the text will truncate");

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    // The stored text is exactly the first 255 of the 300 characters.
    EXPECT_EQ(zone[0].strText, longText.substr(0, 255));
    EXPECT_EQ(zone[0].bFontBold, 1);
    EXPECT_EQ(zone[0].bFontUnderLine, 1);
    // The size shown at opening, "8", is saved in place of the stored "0". iLang keeps the stored
    // 1.
    EXPECT_EQ(zone[0].strFontSize, "8");
    EXPECT_EQ(zone[0].iLang, 1);
    EXPECT_EQ(zone[0].strFgColor, (Rgb{255, 255, 0}));
}

// An RSS text item: its behaviour list lacks the stored value, and a feed address typed into the
// box is previewed and saved.
TEST_F(ItemEditors, RssTextItemKeepsItsBehaviourAndTakesATypedAddress)
{
    // The feed is a local file in the base folder, so its path, typed as it stands, is the address
    // both previewed and saved.
    const QString feed = QString::fromStdString(base.Str() + "/news.xml");
    QFile file(feed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>"
               "<item><title>First</title><description>One</description></item>"
               "<item><title>Second</title><description>Two</description></item></channel></rss>");
    file.close();
    SaveSchedule({Banner("9", "News")});
    auto dlg = OpenSchedule();
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedRssText*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        auto* behaviour = modal::Child<QComboBox>(w, "1057");
        EXPECT_EQ(behaviour->count(), 1);
        // Only one behaviour is offered. The stored 1 has no entry, so nothing is current (index
        // -1). The save must still keep the stored value, checked by the iLang read-back.
        EXPECT_EQ(behaviour->currentIndex(), -1); // "Stay" is not offered here
        modal::Child<QComboBox>(w, "1118")->setEditText(feed);
        // The spy is attached before the click because the preview's answer arrives later as the
        // PreviewDone signal, not during the click.
        QSignalSpy done(editor, &CDlgSchedBanner::PreviewDone);
        modal::Child<QPushButton>(w, "1051")->click();
        // Waits up to the suite's bound for the one PreviewDone signal. A missing signal fails
        // here rather than at the text check.
        ASSERT_TRUE(done.wait(suitetest::WaitBound_ms(10000))) << "no done signal came";
        // The signal's first argument tells whether the preview succeeded. The prompt's last text
        // explains a failure.
        EXPECT_TRUE(done.first().first().toBool()) << prompt.LastText();
        // The second item's title shows that the whole feed came through, not only the first item.
        EXPECT_NE(editor->LastPreview().text.find("Second"), std::string::npos) << editor->LastPreview().text;
        modal::Grab(w, "item_editor_rss_text");
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    // The typed path is stored exactly as typed. The address box's own history plays no part.
    EXPECT_EQ(zone[0].strWebSite, feed.toStdString());
    EXPECT_EQ(zone[0].iLang, 1); // kept, not replaced by "none"
    // The show mode and the effect number, which this editor loads but the test never touches,
    // come back unchanged.
    EXPECT_EQ(zone[0].iQueY, 1);
    EXPECT_EQ(zone[0].iImageEffect, 5);
}

// The item editors' text boxes hold at most what a content row stores of them, as the content editors'
// boxes of the same values do: 300 characters typed stop at the width, and 300 pasted show cut at once.
TEST_F(ItemEditors, EveryTextBoxHoldsWhatIsStoredForIt)
{
    // Builds 300 characters in ten-character chunks "a123456789", "b123456789" and so on, the
    // letter wrapping after z. A cut at 255 therefore ends at a known place: the 26th chunk,
    // "z123456789", covers characters 250 to 259, so 255 ends in "z1234".
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QChar('a' + i % 26) + QStringLiteral("123456789");
    // Each row gives the editor's name for the trace, how to make the editor, the box's object
    // name and the width the box must hold.
    const struct Box {
        const char* editor;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* id;
        int width;
    } boxes[] = {
        {"Web Page item", [] { return std::unique_ptr<QWidget>(new CDlgSchedWebPage); }, "1116", 255},
        {"RSS Feeder item", [] { return std::unique_ptr<QWidget>(new CDlgSchedRssFeeder); }, "1116", 255},
        {"RSS Feeder item", [] { return std::unique_ptr<QWidget>(new CDlgSchedRssFeeder); }, "1028", 255},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(std::string(b.editor) + " " + b.id);
        // A fresh editor for every row, destroyed at the end of the row. The RSS Feeder editor is
        // therefore made twice, once for each of its two boxes.
        const std::unique_ptr<QWidget> dlg = b.open();
        QWidget* box = modal::Child<QWidget>(dlg.get(), b.id);
        ASSERT_NE(box, nullptr);
        // An editable combo takes keys and pastes through its line edit, which holds the limit, so
        // the test types into that line edit instead.
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        ASSERT_NE(box, nullptr);
        // Reads the text of whichever kind the box is. A box that is neither a QLineEdit nor a
        // QPlainTextEdit would give a null cast here.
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
        // keyClicks sends one key at a time, so the box must stop every key after the 255th rather
        // than cut the text afterwards.
        QTest::keyClicks(box, text);
        EXPECT_EQ(shown(), text.left(b.width)) << "typed";
        clear();
        // A paste through the clipboard and Ctrl+V arrives as one insertion. The box must show it
        // already cut to 255.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(), text.left(b.width)) << "pasted";
    }
}

// A browsed path longer than the 255 characters stored for it is refused with a message that names the
// limit, and the path box keeps what it showed: a path is never cut, since a cut path names another
// file. One of 255 characters (also of characters longer than a byte) is taken whole. Every browse button
// of the content and item editors whose path is stored.
TEST_F(ItemEditors, EveryBrowsedPathLongerThanItsBoxIsRefusedWithTheLimit)
{
    // Builds a path of exactly `chars` characters: "/media/" (7), then letters until adding ".png"
    // (4) reaches the total. For 256 that is 245 letters, for 255 it is 244.
    const auto pathOf = [](size_t chars, const std::string& letter) {
        std::string path = "/media/";
        for (size_t i = path.size(); i + 4 < chars; ++i)
            path += letter;
        return path + ".png";
    };
    // longestWide uses a two-byte letter. It has 255 characters but 7 + 488 + 4 = 499 bytes, so a
    // limit counted in bytes would refuse a path that must be taken whole.
    const std::string tooLong = pathOf(256, "p"), longest = pathOf(255, "p"), longestWide = pathOf(255, "\xc3\xa9");
    ASSERT_EQ(tooLong.size(), 256u);
    ASSERT_EQ(longest.size(), 255u);
    std::string offered;
    // Every Browse click in the loop gets whatever path `offered` holds at that moment, with no
    // file dialog shown.
    editorfiles::SetChooser([&](QWidget*, const std::string&) { return offered; });
    // The destructor clears the chooser on every exit from the test, including an ASSERT that
    // leaves it early. Later tests therefore never see this chooser.
    struct ChooserReset {
        ~ChooserReset() { editorfiles::SetChooser({}); }
    } reset;

    // Wraps any dialog pointer the same way, so each row's maker can be written in one expression.
    const auto make = [](auto* dialog) { return std::unique_ptr<QWidget>(dialog); };
    const struct Box {
        const char* editor;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* browse;
        const char* path;
        bool takesWhole; // a path taken shows in the box with no preview to start
    } boxes[] = {
        {"Picture: foreground", [&] { return make(new CDlgImage); }, "1005", "1013", false},
        {"Picture: background", [&] { return make(new CDlgImage); }, "1017", "1016", false},
        {"Clock: background", [&] { return make(new CDlgDigitalClock); }, "1017", "1016", true},
        {"Text: background", [&] { return make(new CDlgTextMessage); }, "1017", "1016", true},
        {"RSS Text: background", [&] { return make(new CDlgRssText); }, "1017", "1016", true},
        {"Queue: background", [&] { return make(new CDlgQueue); }, "1017", "1016", false},
        {"Video: file", [&] { return make(new CDlgVideo); }, "1039", "1028", false},
        {"Flash: file", [&] { return make(new CDlgFlash); }, "1156", "1155", false},
        {"Web Page: file", [&] { return make(new CDlgWebPage); }, "1156", "1116", false},
        {"Picture item: foreground", [&] { return make(new CDlgSchedImage); }, "1005", "1013", false},
        {"Picture item: background", [&] { return make(new CDlgSchedImage); }, "1017", "1016", false},
        {"Clock item: background", [&] { return make(new CDlgSchedClock); }, "1017", "1016", true},
        {"Flash item: file", [&] { return make(new CDlgSchedFlash); }, "1156", "1155", false},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.editor);
        const std::unique_ptr<QWidget> dlg = b.open();
        // A background picture is browsed once Picture is chosen.
        if (auto* picture = modal::Child<QRadioButton>(dlg.get(), "1014"))
            picture->click();
        auto* browse = modal::Child<QPushButton>(dlg.get(), b.browse);
        QWidget* box = modal::Child<QWidget>(dlg.get(), b.path);
        ASSERT_NE(browse, nullptr);
        ASSERT_NE(box, nullptr);
        // A disabled Browse button would ignore the click, and the unchanged box would then pass
        // the refusal check for the wrong reason.
        ASSERT_TRUE(browse->isEnabled());
        // The path shows in an editable combo for some editors and in a label for others.
        const auto shown = [box] {
            if (auto* combo = qobject_cast<QComboBox*>(box))
                return combo->currentText().toStdString();
            return qobject_cast<QLabel*>(box)->text().toStdString();
        };
        // What the box shows before the refused browse, which must still show after it.
        const std::string before = shown();
        prompt.Clear();
        offered = tooLong;
        browse->click();
        EXPECT_EQ(shown(), before);
        // Exactly one message: the refusal. A second prompt (a preview failing on the path, say)
        // would fail here.
        ASSERT_EQ(prompt.AskedList().size(), 1u);
        // The message is the one PathTooLongText builds for 256 characters against a limit of 255,
        // and it names both counts.
        EXPECT_EQ(prompt.LastText(), editorfiles::PathTooLongText(tooLong, 255));
        EXPECT_NE(prompt.LastText().find("256 characters; at most 255"), std::string::npos) << prompt.LastText();
        // Only editors whose box shows a path taken with no preview to start are checked for the
        // paths that must be accepted. The others end their row after the refusal.
        if (!b.takesWhole)
            continue;
        // Both 255-character paths, single-byte and two-byte, are shown whole with no message.
        for (const std::string& path : {longest, longestWide}) {
            prompt.Clear();
            offered = path;
            browse->click();
            EXPECT_EQ(shown(), path);
            EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
        }
    }
}

// A Clock item whose stored face, size and background the editor's lists cannot show as stored; it
// is edited to a colour background with the week.
TEST_F(ItemEditors, ClockItemIsEditedAndSaved)
{
    ScheduleEntry e;
    e.strContentType = "4";
    e.strContentName = "Clock";
    e.iDuration = 45;
    e.strFontName = "arial"; // a face the list has, in other letter case
    e.strFontSize = "13";    // not in the list: offered in its place and kept
    e.bSelectBgColor = 0;    // a picture background
    e.strBgPic = "/media/wall.png";
    e.bDigClockTime = 1;
    e.iDigLeftPos = 10;
    e.iDigTopPos = 20;
    SaveSchedule({e});
    auto dlg = OpenSchedule();
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedClock*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(editor->PageWrites(), 1); // previewed at once
        auto* sizes = modal::Child<QComboBox>(w, "1055");
        // 50 sizes are listed, with "13" among them and "14" right after it. The stored size has a
        // place in the list's order and is current.
        EXPECT_EQ(sizes->count(), 50);
        EXPECT_EQ(sizes->currentText(), "13");
        EXPECT_EQ(sizes->itemText(sizes->currentIndex() + 1), "14");
        // The face is matched whatever its letter case, so "arial" selects the listed Arial.
        EXPECT_TRUE(modal::Child<QComboBox>(w, "1054")->currentText().startsWith("Arial", Qt::CaseInsensitive));
        // A bSelectBgColor of 0 means a picture background. That radio is checked, and the colour
        // picker is disabled while it is.
        EXPECT_TRUE(modal::Child<QRadioButton>(w, "1014")->isChecked());
        EXPECT_FALSE(modal::Child<ColorPickerButton>(w, "1019")->isEnabled());
        modal::Grab(w, "item_editor_clock");
        // Color clears the picture path; the week is shown from now on.
        modal::Child<QRadioButton>(w, "1015")->click();
        EXPECT_TRUE(modal::Child<QLabel>(w, "1016")->text().isEmpty());
        // Checking this box is what stores bDigClockWeek as 1.
        modal::Child<QCheckBox>(w, "1050")->setChecked(true);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    // The clock's preview page is removed once the editor closes.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base.Str() + "/temp.htm")));

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].bDigClockWeek, 1);
    EXPECT_EQ(zone[0].bDigClockTime, 1);
    // After the switch to colour, the picture path is stored empty. The size "13" and the clock's
    // position survive as stored.
    EXPECT_EQ(zone[0].bSelectBgColor, 1);
    EXPECT_EQ(zone[0].strBgPic, "");
    EXPECT_EQ(zone[0].strFontSize, "13");
    EXPECT_EQ(zone[0].iDigTopPos, 20);
}

// ---- Video and DVD ----

struct VideoItemEditors : ItemEditors {
    // chosenFile is what the chooser returns on Browse. lastFilter records the filter the editor
    // passed, so each editor's own filter can be checked.
    std::string chosenFile;
    std::string lastFilter;

    void SetUp() override
    {
        ItemEditors::SetUp();
        // Every Browse in these tests goes through this chooser instead of a file dialog.
        editorfiles::SetChooser([this](QWidget*, const std::string& filter) {
            lastFilter = filter;
            return chosenFile;
        });
    }
    // Clears the chooser, so no test after this fixture finds its lambda, which refers to this
    // fixture.
    void TearDown() override { editorfiles::SetChooser({}); }

    // Makes a 160 x 120 clip of the given length in the base folder. An empty path means ffmpeg
    // failed, and the test goes on to fail where the clip is used.
    std::string Clip(const char* name, double seconds)
    {
        const QString path = mediaclips::Make(QDir(QString::fromStdString(base.Str())), name, 160, 120, seconds, true);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make " << name;
        return path.toStdString();
    }

    // The four enable states compared as one value through the defaulted ==, so one check shows
    // all four on failure.
    struct Buttons {
        bool play, pause, stop, slider;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons ButtonsOf(QWidget* w)
    {
        return {modal::Child<QWidget>(w, "1005")->isEnabled(), modal::Child<QWidget>(w, "1033")->isEnabled(),
                modal::Child<QWidget>(w, "1035")->isEnabled(), modal::Child<QWidget>(w, "1055")->isEnabled()};
    }
};

// A video item that is muted and auto-cycling, so the read-back shows which flag the edit changed
// and which it kept.
ScheduleEntry Video(const std::string& code, const std::string& name, const std::string& file)
{
    ScheduleEntry e;
    e.strContentType = code;
    e.strContentName = name;
    e.iDuration = 30;
    e.strVideoFile = file;
    e.bMute = 1;
    e.bAutoCycle = 1;
    return e;
}

// A Video row and a DVD row share one stored clip. The video is edited and saved; the DVD is only
// browsed and cancelled.
TEST_F(VideoItemEditors, VideoItemIsPreviewedEditedAndSaved)
{
    // The stored clip lasts 1.2 s and the chosen one 2.6 s. Choosing the latter sets the duration
    // to its whole seconds, 2.
    const std::string stored = Clip("lobby.mp4", 1.2);
    chosenFile = Clip("menu.mp4", 2.6);
    // Lobby runs 08:00:00 to 08:00:30, and Film starts at 08:00:31.
    SaveSchedule({Video("2", "Lobby", stored), Video("3", "Film", stored)});
    auto dlg = OpenSchedule();
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedVideo*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(w->windowTitle(), "Video");
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1071")->dateTime().time(), QTime(8, 0, 0));
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1072")->dateTime().time(), QTime(8, 0, 30));
        EXPECT_FALSE(modal::Child<QDateTimeEdit>(w, "1072")->isEnabled());
        EXPECT_FALSE(modal::Child<QPushButton>(w, "1027")->isVisible()); // Apply hidden
        EXPECT_EQ(modal::Child<QLabel>(w, "1028")->text().toStdString(), stored);
        EXPECT_TRUE(modal::Child<QCheckBox>(w, "1057")->isChecked());
        EXPECT_TRUE(modal::Child<QCheckBox>(w, "1066")->isChecked());
        // On a slow machine the timer may already have fired by now, so the buttons are checked
        // disabled only while it still runs.
        if (editor->StoredFileTimerRunning()) { // nothing to play until the file has opened
            EXPECT_EQ(ButtonsOf(w), (Buttons{false, false, false, false}));
        }
        // A second after opening, the item's file is in the preview, muted as stored.
        ASSERT_TRUE(screentest::waitUntil([&] { return !editor->StoredFileTimerRunning(); }, 5000));
        EXPECT_EQ(editor->Preview()->GetFileName(), stored);
        EXPECT_EQ(editor->Preview()->Volume(), -10000);
        EXPECT_FALSE(modal::Child<QWidget>(w, "1111")->isVisible()); // the cover is gone
        EXPECT_EQ(ButtonsOf(w), (Buttons{true, false, false, true}));
        modal::Grab(w, "item_editor_video");

        // Another file: the duration becomes its length in whole seconds; the flags change.
        modal::Child<QPushButton>(w, "1039")->click();
        EXPECT_EQ(lastFilter.substr(0, 16), "ALL Video Files|");
        // 2.6 seconds become a duration of 2: the fraction is dropped, not rounded.
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1024")->value(), 2);
        // This box sets keep-aspect on the preview at once, and its state is saved as bAspectRatio
        // 1.
        modal::Child<QCheckBox>(w, "1058")->click();
        EXPECT_EQ(editor->Preview()->m_bKeepAspect, 1);
        // This box starts checked from bAutoCycle 1. One click clears it, so 0 is saved.
        modal::Child<QCheckBox>(w, "1066")->click();
        // A duration of 20 from 08:00:00 gives the saved end 08:00:20.
        modal::Child<QSpinBox>(w, "1024")->setValue(20);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "20");

    // The DVD item: its own title and filter; Cancel keeps it.
    opened = false;
    modal::OnNext([&](QWidget* w) {
        opened = true;
        EXPECT_EQ(w->windowTitle(), "DVD");
        // Browse in the DVD editor only records its filter. Cancel follows, so chosenFile never
        // reaches row 1.
        modal::Child<QPushButton>(w, "1039")->click();
        EXPECT_EQ(lastFilter.substr(0, 20), "(*.vob,*.mpeg)|*.vob");
        modal::Child<QPushButton>(w, "2")->click();
    });
    DoubleClickRow(dlg->ItemList(), 1);
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 2);
    EXPECT_EQ(zone[0].strVideoFile, chosenFile);
    EXPECT_EQ(zone[0].iDuration, 20);
    EXPECT_EQ(zone[0].EndFromParts().ToDateText(), At(8, 0, 20).ToDateText());
    EXPECT_EQ(zone[0].bAspectRatio, 1);
    EXPECT_EQ(zone[0].bAutoCycle, 0);
    EXPECT_EQ(zone[0].bMute, 1);
    EXPECT_EQ(zone[0].strContentType, "2");
    EXPECT_EQ(zone[1].strVideoFile, stored); // the cancelled DVD item
    EXPECT_EQ(zone[1].strContentType, "3");
}

// Play, Pause, Stop and the slider for every play state, with and without the position timer and a
// file; and the slider, which seeks except in QuickTime names ending exactly in "mov" or "MOV".
TEST_F(VideoItemEditors, ButtonsFollowTheStateTableAndTheSliderSkipsMovNames)
{
    // A two-second clip, long enough that a seek to the slider's middle lands away from 0.
    const std::string clip = Clip("states.mp4", 2.0);
    // LoadZoneItemEditor fills the editor's values for type "2" from the item, so the editor is
    // tested without the Schedule dialog.
    ZoneItemEditorValues values;
    LoadZoneItemEditor("2", Video("2", "Clip", clip), values);
    CDlgSchedVideo editor;
    editor.SetValues(values);
    editor.Initialise();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The stored file must be open in the preview before the rows begin, or the first row would
    // see no file.
    ASSERT_TRUE(screentest::waitUntil([&] { return !editor.StoredFileTimerRunning(); }, 5000));

    struct Row {
        bool file;
        int state;
        bool timer;
        Buttons expected;
    };
    // Expected Play, Pause, Stop and slider states. With a file, Play is on in states 0 and 1,
    // Pause only in state 2, and the slider always. Stop is on only when the timer runs and the
    // state is not 0. With no file, only Stop can be on. Row {false, 1, true} shows this: Stop
    // alone.
    const Row rows[] = {
        {true, 0, false, {true, false, false, true}},    {true, 1, false, {true, false, false, true}},
        {true, 2, false, {false, true, false, true}},    {true, 0, true, {true, false, false, true}},
        {true, 1, true, {true, false, true, true}},      {true, 2, true, {false, true, true, true}},
        {false, 0, false, {false, false, false, false}}, {false, 1, true, {false, false, true, false}},
        {false, 2, true, {false, false, true, false}},
    };
    for (const Row& r : rows) {
        // The file is opened or closed only when its presence differs from the row. An empty name
        // closes it.
        if (r.file != !editor.Preview()->GetFileName().empty())
            editor.Preview()->OpenFile(r.file ? clip : std::string());
        // A non-zero id marks the position timer as running for UpdatePlayButtons. It is set back
        // to 0 after each row, so the next row starts with no timer.
        editor.m_nPositionTimer = r.timer ? 4242 : 0;
        editor.UpdatePlayButtons(r.state);
        EXPECT_EQ(ButtonsOf(&editor), r.expected) << "file " << r.file << " state " << r.state << " timer " << r.timer;
        editor.m_nPositionTimer = 0;
    }

    // Only names ending exactly in "mov" or "MOV" skip the seek. Mixed case such as "Mov" or "mOV"
    // seeks like any other name.
    const struct {
        const char* name;
        bool seeks;
    } names[] = {{"clip.mov", false}, {"CLIP.MOV", false}, {"clip.Mov", true}, {"clip.mOV", true}, {"clip.mp4", true}};
    for (const auto& n : names) {
        const std::string path = base.Str() + "/" + n.name;
        // The same clip under each name, so only the name can decide whether the slider seeks.
        std::filesystem::copy_file(clip, path, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(editor.Preview()->OpenFile(path), com::S_OK) << n.name;
        {
            // The blocker keeps the slider's own signals from running while its position is set.
            // The single OnHScroll call below is then the only seek attempt.
            const QSignalBlocker quiet(editor.Slider());
            editor.Slider()->setSliderPosition(50);
        }
        editor.OnHScroll(CDlgSchedVideo::ThumbTrack);
        media::LONGLONG position = 0;
        editor.Preview()->GetCurrentPosition(&position);
        // A position other than 0 after the thumb track counts as a seek.
        EXPECT_EQ(position != 0, n.seeks) << n.name;
    }
    editor.reject();
}

// ---- TV capture ----

struct TvItemEditors : ItemEditors {
    // Stores the "Lobby TV" content on the test-pattern device with three channels, 7 selected.
    // Every TV item in these tests refers to it by name.
    void SetUp() override
    {
        ItemEditors::SetUp();
        TvCaptureContent content;
        content.name = "Lobby TV";
        content.deviceSource = capture::kTestPatternName;
        content.selectedChannel = "7";
        content.channels = {{"4", "One"}, {"7", "News"}, {"21", "Sport"}};
        ASSERT_TRUE(CDatabaseHelper().SaveTvCaptureContent(content));
    }
};

// A TV item on `device`, tuned to `channel`, with input 0, standard 7 and country 852 stored.
ScheduleEntry Tv(const std::string& device, const std::string& channel)
{
    ScheduleEntry e;
    e.strContentType = "6";
    e.strContentName = "Lobby TV";
    e.iDuration = 40;
    e.strDeviceSource = device;
    e.strSelectChannel = channel;
    e.iVideoInput = 0;
    e.iVideoStand = 7; // PAL (I)
    e.iTVCountryCode = 852;
    return e;
}

// Selects `text` as a user would. A text the list lacks is added at the end first. `activated` is
// emitted by hand because setCurrentIndex alone emits only currentIndexChanged.
void Pick(QComboBox* c, const QString& text)
{
    int at = c->findText(text);
    if (at < 0) { // a device that was listed and is gone
        c->addItem(text);
        at = c->count() - 1;
    }
    c->setCurrentIndex(at);
    emit c->activated(at);
}

// Opens the TV item, checks its loaded fields and its tuning, retunes by clicking a channel,
// changes the standard and Mute, then saves and reads back.
TEST_F(TvItemEditors, TvItemIsPreviewedTunedEditedAndSaved)
{
    SaveSchedule({Tv(capture::kTestPatternName, "7")});
    auto dlg = OpenSchedule();
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedTvCapture*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(modal::Child<QComboBox>(w, "1031")->currentText(), capture::kTestPatternName);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1032")->currentText(), "Video Tuner");
        // The standard list's index equals the stored iVideoStand of 7.
        EXPECT_EQ(modal::Child<QComboBox>(w, "1033")->currentIndex(), 7);
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1024")->value(), 40);
        // The duration box takes nothing below 1.
        EXPECT_EQ(modal::Child<editorcontrols::UpDownEdit>(w, "1024")->Low(), 1);
        EXPECT_FALSE(modal::Child<QPushButton>(w, "1027")->isVisible());
        QTreeWidget* channels = editor->ChannelList();
        ASSERT_EQ(channels->topLevelItemCount(), 3);
        // Row 1 is channel 7, "News", selected because it is the item's stored channel.
        EXPECT_EQ(channels->topLevelItem(1)->text(1), "News");
        EXPECT_TRUE(channels->topLevelItem(1)->isSelected());
        // Half a second after opening the input is applied again and channel 7 tuned.
        ASSERT_TRUE(screentest::waitUntil([&] { return !editor->ChannelTimerRunning(); }, 5000));
        ASSERT_NE(editor->Preview()->Device(), nullptr);
        // The tuned frequency and standard are read from the device's own state, so the check
        // covers what reached the device, not what the editor shows.
        EXPECT_EQ(editor->Preview()->Device()->State().frequency_hz, 189'250'000u);
        EXPECT_EQ(editor->Preview()->Device()->State().standard, uint64_t(V4L2_STD_PAL_I));
        QTest::qWait(200); // a few frames of the test pattern reach the window
        modal::Grab(w, "item_editor_tv");

        // Channel 21, SECAM (K), muted.
        QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                          channels->visualItemRect(channels->topLevelItem(2)).center());
        EXPECT_EQ(editor->Preview()->Device()->State().frequency_hz, 471'250'000u);
        // Picking SECAM (K) sets the device's standard at once. Its stored number, 15, is checked
        // after the reload.
        Pick(modal::Child<QComboBox>(w, "1033"), "SECAM (K) standard");
        EXPECT_EQ(editor->Preview()->Device()->State().standard, uint64_t(V4L2_STD_SECAM_K1));
        modal::Child<QCheckBox>(w, "1057")->click();
        EXPECT_TRUE(editor->Preview()->Device()->State().muted);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strSelectChannel, "21");
    EXPECT_EQ(zone[0].iVideoStand, 15);
    EXPECT_EQ(zone[0].iVideoInput, 0);
    EXPECT_EQ(zone[0].bMute, 1);
    EXPECT_EQ(zone[0].strDeviceSource, capture::kTestPatternName);
    EXPECT_EQ(zone[0].iTVCountryCode, 852);
    // Nothing of the content changed.
    EXPECT_EQ(CDatabaseHelper().LoadChannelList("Lobby TV").size(), 3u);
}

// A change of device rescans when the preview reports a tuner, whatever the inputs list held before (here
// nothing: the item's card is not in this computer); a device that reports none leaves the list empty
// and Mute disabled. What the lists cannot show keeps the item's value.
TEST_F(TvItemEditors, ASourceChangeRescansWhenThePreviewReportsATuner)
{
    // The item's device is not one the computer lists, so the inputs list opens empty. The channel
    // list still comes from the content.
    ZoneItemEditorValues values;
    LoadZoneItemEditor("6", Tv("Card In The Lobby", "7"), values);
    CDlgSchedTvCapture editor;
    editor.SetValues(values);
    editor.Initialise();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* inputs = modal::Child<QComboBox>(&editor, "1032");
    auto* mute = modal::Child<QCheckBox>(&editor, "1057");
    EXPECT_EQ(inputs->count(), 0);
    EXPECT_EQ(editor.ChannelList()->topLevelItemCount(), 3); // the content's channels

    struct Step {
        QString source;
        bool tuner;
        std::vector<QString> channels;
    };
    // The steps alternate a device that reports a tuner with one that reports none, twice. A
    // rescan after an emptied list and an emptying after a full one each run twice.
    const Step steps[] = {
        {capture::kTestPatternName, true, {"4", "7", "21"}},
        {"Card Unplugged Since", false, {}},
        {capture::kTestPatternName, true, {"4", "7", "21"}},
        {"Card Unplugged Since", false, {}},
    };
    for (const Step& s : steps) {
        Pick(modal::Child<QComboBox>(&editor, "1031"), s.source);
        // The preview's tuner flag decides both the rescan and whether Mute is enabled.
        EXPECT_EQ(editor.Preview()->m_bTunerPresent, s.tuner) << s.source.toStdString();
        EXPECT_EQ(mute->isEnabled(), s.tuner) << s.source.toStdString();
        std::vector<QString> listed;
        for (int i = 0; i < editor.ChannelList()->topLevelItemCount(); ++i)
            listed.push_back(editor.ChannelList()->topLevelItem(i)->text(0));
        EXPECT_EQ(listed, s.channels) << s.source.toStdString();
    }
    // No input, no channel to take: the item keeps its own; the device is the one chosen.
    editor.OnOkButton();
    const ZoneItemEditorValues back = editor.Values();
    // The device chosen last is stored. Input, channel and standard, which the empty lists cannot
    // show, keep the item's values.
    EXPECT_EQ(back.item.strDeviceSource, "Card Unplugged Since");
    EXPECT_EQ(back.item.iVideoInput, 0);
    EXPECT_EQ(back.item.strSelectChannel, "7");
    EXPECT_EQ(back.item.iVideoStand, 7);
}

// A stored channel that the content does not list marks no row and is kept by OK; a row clicked then is
// tuned and stored.
TEST_F(TvItemEditors, AChannelThatIsNotListedIsKept)
{
    // Channel 99 is not among the content's channels 4, 7 and 21.
    ZoneItemEditorValues values;
    LoadZoneItemEditor("6", Tv(capture::kTestPatternName, "99"), values);
    CDlgSchedTvCapture editor;
    editor.SetValues(values);
    editor.Initialise();
    ASSERT_EQ(editor.ChannelList()->topLevelItemCount(), 3);
    // No row matches 99, so nothing is selected and OK has no row to take a channel from.
    EXPECT_TRUE(editor.ChannelList()->selectedItems().isEmpty());
    // OK runs only after the channel timer has fired, so its work cannot change the channel
    // afterwards.
    ASSERT_TRUE(screentest::waitUntil([&] { return !editor.ChannelTimerRunning(); }, 5000));
    editor.OnOkButton();
    EXPECT_EQ(editor.Values().item.strSelectChannel, "99");

    // A second editor made from the same values, this time shown on screen, so a real click can
    // pick a row.
    CDlgSchedTvCapture again;
    again.SetValues(values);
    again.Initialise();
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    ASSERT_TRUE(screentest::waitUntil([&] { return !again.ChannelTimerRunning(); }, 5000));
    QTreeWidget* channels = again.ChannelList();
    // A click on row 0 tunes channel 4, and OK then stores "4" in place of the unlisted 99.
    QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                      channels->visualItemRect(channels->topLevelItem(0)).center());
    ASSERT_NE(again.Preview()->Device(), nullptr);
    EXPECT_EQ(again.Preview()->Device()->State().frequency_hz, 62'250'000u);
    again.OnOkButton();
    EXPECT_EQ(again.Values().item.strSelectChannel, "4");
}

// ---- Flash and Power Point ----

struct FlashItems : ItemEditors {
    std::string chosenFile;
    std::string lastFilter;

    void SetUp() override
    {
        ItemEditors::SetUp();
        editorfiles::SetChooser([this](QWidget*, const std::string& filter) {
            lastFilter = filter;
            return chosenFile;
        });
    }
    void TearDown() override { editorfiles::SetChooser({}); }

    // Writes a single-colour 200 x 100 movie under "Movies" in the base folder. The 2:1 shape
    // leaves bands above and below it when the aspect is kept.
    std::string Movie(const std::string& name, uint8_t r, uint8_t g, uint8_t b)
    {
        const std::filesystem::path path = base.Path() / "Movies" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(swffile::WriteColourMovie(QString::fromStdString(path.string()), 200, 100, r, g, b));
        return path.string();
    }
    // What the window shows of a widget (the web views and the video paint into the window).
    static QImage Shot(QWidget* w)
    {
        // The widget's offset inside its window, so the grab covers exactly the widget within the
        // window's image.
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
    }
    // The whole editor as the screen shows it, when SUITE_GRAB_DIR is set.
    static void GrabScreen(QWidget* w, const std::string& name)
    {
        const QByteArray dir = qgetenv("SUITE_GRAB_DIR");
        if (!dir.isEmpty())
            Shot(w).save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + ".png");
    }
};

// A Flash-kind item (code "7" or "99") with a yellow background, aspect kept and 120 seconds, its
// file in strWebSite.
ScheduleEntry FlashItem(const std::string& code, const std::string& name, const std::string& file)
{
    ScheduleEntry e;
    e.strContentType = code;
    e.strContentName = name;
    e.iDuration = 120;
    e.strWebSite = file;
    e.strBgColor = Rgb{255, 255, 0};
    e.bAspectRatio = 1;
    return e;
}

// The item's colour reaches the Flash control as 0xRRGGBB, and so does a colour picked later.
TEST_F(FlashItems, BackgroundGoesToTheFlashControlAsRrGgBb)
{
    // Each colour maps to 0xRRGGBB with red in the highest byte. {0x12, 0x34, 0x56} must give
    // 0x123456; reversed byte order would give 0x563412.
    const struct {
        Rgb colour;
        uint32_t flash;
    } cases[] = {
        {{0, 0, 0}, 0x000000u},          {{255, 255, 255}, 0xFFFFFFu}, {{255, 0, 0}, 0xFF0000u},
        {{0, 255, 0}, 0x00FF00u},        {{0, 0, 255}, 0x0000FFu},     {{0x12, 0x34, 0x56}, 0x123456u},
        {{0xFE, 0x01, 0x80}, 0xFE0180u},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case, so the colour comes only from the values given before
        // Initialise.
        CDlgSchedFlash dlg;
        ZoneItemEditorValues v;
        v.item.strBgColor = c.colour;
        dlg.SetValues(v);
        dlg.Initialise();
        ASSERT_NE(dlg.FlashControl(), nullptr);
        EXPECT_EQ(dlg.FlashControl()->BackgroundColor(), c.flash) << std::hex << c.flash;
    }
    // One dialog for the second pass: each colour picked replaces the previous one on the same
    // control.
    CDlgSchedFlash dlg;
    dlg.SetValues(ZoneItemEditorValues{});
    dlg.Initialise();
    auto* picker = modal::Child<ColorPickerButton>(&dlg, "1164");
    for (const auto& c : cases) {
        const QColor picked(c.colour.red, c.colour.green, c.colour.blue);
        picker->SetColor(picked);
        // The signal is emitted by hand as a pick on the button would emit it, so the dialog's
        // handler passes the colour on.
        emit picker->ColorChanged(picked);
        EXPECT_EQ(dlg.FlashControl()->BackgroundColor(), c.flash) << std::hex << c.flash;
    }
}

TEST_F(FlashItems, FlashItemPlaysItsMovieAndIsEditedAndSaved)
{
    // The stored movie is green and the other red, with an upper-case extension whose case must be
    // kept when saved.
    const std::string stored = Movie("Intro.swf", 0, 255, 0);
    const std::string other = Movie("Other.SWF", 255, 0, 0);
    SaveSchedule({FlashItem("7", "Intro", stored)});
    auto dlg = OpenSchedule();
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedFlash*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(w->windowTitle(), "Flash");
        CShockwaveFlash* flash = editor->FlashControl();
        ASSERT_NE(flash, nullptr);
        EXPECT_TRUE(flash->isVisible());
        EXPECT_FALSE(editor->PresentationArea()->isVisible());
        EXPECT_TRUE(modal::Child<QWidget>(w, "1164")->isVisible());
        // bAspectRatio 1 shows as this box checked and reaches the control as scale mode 0.
        EXPECT_TRUE(modal::Child<QCheckBox>(w, "1047")->isChecked());
        EXPECT_EQ(flash->BackgroundColor(), 0xFFFF00u);
        EXPECT_EQ(flash->ScaleMode(), 0);
        EXPECT_EQ(modal::Child<QLabel>(w, "1155")->text().toStdString(), stored);
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1033")->value(), 120);
        // The duration box goes up to 9999 seconds.
        EXPECT_EQ(modal::Child<editorcontrols::UpDownEdit>(w, "1033")->High(), 9999);
        EXPECT_FALSE(modal::Child<QDateTimeEdit>(w, "1072")->isEnabled());
        EXPECT_FALSE(modal::Child<QWidget>(w, "1027")->isVisible());
        // The stored movie plays about a second after the editor opens, once.
        EXPECT_TRUE(editor->PreviewTimerRunning());
        // At opening no movie is loaded. It loads once the preview timer fires, and the timer is
        // then stopped.
        EXPECT_TRUE(flash->MoviePath().empty());
        EXPECT_TRUE(screentest::waitUntil([&] { return flash->MoviePath() == stored; }, 5000));
        EXPECT_FALSE(editor->PreviewTimerRunning());
        // The on-screen check runs only where Ruffle is installed. The rest of the test runs
        // either way.
        if (flashruntime::RuffleInstalled()) {
            // The whole movie in the middle, the item's colour above and below it.
            const bool shown = screentest::waitUntil(
                [&] {
                    const QImage shot = Shot(flash);
                    // The middle shows the movie's green, and the pixel three rows from the top
                    // shows the item's yellow. The 2:1 movie kept in aspect leaves a band above
                    // it.
                    return screentest::IsColour(shot.pixel(shot.width() / 2, shot.height() / 2), 0, 255, 0) &&
                           screentest::IsColour(shot.pixel(shot.width() / 2, 3), 255, 255, 0);
                },
                30000);
            const QImage shot = Shot(flash);
            EXPECT_TRUE(shown) << "the movie's green in the middle and the item's yellow above it never showed: #"
                               << std::hex << (shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF) << " and #"
                               << (shot.pixel(shot.width() / 2, 3) & 0xFFFFFF);
        }
        GrabScreen(w, "item_editor_flash");

        // Another movie chosen plays at once with the picker's colour; stretched, a new colour.
        chosenFile = other;
        modal::Child<QPushButton>(w, "1156")->click();
        // The exact filter string the Flash editor gives the chooser.
        EXPECT_EQ(lastFilter, "Flash Files(*.swf)|*.swf|ALL files(*.*)|*.*||");
        EXPECT_EQ(flash->MoviePath(), other);
        // A movie chosen is loaded at once at quality 1, with no timer.
        EXPECT_EQ(flash->Quality(), 1);
        modal::Child<QCheckBox>(w, "1047")->click();
        // Clearing the box switches to scale mode 2, which is saved as bAspectRatio 0.
        EXPECT_EQ(flash->ScaleMode(), 2);
        auto* picker = modal::Child<ColorPickerButton>(w, "1164");
        picker->SetColor(QColor(0, 0, 128));
        emit picker->ColorChanged(QColor(0, 0, 128));
        // The picked 0,0,128 reaches the control as 0x000080.
        EXPECT_EQ(flash->BackgroundColor(), 0x000080u);
        modal::Child<QSpinBox>(w, "1033")->setValue(200);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "200");

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strWebSite, other); // as chosen, letter case kept
    EXPECT_EQ(zone[0].strBgColor, (Rgb{0, 0, 128}));
    EXPECT_EQ(zone[0].bAspectRatio, 0);
    EXPECT_EQ(zone[0].iDuration, 200);
    EXPECT_EQ(zone[0].strContentName, "Intro");
    EXPECT_EQ(zone[0].strContentType, "7");
}

// A "99" row opens the same editor in Power Point mode: its caption, no movie controls, and the stored
// package playing through the PPTX source filter a second after it opens. Cancel keeps the item.
TEST_F(FlashItems, PowerPointItemPlaysItsPresentationAndIsEditedAndSaved)
{
    // A red picture made for the package's first slide.
    const std::filesystem::path red = base.Path() / "red.png";
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(red.string())));
    const std::string package = (base.Path() / "Shows" / "Deck.pptx").string();
    std::filesystem::create_directories(base.Path() / "Shows");
    // RunFresh runs the Pelodex calls in a fresh process and collects each call's return code. A
    // false result means the run itself failed.
    const auto codes = RunFresh([&](std::vector<int>& r) {
        r.push_back(AddImage(0, red.c_str()));
        r.push_back(SetBgColor(0, 255, 255, 0));
        r.push_back(SetSlideDelay(0, 60));
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes);
    // Every return code must be PELODEX_OK, compared as a whole vector of the same length.
    ASSERT_EQ(*codes, std::vector<int>(codes->size(), PELODEX_OK));
    SaveSchedule({FlashItem("99", "Deck", package)});
    auto dlg = OpenSchedule();

    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedFlash*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(w->windowTitle(), "Power point");
        // No Flash control exists in Power Point mode.
        EXPECT_EQ(editor->FlashControl(), nullptr);
        // The colour, quality, aspect and the remaining movie control are all hidden.
        for (const char* id : {"1164", "1165", "1047", "1166"})
            EXPECT_FALSE(modal::Child<QWidget>(w, id)->isVisible()) << id;
        EXPECT_TRUE(editor->PresentationArea()->isVisible());
        // The package is not opened at once. It opens once, within five seconds.
        EXPECT_EQ(editor->PresentationOpens(), 0);
        ASSERT_TRUE(screentest::waitUntil([&] { return editor->PresentationOpens() == 1; }, 5000));
        EXPECT_TRUE(editor->PresentationRunning());
        QImage shot;
        const bool shown = screentest::waitUntil(
            [&] {
                shot = Shot(editor->PresentationArea());
                return screentest::IsColour(shot.pixel(shot.width() / 2, shot.height() / 2), 255, 0, 0);
            },
            20000);
        // On failure, the middle pixel last grabbed is printed in hex.
        EXPECT_TRUE(shown) << std::hex << shot.pixel(shot.width() / 2, shot.height() / 2);
        GrabScreen(w, "item_editor_powerpoint");
        modal::Child<QSpinBox>(w, "1033")->setValue(75);
        // This button closes the editor without taking the changed 75: the row still shows 120.
        modal::Child<QPushButton>(w, "1121")->click();
    });
    ClickRow(dlg->ItemList(), 0);
    // Edit on the Schedule dialog opens the marked row 0 with no double click.
    modal::Child<QPushButton>(dlg.get(), "1079")->click();
    ASSERT_TRUE(opened);
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "120");

    // Edited again: a file that is no package is kept without a preview; the duration changes.
    opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedFlash*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        // A plain text file offered as the package, which the editor stores without playing.
        chosenFile = (base.Path() / "Shows" / "notes.txt").string();
        std::ofstream(chosenFile) << "not a package";
        modal::Child<QPushButton>(w, "1156")->click();
        EXPECT_EQ(lastFilter, "Power Point(*.pptx )|*.pptx|ALL files(*.*)|*.*||");
        // A file that is not a package starts no presentation.
        EXPECT_FALSE(editor->PresentationRunning());
        modal::Child<QSpinBox>(w, "1033")->setValue(75);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    // The row is still marked, so Edit opens it again.
    modal::Child<QPushButton>(dlg.get(), "1079")->click();
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].iDuration, 75);
    EXPECT_EQ(zone[0].strWebSite, chosenFile);
    EXPECT_EQ(zone[0].strContentType, "99");
    // What Power Point mode hides is kept as stored.
    EXPECT_EQ(zone[0].strBgColor, (Rgb{255, 255, 0}));
    EXPECT_EQ(zone[0].bAspectRatio, 1);
}

// ---- Every editor ----

// Every editor opened on a stored item and closed with OK, nothing touched, stores the item exactly as it
// was: positions of 0 and values beyond the arrows' ranges, list indexes the lists lack, a face this
// computer lacks, a size the list lacks, a channel the content lacks, a duration above 9999 seconds.
TEST_F(TvItemEditors, OkWithoutAChangeKeepsEveryStoredValue)
{
    // A banner item, text ("1") or RSS text ("9"), whose stored values lie outside what the
    // editor's lists and arrows cover.
    const auto banner = [](const std::string& code) {
        ScheduleEntry e;
        e.strContentType = code;
        e.strContentName = code == "1" ? "Text" : "Ticker";
        e.iDuration = 20;
        e.strText = code == "1" ? "Hello" : "";
        e.strWebSite = code == "9" ? "http://127.0.0.1:9/feed.xml" : "";
        e.strFontName = "Face This Computer Lacks";
        e.strFontSize = "13";
        e.bSelectBgColor = 1;
        e.strBgColor = Rgb{1, 2, 3};
        e.strFgColor = Rgb{250, 251, 252};
        e.iQueX = 0;
        // 0 for the text item and 2500 for the ticker: one position at the bottom of the range and
        // one above it.
        e.iTextTopPos = code == "1" ? 0 : 2500;
        e.iTextScrollPixel = 0;
        e.iDelay = 0;
        e.iLang = 5;
        e.iTextDirection = 9;
        e.iTextBehavior = 9;
        e.iImageEffect = 500; // feed items
        e.iQueY = 7;          // show mode
        return e;
    };
    ScheduleEntry clock;
    clock.strContentType = "4";
    clock.strContentName = "Clock";
    // A duration of 0, below the arrows' lowest value.
    clock.iDuration = 0;
    clock.strFontName = "Face This Computer Lacks";
    clock.strFontSize = "13";
    clock.bSelectBgColor = 1;
    clock.iDigLeftPos = 0;
    clock.iDigTopPos = 150;
    clock.bDigClockTime = 1;
    ScheduleEntry image;
    image.strContentType = "0";
    image.strContentName = "Poster";
    image.iDuration = 0;
    image.strFgPic = "/media/poster.png";
    image.bSelectBgColor = 1;
    image.iImageEffect = 3; // CheckerBoard, with its delay list
    image.iImageEffect1 = 9;
    image.iImageEffect2 = 1;
    image.iImageEffect3 = 1;
    image.iDelay = 3;
    // CheckerBoard delays the list (1 to 4) lacks: shown as they are, kept through OK.
    ScheduleEntry longDelay = image;
    longDelay.strContentName = "Slow poster";
    longDelay.iDelay = 5;
    ScheduleEntry noDelay = image;
    noDelay.strContentName = "Quick poster";
    noDelay.iDelay = 0;
    ScheduleEntry plainImage = image; // an effect without the delay list: the stored delay stays
    plainImage.strContentName = "Plain poster";
    plainImage.iImageEffect = 0;
    // -1, a delay no list shows, on an effect without the delay list.
    plainImage.iDelay = -1;
    ScheduleEntry web;
    web.strContentType = "5";
    web.strContentName = "Site";
    web.iDuration = 30;
    web.iScrollType = 7;
    web.iDelay = 5;
    web.bAutoCycle = 1;
    ScheduleEntry feeder;
    feeder.strContentType = "8";
    feeder.strContentName = "Feed";
    feeder.iDuration = 30;
    feeder.iImageEffect = 20000;
    feeder.iScrollType = 2; // a button the editor hides
    feeder.strFontName = "Face This Computer Lacks";
    feeder.strFontSize = "13";
    ScheduleEntry flash = FlashItem("7", "Intro", "/media/intro.swf");
    // 12000 seconds, above the 9999 the duration box allows.
    flash.iDuration = 12000;
    ScheduleEntry video;
    video.strContentType = "2";
    video.strContentName = "Film";
    video.iDuration = 0;
    video.strVideoFile = "/media/film.mp4";
    video.bMute = 1;
    video.bAutoCycle = 1;
    ScheduleEntry tv = Tv(capture::kTestPatternName, "99");
    // Input 5 and standard 40 are values the device's lists lack.
    tv.iVideoInput = 5;
    tv.iVideoStand = 40;
    tv.iDuration = 0;

    const std::vector<ScheduleEntry> items = {banner("1"), banner("9"), clock,  image, longDelay, noDelay,
                                              plainImage,  web,         feeder, flash, video,     tv};
    // The slot ends at 13:00. The twelve durations sum to 12,100 s, and eleven one-second gaps put
    // the last start 12,111 s after 08:00, about 11:21:51. The default 09:00 end would leave only
    // 3,600 s.
    SaveSchedule(items, At(13));
    // `before` is read back from the file, so it is compared with the reload in the same stored
    // form.
    ScheduleSlotMap stored;
    CDatabaseHelper().LoadSchedule("Items", stored);
    ASSERT_EQ(stored.size(), 1u);
    const SortedScheduleEntryArray before = stored.begin()->second->zoneItems[0];
    ASSERT_EQ(before.GetSize(), static_cast<int>(items.size()));

    auto dlg = OpenSchedule();
    for (int row = 0; row < before.GetSize(); ++row) {
        SCOPED_TRACE("type code " + before[row].strContentType);
        bool opened = false;
        modal::OnNext([&](QWidget* w) {
            opened = true;
            // For CheckerBoard picture rows, the delay shows as stored: as the current entry when
            // the list has it, else as the placeholder. The delays 5 and 0 therefore show through
            // the placeholder.
            if (before[row].strContentType == "0" && before[row].iImageEffect == 3) {
                auto* delays = modal::Child<QComboBox>(w, "1033");
                const QString shown = delays->currentIndex() >= 0 ? delays->currentText() : delays->placeholderText();
                EXPECT_EQ(shown.toStdString(), std::to_string(before[row].iDelay));
            }
            // The RSS Feeder editor is closed with the button named "1", the others with "1112".
            modal::Child<QPushButton>(w, before[row].strContentType == "8" ? "1" : "1112")->click();
            // A window still visible means the editor refused OK, and the prompt's last text says
            // why.
            EXPECT_FALSE(w->isVisible()) << prompt.LastText();
        });
        DoubleClickRow(dlg->ItemList(), row);
        ASSERT_TRUE(opened);
    }
    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), before.GetSize());
    // Each reloaded item must be identical to its stored form, field for field.
    for (int i = 0; i < zone.GetSize(); ++i)
        EXPECT_TRUE(zone[i].IsIdentical(before[i])) << "type code " << before[i].strContentType;
}

} // namespace
