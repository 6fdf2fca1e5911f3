// The schedule wizard's pages, driven headless: the first page's refusals on Next, the layout page, one
// tab per zone, and a Finish whose content is missing (the message, nothing written, the wizard closes).
#include "CDatabaseHelper.h"
#include "CDlgLayoutList.h"
#include "CDlgSelectZoneSource.h"
#include "CDlgWizSchedulePages.h"
#include "CHarbeckApp.h"
#include "CPreviewGrid.h"
#include "CWizardSchedule.h"
#include "KeyboardTyping.h"
#include "ModalDialogs.h"
#include "TempBaseFolder.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The prompt answers Ok unless a test queues other answers. The list table is emptied so that only
// rows a test adds can trigger the existing-name question.
struct ScheduleWizardPages : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    FakeClock clock{DateTime::FromParts(2026, 5, 4, 15, 30, 0)};
    std::unique_ptr<CHarbeckApp> app;

    void SetUp() override
    {
        // The app is built in SetUp, after the temporary base folder exists, and is handed that
        // folder, the prompt and the clock.
        app = std::make_unique<CHarbeckApp>(base.Str(), prompt, clock);
        ado::Connection l(base.Database("schedulelist.dcm").string());
        l.Execute("DELETE FROM schedulelist");
    }
    // Day 4 at 15:30 is the clock's own time, so At(4, …) is "today" to the wizard.
    static QDateTime At(int day, int h, int m, int s) { return QDateTime(QDate(2026, 5, day), QTime(h, m, s)); }
};

} // namespace

TEST_F(ScheduleWizardPages, FirstPageRefusesBadRangesAndNamesOnNext)
{
    CWizardSchedule wizard(*app);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    CDlgWizSchedule1* page = wizard.Page1();
    // Both pickers begin today at 00:00:01.
    EXPECT_EQ(page->m_start->dateTime(), At(4, 0, 0, 1));
    EXPECT_EQ(page->m_end->dateTime(), At(4, 0, 0, 1));

    // From the third row on, the range is valid, so each row trips exactly one rule. Each row must
    // keep the wizard on page 1 and show its message.
    const struct {
        QDateTime start, end;
        const char* name;
        std::string message;
    } refusals[] = {
        {At(4, 9, 0, 0), At(4, 9, 0, 0), "Show", "Start Time and End Time not valid"},
        {At(4, 9, 0, 0), At(5, 10, 0, 0), "Show", "Day of start time must same as day of end time!"},
        {At(4, 9, 0, 0), At(4, 10, 0, 0), "", "Please input schedule name!"},
        {At(4, 9, 0, 0), At(4, 10, 0, 0), "../elsewhere",
         "A schedule name cannot contain \"/\", \"\\\" or control characters, nor be \".\" or \"..\": "
         "\"../elsewhere\"."},
        {At(4, 9, 0, 0), At(4, 10, 0, 0), "..",
         "A schedule name cannot contain \"/\", \"\\\" or control characters, "
         "nor be \".\" or \"..\": \"..\"."},
    };
    for (const auto& r : refusals) {
        page->m_start->setDateTime(r.start);
        page->m_end->setDateTime(r.end);
        page->m_editName->setText(QString::fromUtf8(r.name));
        // Clearing before each Next means LastText reflects only that Next.
        prompt.Clear();
        wizard.next();
        EXPECT_EQ(wizard.currentPage(), page) << r.name;
        EXPECT_EQ(prompt.LastText(), r.message) << r.name;
    }

    // An existing name asks before it is taken; No keeps the page.
    CDatabaseHelper().SaveScheduleListRow("Bob's \"late\" show", "", "", "", false);
    page->m_editName->setText(QStringLiteral("Bob's \"late\" show"));
    prompt.Clear();
    prompt.Queue(PromptAnswer::No);
    wizard.next();
    EXPECT_EQ(wizard.currentPage(), page);
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    prompt.Queue(PromptAnswer::Yes);
    wizard.next();
    EXPECT_EQ(wizard.currentPage(), wizard.Page2());
    EXPECT_EQ(wizard.m_strScheduleName, "Bob's \"late\" show");

    // Page 2 without a layout: 61446.
    prompt.Clear();
    wizard.next();
    EXPECT_EQ(wizard.currentPage(), wizard.Page2());
    EXPECT_EQ(prompt.LastText(), "Please select Layout!");
}

// The start and end typed whole on the first page, as keyboards type them (Shift for ":" a key of its own,
// on some layouts for "/" too), are the schedule's start and end.
TEST_F(ScheduleWizardPages, TimesTypedOnTheFirstPageAreTheSchedulesTimes)
{
    // The three ways type the same texts, so only the keyboard path differs between cases.
    const struct {
        keyboard::Way way;
        const char* start;
        const char* end;
    } cases[] = {
        {keyboard::Way::ShiftForColon, "2026/12/28 19:42:27", "2026/12/28 22:45:30"},
        {keyboard::Way::ShiftForBoth, "2026/12/28 19:42:27", "2026/12/28 22:45:30"},
        {keyboard::Way::KeyPad, "2026/12/28 19:42:27", "2026/12/28 22:45:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keyboard::Name(c.way));
        // A new wizard per case keeps what one case typed out of the next.
        CWizardSchedule wizard(*app);
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        CDlgWizSchedule1* page = wizard.Page1();
        page->m_editName->setText(QStringLiteral("Evening"));
        keyboard::TypeIntoPicker(page->m_start, 2, QString::fromLatin1(c.start), c.way);
        keyboard::TypeIntoPicker(page->m_end, 2, QString::fromLatin1(c.end), c.way);
        wizard.next();
        // The prompt's last text is printed on failure, to show which rule refused Next.
        ASSERT_EQ(wizard.currentPage(), wizard.Page2()) << prompt.LastText();
        // The stored start must read back exactly as typed, down to the second.
        EXPECT_EQ(wizard.m_dtStart.ToDateText(), c.start) << page->m_start->text().toStdString();
        EXPECT_EQ(wizard.m_dtEnd.ToDateText(), c.end) << page->m_end->text().toStdString();
    }
}

TEST_F(ScheduleWizardPages, ZoneTabsFollowTheLayoutAndMissingContentWritesNothing)
{
    {
        // An empty content table makes any content item chosen later a missing one.
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute("DELETE FROM content");
    }
    CWizardSchedule wizard(*app);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    wizard.Page1()->m_editName->setText(QStringLiteral("Lobby"));
    wizard.Page1()->m_start->setDateTime(At(4, 9, 0, 0));
    wizard.Page1()->m_end->setDateTime(At(4, 10, 0, 0));
    wizard.next();
    // The handler is registered before the click that opens the layout picker. It clicks the cell
    // captioned "Main and Band", then the picker's "1038" button.
    modal::OnNext(
        [](QWidget* picker) {
            CPreviewGrid* grid = qobject_cast<CDlgLayoutList*>(picker)->Grid();
            for (int i = 0; i < grid->ItemCount(); ++i)
                if (grid->GetItemCaption(i) == "Main and Band")
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(i).center());
            QTest::mouseClick(modal::Child<QPushButton>(picker, "1038"), Qt::LeftButton);
        },
        &wizard);
    QTest::mouseClick(modal::Child<QPushButton>(wizard.Page2(), "1005"), Qt::LeftButton);
    EXPECT_EQ(wizard.Page2()->m_layoutName->text(), "Main and Band");
    // The chosen layout has two zones, which page 3 turns into the tabs Zone1 and Zone2.
    EXPECT_EQ(wizard.Page2()->m_nZoneCount, 2);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.Page3());
    QTabWidget* tabs = wizard.Page3()->m_tabs;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Zone1");
    EXPECT_EQ(tabs->tabText(1), "Zone2");
    modal::Grab(&wizard, "wizard_zones");

    // Zone 2 shows a content item that no longer exists.
    CDlgSelectZoneSource* zone2 = wizard.Page3()->m_zones[1];
    // Choice 1 with a name, type and duration sets zone 2 to a single content item, "Gone", which
    // the emptied table lacks. Zone 1 keeps its defaults.
    zone2->SetChoice(1);
    zone2->m_strName = "Gone";
    zone2->m_strTypeCode = "1";
    zone2->m_nDuration = 10;
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.Page4());
    EXPECT_EQ(wizard.Page4()->m_name->text(), "Lobby");
    EXPECT_FALSE(wizard.Page4()->m_start->isEnabled());
    prompt.Clear();
    // Finish shows the failure message but the wizard still ends Accepted. Neither a schedule file
    // nor a list row appears.
    wizard.button(QWizard::FinishButton)->click();
    EXPECT_EQ(prompt.LastText(), "Some content cannot found, create schedule failed");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(base.Database("schedule") / "Lobby.dcm"));
    EXPECT_TRUE(CDatabaseHelper().LoadScheduleList().empty());
}

// An item of 0 seconds would fill its zone with one-second rows: Next on the zone page refuses it, naming
// the item, its zone (brought to the front), its sequence and its duration, and nothing is written.
TEST_F(ScheduleWizardPages, AnItemOfNoSecondsIsRefusedOnTheZonePage)
{
    // The sequence's second item lasts 0 seconds; the second case below depends on it.
    CDatabaseHelper().SaveSequence("Morning", "", {{"Logo", "", "0", 10}, {"Blank", "", "0", 0}});
    CWizardSchedule wizard(*app);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    wizard.Page1()->m_editName->setText(QStringLiteral("Lobby"));
    // The range covers nearly the whole day.
    wizard.Page1()->m_start->setDateTime(At(4, 0, 0, 1));
    wizard.Page1()->m_end->setDateTime(At(4, 23, 59, 0));
    wizard.next();
    modal::OnNext(
        [](QWidget* picker) {
            CPreviewGrid* grid = qobject_cast<CDlgLayoutList*>(picker)->Grid();
            for (int i = 0; i < grid->ItemCount(); ++i)
                if (grid->GetItemCaption(i) == "Main and Band")
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(i).center());
            QTest::mouseClick(modal::Child<QPushButton>(picker, "1038"), Qt::LeftButton);
        },
        &wizard);
    QTest::mouseClick(modal::Child<QPushButton>(wizard.Page2(), "1005"), Qt::LeftButton);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.Page3());

    // z counts zones from 1, while m_zones is indexed from 0. Every source set here has type "0".
    const auto zone = [&](int z, int choice, const char* name, int duration) {
        CDlgSelectZoneSource* source = wizard.Page3()->m_zones[static_cast<size_t>(z - 1)];
        source->SetChoice(choice);
        source->m_strName = name;
        source->m_strTypeCode = "0";
        source->m_nDuration = duration;
    };
    const struct {
        const char* what;
        int choice2;
        const char* name2;
        int duration2;
        std::string message;
    } cases[] = {
        {"a picture of 0 seconds", 1, "Still", 0,
         "The item \"Still\" (zone 2) lasts 0 seconds and cannot be scheduled: an item needs a duration of at least "
         "1 second."},
        {"a sequence with an item of 0 seconds", 0, "Morning", 0,
         "The item \"Blank\" (zone 2, sequence \"Morning\") lasts 0 seconds and cannot be scheduled: an item needs a "
         "duration of at least 1 second."},
    };
    // Zone 1 is reset each pass to a valid 30-second "Poster". Tab 0 is brought forward first, so
    // the test can see Next switch to zone 2's tab.
    for (const auto& c : cases) {
        zone(1, 1, "Poster", 30);
        zone(2, c.choice2, c.name2, c.duration2);
        wizard.Page3()->m_tabs->setCurrentIndex(0);
        prompt.Clear();
        wizard.next();
        EXPECT_EQ(wizard.currentPage(), wizard.Page3()) << c.what;
        EXPECT_EQ(prompt.LastText(), c.message) << c.what;
        EXPECT_EQ(wizard.Page3()->m_tabs->currentIndex(), 1) << c.what;
    }
    // An item of one second passes.
    zone(2, 1, "Still", 1);
    prompt.Clear();
    wizard.next();
    EXPECT_EQ(wizard.currentPage(), wizard.Page4()) << prompt.LastText();
    // Rejecting from page 4 must write nothing, even though every page accepted its input.
    wizard.reject();
    EXPECT_FALSE(std::filesystem::exists(base.Database("schedule") / "Lobby.dcm"));
}
