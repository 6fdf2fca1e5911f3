// The zone-item editors opened from the Schedule dialog: a saved schedule is loaded, an item is opened
// by double click or Edit, a field changed, the schedule saved, and the file read back.
#include "CDatabaseHelper.h"
#include "DataContext.h"
#include "Prompt.h"
#include "CDlgSchedBanner.h"
#include "CDlgSchedClock.h"
#include "CDlgSchedImage.h"
#include "CDlgSchedule.h"
#include "ColorPickerButton.h"
#include "ModalDialogs.h"
#include "ScheduleDialogDatabase.h"
#include "StripedListCtrl.h"
#include "ItemEditorsFixture.h"
#include "TempBaseFolder.h"

#include <QCheckBox>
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
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

TEST_F(ItemEditors, ImageItemIsEditedAndSaved)
{
    SaveSchedule({Picture("Poster"), Picture("Menu")});
    auto dlg = OpenSchedule();
    ASSERT_EQ(dlg->ItemList()->RowCount(), 2);
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedImage*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        modal::Grab(w, "item_editor_image");
        // The item as stored: its pictures, its effect with the parameters, its times.
        EXPECT_EQ(modal::Child<QLabel>(w, "1013")->text(), "/media/poster.png");
        EXPECT_TRUE(modal::Child<QRadioButton>(w, "1015")->isChecked());
        EXPECT_EQ(modal::Child<QComboBox>(w, "1020")->currentIndex(), 1);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1030")->currentIndex(), 2);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1031")->currentIndex(), 1);
        EXPECT_EQ(modal::Child<QDateTimeEdit>(w, "1071")->dateTime().time(), QTime(8, 1, 1));
        EXPECT_FALSE(modal::Child<QDateTimeEdit>(w, "1072")->isEnabled());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(editor->PagePath()))); // written, shown on Preview
        // Picture chosen without a file: refused, the editor stays.
        modal::Child<QRadioButton>(w, "1014")->click();
        modal::Child<QPushButton>(w, "1112")->click();
        EXPECT_EQ(prompt.LastText(), "Please input background image file!");
        EXPECT_TRUE(w->isVisible());
        modal::Child<QRadioButton>(w, "1015")->click();
        modal::Child<QSpinBox>(w, "1024")->setValue(90);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 1);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base.Str() + "/temp.htm")));
    EXPECT_EQ(dlg->ItemList()->ItemText(1, 4), "90");
    EXPECT_EQ(dlg->ItemList()->SelectionMark(), 1);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 2);
    EXPECT_EQ(zone[1].strContentName, "Menu");
    EXPECT_EQ(zone[1].iDuration, 90);
    EXPECT_EQ(zone[1].StartFromParts().ToDateText(), At(8, 1, 1).ToDateText());
    EXPECT_EQ(zone[1].EndFromParts().ToDateText(), At(8, 2, 31).ToDateText());
    EXPECT_EQ(dlg->ItemList()->ItemText(1, 1), "2026/03/02 08:02:31");
    EXPECT_EQ(zone[1].iImageEffect1, 2);
    EXPECT_EQ(zone[1].bSelectBgColor, 1);
    EXPECT_EQ(zone[1].strBgColor, (Rgb{0, 0, 128}));
}

// An edit that would pass the slot end is refused with its message and the item stays.
TEST_F(ItemEditors, AnEditPastTheSlotIsRefused)
{
    SaveSchedule({Picture("Poster")});
    auto dlg = OpenSchedule();
    ClickRow(dlg->ItemList(), 0);
    modal::OnNext([&](QWidget* w) {
        modal::Child<QSpinBox>(w, "1024")->setValue(3601);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    modal::Child<QPushButton>(dlg.get(), "1079")->click();
    EXPECT_EQ(prompt.LastText(), "Input Time invalid!");
    EXPECT_EQ(dlg->ItemList()->ItemText(0, 4), "60");
}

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

TEST_F(ItemEditors, TextItemIsEditedAndSaved)
{
    SaveSchedule({Banner("1", "Hello")});
    auto dlg = OpenSchedule();
    const std::string longText(300, 'x');
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgSchedText*>(w);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(modal::Child<QPlainTextEdit>(w, "1060")->toPlainText(), "Welcome");
        auto* sizes = modal::Child<QComboBox>(w, "1055");
        EXPECT_EQ(sizes->count(), 54);
        EXPECT_EQ(sizes->currentText(), "8");
        EXPECT_EQ(modal::Child<QComboBox>(w, "1057")->currentIndex(), 1);
        EXPECT_EQ(modal::Child<QComboBox>(w, "1031")->currentIndex(), 2);
        EXPECT_EQ(modal::Child<QSpinBox>(w, "1069")->value(), 20);
        // Bold with underline previews as underline.
        modal::Child<QPushButton>(w, "1062")->setChecked(true);
        modal::Child<QPushButton>(w, "1064")->setChecked(true);
        modal::Child<QPushButton>(w, "1051")->click();
        EXPECT_EQ(editor->LastPreview().fontStyle, 4);
        EXPECT_EQ(editor->LastPreview().text, "Welcome");
        modal::Grab(w, "item_editor_text");
        modal::Child<QPlainTextEdit>(w, "1060")->setPlainText(QString::fromStdString(longText));
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(prompt.LastText(), "The Text larger than 255 character, the text will truncate");

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strText, longText.substr(0, 255));
    EXPECT_EQ(zone[0].bFontBold, 1);
    EXPECT_EQ(zone[0].bFontUnderLine, 1);
    EXPECT_EQ(zone[0].strFontSize, "8");
    EXPECT_EQ(zone[0].iLang, 1);
    EXPECT_EQ(zone[0].strFgColor, (Rgb{255, 255, 0}));
}

TEST_F(ItemEditors, RssTextItemKeepsItsBehaviourAndTakesATypedAddress)
{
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
        EXPECT_EQ(behaviour->currentIndex(), -1); // "Stay" is not offered here
        modal::Child<QComboBox>(w, "1118")->setEditText(feed);
        QSignalSpy done(editor, &CDlgSchedBanner::PreviewDone);
        modal::Child<QPushButton>(w, "1051")->click();
        ASSERT_TRUE(done.wait(10000));
        EXPECT_TRUE(done.first().first().toBool()) << prompt.LastText();
        EXPECT_NE(editor->LastPreview().text.find("Second"), std::string::npos) << editor->LastPreview().text;
        modal::Grab(w, "item_editor_rss_text");
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].strWebSite, feed.toStdString());
    EXPECT_EQ(zone[0].iLang, 1); // kept, not replaced by "none"
    EXPECT_EQ(zone[0].iQueY, 1);
    EXPECT_EQ(zone[0].iImageEffect, 5);
}

TEST_F(ItemEditors, ClockItemIsEditedAndSaved)
{
    ScheduleEntry e;
    e.strContentType = "4";
    e.strContentName = "Clock";
    e.iDuration = 45;
    e.strFontName = "arial"; // a face the list has, in other letter case
    e.strFontSize = "13";    // not in the list: the first size is shown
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
        EXPECT_EQ(sizes->count(), 49);
        EXPECT_EQ(sizes->currentText(), "8");
        EXPECT_TRUE(modal::Child<QComboBox>(w, "1054")->currentText().startsWith("Arial", Qt::CaseInsensitive));
        EXPECT_TRUE(modal::Child<QRadioButton>(w, "1014")->isChecked());
        EXPECT_FALSE(modal::Child<ColorPickerButton>(w, "1019")->isEnabled());
        modal::Grab(w, "item_editor_clock");
        // Color clears the picture path; the week is shown from now on.
        modal::Child<QRadioButton>(w, "1015")->click();
        EXPECT_TRUE(modal::Child<QLabel>(w, "1016")->text().isEmpty());
        modal::Child<QCheckBox>(w, "1050")->setChecked(true);
        modal::Child<QPushButton>(w, "1112")->click();
    });
    DoubleClickRow(dlg->ItemList(), 0);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base.Str() + "/temp.htm")));

    const SortedScheduleEntryArray zone = SaveAndReload(*dlg);
    ASSERT_EQ(zone.GetSize(), 1);
    EXPECT_EQ(zone[0].bDigClockWeek, 1);
    EXPECT_EQ(zone[0].bDigClockTime, 1);
    EXPECT_EQ(zone[0].bSelectBgColor, 1);
    EXPECT_EQ(zone[0].strBgPic, "");
    EXPECT_EQ(zone[0].strFontSize, "8");
    EXPECT_EQ(zone[0].iDigTopPos, 20);
}

} // namespace
