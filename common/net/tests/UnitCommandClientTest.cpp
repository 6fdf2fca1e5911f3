/*
 * Tests the client that sends one command record per TCP connection. Through a loopback listener
 * it checks that each record arrives whole, that reconnecting ends the earlier connection, and
 * that bad addresses and wrong-sized records are refused. It also checks failure where nothing
 * listens and after a peer hangs up.
 */
#include "LongRecords.h"
#include "LoopbackListener.h"
#include "ShortRecords.h"
#include "UnitCommandClient.h"

#include <gtest/gtest.h>

TEST(UnitCommandClientTest, EachConnectionCarriesOneWholeRecordEvenWhenReadInPieces)
{
    // Reading 7 bytes at a time splits each record into many pieces, which must still be kept
    // whole per connection.
    LoopbackListener listener(LoopbackListener::Mode::Read, 7); // the peer takes 7 bytes at a time
    const CommandRecord unregister = BuildUnitUnregister("Unit 1", "127.0.0.1");
    AdHocTextFields text;
    text.text = "Hello";
    const CommandRecord adHoc = BuildAdHocShowText(text);
    {
        UnitCommandClient client; // one client for two units, as the timed upload keeps it
        ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port())) << client.LastError();
        EXPECT_EQ(client.LocalAddress(), "127.0.0.1");
        ASSERT_TRUE(client.SendShortRecord(unregister));
        ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port())) << client.LastError(); // closes the first
        ASSERT_TRUE(client.SendLongRecord(adHoc));
        // 880 short-record bytes plus 1500 long-record bytes give 2380, counted across both
        // connections.
        EXPECT_EQ(client.BytesSent(), 880 + 1500);
        EXPECT_NE(client.LastSend(), 0);
    } // destruction closes the second connection
    const auto got = listener.WaitForConnections(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], unregister.Bytes());
    EXPECT_EQ(got[1], adHoc.Bytes());
}

TEST(UnitCommandClientTest, RefusesWhatIsNotADottedAddressOrARecordOfTheWireSize)
{
    UnitCommandClient client;
    // Each of these fails the dotted-address check, including the trailing space and the octet
    // 256.
    for (const char* address : {"", "localhost", "1.2", "256.1.1.1", "127.0.0.1 "}) {
        EXPECT_FALSE(client.Connect(address, 7000)) << address;
        EXPECT_FALSE(client.IsConnected());
    }
    EXPECT_EQ(client.LocalAddress(), "");
    EXPECT_FALSE(client.SendShortRecord(BuildStopZone(1))); // not connected

    LoopbackListener listener;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port()));
    EXPECT_FALSE(client.SendShortRecord(BuildAdHocShowText({}))); // 1500 bytes are no short record
    EXPECT_FALSE(client.SendLongRecord(BuildStopZone(1)));
    EXPECT_EQ(client.BytesSent(), 0);
    EXPECT_EQ(client.LastSend(), 0);
}

TEST(UnitCommandClientTest, ConnectFailsWhereNothingListens)
{
    uint16_t port;
    {
        // Destroying the listener at the end of this block leaves a port where nothing listens.
        LoopbackListener gone;
        port = gone.Port();
    }
    UnitCommandClient client;
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_FALSE(client.LastError().empty());
}

TEST(UnitCommandClientTest, APeerThatHangsUpMakesTheSendFailWithoutEndingTheProcess)
{
    LoopbackListener listener(LoopbackListener::Mode::CloseAtOnce);
    UnitCommandClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port()));
    listener.WaitForConnections(1);
    const CommandRecord record = BuildStopZone(1);
    bool failed = false;
    // Sends may still succeed into buffers after the hang-up, so up to 1000 are tried until one
    // fails.
    for (int i = 0; i < 1000 && !failed; ++i)
        failed = !client.SendShortRecord(record);
    EXPECT_TRUE(failed); // SIGPIPE would have ended the test program instead
}
