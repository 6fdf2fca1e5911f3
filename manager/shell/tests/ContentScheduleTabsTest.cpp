/*
 * Tests the content and schedule tabs of the manager shell against database files seeded before
 * the window is built. It covers the content list's columns, text sorting, dispatch of the edit
 * command by type code, and deletion with its cascade into sequence.dcm. It checks the schedule
 * status rules as a table of cases, then the schedule tab's timer-driven status words, edit,
 * transfer, deletion and wizard reload. Each fixture test seeds rows, calls Make(), installs
 * callbacks on app->Dialogs(), calls Start(), then drives the tabs through OnCommand. The
 * fixture's base, prompt, clock and app members carry the shared state between these steps.
 */
#include "CFormViewContentList.h"
#include "CFormViewScheduleList.h"
#include "CHarbeckView.h"
#include "CommandIds.h"
#include "Connection.h"
#include "Recordset.h"
#include "ScheduleStatusList.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace {

// Collects one column's text from every row in display order, so a single assertion checks both
// the content and the order.
std::vector<std::string> Column(const StripedListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < list.RowCount(); ++r)
        texts.push_back(list.ItemText(r, column));
    return texts;
}

// Database helpers on top of ManagerFixture; each opens its own connection to a .dcm file under
// base and drops it on return.
struct Lists : ManagerFixture {
    // Returns the number of records in table inside the given database file.
    long Count(const std::string& file, const std::string& table)
    {
        ado::Connection c(base.Database(file).string());
        return ado::Recordset(c, table).RecordCount();
    }
    // Inserts one schedulelist row with a fixed modified time; the description is "about " + name,
    // which the edit check later expects as "Morning|about Morning", and everyday is stored as 1
    // or 0.
    void AddSchedule(const std::string& name, const std::string& status, const std::string& start,
                     const std::string& end, bool everyday = false)
    {
        ado::Connection c(base.Database("schedulelist.dcm").string());
        c.Execute(
            "INSERT INTO schedulelist (strScheduleName, strDesc, strStatus, bEveryday, strMasterStart, strMasterEnd, "
            "dtmodified) VALUES (?, ?, ?, ?, ?, ?, '2026-03-01 09:00:00')",
            {name, "about " + name, status, everyday ? 1 : 0, start, end});
    }
};

} // namespace

TEST_F(Lists, ContentTabShowsTheLibraryAndOpensTheEditorOfTheRowType)
{
    {
        // Three rows with type codes '99', the non-numeric 'x' and '10' are added beside the rows
        // the list already holds.
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute(
            "INSERT INTO content (strContentName, strDesc, strTypeCode, strTypeName, iDuration, dtModified) VALUES "
            "('Slides', 'Quarterly', '99', 'Power Point', 9, '2026-02-01 10:00:00'), "
            "('Odd', NULL, 'x', NULL, 10, '2026-02-02 10:00:00'), "
            "('Future', NULL, '10', NULL, 100, '2026-02-03 10:00:00')");
    }
    Make();
    std::vector<std::string> opened;
    DialogResult answer = DialogResult::Cancel;
    // Each editor kind gets a callback that logs kind:name:code and returns the shared answer, so
    // changing answer later changes the result of every editor; k is captured by value per
    // callback.
    for (ContentEditor k :
         {ContentEditor::Image, ContentEditor::PowerPoint, ContentEditor::Flash, ContentEditor::Video}) {
        app->Dialogs().contentEditors[k] = [&, k](const std::string& name, const std::string& code) {
            opened.push_back(std::to_string(int(k)) + ":" + name + ":" + code);
            return answer;
        };
    }
    // Start runs after the callbacks are installed, so the tab sees them from its first command.
    Start();
    auto* tab = static_cast<CFormViewContentList*>(app->MainFrame()->TabView()->View(0));
    StripedListCtrl* list = tab->List();
    // The sixth column (index 5) holds the type code and stays hidden; the later lookups by code
    // read it.
    ASSERT_EQ(list->columnCount(), 6);
    EXPECT_TRUE(list->isColumnHidden(5));
    EXPECT_EQ(list->headerItem()->text(2), "Duration");
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Future", "Odd", "Slides", "Company Web Site", "Lobby Clock",
                                                          "Welcome Message"}));
    EXPECT_EQ(list->ItemText(2, 5), "99");
    EXPECT_EQ(list->RowImage(2), 10);
    EXPECT_EQ(list->ItemText(5, 3), "Text");
    GrabIfAsked(app->MainFrame(), "tab_content");

    // Durations sort as text.
    list->OnHeaderClicked(2);
    // The values compare character by character, so "100" comes before "30" and "9" sorts last.
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"10", "100", "120", "30", "60", "9"}));
    // Reloading restores the load order, so rows 0, 1 and 2 are again Future, Odd and Slides for
    // the selections below.
    tab->Reload();

    // Clearing first means LastText can only come from the edit issued with nothing selected.
    prompt.Clear();
    tab->OnCommand(ID_CONTENT_EDIT);
    EXPECT_EQ(prompt.LastText(), "Please select content first!");
    list->SelectRow(2); // "99": the Flash editor in its Power Point form
    tab->OnCommand(ID_CONTENT_EDIT);
    list->clearSelection();
    list->SelectRow(1); // "x" counts as 0: the picture editor
    tab->OnCommand(ID_CONTENT_EDIT);
    // Only the two rows with an editor are logged: code 99 reaches the PowerPoint editor and the
    // non-numeric code reaches the Image editor.
    EXPECT_EQ(opened, (std::vector<std::string>{std::to_string(int(ContentEditor::PowerPoint)) + ":Slides:99",
                                                std::to_string(int(ContentEditor::Image)) + ":Odd:x"}));
    EXPECT_EQ(list->SelectionMark(), 1); // cancelled: not reloaded
    list->clearSelection();
    list->SelectRow(0); // "10": no editor, no reload
    answer = DialogResult::Ok;
    tab->OnCommand(ID_CONTENT_EDIT);
    // Code "10" opens no editor even though answer is now Ok, so the log stays at two entries.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(list->SelectionMark(), 0);

    // Delete three rows: one plural question, each row whose deletion succeeds goes; the list reloads.
    list->clearSelection();
    for (int r : {0, 1, 2})
        list->SelectRow(r);
    // One queued Yes answers the single plural question that covers all three selected rows.
    prompt.Queue(PromptAnswer::Yes);
    tab->OnCommand(ID_CONTENT_DELETE);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these contents?");
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Company Web Site", "Lobby Clock", "Welcome Message"}));
    EXPECT_EQ(Count("content.dcm", "content"), 3);
    // Removing the three added rows leaves the sequence details untouched.
    EXPECT_EQ(Count("sequence.dcm", "seqdtl"), 2);

    // Deleting the sequence's item cascades into sequence.dcm; No still reloads.
    list->clearSelection();
    // After the reload, row 2 is the third of the rows that were already present.
    list->SelectRow(2);
    prompt.Queue(PromptAnswer::No);
    tab->OnCommand(ID_DELETE_ROWS);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete one content?");
    // Answering No deletes nothing, but the reload still clears the selection.
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_FALSE(list->IsRowSelected(2)); // reloaded
    list->SelectRow(2);
    prompt.Queue(PromptAnswer::Yes);
    tab->OnCommand(ID_DELETE_ROWS);
    // Deleting that content also removes its sequence detail, taking seqdtl from 2 to 1.
    EXPECT_EQ(Count("sequence.dcm", "seqdtl"), 1);
}

// Calls RefreshScheduleStatus directly, without a fixture or window; each case gives the stored
// letter, the everyday flag, the window, the moment to test and the expected letter.
TEST(ScheduleStatus, FollowsTheTimeOfDayAsATable)
{
    const auto at = [](int y, int mo, int d, int h, int mi, int s) { return DateTime::FromParts(y, mo, d, h, mi, s); };
    struct Case {
        const char* found;
        bool everyday;
        DateTime start, end, now;
        const char* shown;
    } cases[] = {
        {"S", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 12, 0, 0), "S"},
        {"S", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 2, 12, 0, 0), "S"},
        {"R", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 12, 0, 0), "P"},
        {"R", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 18, 0, 1), "O"},
        {"R", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 7, 0, 0), "R"},
        {"R", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 8, 0, 0), "P"}, // both ends count
        {"P", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 19, 0, 0), "O"},
        {"O", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 12, 0, 0), "P"},
        {"O", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 2, 1, 12, 0, 0), "R"},
        {"R", false, at(2026, 3, 1, 8, 0, 0), DateTime{}, at(2026, 3, 1, 12, 0, 0), "O"}, // empty end: 1899
        // every day from 08:00 to 18:00, on a later day
        {"R", true, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 4, 9, 12, 0, 0), "P"},
        {"R", true, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 4, 9, 7, 0, 0), "O"},
        {"R", true, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 4, 9, 19, 0, 0), "O"},
        // every day over midnight: never displaying
        {"R", true, at(2026, 3, 1, 22, 0, 0), at(2026, 3, 2, 6, 0, 0), at(2026, 4, 9, 23, 0, 0), "O"},
        {"R", true, at(2026, 3, 1, 22, 0, 0), at(2026, 3, 2, 6, 0, 0), at(2026, 4, 9, 5, 0, 0), "O"},
        {"X", false, at(2026, 3, 1, 8, 0, 0), at(2026, 3, 1, 18, 0, 0), at(2026, 3, 1, 12, 0, 0), "X"},
    };
    for (const auto& c : cases) {
        ScheduleListEntry e;
        e.strStatus = c.found;
        e.bEveryday = c.everyday;
        e.dtMasterStart = c.start;
        e.dtMasterEnd = c.end;
        // The return value must be true exactly when the letter changed; "S" and the unknown "X"
        // never change.
        const bool changed = RefreshScheduleStatus(e, c.now);
        EXPECT_EQ(e.strStatus, c.shown) << c.found << " at " << c.now.ToDateText();
        EXPECT_EQ(changed, std::string(c.found) != c.shown);
        // For everyday schedules the start is moved onto the day being tested, so a start of 1
        // March 08:00 tested on 9 April ends up on day 9.
        if (c.everyday) {
            EXPECT_EQ(e.dtMasterStart.day, c.now.day);
        }
    }
    // Letters map to words; an unknown letter gives an empty word.
    EXPECT_EQ(ScheduleStatusWord("P"), "Displaying");
    EXPECT_EQ(ScheduleStatusWord("Z"), "");
}

TEST_F(Lists, ScheduleTabShowsStatusWordsRefreshedOnTheClock)
{
    // With the clock at 12:00 on 2 March, Morning has already ended and Noon includes 12:00 at its
    // start.
    AddSchedule("Morning", "R", "2026/03/02 08:00:00", "2026/03/02 11:00:00");
    AddSchedule("Noon", "R", "2026/03/02 12:00:00", "2026/03/02 13:00:00");
    AddSchedule("Draft", "S", "2026/03/02 08:00:00", "2026/03/02 18:00:00");
    AddSchedule("Daily", "R", "2026/01/01 08:00:00", "2026/01/01 18:00:00", true);
    Make();
    std::vector<std::string> edited;
    // The schedule editor callback logs name|description and cancels.
    app->Dialogs().schedule = [&](const std::string& n, const std::string& d) {
        edited.push_back(n + "|" + d);
        return DialogResult::Cancel;
    };
    Start();
    CHarbeckView* view = app->MainFrame()->TabView();
    // Tab 3 is the schedule list; the checks below expect its 2000 ms refresh timer to be running
    // after activation.
    view->ActivateTab(3);
    auto* tab = static_cast<CFormViewScheduleList*>(view->View(3));
    ScheduleStatusList* list = tab->StatusList();
    ASSERT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->headerItem()->text(5), "Status");
    EXPECT_EQ(tab->RefreshTimer()->interval(), 2000);
    EXPECT_TRUE(tab->RefreshTimer()->isActive());
    // Sorting by name fixes the row order for every column check that follows.
    list->OnHeaderClicked(0);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Daily", "Draft", "Morning", "Noon"}));
    // 12:00 on 2 March.
    EXPECT_EQ(Column(*list, 5), (std::vector<std::string>{"Displaying", "Created", "Ended", "Displaying"}));
    EXPECT_EQ(list->ItemText(2, 2), "2026/03/02 08:00:00");
    GrabIfAsked(app->MainFrame(), "tab_schedule");

    // One second past Noon's end turns it from Displaying to Ended on the next tick.
    clock.Set(DateTime::FromParts(2026, 3, 2, 13, 0, 1));
    tab->OnTimer();
    EXPECT_EQ(Column(*list, 5), (std::vector<std::string>{"Displaying", "Created", "Ended", "Ended"}));
    // At 07:00 the dated schedules fall back to Uploaded, while Daily, outside its daily hours,
    // shows Ended.
    clock.Set(DateTime::FromParts(2026, 3, 2, 7, 0, 0));
    tab->OnTimer();
    EXPECT_EQ(Column(*list, 5), (std::vector<std::string>{"Ended", "Created", "Uploaded", "Uploaded"}));
    {
        // The computed letters stay in the list.
        ado::Connection c(base.Database("schedulelist.dcm").string());
        // The file still holds Noon's seeded R, so the refresh changes only the display.
        EXPECT_EQ(ado::Recordset(c, "schedulelist", {{"strScheduleName", "Noon"}}).GetText("strStatus"), "R");
    }

    prompt.Clear();
    tab->OnCommand(ID_SCHEDULE_EDIT);
    // Edit with no selection shows this prompt and opens no dialog.
    EXPECT_EQ(prompt.LastText(), "Please Select Schedule!");
    list->SelectRow(2);
    tab->OnCommand(ID_SCHEDULE_EDIT);
    EXPECT_EQ(edited, (std::vector<std::string>{"Morning|about Morning"}));

    // Transfer takes the marked schedule.
    std::vector<std::string> transfers;
    app->Dialogs().transferSchedule = [&](const std::string& n) {
        transfers.push_back(n);
        return DialogResult::Ok;
    };
    // The transfer command goes through the application and uses the marked row, Morning.
    app->OnCommand(ID_TRANSFER_SCHEDULE_TAB);
    EXPECT_EQ(transfers, (std::vector<std::string>{"Morning"}));

    // Delete: a schedule whose file cannot be deleted stays; the others go; no reload, the sort stays.
    const auto folder = base.Path() / "database" / "schedule";
    // A non-empty folder named Draft.dcm stops Draft's file from being deleted.
    std::filesystem::create_directories(folder / "Draft.dcm" / "busy");
    list->clearSelection();
    for (int r : {1, 2, 3})
        list->SelectRow(r);
    prompt.Queue(PromptAnswer::Yes);
    tab->OnCommand(ID_SCHEDULE_DELETE);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these schedules?");
    // Only Morning and Noon go; Draft stays selected in its sorted place because the list is not
    // reloaded.
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Daily", "Draft"}));
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_EQ(Count("schedulelist.dcm", "schedulelist"), 2);
}

TEST_F(Lists, ScheduleWizardReloadsAndSelectsTheFirstSchedule)
{
    Make();
    // The wizard callback adds a schedule while it is open and returns Other; the command still
    // reloads and marks the first row.
    app->Dialogs().scheduleWizard = [&] {
        AddSchedule("Fresh", "S", "2026/03/02 08:00:00", "2026/03/02 09:00:00");
        return DialogResult::Other;
    };
    Start();
    app->OnCommand(ID_SCHEDULE_WIZARD);
    auto* tab = static_cast<CFormViewScheduleList*>(app->MainFrame()->TabView()->View(3));
    ASSERT_EQ(tab->StatusList()->RowCount(), 1);
    EXPECT_EQ(tab->StatusList()->SelectionMark(), 0);
}

// Edit shows the wait cursor while the editor is made and loaded, not for as long as the editor is open.
TEST_F(Lists, TheWaitCursorEndsOnceTheEditorIsOnScreen)
{
    Make();
    bool waitedWhileLoading = false;
    std::optional<bool> waitedWhileOpen;
    // The callback records whether an override cursor is set on entry, then runs a modal dialog;
    // the zero-delay timer fires inside exec's loop, samples the cursor while the dialog is open,
    // and rejects it to end exec.
    app->Dialogs().contentEditors[ContentEditor::TextMessage] = [&](const std::string&, const std::string&) {
        waitedWhileLoading = QApplication::overrideCursor() != nullptr;
        QDialog editor;
        QTimer::singleShot(0, &editor, [&] {
            waitedWhileOpen = QApplication::overrideCursor() != nullptr;
            editor.reject();
        });
        editor.exec();
        return DialogResult::Cancel;
    };
    Start();
    auto* tab = static_cast<CFormViewContentList*>(app->MainFrame()->TabView()->View(0));
    StripedListCtrl* list = tab->List();
    int text = -1;
    // Finds the last row whose hidden code column reads "1".
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->ItemText(r, 5) == "1")
            text = r;
    ASSERT_GE(text, 0);
    list->SelectRow(text);
    tab->OnCommand(ID_CONTENT_EDIT);
    EXPECT_TRUE(waitedWhileLoading);
    ASSERT_TRUE(waitedWhileOpen.has_value());
    EXPECT_FALSE(*waitedWhileOpen);
    // No override cursor may remain once the command returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
