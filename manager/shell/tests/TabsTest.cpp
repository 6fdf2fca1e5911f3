/*
 * Exercises the manager's three list tabs (sequences, layout thumbnails, display units) and the
 * thumbnail grid on its own, against database files that the fixture places under base. Most tests
 * seed rows through ado::Connection, call Make to build the application, install dialog callbacks
 * on app->Dialogs(), and call Start to show the main frame. Commands reach a tab either directly
 * through OnCommand or through the main frame's RouteCommand. The prompt object takes queued
 * answers for the questions a tab asks and keeps the last message text, which the tests compare.
 */
#include "CDatabaseHelper.h"
#include "CFormViewDisplayComputerList.h"
#include "CFormViewLayoutList.h"
#include "CFormViewSeqList.h"
#include "CHarbeckView.h"
#include "CPreviewGrid.h"
#include "CommandIds.h"
#include "Connection.h"
#include "Recordset.h"
#include "ShellTestSupport.h"
#include "StripedListCtrl.h"

#include <QHeaderView>
#include <QScrollBar>

#include <filesystem>

namespace {

// Collects one column's text for every row, top to bottom, so a whole column can be checked in one
// assertion; an empty list gives an empty vector.
std::vector<std::string> Column(const StripedListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < list.RowCount(); ++r)
        texts.push_back(list.ItemText(r, column));
    return texts;
}

// Adds database helpers to ManagerFixture; each helper opens its own connection on a file under
// base, and that connection closes when the helper returns.
struct Tabs : ManagerFixture {
    // Opens the file afresh and counts the rows of table through a Recordset, so the result
    // reflects what the tab's commands wrote to disk.
    long Count(const std::string& file, const std::string& table)
    {
        ado::Connection c(base.Database(file).string());
        return ado::Recordset(c, table).RecordCount();
    }
    // Adds two sequence headers with no items; "Morning" has the later modification time, so the
    // tab lists it before "Evening".
    void AddSequences()
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        c.Execute("INSERT INTO seqhdr (strSeqName, strSeqDesc, dtModified) VALUES "
                  "('Evening', 'After six', '2026-02-01 18:00:00'), ('Morning', 'Before nine', '2026-02-02 07:00:00')");
    }
    // Builds the picture path database/photo/<name>.bmp under base, where the layout grid looks
    // for a layout's thumbnail.
    std::string Photo(const std::string& name)
    {
        return (base.Path() / "database" / "photo" / (name + ".bmp")).string();
    }
};

} // namespace

TEST_F(Tabs, SequenceTabListsDeletesAndEdits)
{
    // Seeded before Make so the tab's first load shows them alongside the fixture's "Reception
    // Loop".
    AddSequences();
    Make();
    std::vector<std::pair<std::string, std::string>> edits;
    DialogResult answer = DialogResult::Cancel;
    // The callback records the name and description it receives and returns whatever answer holds
    // at that moment, so one callback serves both the cancelled and the accepted edit.
    app->Dialogs().sequence = [&](const std::string& n, const std::string& d) {
        edits.emplace_back(n, d);
        return answer;
    };
    Start();
    CHarbeckView* view = app->MainFrame()->TabView();
    view->ActivateTab(1);
    auto* tab = static_cast<CFormViewSeqList*>(view->View(1));
    StripedListCtrl* list = tab->List();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "Sequence Name");
    EXPECT_EQ(list->columnWidth(1), 314);
    // Expected in descending order of modification time for the two seeded rows, with the
    // fixture's row last.
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Morning", "Evening", "Reception Loop"}));
    // The stored timestamp is shown with slashes between the date parts.
    EXPECT_EQ(list->ItemText(0, 2), "2026/02/02 07:00:00");
    GrabIfAsked(app->MainFrame(), "tab_sequence");

    // Edit without a marked row, then a cancelled and an accepted edit.
    prompt.Clear();
    // Clear comes first so LastText holds only this command's message.
    tab->OnCommand(ID_SEQUENCE_EDIT);
    EXPECT_EQ(prompt.LastText(), "Please select sequence!");
    list->SelectRow(1);
    tab->OnCommand(ID_SEQUENCE_EDIT);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), (std::pair<std::string, std::string>{"Evening", "After six"}));
    EXPECT_EQ(list->SelectionMark(), 1); // no reload after Cancel
    answer = DialogResult::Ok;
    tab->OnCommand(ID_SEQUENCE_EDIT);
    EXPECT_EQ(list->SelectionMark(), 0); // reloaded: the first row selected
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0}));

    // Delete two rows: one plural question; No changes nothing, Yes deletes both.
    list->clearSelection();
    list->SelectRow(0);
    list->SelectRow(2);
    prompt.Queue(PromptAnswer::No);
    // Both ID_DELETE_ROWS and ID_SEQUENCE_DELETE reach the tab's delete; No is queued first, so
    // nothing is removed on this pass.
    app->MainFrame()->RouteCommand(ID_DELETE_ROWS);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these sequences?");
    EXPECT_EQ(list->RowCount(), 3);
    prompt.Queue(PromptAnswer::Yes);
    app->MainFrame()->RouteCommand(ID_SEQUENCE_DELETE);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Evening"}));
    EXPECT_EQ(Count("sequence.dcm", "seqhdr"), 1);
    // An empty seqdtl after the delete shows the tab also removes the item rows that belong to
    // each deleted header.
    EXPECT_EQ(Count("sequence.dcm", "seqdtl"), 0); // the Reception Loop's items went with it

    // Ctrl+A selects every row.
    AddSequences();
    tab->Reload();
    app->MainFrame()->RouteCommand(ID_SELECT_ALL);
    EXPECT_EQ(list->SelectedCount(), list->RowCount());
}

// Start is called without installing a sequence dialog callback; after the states are recomputed,
// New and Edit are expected to be disabled while Delete stays enabled.
TEST_F(Tabs, SequenceTabCommandsWaitForTheSequenceDialog)
{
    Start();
    app->MainFrame()->TabView()->ActivateTab(1);
    // Recomputes the action states for the now active tab so that isEnabled is current.
    app->MainFrame()->UpdateCommandStates();
    EXPECT_FALSE(app->MainFrame()->Action(ID_SEQUENCE_NEW)->isEnabled());
    EXPECT_FALSE(app->MainFrame()->Action(ID_SEQUENCE_EDIT)->isEnabled());
    EXPECT_TRUE(app->MainFrame()->Action(ID_SEQUENCE_DELETE)->isEnabled());
}

TEST_F(Tabs, LayoutTabShowsPicturesAndDeletesSelectedLayouts)
{
    // Pictures are written for two of the fixture's layouts, which therefore appear in the grid.
    WriteBmp(Photo("Full Screen"), 1920, 1080, QColor(30, 120, 200));
    WriteBmp(Photo("Main and Band"), 1920, 1080, QColor(200, 120, 30));
    {
        // A layout without a picture is not shown.
        ado::Connection c(base.Database("layout.dcm").string());
        // This row stays in layoutmst but has no picture file, so the grid skips it and shows two
        // items.
        c.Execute("INSERT INTO layoutmst (strLayoutName, iNoOfParition) VALUES ('No Picture', 1)");
    }
    Make();
    std::vector<std::string> edited;
    std::optional<QSize> area;
    // area starts empty, which stands for a cancelled screen-area choice.
    app->Dialogs().screenArea = [&] { return area; };
    // The editor logs "name@width". An empty name means New, which writes the new picture and
    // returns Ok; editing an existing layout returns Cancel.
    app->Dialogs().layoutEditor = [&](const std::string& name, QSize screen) {
        edited.push_back(name + "@" + std::to_string(screen.width()));
        if (!name.empty())
            return DialogResult::Cancel;
        WriteBmp(Photo("Added"), 800, 600);
        return DialogResult::Ok;
    };
    Start();
    {
        ado::Connection c(base.Database("layout.dcm").string());
        // Inserted after Start, so the grid first shows two items; the row for "Added" is in place
        // before New reloads the grid, and its picture comes from the editor callback.
        c.Execute("INSERT INTO layoutmst (strLayoutName, iNoOfParition) VALUES ('Added', 4)");
    }
    CHarbeckView* view = app->MainFrame()->TabView();
    view->ActivateTab(2);
    auto* tab = static_cast<CFormViewLayoutList*>(view->View(2));
    CPreviewGrid* grid = tab->Grid();
    ASSERT_EQ(grid->ItemCount(), 2);
    EXPECT_EQ(grid->GetItemCaption(0), "Full Screen");
    EXPECT_EQ(grid->GetItemData(1), 2);
    EXPECT_EQ(grid->objectName(), "ClipArea");
    GrabIfAsked(app->MainFrame(), "tab_layout");

    // Nothing pressed: Edit and Delete ask for a layout.
    prompt.Clear();
    tab->OnCommand(ID_LAYOUT_DELETE);
    EXPECT_EQ(prompt.LastText(), "Please select Layout!");
    tab->OnCommand(ID_LAYOUT_EDIT);
    EXPECT_EQ(prompt.LastText(), "Please select Layout!");

    // New: a cancelled screen area opens no editor; otherwise the new picture joins without doubles.
    tab->OnCommand(ID_LAYOUT_NEW);
    // No area was returned, so New stops before the editor is opened.
    EXPECT_TRUE(edited.empty());
    area = QSize(800, 600);
    tab->OnCommand(ID_LAYOUT_NEW);
    EXPECT_EQ(edited, (std::vector<std::string>{"@800"}));
    // Two original items plus "Added", and the reload adds no duplicates.
    EXPECT_EQ(grid->ItemCount(), 3);

    // A double click on a thumbnail and Edit Layout open the same layout.
    const QPoint second = grid->Item(1)->geometry().center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(grid->PressedIndex(), 1);
    // The double click opens the editor; processEvents lets that happen before Edit is issued, so
    // the two calls are logged in this order.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    QCoreApplication::processEvents();
    tab->OnCommand(ID_LAYOUT_EDIT);
    ASSERT_EQ(edited.size(), 3u);
    // An existing layout opens with a screen width of 1024, not the 800 chosen for New.
    EXPECT_EQ(edited[1], "Main and Band@1024");
    EXPECT_EQ(edited[2], "Main and Band@1024");

    // Delete two selected thumbnails: plural question; rows go, pictures stay.
    grid->SelectAll();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->Item(0)->geometry().center());
    EXPECT_EQ(grid->GetSelectedCount(), 2);
    prompt.Queue(PromptAnswer::Yes);
    app->MainFrame()->RouteCommand(ID_DELETE_ROWS);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these layouts?");
    EXPECT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(grid->GetItemCaption(0), "Full Screen");
    // "Main and Band" and "Added" rows are gone, while their picture files are left on disk.
    EXPECT_EQ(Count("layout.dcm", "layoutmst"), 2); // Full Screen and No Picture
    EXPECT_TRUE(std::filesystem::exists(Photo("Main and Band")));
}

TEST_F(Tabs, GridClicksSelectLikeAList)
{
    ScopedProfile profile2;
    const std::filesystem::path dir = base.Path() / "pics";
    std::filesystem::create_directories(dir);
    CPreviewGrid grid;
    grid.resize(470, 260);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int i = 0; i < 6; ++i) {
        const std::string p = (dir / ("p" + std::to_string(i) + ".bmp")).string();
        WriteBmp(p, 40, 30);
        // SetNextItemData applies to the next AddFile; item i gets i*10, so item 0 carries 0.
        grid.SetNextItemData(i * 10);
        // AddFile returns 1 when the picture loads and 0 when the file cannot be read.
        EXPECT_EQ(grid.AddFile(p, "", false), 1);
    }
    EXPECT_EQ(grid.AddFile((dir / "missing.bmp").string(), "", false), 0);
    // The same path again (in other letters) refreshes the item and keeps its data.
    grid.SetNextItemData(99);
    // A path that differs only in letter case matches item 0: the count stays 6 and its data stays
    // 0 rather than 99.
    EXPECT_EQ(grid.AddFile((dir / "P0.BMP").string(), "", false), 1);
    EXPECT_EQ(grid.ItemCount(), 6);
    EXPECT_EQ(grid.GetItemData(0), 0);
    // An index past the end yields an empty caption and zero data instead of failing.
    EXPECT_EQ(grid.GetItemCaption(42), "");
    EXPECT_EQ(grid.GetItemData(42), 0);

    // Four cells of 114 pixels fit across 470 pixels less the frame.
    EXPECT_EQ(grid.Item(4)->geometry().left(), grid.Item(0)->geometry().left());
    EXPECT_GT(grid.Item(4)->geometry().top(), grid.Item(0)->geometry().top());

    const auto at = [&](int i) { return grid.Item(i)->geometry().center(); };
    const auto selected = [&] {
        std::vector<int> s;
        for (int i = 0; i < grid.ItemCount(); ++i)
            if (grid.Item(i)->IsSelected())
                s.push_back(i);
        return s;
    };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(1));
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    // A plain click on the only selected item clears the selection instead of keeping it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(1)); // plain click on the only selected one
    EXPECT_TRUE(selected().empty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(2));
    // Ctrl+click adds item 4 and makes it the anchor for the following Shift+click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, at(4));
    EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(0)); // range from the anchor 4
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    // A press on one item and a release on another changes nothing.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(5));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(3));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The press still records item 5 as pressed, even though the release elsewhere made no
    // selection change.
    EXPECT_EQ(grid.PressedIndex(), 5);
    // A press on the empty area leaves no pressed item.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(460, 250));
    EXPECT_EQ(grid.PressedIndex(), -1);

    // Narrower than one cell: one column.
    grid.resize(100, 260);
    // Lets the layout update for the new size before the positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.Item(1)->geometry().left(), grid.Item(0)->geometry().left());
    EXPECT_GT(grid.verticalScrollBar()->maximum(), 0); // and the rows below can be scrolled to
    // RemoveAllItems returns how many items it removed.
    EXPECT_EQ(grid.RemoveAllItems(), 6);
}

TEST_F(Tabs, DisplayUnitListEditsAndDeletes)
{
    {
        ado::Connection c(base.Database("computer.dcm").string());
        // IP and FTP addresses are stored scrambled with CDatabaseHelper::ScrambleText, so the
        // list and the dialog must unscramble them to show readable text.
        c.Execute("INSERT INTO computermst (strComputerName, strComputerDesc, strIPAddress, strFTPAddress, strAnCode1, "
                  "strAnDesc1, dtModified) VALUES ('Hall', 'Entrance', ?, ?, 'A1', 'Ground', '2026-01-02 08:00:00'), "
                  "('Lobby', NULL, ?, NULL, NULL, NULL, '2026-02-03 09:30:05')",
                  {*CDatabaseHelper::ScrambleText("10.1.2.3"), *CDatabaseHelper::ScrambleText("10.9.9.9"),
                   *CDatabaseHelper::ScrambleText("10.1.2.4")});
        ado::Connection s(base.Database("sysconfig.dcm").string());
        // The tab reads these on initialisation. struser goes to m_strSchedulerFolder, and
        // strBgColor1 gives three digits per channel to m_clrListBack1: "000255000" becomes (0,
        // 255, 0).
        s.Execute("UPDATE config SET struser = '/srv/q', strBgColor1 = '000255000'");
    }
    Make();
    std::vector<DispUnitFields> dialogs;
    app->Dialogs().dispUnit = [&](const DispUnitFields& u) {
        dialogs.push_back(u);
        return DialogResult::Ok;
    };
    app->m_strLaunchFolder = "/kept";
    // Built on its own without Start; EnsureInitialised loads the configuration and the rows.
    CFormViewDisplayComputerList tab(*app);
    tab.resize(900, 300);
    tab.EnsureInitialised();
    EXPECT_EQ(app->m_strSchedulerFolder, "/srv/q");
    EXPECT_EQ(app->m_strLaunchFolder, "/kept"); // not refreshed by this tab
    EXPECT_EQ(app->m_clrListBack1, QColor(0, 255, 0));
    StripedListCtrl* list = tab.List();
    ASSERT_EQ(list->columnCount(), 10);
    EXPECT_TRUE(list->isColumnHidden(7));
    // Lobby has the later modification time, so it comes first.
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Lobby", "Hall"}));
    EXPECT_EQ(list->ItemText(1, 2), "10.1.2.3");
    GrabIfAsked(&tab, "tab_units");

    prompt.Clear();
    tab.OnCommand(ID_UNIT_EDIT);
    EXPECT_EQ(prompt.LastText(), "Please select display unit first !");
    list->SelectRow(1);
    tab.OnCommand(ID_UNIT_EDIT);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].name, "Hall");
    EXPECT_EQ(dialogs[0].ftpAddress, "10.1.2.3"); // the IP address in both fields
    EXPECT_EQ(dialogs[0].anCode[0], "A1");
    EXPECT_EQ(dialogs[0].anDesc[0], "Ground");
    EXPECT_EQ(list->SelectionMark(), 0); // reloaded

    list->SelectAllRows();
    prompt.Queue(PromptAnswer::Yes);
    tab.OnCommand(ID_DELETE_ROWS);
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these display units?");
    EXPECT_EQ(list->RowCount(), 0);
    // Once every row is deleted, no selection mark remains.
    EXPECT_EQ(list->SelectionMark(), -1);
}

// A unit names itself when it registers: a name with control characters shows as one escaped line in
// its cell, and the commands work on the name as stored.
TEST_F(Tabs, UnitNamesWithControlCharactersShowEscapedOnOneLine)
{
    struct Case {
        std::string name;
        const char* shown;
    };
    // Each case pairs a stored name with its shown text. CR and LF appear as \r and \n, and other
    // control bytes appear as \x with two uppercase hex digits. The last name is built with an
    // explicit length of 8 so its embedded NUL is kept.
    const std::vector<Case> cases = {
        {"Hall\r\nForged", "Hall\\r\\nForged"},
        {"Esc\x1b[2J", "Esc\\x1B[2J"},
        {"Bell\a", "Bell\\x07"},
        {std::string("Nul\0Tail", 8), "Nul\\x00Tail"},
    };
    {
        ado::Connection c(base.Database("computer.dcm").string());
        // Row i gets a later day than row i−1, so the list shows the cases in reverse order.
        for (size_t i = 0; i < cases.size(); ++i)
            c.Execute("INSERT INTO computermst (strComputerName, strComputerDesc, dtModified) VALUES (?, ?, ?)",
                      {cases[i].name, "desc " + cases[i].name, "2026-01-0" + std::to_string(i + 1) + " 08:00:00"});
    }
    Make();
    std::vector<DispUnitFields> dialogs;
    app->Dialogs().dispUnit = [&](const DispUnitFields& u) {
        dialogs.push_back(u);
        // Cancel means no reload, so row positions stay fixed across iterations.
        return DialogResult::Cancel;
    };
    CFormViewDisplayComputerList tab(*app);
    tab.EnsureInitialised();
    StripedListCtrl* list = tab.List();
    ASSERT_EQ(list->RowCount(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = int(cases.size() - 1 - i); // the newest first
        EXPECT_EQ(list->ItemText(row, 0), cases[i].shown);
        EXPECT_EQ(list->ItemText(row, 1), std::string("desc ") + cases[i].shown);
        list->SelectRow(row);
        list->SetSelectionMark(row);
        tab.OnCommand(ID_UNIT_EDIT);
        ASSERT_EQ(dialogs.size(), i + 1);
        // The dialog gets the raw stored name, not the escaped display text.
        EXPECT_EQ(dialogs.back().name, cases[i].name) << cases[i].shown;
    }
    GrabIfAsked(&tab, "tab_units_escaped");
    list->SelectAllRows();
    prompt.Queue(PromptAnswer::Yes);
    tab.OnCommand(ID_DELETE_ROWS);
    EXPECT_EQ(list->RowCount(), 0);
    // The delete matched every row by its stored name, including the one with a NUL byte.
    EXPECT_EQ(Count("computer.dcm", "computermst"), 0);
}

TEST_F(Tabs, RemovingAUnitDeletesItsRowAndLeavesTheTabsAlone)
{
    {
        ado::Connection c(base.Database("computer.dcm").string());
        c.Execute("INSERT INTO computermst (strComputerName) VALUES ('Hall'), ('Lobby')");
    }
    Start();
    // The lowercase "hall" still removes "Hall", and "Lobby" remains.
    app->RemoveUnit("hall");
    EXPECT_EQ(Count("computer.dcm", "computermst"), 1);
}

TEST_F(Tabs, AReloadBeforeTheFirstShowingFillsTheTabOnce)
{
    Make();
    app->Dialogs().sequence = [](const std::string&, const std::string&) { return DialogResult::Ok; };
    Start();
    // The command goes through the application while the sequence tab is still unshown; showing
    // the tab afterwards must leave the fixture's single row, not a second copy of it.
    app->OnCommand(ID_MAINT_SEQUENCE); // the sequence tab has not been shown yet
    app->MainFrame()->TabView()->ActivateTab(1);
    EXPECT_EQ(app->MainFrame()->TabView()->View(1)->List()->RowCount(), 1);
}
