// The unregistration against a listener on the loopback address standing in for the manager's port.
#include "LoopbackListener.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "UnitUnregistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class UnregistrationTest : public ::testing::Test {
protected:
    UnregistrationTest()
    {
        std::ofstream(handover.SettingsFile()) << "[LAST SCHEDULE]\nName=x\n";
        std::ofstream(handover.PlayerProgram()) << "player";
    }
    bool FilesKept() const { return fs::exists(handover.SettingsFile()) && fs::exists(handover.PlayerProgram()); }

    TempBaseFolder folder{false};
    ScheduleHandover handover{folder.Str()};
    ScriptedPrompt prompt;
};

TEST_F(UnregistrationTest, YesSendsOneRecordWithTheNameAndTheConnectionsAddressThenRemovesTheFiles)
{
    LoopbackListener manager;
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(RunUnregistration(prompt, handover, {"127.0.0.1", "Lobby screen", manager.Port()}),
              UnregisterOutcome::Sent);
    const auto got = manager.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    // The address is the one the manager sees on the connection, not one looked up by the host name.
    EXPECT_EQ(got[0], BuildUnitUnregister("Lobby screen", "127.0.0.1").Bytes());
    EXPECT_FALSE(fs::exists(handover.SettingsFile()));
    EXPECT_FALSE(fs::exists(handover.PlayerProgram()));
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.AskedList()[0].text, kUnregisterQuestion);
    EXPECT_EQ(prompt.AskedList()[0].buttons, PromptButtons::YesNo);
}

TEST_F(UnregistrationTest, NoOrAnUnreachableManagerChangesNothing)
{
    LoopbackListener manager;
    prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(RunUnregistration(prompt, handover, {"127.0.0.1", "Lobby screen", manager.Port()}),
              UnregisterOutcome::Declined);
    EXPECT_TRUE(FilesKept());

    uint16_t closedPort;
    {
        LoopbackListener gone;
        closedPort = gone.Port();
    }
    for (const std::string address : {"127.0.0.1", "", "manager.local"}) {
        prompt.Clear();
        prompt.Queue(PromptAnswer::Yes);
        EXPECT_EQ(RunUnregistration(prompt, handover, {address, "Lobby screen", closedPort}),
                  UnregisterOutcome::ConnectFailed)
            << address;
        EXPECT_EQ(prompt.LastText(), "Connect to Brivane failure!");
        EXPECT_TRUE(FilesKept());
    }
    EXPECT_TRUE(manager.WaitForConnections(0).empty());
}
