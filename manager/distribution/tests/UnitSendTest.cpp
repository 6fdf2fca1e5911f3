/*
 * Exercises the manager's path for sending to display units, with the network and dialogs replaced
 * by recorders or local servers. UnitSendLoop pings and then sends to each unit in list order,
 * collecting failure rows. The stop and ad-hoc wizards drive a UnitSelectionPage and build a
 * fixed-layout record. CFTPTransferDlg uploads files one at a time through a pluggable transfer
 * step. Context tests install a DataContext whose prompt records message boxes instead of showing
 * them. Modal dialogs are answered by handlers queued with modal::OnNext before the call that
 * opens them.
 */
#include "CFTPTransferDlg.h"
#include "ClosedPing.h"
#include "DataContext.h"
#include "Prompt.h"
#include "CWizardAdHoc.h"
#include "CWizardStopAdHoc.h"
#include "ColorPickerButton.h"
#include "FtpTestServer.h"
#include "LoopbackListener.h"
#include "ModalDialogs.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "UnitSelectionPage.h"
#include "UnitSendLoop.h"
#include "StripedListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary base folder, scripted prompt and fake clock as the current
// DataContext; TearDown installs an empty context so no later test reads this one's folder or
// answers.
struct Context : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock;
    void SetUp() override { DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock}); }
    void TearDown() override { DataContext::SetCurrent(DataContext{}); }
};

// Only the texts are set, five columns: the name, the address, the name with " 1" appended and two
// empty ones.
UnitListItem Unit(const std::string& name, const std::string& address)
{
    UnitListItem u;
    u.texts = {name, address, name + " 1", "", ""};
    return u;
}

// A road whose ping and connection are recorded instead of made.
struct FakeRoad {
    // Both callbacks take this lock, so calls and records stay consistent even if the loop runs
    // them off the test's thread.
    std::mutex lock;
    std::vector<std::string> calls;
    std::set<std::string> silent;   // no answer to the ping
    std::set<std::string> refusing; // the connection fails
    // The bytes of every record handed to send, in call order, including sends that were refused.
    std::vector<std::vector<uint8_t>> records;

    UnitRoad Road()
    {
        UnitRoad road;
        // Logs the ping and answers true unless the address is in silent, so a silent unit is
        // never sent to.
        road.ping = [this](const std::string& a) {
            std::lock_guard g(lock);
            calls.push_back("ping " + a);
            return !silent.count(a);
        };
        // Logs address and port and keeps the record before deciding, so a refusing unit still
        // shows a send and its bytes.
        road.send = [this](const std::string& a, uint16_t port, const CommandRecord& r) {
            std::lock_guard g(lock);
            calls.push_back("send " + a + ":" + std::to_string(port));
            records.push_back(r.Bytes());
            return !refusing.count(a);
        };
        return road;
    }
};

// Binary mode with truncation makes each file's size exactly the text's length, which the size
// checks below rely on.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

} // namespace

TEST(UnitSendLoopTest, ServesUnitsInOrderAndCollectsFailureRows)
{
    FakeRoad fake;
    // A silent unit is skipped after its ping; a refusing one is pinged, sent to, and then fails.
    fake.silent = {"10.0.0.2", "unit-host"};
    fake.refusing = {"10.0.0.3"};
    std::vector<std::string> transfers;
    const auto failures =
        UnitSendLoop::Run({"10.0.0.1", "10.0.0.2", "10.0.0.3", "unit-host", "10.0.0.5"}, BuildStopZone(3), fake.Road(),
                          [&](const std::string& a, bool last) { transfers.push_back(a + (last ? " last" : "")); });
    // Port 7000 is the UnitRoad default, since FakeRoad never sets unitPort; each send follows its
    // own unit's ping.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"ping 10.0.0.1", "send 10.0.0.1:7000", "ping 10.0.0.2",
                                                    "ping 10.0.0.3", "send 10.0.0.3:7000", "ping unit-host",
                                                    "ping 10.0.0.5", "send 10.0.0.5:7000"}));
    EXPECT_EQ(transfers, (std::vector<std::string>{"10.0.0.1", "10.0.0.3", "10.0.0.5 last"}));
    // Rows keep list order: the two silent units and the refusing one, with "IP invalid" for no
    // ping answer and "Connect not success" for a failed send.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].message, "IP invalid");
    EXPECT_EQ(failures[0].address, "10.0.0.2");
    EXPECT_EQ(failures[1].message, "Connect not success");
    EXPECT_EQ(failures[1].address, "10.0.0.3");
    EXPECT_EQ(failures[2].address, "unit-host");
    // The same BuildStopZone(3) record goes to every unit that is sent to.
    for (const auto& r : fake.records)
        EXPECT_EQ(r, BuildStopZone(3).Bytes()); // every unit gets the same record
}

// Where no ping can be sent, the ad-hoc wizards' loop asks each unit's command port: the unit that listens
// gets the record, the one that does not gets a row that says why no ping went and what the port said.
TEST(UnitSendLoopTest, WhereNoPingCanBeSentTheUnitsPortDecides)
{
    LoopbackListener unit;
    ASSERT_TRUE(unit.Bound());
    UnitRoad road;
    road.unitPort = unit.Port();
    // ClosedPingGroupRange makes the ping impossible, so the loop must probe the command port; the
    // row's text names the net.ipv4.ping_group_range setting.
    road.ping = [](const std::string& address) { return PingUnitWith(address, ClosedPingGroupRange()); };
    // 127.0.0.2 is loopback too, but nothing listens there.
    const auto failures = UnitSendLoop::Run({"127.0.0.1", "127.0.0.2"}, BuildStopZone(3), road);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].address, "127.0.0.2");
    EXPECT_NE(failures[0].message.find("No answer on port " + std::to_string(unit.Port())), std::string::npos)
        << failures[0].message;
    EXPECT_NE(failures[0].message.find("net.ipv4.ping_group_range"), std::string::npos) << failures[0].message;
    const auto got = unit.WaitForConnections(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].empty()); // the port's check
    EXPECT_EQ(got[1], BuildStopZone(3).Bytes());
}

TEST_F(Context, StopWizardChecksSendsTheZoneAndAlwaysShowsCompletion)
{
    UnitNetWorker worker;
    FakeRoad fake;
    fake.silent = {"127.0.0.9"};
    CWizardStopAdHoc wizard({Unit("Hall", "127.0.0.2"), Unit("Lobby", "127.0.0.3"), Unit("Gone", "127.0.0.9")}, worker,
                            fake.Road());
    wizard.show();
    // Without a chosen unit Next refuses.
    wizard.PressNext();
    EXPECT_EQ(prompt.LastText(), "Please select display unit first !");
    EXPECT_EQ(wizard.ActiveIndex(), 0);

    UnitSelectionPage* page = wizard.Page1();
    // Zone index 13 is the entry shown as "Bottom".
    page->ZoneList()->setCurrentIndex(13); // "Bottom"
    EXPECT_EQ(page->ZoneList()->currentText(), "Bottom");
    page->MoveAll(true);
    ASSERT_EQ(page->ChosenUnits().size(), 3u);
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 1);
    // On the summary page only Back and Finish are enabled, as a bit mask.
    EXPECT_EQ(wizard.WizardButtonState(), UnitWizardSheet::kBack | UnitWizardSheet::kFinish);
    // The summary lists the chosen units last first.
    StripedListCtrl* summary = wizard.Page2()->List();
    // The summary reverses the chosen order: Gone, added last, is row 0 and Hall row 2, with the
    // name in column 1.
    ASSERT_EQ(summary->RowCount(), 3);
    EXPECT_EQ(summary->ItemText(0, 1), "Gone");
    EXPECT_EQ(summary->ItemText(2, 1), "Hall");

    // Back to page 1, another zone, Next and Finish: the zone chosen last is sent.
    wizard.PressBack();
    EXPECT_EQ(wizard.WizardButtonState(), UnitWizardSheet::kNext);
    // The record sent is BuildStopZone(0), so the zone is read again after going back, not kept
    // from the first Next.
    page->ZoneList()->setCurrentIndex(0);
    wizard.PressNext();
    prompt.Clear();
    bool failureListShown = false;
    // Queued before Finish because the failure list opens modally inside PressFinish; column 1
    // holds the message and column 2 the address.
    modal::OnNext([&](QWidget* w) {
        failureListShown = true;
        auto* dlg = qobject_cast<CDlgConnectFailures*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->List()->RowCount(), 1);
        EXPECT_EQ(dlg->List()->ItemText(0, 1), "IP invalid");
        EXPECT_EQ(dlg->List()->ItemText(0, 2), "127.0.0.9");
        static_cast<QDialog*>(w)->accept();
    });
    wizard.PressFinish();
    EXPECT_TRUE(failureListShown);
    // Exactly one prompt, the completion notice, even though a unit failed.
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.LastText(), "Stop Ad-Hoc Message Completed.");
    // Two records for three units, because the silent one is never sent to.
    ASSERT_EQ(fake.records.size(), 2u);
    EXPECT_EQ(fake.records[0], BuildStopZone(0).Bytes());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(Context, SelectionPageMovesChecksDuplicatesFirstAndSorts)
{
    UnitSelectionPage page(QStringLiteral("zone"), UnitSelectionPage::Zone::Choice);
    page.FillUnits({Unit("b-unit", "10.0.0.2"), Unit("A-unit", "10.0.0.1"), Unit("c-unit", "10.0.0.3")});
    page.show();
    modal::Grab(&page, "unit_selection_page");
    // MoveOne with no selected row moves nothing and shows no prompt.
    page.MoveOne(true); // no selection: nothing happens
    EXPECT_TRUE(page.ChosenUnits().empty());
    EXPECT_TRUE(prompt.AskedList().empty());

    // Row 0 is b-unit, so FillUnits keeps the given order rather than sorting.
    page.Available()->SelectRow(0);
    page.Available()->SetSelectionMark(0);
    page.MoveOne(true);
    ASSERT_EQ(page.ChosenUnits().size(), 1u);
    EXPECT_EQ(page.ChosenUnits()[0].Name(), "b-unit");

    // A unit whose name is already chosen stays in its list, with 61555.
    UnitSelectionPage::AppendUnit(page.Available(), Unit("b-unit", "10.0.0.9"));
    page.Available()->SelectRow(2);
    page.Available()->SetSelectionMark(2);
    page.MoveOne(true);
    EXPECT_EQ(prompt.LastText(), "Item already exist!");
    // The refused unit remains available, so three are left: A-unit, c-unit and the duplicate.
    EXPECT_EQ(page.AvailableUnits().size(), 3u);
    EXPECT_EQ(page.ChosenUnits().size(), 1u);

    // Move-all drops duplicates silently.
    prompt.Clear();
    // Moving all takes A-unit and c-unit and discards the duplicate b-unit without a prompt,
    // emptying the available list.
    page.MoveAll(true);
    EXPECT_EQ(page.ChosenUnits().size(), 3u);
    EXPECT_TRUE(page.AvailableUnits().empty());
    EXPECT_TRUE(prompt.AskedList().empty());

    // The first click on column 1 sorts by name ascending, so A-unit leads; the second reverses
    // it, so c-unit leads.
    page.Chosen()->OnHeaderClicked(1);
    EXPECT_EQ(page.ChosenUnits()[0].Name(), "A-unit");
    page.Chosen()->OnHeaderClicked(1);
    EXPECT_EQ(page.ChosenUnits()[0].Name(), "c-unit");
}

TEST_F(Context, AdHocPageOneRefusesAndTheRecordCarriesThePage)
{
    UnitNetWorker worker;
    FakeRoad fake;
    CWizardAdHoc wizard(base.Str(), {Unit("Hall", "127.0.0.2")}, worker, fake.Road());
    CDlgWizAdHoc1* p1 = wizard.Page1();
    // Picture mode with empty text: the text check comes first and stops, so only one message is
    // shown.
    p1->m_radioPicture->setChecked(true);
    wizard.PressNext(); // an empty text and no picture: one message only
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.LastText(), "Please input Ad-Hoc Message!");
    p1->m_editText->setText(QStringLiteral("Doors close at 6"));
    wizard.PressNext();
    // With text present the missing picture is the next refusal, still on page 0.
    EXPECT_EQ(prompt.LastText(), "Please input background image file!");
    EXPECT_EQ(wizard.ActiveIndex(), 0);

    p1->m_picturePath->setText(QStringLiteral("/pictures/evening sky.png"));
    p1->m_fgPicker->SetColor(QColor(0x11, 0x22, 0x33));
    // Index 4 is the behaviour text with two trailing spaces, written as 4 at offset 1488 below.
    p1->m_cboBehavior->setCurrentIndex(4);
    EXPECT_EQ(p1->m_cboBehavior->currentText(), "Transparent Bg Text  ");
    p1->m_btnBold->setChecked(true);
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_EQ(wizard.windowTitle(), "Ah Hoc Message");
    // Zone index 5 becomes the value 5 at offset 48.
    wizard.Page2()->ZoneList()->setCurrentIndex(5);

    // The golden record: every byte the wizard sets, the rest zero.
    std::vector<uint8_t> golden(1500, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            golden[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Strings are copied without a terminator; the zero fill supplies it.
    auto text = [&](size_t at, const std::string& s) { std::copy(s.begin(), s.end(), golden.begin() + at); };
    put(0, 0xBABEFACE);
    put(4, 0x10012);
    put(48, 5);
    put(56, 0);          // black background colour
    put(60, 0x00332211); // COLORREF 0x00BBGGRR
    put(68, 60);         // duration
    put(72, 100);        // delay
    text(360, "/pictures/evening sky.png");
    // The font field carries whatever font the combo shows by default.
    text(880, p1->m_cboFont->currentText().toStdString());
    put(912, 1);  // bold
    put(928, 26); // "26"
    text(1220, "Doors close at 6");
    put(1480, 0); // a top position of 0 travels as 0
    put(1484, 0);
    put(1488, 4); // "Transparent Bg Text  "
    put(1492, 10);
    put(1496, 1); // ad-hoc overlay
    // Compared byte for byte, so any field at another offset or any stray nonzero byte fails.
    EXPECT_EQ(wizard.BuildRecord().Bytes(), golden);

    // The preview writes the text page of the page's values into the base folder.
    p1->OnPreview();
    // OnPreview writes temp.htm into the base folder; only the message text is checked in it.
    std::ifstream page(base.Path() / "temp.htm");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("Doors close at 6"), std::string::npos);
}

TEST_F(Context, TransferDialogSequencing)
{
    const fs::path dir = base.Path();
    WriteFile(dir / "one", "1");
    WriteFile(dir / "two", "22");
    WriteFile(dir / "three", "333");
    using O = CFTPTransferDlg::FileOutcome;
    struct Case {
        const char* what;
        std::vector<std::string> locals;
        // Failing names use the "data//" form passed to AddFile, while rows show it with a single
        // slash, as "data/two".
        std::set<std::string> failing; // remote names whose step fails
        bool cancelDuringSecond;
        int result;
        int started;
        std::vector<std::string> rows;
        std::vector<O> outcomes;
    };
    // A file goes only when every file before it arrived; every failure names its file.
    const std::vector<Case> cases = {
        {"all arrive",
         {(dir / "one").string(), (dir / "two").string()},
         {},
         false,
         QDialog::Accepted,
         2,
         {},
         {O::Done, O::Done}},
        {"missing first file",
         {(dir / "missing").string(), (dir / "one").string()},
         {},
         false,
         QDialog::Rejected,
         0,
         {"An error occured while opening " + (dir / "missing").string() + " file to be uploaded",
          "Not sent, an earlier file failed: data/one"},
         {O::Failed, O::NotSent}},
        {"cancel during file 2 of 3",
         {(dir / "one").string(), (dir / "two").string(), (dir / "three").string()},
         {},
         true,
         QDialog::Rejected,
         2,
         {"data/two: Abort", "Not sent, the transfer was cancelled: data/three"},
         {O::Done, O::Aborted, O::NotSent}},
        {"failed middle file",
         {(dir / "one").string(), (dir / "two").string(), (dir / "three").string()},
         {"data//two"},
         false,
         QDialog::Rejected,
         2,
         {"data/two: server said no", "Not sent, an earlier file failed: data/three"},
         {O::Done, O::Failed, O::NotSent}},
        {"failed last file",
         {(dir / "one").string(), (dir / "two").string()},
         {"data//two"},
         false,
         QDialog::Rejected,
         2,
         {"data/two: server said no"},
         {O::Done, O::Failed}},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case, so files, outcomes and failures never carry over.
        CFTPTransferDlg dlg(nullptr, 0);
        dlg.m_nDirection = 0;
        dlg.m_strServer = "127.0.0.2";
        dlg.m_strScheduleName = "AdHoc";
        // The password must never appear in a failure message, which is checked for each row.
        dlg.m_strPassword = "secret";
        for (const std::string& l : c.locals)
            dlg.AddFile("data//" + fs::path(l).filename().string(), l);
        std::atomic<int> running{0};
        // The step stands in for the upload; running counts started steps so the poll timer knows
        // when file two is under way.
        dlg.SetTransferStep([&](const CFTPTransferDlg::Request& r, const FtpUploadEvents& events) {
            ++running;
            FtpUploadResult result;
            // In the cancel case file two blocks until reject raises the abort flag, then reports
            // Aborted.
            if (c.cancelDuringSecond && r.remoteName == "data//two") {
                while (!events.abort->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                result.outcome = FtpUploadResult::Outcome::Aborted;
                return result;
            }
            // A failing name returns only an error text without setting Done, which the dialog
            // turns into a Failed row.
            if (c.failing.count(r.remoteName)) {
                result.error = "server said no";
                return result;
            }
            result.outcome = FtpUploadResult::Outcome::Done;
            return result;
        });
        // Runs in exec's event loop every 5 ms; once two steps have started it rejects, cancelling
        // mid-file.
        QTimer poll;
        if (c.cancelDuringSecond) {
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (running.load() == 2) {
                    poll.stop();
                    dlg.reject();
                }
            });
            poll.start(5);
        }
        // Example, "failed middle file": one Done, two Failed with "data/two: server said no",
        // three never started and marked NotSent, so started is 2; a missing first file fails
        // before any step, so started is 0.
        EXPECT_EQ(dlg.exec(), c.result) << c.what;
        EXPECT_EQ(dlg.windowTitle(), "Upload") << c.what;
        EXPECT_EQ(dlg.StartedFiles(), c.started) << c.what;
        std::vector<std::string> rows;
        for (const ConnectFailure& f : dlg.Failures()) {
            rows.push_back(f.message);
            EXPECT_EQ(f.address, "127.0.0.2");
            EXPECT_EQ(f.extra, "AdHoc");
            EXPECT_EQ(f.message.find("secret"), std::string::npos);
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(dlg.Outcomes(), c.outcomes) << c.what;
        // AllFilesArrived holds exactly when the dialog was accepted.
        EXPECT_EQ(dlg.AllFilesArrived(), c.result == QDialog::Accepted) << c.what;
    }
}

// The status line speaks of the file being sent now: from its start at 0 %, never the last file's 100 %.
// The status line names the file being sent, with single separators; the time left and the rate stand in
// their labels, the whole transfer's, and carry on into the next file.
TEST_F(Context, TransferDialogNamesTheFileBeingSentAndItsLabelsCarryTheFigures)
{
    // 2048 bytes shows as "2.0 KB"; together the two files make 5222 bytes.
    WriteFile(base.Path() / "one.png", std::string(3174, 'p'));
    WriteFile(base.Path() / "Lobby.dcm", std::string(2048, 's'));
    CFTPTransferDlg dlg(nullptr, 0);
    dlg.m_nDirection = 0;
    dlg.m_strServer = "127.0.0.2";
    dlg.AddFile("data//one.png", (base.Path() / "one.png").string());
    dlg.AddFile("schedule//Lobby.dcm", (base.Path() / "Lobby.dcm").string());
    // The labels are found by object name.
    QLabel* status = modal::Child<QLabel>(&dlg, "1107");
    QLabel* timeLeft = modal::Child<QLabel>(&dlg, "1103");
    QLabel* rate = modal::Child<QLabel>(&dlg, "1104");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(timeLeft->text(), "Estimated time left:");
    EXPECT_EQ(rate->text(), "Transfer rate:");
    std::atomic<bool> secondStarted{false}, secondMayEnd{false};
    // Progress is reported only at completion, and file two waits until the timer has sampled the
    // labels, so the sample falls between its start and its end.
    dlg.SetTransferStep([&](const CFTPTransferDlg::Request& r, const FtpUploadEvents& events) {
        const uint64_t size = fs::file_size(r.localPath);
        FtpUploadResult result;
        if (r.remoteName == "schedule//Lobby.dcm") {
            secondStarted = true;
            while (!secondMayEnd && !events.abort->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        events.progress(size, size);
        result.outcome = FtpUploadResult::Outcome::Done;
        return result;
    });
    std::vector<std::string> seen;
    QTimer look;
    // Samples once, while file two has started but is not yet released, then releases it.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!secondStarted || secondMayEnd)
            return;
        // The first file's 100 % has been shown and handled before the second one started.
        seen.push_back(status->text().toStdString());
        seen.push_back(timeLeft->text().toStdString());
        seen.push_back(rate->text().toStdString());
        modal::Grab(&dlg, "transfer-second-file");
        secondMayEnd = true;
    });
    look.start(5);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    ASSERT_EQ(seen.size(), 3u);
    // The status names file two at 0 %, not file one's 100 %, and shows "schedule//" as
    // "schedule/".
    EXPECT_EQ(seen[0], "schedule/Lobby.dcm: 0% of 2.0 KB Completed");
    // 2048 of 5222 bytes are left, at the rate of the 3174 that went.
    const auto matches = [](const char* pattern, const std::string& text) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromStdString(text)).hasMatch();
    };
    // Time left covers the whole transfer, so it may read in minutes and seconds.
    EXPECT_TRUE(matches("^Estimated time left: \\d+ (sec|min)( \\d+ sec)?$", seen[1])) << seen[1];
    EXPECT_TRUE(matches("^Transfer rate: \\d+(\\.\\d)? (Bytes|KB)/Sec$", seen[2])) << seen[2];
    // After file two's full progress the status shows its 100 %.
    EXPECT_EQ(status->text().toStdString(), "schedule/Lobby.dcm: 100% of 2.0 KB Completed");
}

TEST_F(Context, TransferDialogUploadsIntoTheServersDataFolder)
{
    const fs::path root = base.Path() / "unit";
    fs::create_directories(root);
    // The server serves the root folder and accepts only this user and password.
    FtpTestServer server(root.string(), "quillot", "pa55");
    ASSERT_NE(server.Port(), 0);
    WriteFile(base.Path() / "my evening sky.png", std::string(70000, 'p'));
    WriteFile(base.Path() / "Morning.dcm", "schedule");

    CFTPTransferDlg dlg(nullptr, 1);
    // The completion notice closes itself after 50 ms, so exec returns without a queued answer.
    dlg.m_completionNotice_ms = 50;
    dlg.m_nDirection = 0;
    dlg.m_strServer = "127.0.0.1";
    dlg.m_nPort = server.Port();
    dlg.SetLogOn({"quillot", "pa55", false, FtpTestServer::CaFile()});
    dlg.AddFile("data//my_evening_sky.png", (base.Path() / "my evening sky.png").string());
    dlg.AddFile("schedule//Morning.dcm", (base.Path() / "Morning.dcm").string());
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(dlg.Failures().empty());
    // "data//" lands in the server's Data folder and "schedule//" in Schedule, under the remote
    // names given, so the underscored name is the one found.
    EXPECT_EQ(fs::file_size(root / "Data" / "my_evening_sky.png"), 70000u);
    EXPECT_TRUE(fs::exists(root / "Schedule" / "Morning.dcm"));
}

TEST_F(Context, AdHocWizardSendsToARealListenerAfterTheTransfer)
{
    LoopbackListener unit;
    ASSERT_TRUE(unit.Bound());
    const fs::path root = base.Path() / "unit";
    fs::create_directories(root);
    FtpTestServer server(root.string(), "sched", "pw");
    ASSERT_NE(server.Port(), 0);
    WriteFile(base.Path() / "bg pic.png", "png");

    UnitNetWorker worker;
    UnitRoad road;
    // Every ping succeeds, so the unit gets the upload and then the record.
    road.ping = [](const std::string&) { return true; };
    road.unitPort = unit.Port();
    road.ftpPort = server.Port();
    CWizardAdHoc wizard(base.Str(), {Unit("Hall", "127.0.0.1")}, worker, road);
    wizard.m_logOn = {"sched", "pw", false, FtpTestServer::CaFile()};
    wizard.show();
    CDlgWizAdHoc1* p1 = wizard.Page1();
    p1->m_editText->setText(QStringLiteral("Hello"));
    p1->m_radioPicture->setChecked(true);
    p1->m_picturePath->setText(QString::fromStdString((base.Path() / "bg pic.png").string()));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    modal::Grab(&wizard, "adhoc-page1");
    wizard.PressNext();
    wizard.Page2()->MoveAll(true);
    modal::Grab(&wizard, "adhoc-page2");
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 2);
    // The completion notice of the last unit's transfer is closed by its own timer; answer it sooner.
    std::vector<std::string> seen;
    // Records each modal's class; for the transfer dialog it re-arms itself to catch the
    // completion notice that opens over it, and accepts anything else.
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        seen.push_back(w->metaObject()->className());
        modal::Grab(w, "adhoc-" + seen.back());
        if (seen.back() == "CFTPTransferDlg")
            modal::OnNext(answer, w, 20000); // the notice comes up over it
        else
            static_cast<QDialog*>(w)->accept();
    };
    modal::OnNext(answer, nullptr, 20000);
    wizard.PressFinish();
    EXPECT_EQ(prompt.LastText(), "AdHoc Message Operation Finish.");
    const auto got = unit.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    // The listener gets exactly BuildRecord's bytes, and offset 360 holds the local picture path
    // with its space, while the upload is stored as bg_pic.png.
    EXPECT_EQ(got[0], wizard.BuildRecord().Bytes());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].data()) + 360), (base.Path() / "bg pic.png").string());
    EXPECT_TRUE(fs::exists(root / "Data" / "bg_pic.png"));
    // The last modal seen is always the completion notice, even when the transfer dialog closes
    // before being caught.
    ASSERT_FALSE(seen.empty()); // the transfer dialog may end before it is seen
    EXPECT_EQ(seen.back(), "CDlgTransferCompleted");
}
