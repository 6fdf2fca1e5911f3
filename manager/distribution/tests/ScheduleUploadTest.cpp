#include "CDlgWizUpload1.h"
#include "CFormViewUploadSchList.h"
#include "DataContext.h"
#include "Prompt.h"
#include "CWizardPropertySheet.h"
#include "FtpTestServer.h"
#include "LoopbackListener.h"
#include "ModalDialogs.h"
#include "ScheduleUpload.h"
#include "TempBaseFolder.h"
#include "UnitSelectionPage.h"
#include "UnitSendLoop.h"
#include "UploadResultList.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

struct Upload : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    void SetUp() override { DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock}); }
    void TearDown() override { DataContext::SetCurrent(DataContext{}); }

    void AddUnit(const std::string& name, const std::string& address)
    {
        ado::Connection c(base.Database("computer.dcm").string());
        const std::string s = CDatabaseHelper::ScrambleText(address).value_or("");
        c.Execute("INSERT INTO computermst (strComputerName, strIPAddress, strFTPAddress) VALUES (?, ?, ?)",
                  {name, s, s});
    }
    // A schedule "Morning" whose items name two media files, one with a blank in its name.
    void MakeSchedule(const fs::path& media)
    {
        fs::create_directories(media);
        std::ofstream(media / "my clip.avi") << "clip";
        std::ofstream(media / "logo.png") << "logo";
        fs::copy_file(base.Database("schedule.dcm"), base.Database("schedule/Morning.dcm"));
        ado::Connection c(base.Database("schedule/Morning.dcm").string());
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strVideoFile) VALUES ('2', ?)",
                  {(media / "my clip.avi").string()});
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strFgPic) VALUES ('0', ?)", {(media / "logo.png").string()});
        ado::Connection l(base.Database("schedulelist.dcm").string());
        l.Execute("INSERT INTO schedulelist (strScheduleName, strStatus) VALUES ('Morning', 'S')");
    }
    std::string Status()
    {
        ado::Connection l(base.Database("schedulelist.dcm").string());
        return ado::Recordset(l, "schedulelist", {{"strScheduleName", std::string("Morning")}}).GetText("strStatus");
    }
};

struct FakeRoad {
    std::mutex lock;
    std::set<std::string> silent, refusing;
    std::vector<std::string> calls;
    UnitRoad Road()
    {
        UnitRoad road;
        road.ping = [this](const std::string& a) {
            std::lock_guard g(lock);
            calls.push_back("ping " + a);
            return !silent.count(a);
        };
        road.send = [this](const std::string& a, uint16_t, const CommandRecord& r) {
            std::lock_guard g(lock);
            calls.push_back("send " + a + " " + r.View().Text(field::ScheduleName));
            return !refusing.count(a);
        };
        return road;
    }
    size_t Sends()
    {
        std::lock_guard g(lock);
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("send", 0) == 0; }));
    }
};

UploadHistoryRow Row(const char* status, DateTime due)
{
    UploadHistoryRow r;
    r.status = status;
    r.due = due;
    return r;
}

} // namespace

TEST(ScheduleUploadRules, StatusAfterUpload)
{
    const ConnectFailure ip{"IP invalid", "10.0.0.1", ""};
    const ConnectFailure connect{"Connect not success", "10.0.0.2", ""};
    const ConnectFailure transfer{"Abort", "10.0.0.3", "Morning"};
    struct Case {
        size_t units;
        std::vector<ConnectFailure> rows;
        const char* status;
    };
    const std::vector<Case> cases = {
        {2, {}, "R"},         {2, {ip}, "R"}, {2, {ip, connect}, "S"}, {1, {connect}, "S"}, {2, {ip, transfer}, "R"},
        {1, {transfer}, "R"}, // a failed transfer alone leaves the unit counted as served
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduleUpload::StatusAfterUpload(c.units, c.rows), c.status) << c.units << " " << c.rows.size();
}

TEST(ScheduleUploadRules, NoticeCarriesTheNameAndTheClocksTime)
{
    FakeClock clock(DateTime::FromParts(2026, 3, 1, 10, 5, 3));
    std::vector<uint8_t> golden(880, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            golden[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0xBABEFACE);
    put(4, 0x10017);
    put(40, 1);
    put(76, 2026);
    put(80, 3);
    put(84, 1);
    put(88, 10);
    put(92, 5);
    put(96, 3);
    const std::string name = "O'Neil's Morning";
    std::copy(name.begin(), name.end(), golden.begin() + 620);
    EXPECT_EQ(ScheduleUpload::Notice(name, clock).Bytes(), golden);
}

TEST(ScheduleUploadRules, DueRows)
{
    const DateTime now = DateTime::FromParts(2026, 3, 1, 10, 0, 0);
    const std::vector<UploadHistoryRow> rows = {
        Row("R", now),                   // due now
        Row("R", now.AddSeconds(1)),     // a second in the future: not yet
        Row("R", now.AddSeconds(-3600)), // overdue
        Row("S", now.AddSeconds(-10)),   // uploaded rows wait for a re-upload
        Row("F", now.AddSeconds(-10)),
        Row("r", now.AddSeconds(-10)), // exactly "R" only
    };
    const auto due = ScheduleUpload::DueRows(rows, now);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].due, now);
    EXPECT_EQ(due[1].due, now.AddSeconds(-3600));
}

TEST(ScheduleUploadRules, UploadOfOneUnitAsATable)
{
    FakeClock clock;
    struct Case {
        bool answers;
        bool accepts;
        const char* status;
        int transfers;
    };
    for (const Case& c : std::vector<Case>{{false, true, "F", 0}, {true, false, "F", 1}, {true, true, "S", 1}}) {
        FakeRoad fake;
        if (!c.answers)
            fake.silent.insert("10.0.0.1");
        if (!c.accepts)
            fake.refusing.insert("10.0.0.1");
        int transfers = 0;
        const std::string status = ScheduleUpload::UploadToUnit(
            "10.0.0.1", "Morning", {{"schedule//Morning.dcm", "/x"}}, "u", "p", fake.Road(),
            [&](const ScheduleUpload::TransferJob& job) {
                ++transfers;
                EXPECT_EQ(job.files.size(), 1u);
                return std::vector<ConnectFailure>{};
            },
            clock);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(transfers, c.transfers);
    }
}

TEST_F(Upload, FilesOfAnUploadAreTheHandoversWithTheUnitsFolders)
{
    const fs::path media = base.Path() / "media";
    MakeSchedule(media);
    fs::create_directories(media / "site" / "img");
    std::ofstream(media / "deck.pptx") << "deck";
    std::ofstream(media / "shown.png") << "shown";
    std::ofstream(media / "site" / "page.htm") << "<img src='img/a%20b.png'>";
    std::ofstream(media / "site" / "img" / "a b.png") << "picture";
    {
        ado::Connection c(base.Database("schedule/Morning.dcm").string());
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strWebSite) VALUES ('99', ?)",
                  {(media / "deck.pptx").string()});
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strFgPic) VALUES ('0', ?)",
                  {"file://" + (media / "shown.png").string()});
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strWebSite) VALUES ('5', ?)",
                  {(media / "site" / "page.htm").string()});
    }
    CDatabaseHelper data;
    const auto files = ScheduleUpload::FilesOfUpload(data, "Morning", base.Str());
    // A local page's files go into its folder below the unit's Data: the FTP side makes the folders.
    const ScheduleUpload::FileList expected = {
        {"data//my_clip.avi", (media / "my clip.avi").string()},
        {"data//logo.png", (media / "logo.png").string()},
        {"data//deck.pptx", (media / "deck.pptx").string()},
        {"data//shown.png", (media / "shown.png").string()},
        {"data//page.htm.files/page.htm", (media / "site" / "page.htm").string()},
        {"data//page.htm.files/img/a b.png", fs::canonical(media / "site" / "img" / "a b.png").string()},
        {"schedule//Morning.dcm", base.Str() + "/database/schedule/Morning.dcm"}};
    EXPECT_EQ(files, expected);

    // The very files and names of the local hand-over.
    CDatabaseHelper::MediaFileMap handover;
    data.CollectScheduleFiles("Morning", handover);
    ASSERT_EQ(handover.size() + 1, files.size());
    for (size_t i = 0; i < handover.size(); ++i) {
        EXPECT_EQ("data//" + handover[i].second, files[i].first);
        EXPECT_EQ(handover[i].first, files[i].second);
    }
}

TEST_F(Upload, ALaterStartWritesOneHistoryRowPerUnitAndSendsNothing)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.2");
    AddUnit("Lobby O'Hara", "127.0.0.3");
    UnitNetWorker worker;
    FakeRoad fake;
    CWizardPropertySheet sheet("Morning", worker, fake.Road(), clock);
    int refreshed = 0;
    sheet.refreshUploadTab = [&] { ++refreshed; };
    EXPECT_EQ(sheet.Page1()->ScheduleName(), "Morning");
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    sheet.PressNext(); // no unit chosen
    EXPECT_EQ(prompt.LastText(), "Please select display unit first !");
    sheet.Page2()->MoveAll(true);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 2);
    EXPECT_EQ(sheet.AllUnits().size(), 2u);
    sheet.Page3()->m_chkUploadNow->setChecked(false);
    EXPECT_TRUE(sheet.Page3()->m_picker->isEnabled());
    sheet.Page3()->m_picker->setDateTime(QDateTime(QDate(2026, 4, 2), QTime(7, 30, 15)));
    sheet.PressFinish();
    EXPECT_EQ(fake.calls.size(), 0u);
    EXPECT_EQ(refreshed, 1);
    const auto rows = CDatabaseHelper().LoadUploadHistory();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].unitName, "Hall");
    EXPECT_EQ(rows[1].unitName, "Lobby O'Hara");
    EXPECT_EQ(rows[1].ipAddress, "127.0.0.3");
    EXPECT_EQ(rows[0].dueText, "2026/04/02 07:30:15");
    EXPECT_EQ(rows[0].status, "R");
    EXPECT_EQ(rows[0].batch, "20260301100000");
    EXPECT_EQ(Status(), "S");
}

TEST_F(Upload, UploadNowCarriesTheScheduleAndItsMediaToTheUnit)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.1");
    AddUnit("Dark", "127.0.0.9");
    const fs::path root = base.Path() / "unit";
    fs::create_directories(root);
    FtpTestServer server(root.string(), "/opt/Quillot", "pw");
    ASSERT_NE(server.Port(), 0);
    LoopbackListener unit;
    ASSERT_TRUE(unit.Bound());
    UnitNetWorker worker;
    UnitRoad road;
    road.ping = [](const std::string& a) { return a == "127.0.0.1"; };
    road.unitPort = unit.Port();
    road.ftpPort = server.Port();
    CWizardPropertySheet sheet("Morning", worker, road, clock);
    sheet.m_strUserName = "/opt/Quillot";
    sheet.m_strPassword = "pw";
    sheet.show();
    sheet.PressNext();
    sheet.Page2()->MoveAll(true);
    sheet.PressNext();
    // Answer what comes up: the transfer dialog (its own notice only for the last unit, which does not
    // answer the ping), the sheet's completion box for the unit, then the failure list.
    std::vector<std::string> seen;
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        seen.push_back(w->metaObject()->className());
        if (std::string(w->metaObject()->className()) == "CFTPTransferDlg") {
            modal::OnNext(answer, w, 30000); // its notice comes up over it
            return;
        }
        static_cast<QDialog*>(w)->accept();
        if (seen.back() != "CDlgConnectFailures")
            modal::OnNext(answer, nullptr, 30000);
    };
    modal::OnNext(answer, nullptr, 30000);
    sheet.PressFinish();
    // The transfer dialog may end before it is seen.
    seen.erase(std::remove(seen.begin(), seen.end(), "CFTPTransferDlg"), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"CDlgTransferCompleted", "CDlgConnectFailures"}));
    EXPECT_EQ(fs::file_size(root / "Data" / "my_clip.avi"), 4u);
    EXPECT_TRUE(fs::exists(root / "Data" / "logo.png"));
    EXPECT_TRUE(fs::exists(root / "Schedule" / "Morning.dcm"));
    const auto got = unit.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], ScheduleUpload::Notice("Morning", clock).Bytes());
    ASSERT_EQ(sheet.UploadFailures().size(), 1u);
    EXPECT_EQ(sheet.UploadFailures()[0].message, "IP invalid");
    EXPECT_EQ(Status(), "R");
}

TEST_F(Upload, TimerTabUploadsDueRowsOnceAndKeepsResultsByBatchAndUnit)
{
    CDatabaseHelper data;
    clock.Set(DateTime::FromParts(2026, 3, 1, 9, 0, 0));
    data.AddUploadHistory("Morning", "127.0.0.2", 2026, 3, 1, 10, 0, 0, "Due");
    data.AddUploadHistory("Morning", "127.0.0.3", 2026, 3, 1, 10, 0, 1, "Later");
    clock.Set(DateTime::FromParts(2026, 3, 1, 9, 0, 1));
    data.AddUploadHistory("Morning", "127.0.0.4", 2026, 3, 1, 8, 0, 0, "Gone");
    clock.Set(DateTime::FromParts(2026, 3, 1, 10, 0, 0));

    UnitNetWorker worker;
    FakeRoad fake;
    CFormViewUploadSchList view(worker, fake.Road(), clock);
    view.currentCredentials = [] { return std::make_pair(std::string("u"), std::string("p")); };
    std::atomic<int> transfers{0};
    view.transfer = [&](const ScheduleUpload::TransferJob&) {
        ++transfers;
        return std::vector<ConnectFailure>{};
    };
    view.OnInitialUpdate();
    view.Timer()->stop(); // the test drives the passes
    ASSERT_EQ(view.List()->RowCount(), 3);
    EXPECT_EQ(view.Row(0).unitName, "Later"); // newest due time first

    // The operator deletes "Gone" while the pass runs: the results still find their own rows.
    QSignalSpy finished(&view, &CFormViewUploadSchList::PassFinished);
    view.RunTimedUploads();
    ASSERT_TRUE(view.PassRunning());
    for (int r = 0; r < view.List()->RowCount(); ++r)
        if (view.Row(r).unitName == "Gone")
            view.List()->SelectRow(r);
    prompt.Queue(PromptAnswer::Yes);
    view.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete one schedule?");
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(transfers.load(), 2);
    EXPECT_EQ(fake.Sends(), 2u);
    ASSERT_EQ(view.List()->RowCount(), 2);
    const auto rows = CDatabaseHelper().LoadUploadHistory();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].unitName, "Due");
    EXPECT_EQ(rows[0].status, "S");
    EXPECT_EQ(rows[1].status, "R");
    EXPECT_TRUE(view.Timer()->isActive()); // the next pass a second after this one

    // The next pass leaves uploaded rows alone; a second later the other row is due.
    view.Timer()->stop();
    clock.Advance(1);
    view.RunTimedUploads();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(transfers.load(), 3);
    EXPECT_EQ(CDatabaseHelper().LoadUploadHistory()[1].status, "S");

    // Re-upload repeats a row whatever its status; a refused connection gives "F".
    fake.refusing.insert("127.0.0.2");
    for (int r = 0; r < view.List()->RowCount(); ++r)
        if (view.Row(r).unitName == "Due") {
            view.List()->SelectRow(r);
            view.List()->SetSelectionMark(r);
        }
    view.ReUpload();
    EXPECT_EQ(CDatabaseHelper().LoadUploadHistory()[0].status, "F");

    // Select all and delete: one question for several rows.
    view.OnSelectAll();
    prompt.Queue(PromptAnswer::Yes);
    view.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these schedules?");
    EXPECT_EQ(view.List()->RowCount(), 0);
    EXPECT_TRUE(CDatabaseHelper().LoadUploadHistory().empty());
}

TEST_F(Upload, AtASetTimeTheTimerTabCarriesTheScheduleToTheUnit)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.1");
    const fs::path root = base.Path() / "unit";
    fs::create_directories(root);
    FtpTestServer server(root.string(), "/opt/Quillot", "pw");
    ASSERT_NE(server.Port(), 0);
    LoopbackListener unit;
    ASSERT_TRUE(unit.Bound());
    UnitNetWorker worker;
    UnitRoad road;
    road.ping = [](const std::string&) { return true; };
    road.unitPort = unit.Port();
    road.ftpPort = server.Port();

    // The sheet leaves a waiting row due at 10:00:05.
    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.PressNext();
        sheet.Page2()->MoveAll(true);
        sheet.PressNext();
        sheet.Page3()->m_chkUploadNow->setChecked(false);
        sheet.Page3()->m_picker->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
        sheet.PressFinish();
    }
    EXPECT_EQ(unit.Count(), 0u);

    CFormViewUploadSchList view(worker, road, clock);
    view.currentCredentials = [] { return std::make_pair(std::string("/opt/Quillot"), std::string("pw")); };
    view.OnInitialUpdate();
    view.Timer()->stop();
    QSignalSpy finished(&view, &CFormViewUploadSchList::PassFinished);
    view.RunTimedUploads(); // not due yet
    EXPECT_FALSE(view.PassRunning());
    EXPECT_EQ(unit.Count(), 0u);

    clock.Set(DateTime::FromParts(2026, 3, 1, 10, 0, 5));
    // The transfer dialog's completion notice is answered as the operator would.
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        if (std::string(w->metaObject()->className()) == "CFTPTransferDlg")
            modal::OnNext(answer, w, 30000);
        else
            static_cast<QDialog*>(w)->accept();
    };
    modal::OnNext(answer, nullptr, 30000);
    view.RunTimedUploads();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(fs::file_size(root / "Data" / "my_clip.avi"), 4u);
    EXPECT_TRUE(fs::exists(root / "Data" / "logo.png"));
    EXPECT_TRUE(fs::exists(root / "Schedule" / "Morning.dcm"));
    const auto got = unit.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], ScheduleUpload::Notice("Morning", clock).Bytes());
    const auto rows = CDatabaseHelper().LoadUploadHistory();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "S");
    EXPECT_EQ(view.Row(0).status, "S");
}
