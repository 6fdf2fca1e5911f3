// The Schedule dialog driven headless: slots through the layout picker, items through the content
// picker, saving read back by the schedule reader, the messages of its rules, and the preview of the
// marked slot to a test player.
#include "CDatabaseHelper.h"
#include "CDlgLayoutList.h"
#include "CDlgContentList.h"
#include "CDlgSchedule.h"
#include "CPreviewGrid.h"
#include "CommandCodes.h"
#include "CommandReceiver.h"
#include "LayoutCanvasPainter.h"
#include "LayoutEditModel.h"
#include "ListTexts.h"
#include "CWindowBitmap.h"
#include "KeyboardTyping.h"
#include "ModalDialogs.h"
#include "PlayerLauncher.h"
#include "RuntimeFolder.h"
#include "SchedulePreview.h"
#include "StringTable.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Records each start request as the program followed by a space and its first argument (or nothing
// when there is none). It reports success without starting anything.
class FakeLauncher : public PlayerLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string&,
               std::string*) override
    {
        started.push_back(program + " " + (arguments.empty() ? std::string() : arguments[0]));
        return true;
    }
    std::vector<std::string> started;
};

// A player stand-in: the "VantrelClass" window on a thread of its own, recording what it is sent.
class TestPlayer {
public:
    // One received command: its code, the partition id, the picture and text fields, and the zone
    // rect.
    struct Got {
        uint32_t code;
        int zone;
        std::string picture;
        std::string text;
        ZoneRect rect;
    };

    // m_home lives on m_thread, so the lambda runs there: the receiver is created, given its
    // handler and opened on the player thread. BlockingQueuedConnection makes the constructor wait
    // for all that, so IsOpen is meaningful as soon as it returns.
    TestPlayer()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_receiver = new CommandReceiver(kPlayerWindowClass);
                // The handler runs on the player thread while Received is called from the test
                // thread, hence the mutex around m_got.
                m_receiver->SetCommandHandler([this](uint32_t code, const CommandRecordView& r) {
                    std::lock_guard lock(m_mutex);
                    m_got.push_back({code, r.PartitionId(), r.Text(field::Picture), r.Text(field::Text), r.Zone()});
                });
                m_open = m_receiver->Open();
            },
            Qt::BlockingQueuedConnection);
    }
    // The receiver is deleted on its own thread before that thread is told to quit. A blocking
    // call queued after quit would wait on an event loop that no longer runs.
    ~TestPlayer()
    {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_receiver; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool IsOpen() const { return m_open; }
    // Hands out a copy taken under the lock, so the caller can read it while more commands arrive.
    std::vector<Got> Received()
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }

private:
    QThread m_thread;
    QObject m_home;
    CommandReceiver* m_receiver = nullptr;
    bool m_open = false;
    std::mutex m_mutex;
    std::vector<Got> m_got;
};

struct ScheduleDialog : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    // The clock is fixed at 2026-03-02 07:30, the same date At uses for its times.
    FakeClock clock{DateTime::FromParts(2026, 3, 2, 7, 30, 0)};
    QTemporaryDir ipcDir;

    void SetUp() override
    {
        ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
        // The data context uses the temporary base folder, the scripted prompt that records and
        // answers questions, and the fixed clock.
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        MakeLayout("Two Zones", {{0, 0, 800, 600}, {0, 600, 800, 768}}, 1024, 768);
        MakeLayout("Four Zones", {{0, 0, 512, 384}, {512, 0, 1024, 384}, {0, 384, 512, 768}, {512, 384, 1024, 768}},
                   1024, 768);
        // Poster is a picture content of 1200 s with effect 3, so it fills 20 minutes of a slot.
        ImageContent poster;
        poster.name = "Poster";
        poster.desc = "Spring poster";
        poster.fgPic = "/media/poster.png";
        poster.effect = 3;
        poster.selectBgColor = true;
        poster.duration_s = 1200;
        CDatabaseHelper().SaveImageContent(poster);
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    // Saves a layout record whose zone i+1 takes edges i, builds its zone id sequence, and marks
    // the second zone top-most. The same record is then rendered through LayoutEditModel and saved
    // at the layout picture path the database helper gives, so the picker and the dialog's
    // thumbnail have an image. A failed save ends the call through ASSERT.
    static void MakeLayout(const std::string& name, const std::vector<LayoutZoneEdges>& zones, int w, int h)
    {
        LayoutRecord rec;
        rec.strLayoutName = name;
        rec.iScreenWidth = w;
        rec.iScreenHeight = h;
        LayoutEditModel model(w, h);
        for (size_t i = 0; i < zones.size(); ++i) {
            rec.zones[i] = zones[i];
            rec.strSeq += ZoneIdOf(static_cast<int>(i + 1));
        }
        rec.iNoOfParition = static_cast<int>(zones.size());
        rec.bTopMost[1] = 1;
        model.LoadPreset(rec);
        ASSERT_TRUE(CDatabaseHelper().SaveLayout(rec));
        CWindowBitmap picture;
        picture.Capture(layoutcanvas::Render(model));
        ASSERT_TRUE(picture.SaveBitmapFile(CDatabaseHelper().LayoutPicturePath(name)));
    }

    // Answers the layout picker by pressing the layout of that caption and OK.
    static void PickLayout(const std::string& caption)
    {
        // OnNext answers the next modal window, so PickLayout must be called before the click that
        // opens the picker. Every grid item with that caption is clicked before the button is
        // pressed.
        modal::OnNext([caption](QWidget* w) {
            auto* picker = qobject_cast<CDlgLayoutList*>(w);
            ASSERT_NE(picker, nullptr);
            CPreviewGrid* grid = picker->Grid();
            for (int i = 0; i < grid->ItemCount(); ++i)
                if (grid->GetItemCaption(i) == caption)
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(i).center());
            modal::Child<QPushButton>(w, "1038")->click();
        });
    }
    // Answers the content picker by marking the row of that name and pressing OK.
    static void PickContent(const std::string& name)
    {
        // The selection is cleared first, so only rows of that name are selected when the button
        // is pressed.
        modal::OnNext([name](QWidget* w) {
            auto* picker = qobject_cast<CDlgContentList*>(w);
            ASSERT_NE(picker, nullptr);
            StripedListCtrl* rows = picker->List();
            rows->clearSelection();
            for (int r = 0; r < rows->RowCount(); ++r)
                if (rows->ItemText(r, 0) == name)
                    rows->SelectRow(r);
            modal::Child<QPushButton>(w, "1038")->click();
        });
    }
    static void Click(QWidget* w, const char* id) { modal::Child<QPushButton>(w, id)->click(); }
    // Times fall on the fixed clock's date, 2026-03-02.
    static DateTime At(int h, int m = 0, int s = 0) { return DateTime::FromParts(2026, 3, 2, h, m, s); }

    // One slot of two zones, a picture in zone 1 and the sample text in zone 2.
    void BuildWeek(CDlgSchedule& dlg)
    {
        // Each picker is answered before the click that opens it. setCurrentIndex does not emit
        // activated, so the test emits it itself to make the dialog list zone 2. The last prompt
        // text is printed if zone 2 did not get its item.
        dlg.Initialise();
        modal::Child<QLineEdit>(&dlg, "1028")->setText("Week");
        modal::Child<QLineEdit>(&dlg, "1011")->setText("Opening week");
        dlg.SetSlotRangeByOperator(At(8), At(9));
        PickLayout("Two Zones");
        Click(&dlg, "1033");
        ASSERT_EQ(dlg.SlotList()->RowCount(), 1);
        PickContent("Poster");
        Click(&dlg, "1077");
        dlg.ZoneCombo()->setCurrentIndex(1);
        emit dlg.ZoneCombo()->activated(1);
        PickContent("Welcome Message");
        Click(&dlg, "1077");
        ASSERT_EQ(dlg.ItemList()->RowCount(), 1) << prompt.LastText();
    }
};

TEST_F(ScheduleDialog, ApplyAndOkWriteAScheduleTheReaderLoadsBackEqual)
{
    CDlgSchedule dlg;
    BuildWeek(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(modal::Child<QLabel>(&dlg, "1081")->text(), "Two Zones");
    EXPECT_TRUE(dlg.LayoutPicture()->HasThumbnail());
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 2), "Welcome Message");
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 0), "2026/03/02 08:00:00");
    modal::Grab(&dlg, "schedule_dialog");

    // Apply writes without closing the dialog or asking anything. The schedule read back must then
    // match the dialog's map slot by slot and, across all twelve zones, item by item.
    Click(&dlg, "1068"); // Apply
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    ScheduleSlotMap loaded;
    CDatabaseHelper().LoadSchedule("Week", loaded);
    const ScheduleSlotMap& mine = dlg.Model().SlotMap();
    ASSERT_EQ(loaded.size(), mine.size());
    for (const auto& [key, slot] : mine) {
        ASSERT_TRUE(loaded.count(key)) << key;
        const ScheduleTimeSlot& back = *loaded.at(key);
        EXPECT_EQ(back.strLayoutName, slot->strLayoutName);
        EXPECT_EQ(back.iNoOfParition, 2);
        EXPECT_EQ(back.GetZoneRect(2), (ZoneRect{0, 600, 800, 768}));
        EXPECT_EQ(back.bTopMost, slot->bTopMost);
        EXPECT_EQ(back.StartFromParts(), At(8));
        EXPECT_EQ(back.EndFromParts(), At(9));
        for (int z = 0; z < 12; ++z) {
            const auto& a = slot->zoneItems[static_cast<size_t>(z)];
            const auto& b = back.zoneItems[static_cast<size_t>(z)];
            ASSERT_EQ(a.GetSize(), b.GetSize()) << "zone " << z + 1;
            for (int i = 0; i < a.GetSize(); ++i) {
                EXPECT_EQ(b[i].strContentName, a[i].strContentName);
                EXPECT_EQ(b[i].strContentType, a[i].strContentType);
                EXPECT_EQ(b[i].StartFromParts(), a[i].StartFromParts());
                EXPECT_EQ(b[i].EndFromParts(), a[i].EndFromParts());
                EXPECT_EQ(b[i].iDuration, a[i].iDuration);
                // Zone index z holds items whose partition id is z + 1.
                EXPECT_EQ(b[i].iParitionID, z + 1);
                EXPECT_EQ(b[i].strFgPic, a[i].strFgPic);
                EXPECT_EQ(b[i].strText, a[i].strText);
                EXPECT_EQ(b[i].iDelay, a[i].iDelay);
                EXPECT_EQ(b[i].strKey, key);
            }
        }
    }
    const auto& zone1 = loaded.begin()->second->zoneItems[0];
    ASSERT_EQ(zone1.GetSize(), 1);
    EXPECT_EQ(zone1[0].iDelay, 1); // a CheckerBoard picture
    // Poster's 1200 s from 08:00 end at 08:20, inside the 08:00-09:00 slot.
    EXPECT_EQ(zone1[0].EndFromParts(), At(8, 20));
    EXPECT_FALSE(loaded.begin()->second->zoneItems[1][0].strText.empty());

    // The schedule list row carries the description and a master range equal to the one slot's
    // range.
    const auto rows = CDatabaseHelper().LoadScheduleList();
    const auto week = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.strScheduleName == "Week"; });
    ASSERT_NE(week, rows.end());
    EXPECT_EQ(week->strDesc, "Opening week");
    EXPECT_EQ(week->strMasterStart, "2026/03/02 08:00:00");
    EXPECT_EQ(week->strMasterEnd, "2026/03/02 09:00:00");

    // OK over the same name asks first, then writes and closes.
    prompt.Queue(PromptAnswer::Yes);
    // The Yes must be queued before the click, because the question is asked during it.
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Reopened for editing, the dialog lists the slot and shows its first zone.
    CDlgSchedule again;
    ScheduleSlotMap stored;
    CDatabaseHelper().LoadSchedule("Week", stored);
    // The stored slots, the not-new flag and the name are set before Initialise, which fills the
    // controls from them.
    again.SetSlots(std::move(stored));
    again.m_bNewSchedule = 0;
    again.m_strScheduleName = "Week";
    again.Initialise();
    EXPECT_EQ(modal::Child<QLineEdit>(&again, "1028")->text(), "Week");
    ASSERT_EQ(again.SlotList()->RowCount(), 1);
    EXPECT_EQ(again.ZoneCombo()->count(), 2);
    ASSERT_EQ(again.ItemList()->RowCount(), 1);
    EXPECT_EQ(again.ItemList()->ItemText(0, 2), "Poster");
    EXPECT_EQ(again.ItemList()->ItemText(0, 3), "Spring poster"); // from the library: the file holds none
}

TEST_F(ScheduleDialog, TheRulesAnswerWithTheirMessages)
{
    CDlgSchedule dlg;
    // Right after Initialise no slot exists. Each click below tests one rule and reads the message
    // the scripted prompt received.
    dlg.Initialise();
    // Save without slots, then without a name.
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "The Schedule cannot empty!");
    // An item needs a slot.
    Click(&dlg, "1077");
    EXPECT_EQ(prompt.LastText(), "Please select schedule start time and end time first!");
    // Both pickers at midnight: not a range.
    Click(&dlg, "1033");
    EXPECT_EQ(prompt.LastText(), "Start Time and End Time not valid");

    dlg.SetSlotRangeByOperator(At(8), At(9));
    PickLayout("Two Zones");
    Click(&dlg, "1033");
    ASSERT_EQ(dlg.SlotList()->RowCount(), 1);
    // Touching ranges are refused; the layout label stays until a picker changes.
    dlg.SetSlotRangeByOperator(At(9), At(10));
    EXPECT_TRUE(modal::Child<QLabel>(&dlg, "1081")->text().isEmpty());
    PickLayout("Four Zones");
    Click(&dlg, "1033");
    EXPECT_EQ(prompt.LastText(), "start time or end time overlap!");
    EXPECT_EQ(dlg.SlotList()->RowCount(), 1);
    // 06:00-07:00 ends an hour before the 08:00 slot, so it is added and listed first.
    dlg.SetSlotRangeByOperator(At(6), At(7));
    PickLayout("Four Zones");
    Click(&dlg, "1033");
    ASSERT_EQ(dlg.SlotList()->RowCount(), 2);
    EXPECT_EQ(dlg.SlotList()->ItemText(0, 2), "Four Zones"); // listed in start order
    EXPECT_EQ(dlg.ZoneCombo()->count(), 4);

    // A full zone refuses a content item.
    for (int i = 0; i < 4; ++i) {
        // Clearing each round means the last text can only come from the refused fourth add.
        prompt.Clear();
        PickContent("Poster");
        Click(&dlg, "1077");
    }
    EXPECT_EQ(prompt.LastText(), "The Range of time is invalid!");
    EXPECT_EQ(dlg.ItemList()->RowCount(), 3); // 06:00, 06:20:01, 06:40:02 - 07:00:00

    prompt.Clear();
    // With slots in place, saving now stops at the empty name field.
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Please input schedule name!");
    modal::Child<QLineEdit>(&dlg, "1028")->setText("a/b");
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), LoadResString(ScheduleDialogModel::kIdsBadScheduleName));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The field holds at most 50 characters, the same length the model cuts a name to.
    EXPECT_EQ(modal::Child<QLineEdit>(&dlg, "1028")->maxLength(), 50);

    // Deleting the marked slot after the question empties the item list and the layout label.
    dlg.SlotList()->setFocus();
    prompt.Queue(PromptAnswer::Yes);
    // The slot list has the focus, and the marked slot is the 06:00 one added last, so the 08:00
    // slot is the one left.
    dlg.OnDeleteSlot();
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete one item?");
    EXPECT_EQ(dlg.SlotList()->RowCount(), 1);
    EXPECT_EQ(dlg.ItemList()->RowCount(), 0);
    EXPECT_TRUE(modal::Child<QLabel>(&dlg, "1081")->text().isEmpty());
}

// The time-slot and item lists show their titles, dates, layout names and item names whole beside one
// another in the manager's list font; a text the screen still cuts shows whole as its cell's tooltip.
TEST_F(ScheduleDialog, TheListsShowTheirTitlesAndTextsWhole)
{
    // Two long layout names widen the layout column. The list font is set before Initialise, so
    // the rows are laid out in it.
    MakeLayout("Main and Banner", {{0, 0, 1024, 600}, {0, 600, 1024, 768}}, 1024, 768);
    MakeLayout("Three Across the Lobby", {{0, 0, 341, 768}, {341, 0, 682, 768}, {682, 0, 1024, 768}}, 1024, 768);
    CDlgSchedule dlg;
    for (StripedListCtrl* list : {dlg.SlotList(), dlg.ItemList()}) {
        QFont font(QStringLiteral("Arial")); // as the manager sets its lists' font
        font.setPointSize(12);
        list->setFont(font);
    }
    dlg.Initialise();
    modal::Child<QLineEdit>(&dlg, "1028")->setText("Lobby");
    dlg.SetSlotRangeByOperator(At(8), At(9));
    PickLayout("Main and Banner");
    Click(&dlg, "1033");
    dlg.SetSlotRangeByOperator(At(9, 30), At(18, 30));
    PickLayout("Three Across the Lobby");
    Click(&dlg, "1033");
    ASSERT_EQ(dlg.SlotList()->RowCount(), 2) << prompt.LastText();
    PickContent("Poster");
    Click(&dlg, "1077");
    ASSERT_EQ(dlg.ItemList()->RowCount(), 1) << prompt.LastText();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QApplication::processEvents();
    modal::Grab(&dlg, "schedule_dialog_lists");
    EXPECT_EQ(dlg.SlotList()->ItemText(1, 2), "Three Across the Lobby");
    // CutTexts lists the texts the screen still cuts, and both lists must have none.
    EXPECT_EQ(listtexts::CutTexts(*dlg.SlotList()), std::vector<std::string>{});
    EXPECT_EQ(listtexts::CutTexts(*dlg.ItemList()), std::vector<std::string>{});
}

TEST_F(ScheduleDialog, EnterAndEscapeDoNotCloseIt)
{
    CDlgSchedule dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // Neither key closes the dialog; it is still shown after both.
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ScheduleDialog, AChangedSlotTimeHidesEditWithoutMovingAddOrDelete)
{
    CDlgSchedule dlg;
    BuildWeek(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // In this dialog, "1038" is the Edit button of the slot row.
    auto* edit = modal::Child<QPushButton>(&dlg, "1038");
    auto* add = modal::Child<QPushButton>(&dlg, "1033");
    auto* remove = modal::Child<QPushButton>(&dlg, "1035");
    ASSERT_TRUE(edit->isVisible());
    const QRect addBefore = add->geometry();
    const QRect removeBefore = remove->geometry();
    const QRect slotsBefore = dlg.SlotList()->geometry();
    auto* end = modal::Child<QDateTimeEdit>(&dlg, "1072");
    // Moving the end picker one hour later counts as a slot time change, which hides Edit.
    end->setDateTime(end->dateTime().addSecs(3600));
    QApplication::processEvents();
    ASSERT_FALSE(edit->isVisible());
    // A press where Edit was must not land on Delete.
    EXPECT_EQ(add->geometry(), addBefore);
    EXPECT_EQ(remove->geometry(), removeBefore);
    EXPECT_EQ(dlg.SlotList()->geometry(), slotsBefore);
}

// An item keeps the description it was added with when it is edited and when its zone is listed again.
TEST_F(ScheduleDialog, AnEditedItemKeepsItsDescription)
{
    CDlgSchedule dlg;
    BuildWeek(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.ZoneCombo()->setCurrentIndex(0);
    emit dlg.ZoneCombo()->activated(0);
    ASSERT_EQ(dlg.ItemList()->RowCount(), 1);
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 3), "Spring poster");
    bool opened = false;
    // The handler presses the item editor's "1112" button, so the edit returns the item unchanged.
    // opened proves the editor came up at all.
    modal::OnNext([&](QWidget* w) {
        opened = true;
        Click(w, "1112");
    });
    // A click at the centre of row 0 selects the Poster row before Edit is pressed.
    QTest::mouseClick(dlg.ItemList()->viewport(), Qt::LeftButton, {},
                      dlg.ItemList()->visualItemRect(dlg.ItemList()->topLevelItem(0)).center());
    Click(&dlg, "1079"); // Edit
    ASSERT_TRUE(opened);
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 2), "Poster");
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 3), "Spring poster");
    // Listing zone 2 and then zone 1 again must still show the description.
    dlg.ZoneCombo()->setCurrentIndex(1);
    emit dlg.ZoneCombo()->activated(1);
    dlg.ZoneCombo()->setCurrentIndex(0);
    emit dlg.ZoneCombo()->activated(0);
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 3), "Spring poster");
}

TEST_F(ScheduleDialog, PreviewSendsTheMarkedItemOfEveryZoneToThePlayer)
{
    TestPlayer player;
    ASSERT_TRUE(player.IsOpen());
    FakeLauncher launcher;
    std::vector<int> waits;
    // The preview gets the base folder, the prompt, the recording launcher and a wait function
    // that only records each requested pause in milliseconds.
    PlayerSchedulePreview preview(base.Str(), prompt, launcher, [&](int ms) { waits.push_back(ms); });
    CDlgSchedule dlg;
    dlg.SetPreview(&preview);
    BuildWeek(dlg);
    // A second picture in zone 1; the operator marks the first row, so the first item is sent.
    dlg.ZoneCombo()->setCurrentIndex(0);
    emit dlg.ZoneCombo()->activated(0);
    PickContent("Welcome Message");
    Click(&dlg, "1077");
    ASSERT_EQ(dlg.ItemList()->RowCount(), 2);
    dlg.ItemList()->clearSelection();
    dlg.ItemList()->SelectRow(0);

    Click(&dlg, "1051");
    // Exactly one start request is made, for the player program in the base folder.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], base.Str() + "/Sorvik MyChildProcess");
    EXPECT_TRUE(waits.empty()) << "the player's window was there: no pause";
    const auto got = player.Received();
    // One command goes to each zone. Zone 1 sends the selected first row, the Poster picture, with
    // its rect, and zone 2 sends its text with its rect.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, CMD_SHOW_IMAGE);
    EXPECT_EQ(got[0].zone, 1);
    EXPECT_EQ(got[0].picture, "/media/poster.png");
    EXPECT_EQ(got[0].rect, (ZoneRect{0, 0, 800, 600}));
    EXPECT_EQ(got[1].code, CMD_SHOW_TEXT);
    EXPECT_EQ(got[1].zone, 2);
    EXPECT_EQ(got[1].rect, (ZoneRect{0, 600, 800, 768}));
}

} // namespace

// Times typed whole into the slot's pickers, with their separators as keyboards make them (the Shift
// that ":" needs a key event of its own), make the slot of those times.
TEST_F(ScheduleDialog, ASlotTakesTheTimesTypedWholeIntoItsPickers)
{
    const struct {
        int at; // a character inside the part clicked: 2 the year, 12 the hour
        const char* start;
        const char* end;
        const char* startText;
        const char* endText;
        keyboard::Way way;
    } cases[] = {
        {2, "2026/12/15 22:45:30", "2026/12/15 23:59:00", "2026/12/15 22:45:30", "2026/12/15 23:59:00",
         keyboard::Way::ShiftForColon},
        {12, "06:05:04", "07:08:09", "2026/12/15 06:05:04", "2026/12/15 07:08:09", keyboard::Way::ShiftForBoth},
        {12, "9:5:3", "10:00:00", "2026/12/15 09:05:03", "2026/12/15 10:00:00", keyboard::Way::KeyPad},
        {2, "2026/12/28 19:42:27", "2026/12/28 20:00:00", "2026/12/28 19:42:27", "2026/12/28 20:00:00",
         keyboard::Way::ShiftReleasedFirst},
        {12, "21:45:30", "22:45:30", "2026/12/28 21:45:30", "2026/12/28 22:45:30", keyboard::Way::InputMethod},
    };
    CDlgSchedule dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The window is active in each case, so that the focus moves from field to field as on the screen.
    auto* start = modal::Child<QDateTimeEdit>(&dlg, "1071");
    auto* end = modal::Child<QDateTimeEdit>(&dlg, "1072");
    // The cases run in order on the same pickers. A case that types only a time keeps the date the
    // case before it typed, so case 2's times land on 2026/12/15 and case 5's on 2026/12/28.
    // Single digits such as "9:5:3" come out as 09:05:03.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(keyboard::Name(c.way)) + ": " + c.start);
        dlg.activateWindow(); // back from the layout picker
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // at chooses the part clicked before typing, and way chooses the keys used for the
        // separators.
        keyboard::TypeIntoPicker(start, c.at, QString::fromLatin1(c.start), c.way);
        keyboard::TypeIntoPicker(end, c.at, QString::fromLatin1(c.end), c.way);
        PickLayout("Two Zones");
        // Clearing makes any message from this case's Add fail the check below.
        prompt.Clear();
        QTest::mouseClick(modal::Child<QPushButton>(&dlg, "1033"), Qt::LeftButton); // Add, with the mouse
        EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
        bool found = false;
        // Every case adds a slot, so the rows are searched rather than read at a fixed index for
        // the one showing both typed times.
        for (int r = 0; r < dlg.SlotList()->RowCount(); ++r)
            found =
                found || (dlg.SlotList()->ItemText(r, 0) == c.startText && dlg.SlotList()->ItemText(r, 1) == c.endText);
        EXPECT_TRUE(found) << "pickers show " << start->text().toStdString() << " - " << end->text().toStdString();
    }
}

// A content item of 0 seconds never reaches the zone: the dialog names it and its duration, adds nothing,
// and the next item still starts where it would have.
TEST_F(ScheduleDialog, AnItemOfNoSecondsIsRefusedWithItsNameAndDuration)
{
    ImageContent still;
    still.name = "Still";
    still.fgPic = "/media/still.png";
    still.selectBgColor = true;
    // A duration of 0 seconds is what the rule refuses.
    still.duration_s = 0;
    CDatabaseHelper().SaveImageContent(still);
    CDlgSchedule dlg;
    dlg.Initialise();
    dlg.SetSlotRangeByOperator(At(8), At(9));
    PickLayout("Two Zones");
    Click(&dlg, "1033");
    ASSERT_EQ(dlg.SlotList()->RowCount(), 1);
    prompt.Clear();
    PickContent("Still");
    Click(&dlg, "1077");
    // Exactly one question is asked, and it carries a warning icon.
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.AskedList()[0].text, "The item \"Still\" lasts 0 seconds and cannot be scheduled: an item needs "
                                          "a duration of at least 1 second.");
    EXPECT_EQ(prompt.AskedList()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(dlg.ItemList()->RowCount(), 0);
    PickContent("Poster");
    Click(&dlg, "1077");
    ASSERT_EQ(dlg.ItemList()->RowCount(), 1);
    // The refused item took no time, so Poster starts at the slot start, 08:00:00.
    EXPECT_EQ(dlg.ItemList()->ItemText(0, 0), "2026/03/02 08:00:00");
}
