// The Transfer Schedule sheet as the operator uses it: the page lists every schedule with the one
// marked in the schedule tab chosen, a click chooses another, Finish hands the chosen schedule over to
// the scheduler folder and closes the sheet only after a complete hand-over.
#include "CDatabaseHelper.h"
#include "CDlgWizUpload1.h"
#include "CMyPropertySheet.h"
#include "LastScheduleIni.h"
#include "ListTexts.h"
#include "ModalDialogs.h"
#include "ScheduleHandoverCommand.h"
#include "ScheduleStatusList.h"
#include "TempBaseFolder.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A base folder with three schedules, each naming one media file, and a scheduler folder.
struct World {
    TempBaseFolder base;
    TempBaseFolder sched{false};
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    DataContext context{base.Str(), &prompt, &clock};

    World()
    {
        DataContext::SetCurrent(context);
        std::ofstream(sched.Path() / "Quillot") << "program";
        fs::create_directories(base.Path() / "media");
        MakeSchedule("Morning", "Hall in the morning", "morning clip.avi");
        MakeSchedule("evening", "Hall at night", "night.png");
        MakeSchedule("Noon", "Lunch", "lunch.png");
    }
    ~World() { DataContext::SetCurrent(DataContext{}); }

    // A schedule whose one item names one media file, and its row in the schedule list.
    void MakeSchedule(const std::string& name, const std::string& desc, const std::string& file)
    {
        const fs::path media = base.Path() / "media" / file;
        std::ofstream(media) << file;
        fs::copy_file(base.Database("schedule.dcm"), base.Database("schedule/" + name + ".dcm"));
        ado::Connection c(base.Database("schedule/" + name + ".dcm").string());
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strFgPic) VALUES ('0', ?)", {media.string()});
        ado::Connection l(base.Database("schedulelist.dcm").string());
        l.Execute("INSERT INTO schedulelist (strScheduleName, strDesc, strStatus) VALUES (?, ?, 'R')", {name, desc});
    }
    std::string Status(const std::string& name)
    {
        ado::Connection l(base.Database("schedulelist.dcm").string());
        return ado::Recordset(l, "schedulelist", {{"strScheduleName", name}}).GetText("strStatus");
    }
    // Everything below the scheduler folder but the scheduler program.
    std::vector<std::string> HandedOver()
    {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(sched.Path()))
            if (e.is_regular_file() && e.path().filename() != "Quillot")
                files.push_back(fs::relative(e.path(), sched.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string NameHandedOver() { return LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(); }
};

int RowOf(const ScheduleStatusList* list, const std::string& name)
{
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->ItemText(r, 0) == name)
            return r;
    return -1;
}

void ClickRow(ScheduleStatusList* list, int row)
{
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

QPushButton* Button(QWidget* sheet, const char* id) { return modal::Child<QPushButton>(sheet, id); }

// Runs `seen` on each Show event of a widget, for as long as it lives: what a box shows is read as it comes
// up, whoever closes it and however soon.
class OnShow : public QObject {
public:
    OnShow(QWidget* widget, std::function<void(QWidget*)> seen) : m_widget(widget), m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_widget && event->type() == QEvent::Show)
            m_seen(m_widget);
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void(QWidget*)> m_seen;
};

struct TransferSheet : ::testing::Test {
    World w;
};

} // namespace

// The list shows its titles, names and dates whole (an empty description gives them its room); a text the
// screen still cuts shows whole as its cell's tooltip.
TEST_F(TransferSheet, TheListShowsItsTitlesNamesAndDatesWhole)
{
    ado::Connection l(w.base.Database("schedulelist.dcm").string());
    l.Execute("UPDATE schedulelist SET strMasterStart = '2026/12/14 00:40:00', strMasterEnd = '2026/12/31 23:59:59', "
              "dtmodified = '2026-12-14 00:41:07'");
    w.MakeSchedule("Opening of the lobby screens", "", "opening.png");
    CMyPropertySheet sheet(w.context, w.sched.Str(), "Noon");
    ScheduleStatusList* list = modal::Child<ScheduleStatusList>(&sheet, "1069");
    ASSERT_NE(list, nullptr);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QApplication::processEvents();
    modal::Grab(&sheet, "transfer_sheet_columns");
    EXPECT_EQ(list->ItemText(RowOf(list, "Noon"), 4), "2026/12/14 00:41:07");
    EXPECT_EQ(listtexts::CutTexts(*list), std::vector<std::string>{});
}

TEST_F(TransferSheet, ListsEverySchedulePreselectsTheMarkedOneAndShowsTheRowChosen)
{
    CMyPropertySheet sheet(w.context, w.sched.Str(), "Noon");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ScheduleStatusList* list = modal::Child<ScheduleStatusList>(&sheet, "1069");
    QLabel* name = modal::Child<QLabel>(&sheet, "1100");
    ASSERT_TRUE(list && name);
    modal::Grab(&sheet, "transfer_sheet");

    // Finish and Cancel; Back is there but disabled, Next is not shown.
    EXPECT_TRUE(Button(&sheet, "12325")->isVisible());
    EXPECT_TRUE(Button(&sheet, "2")->isVisible());
    EXPECT_FALSE(Button(&sheet, "12323")->isEnabled());
    EXPECT_FALSE(Button(&sheet, "12324")->isVisible());

    ASSERT_EQ(list->RowCount(), 3);
    const int noon = RowOf(list, "Noon");
    ASSERT_GE(noon, 0);
    EXPECT_EQ(list->SelectionMark(), noon);
    EXPECT_EQ(list->SelectedRows(), std::vector<int>{noon});
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(name->text(), "Noon");
    EXPECT_EQ(list->ItemText(noon, 1), "Lunch");
    // Five visible columns; the status column is hidden and shows no icon.
    int visible = 0;
    for (int c = 0; c < list->columnCount(); ++c)
        visible += list->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(visible, 5);
    EXPECT_TRUE(list->topLevelItem(noon)->icon(ScheduleStatusList::kStatusColumn).isNull());

    ClickRow(list, RowOf(list, "evening"));
    EXPECT_EQ(name->text(), "evening");
    EXPECT_EQ(list->SelectedRows(), std::vector<int>{RowOf(list, "evening")});

    // A click on the name column's header sorts without regard to case, a second one reverses.
    QHeaderView* header = list->header();
    const auto clickHeader = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    };
    clickHeader();
    EXPECT_EQ(list->ItemText(0, 0), "evening");
    EXPECT_EQ(list->ItemText(2, 0), "Noon");
    clickHeader();
    EXPECT_EQ(list->ItemText(0, 0), "Noon");
    EXPECT_EQ(list->ItemText(2, 0), "evening");
    EXPECT_EQ(name->text(), "evening"); // sorting leaves the choice alone
    EXPECT_TRUE(w.prompt.AskedList().empty()) << w.prompt.LastText();
}

TEST_F(TransferSheet, FinishHandsThePickedScheduleOverAndTheCompletionBoxClosesItself)
{
    CMyPropertySheet sheet(w.context, w.sched.Str(), "Noon");
    sheet.m_nCompletedShown_ms = 100;
    // The completion box is read as it comes up and counted as it is accepted (its Show event and its
    // signal), however soon the sheet's timer closes it: nobody answers it here.
    std::vector<std::string> shown;
    int accepted = 0, rejected = 0;
    CDlgTransferCompleted& completed = sheet.CompletedDialog();
    OnShow watch(&completed, [&](QWidget* box) {
        const QLabel* text = modal::Child<QLabel>(box, "message");
        shown.push_back(text ? text->text().toStdString() : "(a box without its message)");
        modal::Grab(box, "transfer_completed");
    });
    QObject::connect(&completed, &QDialog::accepted, &watch, [&] { ++accepted; });
    QObject::connect(&completed, &QDialog::rejected, &watch, [&] { ++rejected; });
    modal::OnNext([&](QWidget* sheetShown) {
        ScheduleStatusList* list = modal::Child<ScheduleStatusList>(sheetShown, "1069");
        ClickRow(list, RowOf(list, "Morning"));
        QTest::mouseClick(Button(sheetShown, "12325"), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, std::vector<std::string>{"Transfer Schedule Completed"}) << "the boxes the sheet showed";
    EXPECT_EQ(accepted, 1) << "the completion box was accepted (its timer's close) " << accepted
                           << " times and rejected " << rejected << " times";
    EXPECT_FALSE(sheet.CompletedDialog().isVisible());
    EXPECT_EQ(sheet.ScheduleName(), "Morning");
    EXPECT_EQ(w.HandedOver(),
              (std::vector<std::string>{"Data/morning_clip.avi", "Schedule/Morning.dcm", "Tomlire.avf"}));
    EXPECT_EQ(w.NameHandedOver(), "Morning");
    EXPECT_EQ(w.Status("Morning"), "S");
    EXPECT_EQ(w.Status("Noon"), "R");
    EXPECT_TRUE(w.prompt.AskedList().empty()) << w.prompt.LastText();
}

TEST(TransferSheetRefusals, ARefusedStartSaysWhyKeepsTheSheetOpenAndHandsNothingOver)
{
    struct Case {
        const char* what;
        std::string preselected;
        std::function<void(World&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no schedule chosen", "", {}, "Please Select Schedule!"},
        {"no scheduler in the folder", "Noon", [](World& w) { fs::remove(w.sched.Path() / "Quillot"); },
         "Cannot found Quillot, Do you installed Quillot?"},
        {"the schedule's database is gone", "Noon", [](World& w) { fs::remove(w.base.Database("schedule/Noon.dcm")); },
         "The schedule Noon cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        if (c.arrange)
            c.arrange(w);
        CMyPropertySheet sheet(w.context, w.sched.Str(), c.preselected);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(Button(&sheet, "12325"), Qt::LeftButton);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        ASSERT_EQ(w.prompt.AskedList().size(), 1u);
        EXPECT_EQ(w.prompt.LastText().rfind(c.message, 0), 0u) << w.prompt.LastText();
        EXPECT_EQ(w.HandedOver(), std::vector<std::string>{});
        EXPECT_EQ(w.Status("Noon"), "R");
    }
}

TEST_F(TransferSheet, AfterFinishWithNoRowChosenChoosingOneAndFinishingAgainWorks)
{
    CMyPropertySheet sheet(w.context, w.sched.Str(), "");
    sheet.m_nCompletedShown_ms = 10;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ScheduleStatusList* list = modal::Child<ScheduleStatusList>(&sheet, "1069");
    EXPECT_EQ(list->SelectionMark(), -1);
    EXPECT_EQ(modal::Child<QLabel>(&sheet, "1100")->text(), "");
    QTest::mouseClick(Button(&sheet, "12325"), Qt::LeftButton);
    EXPECT_EQ(w.prompt.LastText(), "Please Select Schedule!");
    ASSERT_TRUE(sheet.isVisible());

    ClickRow(list, RowOf(list, "evening"));
    QTest::mouseClick(Button(&sheet, "12325"), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(w.HandedOver(), (std::vector<std::string>{"Data/night.png", "Schedule/evening.dcm", "Tomlire.avf"}));
    EXPECT_EQ(w.NameHandedOver(), "evening");
}

TEST_F(TransferSheet, CancelHandsNothingOver)
{
    CMyPropertySheet sheet(w.context, w.sched.Str(), "Noon");
    modal::OnNext([](QWidget* shown) { QTest::mouseClick(Button(shown, "2"), Qt::LeftButton); });
    EXPECT_EQ(sheet.exec(), QDialog::Rejected);
    EXPECT_EQ(w.HandedOver(), std::vector<std::string>{});
    EXPECT_EQ(w.Status("Noon"), "R");
    EXPECT_TRUE(w.prompt.AskedList().empty()) << w.prompt.LastText();
}

namespace {

// The base folder's database folder on a small disk of its own (a tmpfs), filled to the last byte; the
// database files keep their names and contents. Unmounted, with the files put back, when it goes.
class FullDatabaseDisk {
public:
    explicit FullDatabaseDisk(const fs::path& base) : m_folder(base / "database"), m_aside(base / "database.aside")
    {
        fs::rename(m_folder, m_aside);
        fs::create_directories(m_folder);
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=2m") != 0) {
            m_error = std::string("cannot mount a tmpfs (") + std::strerror(errno) + "; it needs root)";
            fs::remove(m_folder);
            fs::rename(m_aside, m_folder);
            return;
        }
        m_mounted = true;
        fs::copy(m_aside, m_folder, fs::copy_options::recursive);
        // Filled: the last write is refused for want of room.
        std::FILE* filler = std::fopen((m_folder / "filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        for (int c = 0; filler && c < 4096 && std::fputc('x', filler) != EOF && std::fflush(filler) == 0; ++c) {
        }
        if (filler)
            std::fclose(filler);
    }
    ~FullDatabaseDisk()
    {
        if (!m_mounted)
            return;
        ::umount2(m_folder.c_str(), MNT_DETACH);
        fs::remove(m_folder);
        fs::rename(m_aside, m_folder);
    }
    const std::string& Error() const { return m_error; }

private:
    fs::path m_folder;
    fs::path m_aside;
    bool m_mounted = false;
    std::string m_error;
};

} // namespace

// With the base folder's disk full the hand-over copies every file to the scheduler (on another disk) and
// names the schedule to it; only the schedule list's row cannot be written. The message says just that.
TEST_F(TransferSheet, WithTheBaseFoldersDiskFullTheMessageSaysTheFilesWentAndTheListRowDidNot)
{
    FullDatabaseDisk disk(w.base.Path());
    if (!disk.Error().empty())
        GTEST_SKIP() << disk.Error();
    CMyPropertySheet sheet(w.context, w.sched.Str(), "Morning");
    sheet.m_nCompletedShown_ms = 10;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(Button(&sheet, "12325"), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(w.HandedOver(),
              (std::vector<std::string>{"Data/morning_clip.avi", "Schedule/Morning.dcm", "Tomlire.avf"}));
    EXPECT_EQ(w.NameHandedOver(), "Morning");
    ASSERT_EQ(w.prompt.AskedList().size(), 1u);
    const std::string text = w.prompt.LastText();
    EXPECT_EQ(w.prompt.AskedList()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(text.rfind("The schedule Morning was handed over to the scheduler: all 2 of its files were copied.", 0),
              0u)
        << text;
    EXPECT_NE(text.find("The schedule list could not be updated, so it does not show the schedule as transferred: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("full"), std::string::npos) << "the database's own reason: " << text;
    EXPECT_EQ(text.find("could not be copied"), std::string::npos) << text;
    EXPECT_EQ(w.Status("Morning"), "R") << "the row as it was";
}

// A file that cannot be copied and a list row that cannot be written: the message names both, after
// what was done.
TEST(HandoverOutcome, TheMessageSaysWhatWasDoneAndWhatFailed)
{
    using Command = ScheduleHandoverCommand;
    struct Case {
        const char* what;
        Command::Report report;
        std::string text;
    };
    auto report = [](std::vector<std::string> copied, std::vector<std::string> failures, std::string list) {
        Command::Report r;
        r.copied = std::move(copied);
        r.failures = std::move(failures);
        r.listError = std::move(list);
        return r;
    };
    Command::Report refused = report({}, {"a.png: gone"}, "");
    refused.result = Command::Result::DatabaseNotCopied;
    const std::vector<Case> cases = {
        {"all went", report({"Data/a.png", "Schedule/S.dcm"}, {}, ""), ""},
        {"refused: its own message", refused, ""},
        {"the list row only", report({"Schedule/S.dcm"}, {}, "database or disk is full"),
         "The schedule S was handed over to the scheduler: its file was copied.\n\nThe schedule list could not be "
         "updated, so it does not show the schedule as transferred: database or disk is full"},
        {"a file and the list row", report({"Data/b.png", "Schedule/S.dcm"}, {"/m/a.png: No such file"}, "locked"),
         "The schedule S was handed over to the scheduler: 2 of its 3 files were copied.\n\nThese files could not be "
         "copied:\n/m/a.png: No such file\n\nThe schedule list could not be updated, so it does not show the "
         "schedule as transferred: locked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Command::OutcomeText("S", c.report), c.text) << c.what;
}

// A page of the schedule read only in part for its files: the hand-over goes on, and the operator is told
// which page was cut and why (not only the log), after whatever else is said: also when the hand-over
// stops half-way.
TEST(TransferSheetCutPages, TheOperatorIsToldWhichPagesWereCutAndWhy)
{
    struct Case {
        const char* what;
        std::function<void(World&)> arrange;
        bool handedOver;
        std::string failure; // what the operator is told first, "" for nothing
    };
    const std::vector<Case> cases = {
        {"a complete hand-over", {}, true, ""},
        {"the schedule cannot be copied", [](World& w) { std::ofstream(w.sched.Path() / "Schedule") << "in the way"; },
         false, "The schedule Noon could not be copied to the scheduler: "},
        {"the settings file cannot be written", [](World& w) { fs::create_directories(w.sched.Path() / "Tomlire.avf"); },
         false, "The scheduler's settings file could not be written: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        if (c.arrange)
            c.arrange(w);
        const fs::path page = w.base.Path() / "media" / "deep page.htm";
        std::string html = "<img src='lunch.png'>";
        for (int i = 0; i < 2000; ++i)
            html += "<div>";
        std::ofstream(page) << html << "<img src='night.png'>";
        {
            ado::Connection db(w.base.Database("schedule/Noon.dcm").string());
            db.Execute("INSERT INTO scheduledtl (strTypeCode, strWebSite) VALUES ('5', ?)", {page.string()});
        }
        CMyPropertySheet sheet(w.context, w.sched.Str(), "Noon");
        sheet.m_nCompletedShown_ms = 100;
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(Button(&sheet, "12325"), Qt::LeftButton);
        EXPECT_EQ(sheet.result() == QDialog::Accepted, c.handedOver);
        EXPECT_EQ(sheet.isVisible(), !c.handedOver) << "a hand-over that stops keeps the sheet open";
        const std::vector<ScriptedPrompt::Asked> asked = w.prompt.AskedList();
        ASSERT_EQ(asked.size(), c.failure.empty() ? 1u : 2u) << w.prompt.LastText();
        if (!c.failure.empty()) {
            EXPECT_EQ(asked.front().icon, PromptIcon::Error);
            EXPECT_EQ(asked.front().text.rfind(c.failure, 0), 0u) << asked.front().text;
        }
        const ScriptedPrompt::Asked& told = asked.back();
        EXPECT_EQ(told.icon, PromptIcon::Warning);
        EXPECT_EQ(told.text.rfind("Some pages of the schedule were read only in part; the files they name after the "
                                  "cut were not handed over:\n",
                                  0),
                  0u)
            << told.text;
        EXPECT_NE(told.text.find("\n" + page.string() + ": read for the files it references only up to byte "),
                  std::string::npos)
            << told.text;
        EXPECT_NE(told.text.find("nested deeper than 1000"), std::string::npos) << told.text;
        // What the page named before the cut went with it; what it named after did not.
        const std::vector<std::string> handed = w.HandedOver();
        EXPECT_NE(std::find(handed.begin(), handed.end(), "Data/deep_page.htm.files/lunch.png"), handed.end())
            << ::testing::PrintToString(handed);
        EXPECT_EQ(std::find(handed.begin(), handed.end(), "Data/deep_page.htm.files/night.png"), handed.end());
    }
}
