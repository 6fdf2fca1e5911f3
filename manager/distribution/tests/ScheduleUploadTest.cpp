#include "CDlgConnectFailures.h"
#include "CDlgWizUpload1.h"
#include "CapturedLog.h"
#include "ClosedPing.h"
#include "CFormViewUploadSchList.h"
#include "DataContext.h"
#include "Prompt.h"
#include "CWizardPropertySheet.h"
#include "FileText.h"
#include "FreeTcpPort.h"
#include "FtpTestServer.h"
#include "FtpUpload.h"
#include "KeyboardTyping.h"
#include "LoopbackListener.h"
#include "ModalDialogs.h"
#include "ScheduleUpload.h"
#include "ScreenChecks.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"
#include "TransferRunner.h"
#include "UnitSelectionPage.h"
#include "UnitSendLoop.h"
#include "UploadResultList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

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

UnitTransferSettings LogOn() { return {"quillot", "s3cret", false, FtpTestServer::CaFile()}; }

// The real road to units on loopback addresses: every unit answers the ping, notices go to the
// listeners, and every notice's address is noted when it is sent.
struct NoticeLog {
    std::mutex lock;
    std::vector<std::string> sentTo;
    UnitRoad Road(uint16_t unitPort, uint16_t ftpPort)
    {
        UnitRoad road;
        road.ping = [](const std::string&) { return true; };
        road.unitPort = unitPort;
        road.ftpPort = ftpPort;
        road.send = [this](const std::string& a, uint16_t port, const CommandRecord& r) {
            {
                std::lock_guard g(lock);
                sentTo.push_back(a);
            }
            return UnitRoad::SendToUnit(a, port, r);
        };
        return road;
    }
    std::vector<std::string> SentTo()
    {
        std::lock_guard g(lock);
        return sentTo;
    }
};

// The operator in front of the transfer sheet: accepts every box that comes up and reads the failure
// list. Its answers stop when the test is done with it.
struct Operator {
    bool active = true;
    std::vector<std::string> rows; // message of each row of the failure list
    std::vector<std::string> seen;
    static void Watch(const std::shared_ptr<Operator>& op, QWidget* current)
    {
        modal::OnNext([op](QWidget* w) { op->Answer(op, w); }, current, 60000);
    }
    void Answer(const std::shared_ptr<Operator>& self, QWidget* w)
    {
        if (!active)
            return;
        seen.push_back(w->metaObject()->className());
        if (seen.back() == "CFTPTransferDlg") {
            Watch(self, w); // its own notice comes up over it
            return;
        }
        if (auto* failures = qobject_cast<CDlgConnectFailures*>(w)) {
            for (int r = 0; r < failures->List()->RowCount(); ++r)
                rows.push_back(failures->List()->ItemText(r, 1));
            failures->accept();
            return;
        }
        static_cast<QDialog*>(w)->accept();
        Watch(self, nullptr);
    }
};

// Finish with "Upload Now" to every registered unit; returns the failure list's rows.
std::vector<std::string> UploadNowToAll(CWizardPropertySheet& sheet)
{
    sheet.show();
    sheet.PressNext();
    sheet.Page2()->MoveAll(true);
    sheet.PressNext();
    auto op = std::make_shared<Operator>();
    Operator::Watch(op, nullptr);
    sheet.PressFinish();
    op->active = false;
    return op->rows;
}

bool Holds(const std::vector<std::string>& rows, const std::string& part)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(part) != std::string::npos; });
}

} // namespace

TEST(ScheduleUploadRules, StatusAfterUpload)
{
    struct Case {
        size_t units, served;
        const char* status;
    };
    // Uploaded only when every unit got every file and its notice.
    for (const Case& c : std::vector<Case>{{2, 2, "R"}, {2, 1, "S"}, {2, 0, "S"}, {1, 1, "R"}, {0, 0, "S"}})
        EXPECT_EQ(ScheduleUpload::StatusAfterUpload(c.units, c.served), c.status) << c.units << " " << c.served;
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
        const char* what;
        bool answers;
        bool complete;
        std::vector<ConnectFailure> transferRows;
        bool accepts;
        bool served;
        int transfers;
        size_t sends;
        std::vector<std::string> rows;
    };
    const ConnectFailure broken{"data//clip.avi: connection reset", "10.0.0.1", "Morning"};
    const std::vector<Case> cases = {
        {"no answer to the ping", false, true, {}, true, false, 0, 0, {"IP invalid"}},
        {"a file failed", true, false, {broken}, true, false, 1, 0, {broken.message}},
        {"incomplete without a row", true, false, {}, true, false, 1, 0, {"Not every file arrived"}},
        {"notice refused", true, true, {}, false, false, 1, 1, {"Connect not success"}},
        {"served", true, true, {}, true, true, 1, 1, {}},
    };
    for (const Case& c : cases) {
        FakeRoad fake;
        if (!c.answers)
            fake.silent.insert("10.0.0.1");
        if (!c.accepts)
            fake.refusing.insert("10.0.0.1");
        int transfers = 0;
        const ScheduleUpload::UnitResult r = ScheduleUpload::UploadUnit(
            "10.0.0.1", "Morning", {{"schedule//Morning.dcm", "/x"}}, LogOn(), fake.Road(),
            [&](const ScheduleUpload::TransferJob& job) {
                ++transfers;
                EXPECT_EQ(job.files.size(), 1u);
                EXPECT_EQ(job.logOn, LogOn());
                return ScheduleUpload::TransferOutcome{c.complete, c.transferRows};
            },
            clock);
        EXPECT_EQ(r.served, c.served) << c.what;
        EXPECT_EQ(ScheduleUpload::RowStatus(r), c.served ? "S" : "F") << c.what;
        EXPECT_EQ(transfers, c.transfers) << c.what;
        EXPECT_EQ(fake.Sends(), c.sends) << c.what;
        std::vector<std::string> rows;
        for (const ConnectFailure& f : r.failures)
            rows.push_back(f.message);
        EXPECT_EQ(rows, c.rows) << c.what;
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
    // The time typed as on a keyboard, Shift for ":" a key of its own.
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    keyboard::TypeIntoPicker(sheet.Page3()->m_picker, 2, QStringLiteral("2026/04/02 07:30:15"),
                             keyboard::Way::ShiftForColon);
    const std::string shown = sheet.Page3()->m_picker->text().toStdString();
    sheet.PressFinish();
    EXPECT_EQ(fake.calls.size(), 0u);
    EXPECT_EQ(refreshed, 1);
    const auto rows = CDatabaseHelper().LoadUploadHistory();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].unitName, "Hall");
    EXPECT_EQ(rows[1].unitName, "Lobby O'Hara");
    EXPECT_EQ(rows[1].ipAddress, "127.0.0.3");
    EXPECT_EQ(rows[0].dueText, "2026/04/02 07:30:15") << "the picker showed " << shown;
    EXPECT_EQ(rows[0].status, "R");
    EXPECT_EQ(rows[0].batch, "20260301100000");
    EXPECT_EQ(Status(), "S");
}

// Two units on their own addresses: the schedule reaches both; a second upload whose server dies in the
// middle of the clip leaves that unit with its old clip and schedule, no leftover when it can be
// removed, a failure row naming the clip, no notice, and the schedule not marked uploaded.
TEST_F(Upload, UploadNowToTwoUnitsAndAServerThatDiesHalfWay)
{
    const fs::path media = base.Path() / "media";
    MakeSchedule(media);
    AddUnit("Hall", "127.0.0.2");
    AddUnit("Lobby", "127.0.0.3");
    TempBaseFolder unit1(false), unit2(false);
    // The units share their ports, each on its own address: ports free on both.
    const uint16_t noticePort = FreeTcpPort({"127.0.0.2", "127.0.0.3"});
    LoopbackListener notices1(LoopbackListener::Mode::Read, 4096, "127.0.0.2", noticePort);
    ASSERT_TRUE(notices1.Bound());
    LoopbackListener notices2(LoopbackListener::Mode::Read, 4096, "127.0.0.3", notices1.Port());
    ASSERT_TRUE(notices2.Bound());
    FtpTestServer ftp1(unit1.Str(), LogOn().user, LogOn().password, "127.0.0.2",
                       FreeTcpPort({"127.0.0.2", "127.0.0.3"}));
    ASSERT_NE(ftp1.Port(), 0);
    FtpTestServer::Options stalling{"127.0.0.3", ftp1.Port(), true, 256 * 1024};
    auto ftp2 = std::make_unique<FtpTestServer>(unit2.Str(), LogOn().user, LogOn().password, stalling);
    ASSERT_NE(ftp2->Port(), 0);
    UnitNetWorker worker;
    NoticeLog log;
    const UnitRoad road = log.Road(notices1.Port(), ftp1.Port());

    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.m_logOn = LogOn();
        EXPECT_EQ(UploadNowToAll(sheet), std::vector<std::string>{});
    }
    for (const TempBaseFolder* unit : {&unit1, &unit2}) {
        EXPECT_EQ(FileText(unit->Path() / "Data" / "my_clip.avi"), "clip");
        EXPECT_EQ(FileText(unit->Path() / "Schedule" / "Morning.dcm"), FileText(base.Database("schedule/Morning.dcm")));
    }
    EXPECT_EQ(notices1.WaitForConnections(1).size(), 1u);
    EXPECT_EQ(notices2.WaitForConnections(1).size(), 1u);
    EXPECT_EQ(Status(), "R");

    // A new clip of 4 MB and a changed schedule; the second unit's server dies in the clip.
    const std::string oldSchedule = FileText(base.Database("schedule/Morning.dcm"));
    {
        std::ofstream(media / "my clip.avi", std::ios::binary) << std::string(4 << 20, 'n');
        ado::Connection c(base.Database("schedule/Morning.dcm").string());
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strText) VALUES ('1', 'Welcome')");
    }
    const fs::path data2 = unit2.Path() / "Data";
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (FtpTestServer::TemporaryBytes(data2, "my_clip.avi") >= 256 * 1024) {
            killer.stop();
            ftp2->Kill();
        }
    });
    killer.start(10);
    std::vector<std::string> rows;
    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.m_logOn = LogOn();
        rows = UploadNowToAll(sheet);
    }
    EXPECT_FALSE(killer.isActive()) << "the second unit's server was never killed";
    EXPECT_EQ(fs::file_size(unit1.Path() / "Data" / "my_clip.avi"), 4u << 20);
    EXPECT_NE(FileText(unit1.Path() / "Schedule" / "Morning.dcm"), oldSchedule);
    EXPECT_EQ(FileText(data2 / "my_clip.avi"), "clip");
    EXPECT_EQ(FileText(unit2.Path() / "Schedule" / "Morning.dcm"), oldSchedule);
    EXPECT_TRUE(Holds(rows, "data/my_clip.avi: ")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(Holds(rows, "schedule/Morning.dcm")) << ::testing::PrintToString(rows); // not sent
    const std::vector<std::string> sent = log.SentTo(); // both after the first upload, then the first unit only
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "127.0.0.3"), 1);
    EXPECT_EQ(Status(), "S");

    // The unit is back: the next upload takes the leftover away and the unit has the new schedule.
    ftp2 = std::make_unique<FtpTestServer>(unit2.Str(), LogOn().user, LogOn().password,
                                           FtpTestServer::Options{"127.0.0.3", ftp1.Port()});
    ASSERT_NE(ftp2->Port(), 0);
    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.m_logOn = LogOn();
        EXPECT_EQ(UploadNowToAll(sheet), std::vector<std::string>{});
    }
    EXPECT_EQ(fs::file_size(data2 / "my_clip.avi"), 4u << 20);
    for (const auto& e : fs::directory_iterator(data2))
        EXPECT_FALSE(IsFtpTemporaryOf(e.path().filename().string(), "my_clip.avi")) << e.path();
    EXPECT_EQ(Status(), "R");
}

// On a computer that lets the manager send no ping, Transfer to Display Units asks each unit's command
// port instead: the unit whose scheduler listens gets the schedule and the notice, the one that does not
// answer gets a row naming both reasons and the system setting, and the log says it once.
TEST_F(Upload, WhereNoPingCanBeSentTheUnitsPortIsAskedAndTheRowSaysWhy)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.2");
    AddUnit("Gone", "127.0.0.3");
    TempBaseFolder hall(false);
    const uint16_t unitPort = FreeTcpPort({"127.0.0.2", "127.0.0.3"});
    LoopbackListener notices(LoopbackListener::Mode::Read, 4096, "127.0.0.2", unitPort);
    ASSERT_TRUE(notices.Bound());
    FtpTestServer ftp(hall.Str(), LogOn().user, LogOn().password, "127.0.0.2");
    ASSERT_NE(ftp.Port(), 0);
    UnitNetWorker worker;
    NoticeLog sent;
    UnitRoad road = sent.Road(unitPort, ftp.Port());
    road.ping = [](const std::string& address) { return PingUnitWith(address, ClosedPingGroupRange()); };

    CapturedLog log;
    std::vector<std::string> rows;
    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.m_logOn = LogOn();
        rows = UploadNowToAll(sheet);
    }
    EXPECT_EQ(FileText(hall.Path() / "Data" / "my_clip.avi"), "clip");
    EXPECT_EQ(FileText(hall.Path() / "Schedule" / "Morning.dcm"), FileText(base.Database("schedule/Morning.dcm")));
    EXPECT_EQ(sent.SentTo(), std::vector<std::string>{"127.0.0.2"});
    // The port's check carries nothing; the notice follows on a connection of its own.
    const auto connections = notices.WaitForConnections(2);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0].empty());
    EXPECT_EQ(connections[1], ScheduleUpload::Notice("Morning", clock).Bytes());

    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(rows);
    const std::string port = std::to_string(unitPort);
    EXPECT_NE(rows[0].find("No answer on port " + port + " (connect to 127.0.0.3: "), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("no ping can be sent from this computer"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("net.ipv4.ping_group_range"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].find("IP invalid"), std::string::npos) << rows[0];
    std::vector<std::string> told;
    for (const std::string& line : log.Taken())
        if (line.find("net.ipv4.ping_group_range") != std::string::npos &&
            line.find("checked by a connection to their port " + port) != std::string::npos)
            told.push_back(line);
    EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(log.Taken());
    EXPECT_EQ(Status(), "S");
}

// A unit whose server refuses: a row names the file and the reason, nothing else is sent to it.
TEST_F(Upload, ARefusingServerGivesARowNamingTheFileAndNoNotice)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.2");
    TempBaseFolder unit(false);
    LoopbackListener notices(LoopbackListener::Mode::Read, 4096, "127.0.0.2");
    ASSERT_TRUE(notices.Bound());
    FtpTestServer secure(unit.Str(), LogOn().user, LogOn().password, "127.0.0.2");
    FtpTestServer plain(unit.Str(), LogOn().user, LogOn().password, FtpTestServer::Options{"127.0.0.2", 0, false});
    ASSERT_NE(secure.Port(), 0);
    ASSERT_NE(plain.Port(), 0);
    uint16_t closedPort = 0;
    {
        FtpTestServer gone(unit.Str(), LogOn().user, LogOn().password, "127.0.0.2");
        closedPort = gone.Port();
    }
    UnitTransferSettings wrongPassword = LogOn();
    wrongPassword.password = "guess";
    struct Case {
        const char* what;
        uint16_t ftpPort;
        UnitTransferSettings logOn;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"wrong password", secure.Port(), wrongPassword, "refused the log-on"},
        {"plain FTP only", plain.Port(), LogOn(), "does not offer TLS"},
        {"server down", closedPort, LogOn(), "no connection to 127.0.0.2"},
    };
    UnitNetWorker worker;
    for (const Case& c : cases) {
        NoticeLog log;
        CWizardPropertySheet sheet("Morning", worker, log.Road(notices.Port(), c.ftpPort), clock);
        sheet.m_logOn = c.logOn;
        const std::vector<std::string> rows = UploadNowToAll(sheet);
        ASSERT_FALSE(rows.empty()) << c.what;
        EXPECT_NE(rows[0].find("data/my_clip.avi: "), std::string::npos) << c.what << ": " << rows[0];
        EXPECT_NE(rows[0].find(c.says), std::string::npos) << c.what << ": " << rows[0];
        EXPECT_FALSE(Holds(rows, "guess")) << c.what;
        EXPECT_TRUE(log.SentTo().empty()) << c.what;
        EXPECT_EQ(Status(), "S") << c.what;
        EXPECT_FALSE(fs::exists(unit.Path() / "Schedule")) << c.what;
    }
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
    view.currentLogOn = [] { return LogOn(); };
    std::atomic<int> transfers{0};
    view.transfer = [&](const ScheduleUpload::TransferJob&) {
        ++transfers;
        return ScheduleUpload::TransferOutcome{true, {}};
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
    ASSERT_TRUE(finished.wait(suitetest::WaitBound_ms(10000))) << "no finished signal came";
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
    ASSERT_TRUE(finished.wait(suitetest::WaitBound_ms(10000))) << "no finished signal came";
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

// A timed upload runs with nobody there: no question, no box that waits for an answer. A unit whose
// FTP server is down gets "Failed" and no notice; the other gets the schedule and "Success".
TEST_F(Upload, AtASetTimeTheTimerTabCarriesTheScheduleToTheUnitsUnattended)
{
    MakeSchedule(base.Path() / "media");
    AddUnit("Hall", "127.0.0.2");
    AddUnit("Dark", "127.0.0.3");
    TempBaseFolder unit(false);
    // The units share their ports, each on its own address: ports free on both. The dark unit's FTP port is
    // held refusing, so that no other test's server answers there.
    FtpTestServer server(unit.Str(), LogOn().user, LogOn().password, "127.0.0.2",
                         FreeTcpPort({"127.0.0.2", "127.0.0.3"}));
    ASSERT_NE(server.Port(), 0);
    const RefusingTcpPort darkServer("127.0.0.3", server.Port());
    ASSERT_TRUE(darkServer.Taken()) << "port " << server.Port() << " of 127.0.0.3 was taken meanwhile";
    LoopbackListener notices(LoopbackListener::Mode::Read, 4096, "127.0.0.2", FreeTcpPort({"127.0.0.2", "127.0.0.3"}));
    ASSERT_TRUE(notices.Bound());
    LoopbackListener darkNotices(LoopbackListener::Mode::Read, 4096, "127.0.0.3", notices.Port());
    ASSERT_TRUE(darkNotices.Bound()) << "port " << notices.Port() << " of 127.0.0.3 was taken meanwhile";
    UnitNetWorker worker;
    NoticeLog log;
    const UnitRoad road = log.Road(notices.Port(), server.Port());

    // The sheet leaves a waiting row per unit due at 10:00:05.
    {
        CWizardPropertySheet sheet("Morning", worker, road, clock);
        sheet.PressNext();
        sheet.Page2()->MoveAll(true);
        sheet.PressNext();
        sheet.Page3()->m_chkUploadNow->setChecked(false);
        sheet.Page3()->m_picker->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
        sheet.PressFinish();
    }

    CFormViewUploadSchList view(worker, road, clock);
    view.currentLogOn = [] { return LogOn(); };
    view.transfer = TransferOnGuiThread(&view, server.Port(), 100); // its notice closes itself sooner
    view.OnInitialUpdate();
    view.Timer()->stop();
    QSignalSpy finished(&view, &CFormViewUploadSchList::PassFinished);
    view.RunTimedUploads(); // not due yet
    EXPECT_FALSE(view.PassRunning());
    EXPECT_TRUE(log.SentTo().empty());

    // Whatever comes up is only looked at, never answered.
    auto watching = std::make_shared<bool>(true);
    auto seen = std::make_shared<std::set<std::string>>();
    std::function<void(QWidget*)> look = [watching, seen, &look](QWidget* w) {
        if (!*watching)
            return;
        seen->insert(w->metaObject()->className());
        modal::OnNext(look, w, 60000);
    };
    modal::OnNext(look, nullptr, 60000);
    clock.Set(DateTime::FromParts(2026, 3, 1, 10, 0, 5));
    view.RunTimedUploads();
    ASSERT_TRUE(finished.wait(suitetest::WaitBound_ms(60000))) << "no finished signal came";
    *watching = false;
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    for (const std::string& kind : *seen)
        EXPECT_TRUE(kind == "CFTPTransferDlg" || kind == "CDlgTransferCompleted") << kind;

    EXPECT_EQ(FileText(unit.Path() / "Data" / "my_clip.avi"), "clip");
    EXPECT_TRUE(fs::exists(unit.Path() / "Data" / "logo.png"));
    EXPECT_TRUE(fs::exists(unit.Path() / "Schedule" / "Morning.dcm"));
    EXPECT_EQ(log.SentTo(), std::vector<std::string>{"127.0.0.2"});
    const auto got = notices.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], ScheduleUpload::Notice("Morning", clock).Bytes());
    std::map<std::string, std::string> statuses;
    for (const UploadHistoryRow& row : CDatabaseHelper().LoadUploadHistory())
        statuses[row.unitName] = row.status;
    EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"Dark", "F"}, {"Hall", "S"}}));
}

namespace {

// The window's side of a page being read: a timer of the window's thread that fires while the reading
// waits for it, and (for the operator's uploads) the progress box that names the page meanwhile.
struct ReadingWatch {
    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;   // the window's timer fired while the page was being read
    bool onWorker = false;   // the page was read off the window's thread
    bool progressShown = false;
    bool wantProgress = false;
    std::string pageName;
    std::function<void(QWidget* progress)> whenAnswered;
    QTimer timer;

    ReadingWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* progress = nullptr;
            if (wantProgress) {
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w);
                        p && p->isVisible() && p->labelText().contains(QString::fromStdString(pageName)))
                        progress = p;
                if (!progress)
                    return;
            }
            timer.stop();
            {
                std::lock_guard g(lock);
                answered = true;
                progressShown = progress != nullptr;
            }
            changed.notify_all();
            if (whenAnswered)
                whenAnswered(progress);
        });
    }
    // The reading's hook: on the thread that reads, before the page is read; holds the reading until the
    // window has answered (or the test's patience is out).
    CDatabaseHelper::PageProgress Hook()
    {
        return [this](size_t, size_t, const std::string&) {
            std::unique_lock g(lock);
            onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            changed.wait_for(g, std::chrono::milliseconds(suitetest::Patience_ms() / 2), [this] { return answered; });
        };
    }
};

} // namespace

// A page of the schedule that takes its time to read and is cut by a bound: on each way an upload reads
// it (Upload Now, the timed pass, Re-upload) it is read off the window's thread, the window answers
// meanwhile (the operator's uploads show a progress box that names the page), the files the page named
// before the cut go with it, and the cut page is named with its reason: to the operator when one is there,
// to the log when nobody is.
TEST_F(Upload, APageIsReadOffTheWindowsThreadAndItsCutIsNamed)
{
    const fs::path media = base.Path() / "media";
    MakeSchedule(media);
    const fs::path page = media / "deep page.htm";
    std::ofstream(media / "before.png") << "before";
    std::ofstream(media / "after.png") << "after";
    std::ofstream(page) << "<img src='before.png'>" << [] {
        std::string divs;
        for (int i = 0; i < 2000; ++i)
            divs += "<div>";
        return divs;
    }() << "<img src='after.png'>";
    {
        ado::Connection c(base.Database("schedule/Morning.dcm").string());
        c.Execute("INSERT INTO scheduledtl (strTypeCode, strWebSite) VALUES ('5', ?)", {page.string()});
    }
    AddUnit("Hall", "127.0.0.2");
    const std::string cutLine = page.string() + ": read for the files it references only up to byte ";

    enum class Way { UploadNow, TimedPass, ReUpload };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"Upload Now", Way::UploadNow}, {"the timed pass", Way::TimedPass}, {"Re-upload", Way::ReUpload}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        CapturedLog log;
        UnitNetWorker worker;
        FakeRoad fake;
        ReadingWatch watch;
        watch.pageName = "deep page.htm";
        watch.wantProgress = c.way != Way::TimedPass;
        std::mutex sentLock;
        std::vector<std::string> sent; // the remote names of the files that went
        const ScheduleUpload::Transfer transfer = [&](const ScheduleUpload::TransferJob& job) {
            std::lock_guard g(sentLock);
            for (const auto& [remote, local] : job.files)
                sent.push_back(remote);
            return ScheduleUpload::TransferOutcome{true, {}};
        };

        if (c.way == Way::UploadNow) {
            // The unit does not answer: no transfer, a failure row, then the cut page.
            fake.silent.insert("127.0.0.2");
            CWizardPropertySheet sheet("Morning", worker, fake.Road(), clock);
            sheet.pageRead = watch.Hook();
            sheet.show();
            sheet.PressNext();
            sheet.Page2()->MoveAll(true);
            sheet.PressNext();
            auto op = std::make_shared<Operator>();
            watch.whenAnswered = [op](QWidget* progress) { Operator::Watch(op, progress); };
            watch.timer.start();
            sheet.PressFinish();
            op->active = false;
            EXPECT_EQ(op->rows, std::vector<std::string>{UnitSendLoop::kIpInvalid});
        } else {
            CFormViewUploadSchList view(worker, fake.Road(), clock);
            view.currentLogOn = [] { return LogOn(); };
            view.transfer = transfer;
            view.pageRead = watch.Hook();
            CDatabaseHelper().AddUploadHistory("Morning", "127.0.0.2", 2026, 3, 1, 9, 0, 0, "Hall");
            view.OnInitialUpdate();
            view.Timer()->stop();
            view.show();
            watch.timer.start();
            if (c.way == Way::TimedPass) {
                QSignalSpy finished(&view, &CFormViewUploadSchList::PassFinished);
                view.RunTimedUploads();
                EXPECT_TRUE(finished.wait(suitetest::Patience_ms()));
            } else {
                view.List()->SelectRow(0);
                view.List()->SetSelectionMark(0);
                view.ReUpload();
            }
            std::lock_guard g(sentLock);
            EXPECT_NE(std::find(sent.begin(), sent.end(), "data//deep_page.htm.files/before.png"), sent.end())
                << ::testing::PrintToString(sent);
            EXPECT_EQ(std::find(sent.begin(), sent.end(), "data//deep_page.htm.files/after.png"), sent.end())
                << ::testing::PrintToString(sent);
            for (const UploadHistoryRow& row : CDatabaseHelper().LoadUploadHistory())
                CDatabaseHelper().DeleteUploadHistory(row.batch, row.unitName);
        }
        {
            std::lock_guard g(watch.lock);
            EXPECT_TRUE(watch.answered) << "the window's timer did not fire while the page was being read";
            EXPECT_TRUE(watch.onWorker) << "the page was read on the window's thread";
            EXPECT_EQ(watch.progressShown, watch.wantProgress) << "a progress box naming the page";
        }
        const std::vector<std::string> lines = log.Taken();
        const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("carries a page only in part: " + cutLine) != std::string::npos;
        });
        if (c.way == Way::TimedPass) {
            // Nobody may be there: nothing is asked, the log names the cut page.
            EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
            EXPECT_TRUE(logged) << ::testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(prompt.AskedList().size(), 1u) << prompt.LastText();
        const ScriptedPrompt::Asked& told = prompt.AskedList().front();
        EXPECT_EQ(told.icon, PromptIcon::Warning);
        EXPECT_EQ(told.text.rfind("Some pages of the schedule were read only in part; the files they name after the "
                                  "cut were not handed over:\n" + cutLine,
                                  0),
                  0u)
            << told.text;
        EXPECT_NE(told.text.find("nested deeper than 1000"), std::string::npos) << told.text;
    }
}
