#include "../../shell/tests/ShellTestSupport.h"

#include "CDatabaseHelper.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CMainFrame.h"
#include "CDlgAnalysisCode.h"
#include "CDlgAnalysisCodeList.h"
#include "CDlgDispUnit.h"
#include "CommandCodes.h"
#include "IdleFlood.h"
#include "IpAddressCtrl.h"
#include "LoopbackListener.h"
#include "MessageSender.h"
#include "ModalDialogs.h"
#include "RuntimeFolder.h"
#include "ScopedEnv.h"
#include "ScreenChecks.h"
#include "ShortRecords.h"
#include "UnitCommandClient.h"
#include "StripedListCtrl.h"
#include "UnitDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct Dialogs : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    void SetUp() override { DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock}); }
    void TearDown() override { DataContext::SetCurrent(DataContext{}); }
    void AddUnit(const std::string& name)
    {
        ado::Connection c(base.Database("computer.dcm").string());
        c.Execute("INSERT INTO computermst (strComputerName) VALUES (?)", {name});
    }
};

void FillAddress(IpAddressCtrl* ctrl, const char* text) { ctrl->SetText(text); }

} // namespace

TEST_F(Dialogs, DisplayUnitChecksAddressesAndNames)
{
    AddUnit("Hall");
    AddUnit("Lobby");
    CDlgDispUnit dlg;
    dlg.m_bNewContent = 0;
    dlg.m_strName = "Hall";
    dlg.m_strIPAddress = "10.1.2.3";
    dlg.m_strFTPAddress = "10.1.2.3";
    dlg.m_strCode[0] = "A1";
    dlg.m_strCodeDesc[0] = "Ground floor";
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.IpAddress()->Text(), "10.1.2.3");
    EXPECT_EQ(dlg.CodeLabel(0)->text(), "A1");

    struct Case {
        const char* ip;
        const char* name;
        const char* message; // empty: saved
    };
    const std::vector<Case> cases = {
        {"0.1.2.3", "Hall", "IP Invalid"},
        {"", "Hall", "IP Invalid"}, // an empty control
        {"10.1.2.3", "LOBBY", "Record already exist"},
        {"10.1.2.4", "HALL", ""}, // a case variant of its own name
    };
    for (const Case& c : cases) {
        prompt.Clear();
        FillAddress(dlg.IpAddress(), c.ip);
        dlg.NameEdit()->setText(QString::fromLatin1(c.name));
        dlg.setResult(QDialog::Rejected);
        dlg.OnOK();
        EXPECT_EQ(prompt.LastText(), c.message) << c.ip << " " << c.name;
        EXPECT_EQ(dlg.result(), *c.message ? QDialog::Rejected : QDialog::Accepted) << c.ip << " " << c.name;
    }
    const auto units = CDatabaseHelper().LoadDispUnitList();
    EXPECT_EQ(units[0].name, "HALL");
    EXPECT_EQ(units[0].ipAddress, "10.1.2.4");
    EXPECT_EQ(units[0].anCode[0], "A1");
}

TEST_F(Dialogs, PicksFillOrClearTheirRowAndTheCodeListEdits)
{
    CDatabaseHelper().SaveAnalysisCode("A1", "Ground floor");
    CDlgDispUnit dlg;
    dlg.m_strCode[1] = "old";
    dlg.m_strCodeDesc[1] = "old row";
    dlg.OnInitDialog();
    // OK in the list takes the code at the selection mark.
    modal::OnNext([](QWidget* w) { static_cast<CDlgAnalysisCodeList*>(w)->OnOK(); });
    dlg.OnPick(0);
    EXPECT_EQ(dlg.CodeLabel(0)->text(), "A1");
    EXPECT_EQ(dlg.CodeDescLabel(0)->text(), "Ground floor");
    // A cancelled pick clears its row.
    modal::OnNext([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    dlg.OnPick(1);
    EXPECT_EQ(dlg.CodeLabel(1)->text(), "");
    EXPECT_EQ(dlg.CodeDescLabel(1)->text(), "");

    // Editing a code saves a second entry; the old one stays selected.
    CDlgAnalysisCodeList list;
    list.Fill();
    list.List()->SelectRow(0);
    list.List()->SetSelectionMark(0);
    modal::OnNext([](QWidget* w) {
        auto* code = static_cast<CDlgAnalysisCode*>(w);
        code->CodeEdit()->setText(QStringLiteral("B'2"));
        code->OnOK();
    });
    clock.Advance(5);
    list.OnEdit();
    ASSERT_EQ(list.List()->RowCount(), 2);
    EXPECT_EQ(list.List()->ItemText(1, 0), "B'2");
    EXPECT_EQ(list.List()->SelectionMark(), 0);
    // An empty code is refused.
    modal::OnNext([&](QWidget* w) {
        auto* code = static_cast<CDlgAnalysisCode*>(w);
        code->OnOK();
        EXPECT_EQ(prompt.LastText(), "Please input Analysis Code!");
        code->reject();
    });
    list.OnAdd();
    // Delete asks first.
    prompt.Queue(PromptAnswer::Yes);
    list.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure delete this analysis code?");
    ASSERT_EQ(list.List()->RowCount(), 1);
    EXPECT_EQ(list.List()->ItemText(0, 0), "B'2");
}

namespace {

// A manager with its frame's channel and its listener for units on a free loopback port, and the unit's
// own port 7000 on 127.0.0.2, where the answers go.
struct UnitRegistration : Dialogs {
    QTemporaryDir ipc;
    ScopedEnv ipcDir{ipc::kRuntimeFolderVariable, ipc.path().toStdString()};
    ScopedProfile profile;
    LoopbackListener unit{LoopbackListener::Mode::Read, 4096, "127.0.0.2"};
    std::unique_ptr<CHarbeckApp> app;
    std::unique_ptr<UnitDialogs> units;
    std::vector<std::string> registered;

    void SetUp() override
    {
        Dialogs::SetUp();
        ASSERT_TRUE(unit.Bound());
        app = std::make_unique<CHarbeckApp>(base.Str(), prompt, clock);
        app->m_bFirstStartCheck = false;
        UnitRoad road;
        road.unitPort = unit.Port();
        road.listen = {"127.0.0.1", 0};
        units = std::make_unique<UnitDialogs>(*app, road);
        ASSERT_TRUE(app->InitInstance());
        std::string error;
        ASSERT_TRUE(units->ConnectFrame(&error)) << error;
        units->registered = [this](const std::string& name) { registered.push_back(name); };
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        units.reset();
        app.reset();
        Dialogs::TearDown();
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> n;
        for (const auto& row : CDatabaseHelper().LoadDispUnitList())
            n.push_back(row.name + "@" + row.ipAddress);
        return n;
    }
};

} // namespace

TEST_F(UnitRegistration, ARequestThroughTheFramesChannelIsAnsweredOnTheWorker)
{
    EXPECT_TRUE(bool(app->Dialogs().adHocWizard));
    EXPECT_TRUE(bool(app->Dialogs().analysisCodeList));
    CommandRecord request = BuildUnitUnregister("Kiosk O'Hara", "127.0.0.2"); // the name at 360, address at 620
    ipc::Message m;
    m.message = ipc::UserMessage(UnitDialogs::kUnitRegister);
    m.data = request.Bytes();
    std::thread outside([&] { ipc::SendMessage(UnitDialogs::kFrameClass, m); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !registered.empty(); }, 10000));
    outside.join();
    const auto got = unit.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], BuildUnitAnswer(CMD_UNIT_ADDED).Bytes());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Kiosk O'Hara@127.0.0.2"}));
}

TEST_F(UnitRegistration, UnitsRegisterAndLeaveThroughTheManagersPortSpeakingOnlyForThemselves)
{
    RecordListener* listener = units->Listener();
    ASSERT_TRUE(listener && listener->IsListening());
    auto send = [port = listener->Port()](const std::string& from, const CommandRecord& record) {
        UnitCommandClient client;
        return client.Connect("127.0.0.1", port, from) && client.SendShortRecord(record);
    };

    ASSERT_TRUE(send("127.0.0.2", BuildUnitRegister("Hall", "127.0.0.2")));
    ASSERT_TRUE(screentest::waitUntil([&] { return registered.size() == 1; }));
    const auto answers = unit.WaitForConnections(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], BuildUnitAnswer(CMD_UNIT_ADDED).Bytes());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Hall@127.0.0.2"}));

    // A record that names another address than its sender's is refused before it reaches the frame.
    ASSERT_TRUE(send("127.0.0.2", BuildUnitRegister("Kiosk", "127.0.0.3")));
    ASSERT_TRUE(send("127.0.0.3", BuildUnitUnregister("Hall", "127.0.0.2")));
    ASSERT_TRUE(screentest::waitUntil([&] { return listener->Dropped() == 2; }));
    EXPECT_NE(listener->LastDropReason().find("not its sender's"), std::string::npos);
    // Another computer that speaks for itself removes nothing it is not.
    ASSERT_TRUE(send("127.0.0.3", BuildUnitUnregister("Hall", "127.0.0.3")));
    ASSERT_TRUE(screentest::waitUntil([&] { return listener->Handed() == 2; }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Hall@127.0.0.2"}));
    // The unit itself leaves.
    ASSERT_TRUE(send("127.0.0.2", BuildUnitUnregister("Hall", "127.0.0.2")));
    ASSERT_TRUE(screentest::waitUntil([&] { return listener->Handed() == 3; }));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(registered.size(), 1u);
}

// Other hosts flood the manager's port with registrations of their own and with idle connections: a
// real unit's registration is still answered while the flood goes on (not after it, however busy the
// machine: the flood and the answer slow down alike), and every host's registration is written (what a
// full hand-over sheds is a flooding host's surplus).
TEST_F(UnitRegistration, ARealUnitIsAnsweredWhileOtherHostsFloodThePort)
{
    RecordListener* listener = units->Listener();
    ASSERT_TRUE(listener && listener->IsListening());
    const uint16_t port = listener->Port();
    // The Display Unit tab, shown, counts its reloads.
    CHarbeckView* tabs = app->MainFrame()->TabView();
    tabs->ActivateTab(CHarbeckApp::kUnitTab);
    StripedListCtrl* unitRows = tabs->View(CHarbeckApp::kUnitTab)->List();
    // The count lives on this test's stack, the list beyond it (the fixture's tear-down reloads it): the
    // connection ends with `counting`, before `reloads` goes.
    int reloads = 0;
    QObject counting;
    QObject::connect(unitRows->model(), &QAbstractItemModel::modelReset, &counting, [&reloads] { ++reloads; });
    constexpr int kHosts = 8, kEach = 250;
    // The real unit's port and the flooding hosts' own ports, where their answers go: one port free on
    // every one of their addresses. The floods of earlier runs leave their connections waiting out their
    // close on these addresses, each on a port of its own, so a port free on the real unit's address may
    // be taken on a flooding host's: another port is tried then.
    std::unique_ptr<LoopbackListener> realUnit;
    std::vector<std::unique_ptr<LoopbackListener>> hosts;
    std::string taken;
    for (int attempt = 0; attempt < 50 && hosts.size() < size_t(kHosts); ++attempt) {
        hosts.clear();
        realUnit = std::make_unique<LoopbackListener>(LoopbackListener::Mode::Read, 4096, "127.0.0.2");
        if (!realUnit->Bound())
            continue;
        for (int h = 0; h < kHosts; ++h) {
            const std::string at = "127.0.0." + std::to_string(10 + h);
            auto host =
                std::make_unique<LoopbackListener>(LoopbackListener::Mode::Read, 4096, at.c_str(), realUnit->Port());
            if (!host->Bound()) {
                taken += " " + at + ":" + std::to_string(realUnit->Port());
                break;
            }
            hosts.push_back(std::move(host));
        }
    }
    ASSERT_EQ(hosts.size(), size_t(kHosts)) << "no port free on every host's address; taken:" << taken;
    units->Road().unitPort = realUnit->Port();
    // Each host sends kEach registrations and goes on (up to four times as many) until the real unit has
    // been answered: however late a busy machine lets the test ask, the flood is still going then.
    std::atomic<bool> realAnswered{false};
    std::atomic<int> floodSent{0};
    std::vector<std::thread> flood;
    for (int h = 0; h < kHosts; ++h)
        flood.emplace_back([port, h, &realAnswered, &floodSent] {
            const std::string from = "127.0.0." + std::to_string(10 + h);
            for (int i = 0; i < kEach || (!realAnswered && i < 4 * kEach); ++i) {
                UnitCommandClient client;
                if (client.Connect("127.0.0.1", port, from) &&
                    client.SendShortRecord(BuildUnitRegister("Flood " + std::to_string(h), from)))
                    ++floodSent;
            }
        });
    IdleFlood idle(port, "", std::chrono::microseconds(500), true);
    // In the middle of the flood the real unit registers.
    const bool flooding = screentest::waitUntil([&] { return listener->Handed() >= 100; });
    const auto asked = std::chrono::steady_clock::now();
    UnitCommandClient real;
    const bool sent =
        real.Connect("127.0.0.1", port, "127.0.0.2") && real.SendShortRecord(BuildUnitRegister("Hall", "127.0.0.2"));
    const bool got =
        screentest::waitUntil([&] { return !realUnit->WaitForConnections(1, std::chrono::seconds(0)).empty(); }, 60000);
    realAnswered = true;
    for (std::thread& t : flood)
        t.join();
    const int registrations = floodSent + 1;
    // Every registration is handed or, while the hand-over was full, shed as a flooding host's surplus.
    const bool rest =
        screentest::waitUntil([&] { return listener->Handed() + listener->Shed() >= uint64_t(registrations); }, 60000);
    idle.Stop();
    ASSERT_TRUE(flooding) << "the flood never got going: " << listener->Handed() << " records handed";
    ASSERT_TRUE(sent);
    ASSERT_TRUE(got) << "the real unit got no answer";
    // Flooding hosts were answered before and after the real unit.
    const auto answered = realUnit->Arrivals()[0];
    size_t before = 0, after = 0;
    for (const auto& host : hosts)
        for (const auto at : host->Arrivals()) {
            before += at > asked && at < answered ? 1 : 0;
            after += at > answered ? 1 : 0;
        }
    EXPECT_GT(after, 0u) << "the real unit was answered only after the flood (" << before << " answers before it)";
    EXPECT_EQ(realUnit->WaitForConnections(1)[0], BuildUnitAnswer(CMD_UNIT_ADDED).Bytes());
    EXPECT_TRUE(rest) << listener->Handed() << " handed and " << listener->Shed() << " shed of " << registrations
                      << " registrations; last drop: " << listener->LastDropReason();
    std::vector<std::string> expected{"Hall@127.0.0.2"};
    for (int h = 0; h < kHosts; ++h)
        expected.push_back("Flood " + std::to_string(h) + "@127.0.0." + std::to_string(10 + h));
    EXPECT_TRUE(screentest::waitUntil([&] {
        std::vector<std::string> rows = Rows();
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        return rows == expected;
    })) << ::testing::PrintToString(Rows());
    // The tab shows them all, reloaded now and then during the flood, not once or twice a registration.
    EXPECT_TRUE(screentest::waitUntil([&] { return unitRows->RowCount() == kHosts + 1; })) << unitRows->RowCount();
    EXPECT_GE(reloads, 1);
    EXPECT_LT(reloads * 10, registrations) << reloads << " reloads";
}

TEST(UnitRoadSettingsTest, TheProfileSetsWhereUnitsAreHeardAndTheirPort)
{
    ScopedProfile profile;
    {
        const UnitRoad road = UnitRoadFromSettings();
        EXPECT_EQ(ToText(road.listen), "0.0.0.0:7500");
        EXPECT_EQ(road.unitPort, 7000);
        EXPECT_TRUE(road.listenError.empty());
    }
    QSettings settings;
    settings.beginGroup(UnitRoadSettings::kGroup);
    settings.setValue(UnitRoadSettings::kListenAddress, "127.0.0.1");
    settings.setValue(UnitRoadSettings::kListenPort, "17500");
    settings.setValue(UnitRoadSettings::kUnitPort, "17000");
    settings.sync();
    {
        const UnitRoad road = UnitRoadFromSettings();
        EXPECT_EQ(ToText(road.listen), "127.0.0.1:17500");
        EXPECT_EQ(road.unitPort, 17000);
    }
    settings.setValue(UnitRoadSettings::kListenAddress, "brivane.local");
    settings.sync();
    EXPECT_NE(UnitRoadFromSettings().listenError.find("brivane.local"), std::string::npos);
}
