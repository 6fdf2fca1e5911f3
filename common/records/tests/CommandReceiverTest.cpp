/*
 * Tests the player-side receiver end to end. Each test opens a CommandReceiver on the player
 * window class and sends records or messages to it from a worker thread. It then checks what the
 * handlers saw and how many records the receiver counted as dropped. The fixture's handler appends
 * to m_got on this thread, and SendFromOtherThread keeps this thread serving until the send
 * returns, so every check after a send sees the receiver's finished work.
 */
#include "CommandReceiver.h"
#include "PlayerCommandSender.h"
#include "RuntimeFolder.h"
#include "ShortRecords.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"
#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <future>

namespace {

struct Received {
    uint32_t code;
    std::vector<uint8_t> bytes;
};

class CommandReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runtime folder variable is set before Open, so Open runs with the temporary
        // directory in place; TearDown removes the variable, and QTemporaryDir removes the
        // directory with the fixture.
        ASSERT_TRUE(m_dir.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, m_dir.path().toStdString().c_str(), 1);
        m_receiver.SetCommandHandler([this](uint32_t code, const CommandRecordView& record) {
            QThread::msleep(20); // the player's work; the sender must wait for it
            // Stores a copy of the record's bytes so later checks can compare whole records
            // against what was sent.
            m_got.push_back({code, std::vector<uint8_t>(record.Data(), record.Data() + record.Size())});
        });
        std::string error;
        ASSERT_TRUE(m_receiver.Open(&error)) << error;
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    // Sends from another thread while this thread serves the receiver; returns the send's result and
    // how many records the receiver had handled when the send returned.
    std::pair<ipc::SendResult, size_t> SendFromOtherThread(std::function<ipc::SendResult()> send)
    {
        // The send runs on a worker because it returns only after the handler has run, and the
        // handler runs on this thread. m_gotCountAtReturn is taken on the worker right after the
        // send, so a value of 1 shows the send waited out the handler's 20 ms sleep.
        auto future = std::async(std::launch::async, [&] {
            ipc::SendResult r = send();
            return std::make_pair(r, m_gotCountAtReturn = m_got.size());
        });
        // waitUntil keeps this thread serving the receiver until the worker's future is ready, for
        // at most 20000 ms; future.get then hands back the pair.
        screentest::waitUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
        return future.get();
    }

    QTemporaryDir m_dir;
    CommandReceiver m_receiver{kPlayerWindowClass};
    std::vector<Received> m_got;
    std::atomic<size_t> m_gotCountAtReturn{0};
};

TEST_F(CommandReceiverTest, PlayerCommandArrivesWithCodeAndSizeBeforeTheSendReturns)
{
    ZoneItemFields item;
    item.strContentType = "2";
    item.strVideoFile = "/media/clip.mp4";
    // Type "2" builds a CMD_PLAY_VIDEO record for partition 3 in a 640 by 480 zone; the test needs
    // only that the receiver passes on its exact code and bytes.
    const CommandRecord record = *BuildZoneItemRecord(item, {{0, 0, 640, 480}, 1, 3}, RecordSender::Scheduler);

    const auto [result, handledAtReturn] = SendFromOtherThread([&] { return SendPlayerCommand(record); });
    EXPECT_TRUE(result.Delivered()) << result.error;
    // A count of 1 at return proves the send blocked until the handler had stored its copy.
    EXPECT_EQ(handledAtReturn, 1u);
    ASSERT_EQ(m_got.size(), 1u);
    EXPECT_EQ(m_got[0].code, CMD_PLAY_VIDEO);
    EXPECT_EQ(m_got[0].bytes, record.Bytes());
    EXPECT_EQ(m_receiver.DroppedRecords(), 0u);
}

TEST_F(CommandReceiverTest, RecordsWithoutMagicTooShortOrOfUnknownCodeAreDropped)
{
    // noMagic overwrites the magic of an otherwise valid stop record, and unknown is 2348 bytes,
    // as long as the flash layout, so its code is the only thing that can be rejected.
    CommandRecord noMagic = BuildStopZone(2);
    noMagic.SetUInt(field::Magic, 0xDEADBEEF);
    const CommandRecord image(CMD_SHOW_IMAGE);
    const CommandRecord unknown(0x12345, 2348);

    // Each case fails one check: 1219 bytes is one short of the 1220-byte image layout, and a
    // 1220-byte image record is too short for the 2348-byte flash layout it is sent as.
    struct Case {
        const char* what;
        uint32_t code;
        size_t size;
        const uint8_t* data;
    } cases[] = {
        {"wrong magic", CMD_STOP_ZONE, noMagic.Size(), noMagic.Data()},
        {"image shorter than its layout", CMD_SHOW_IMAGE, 1219, image.Data()},
        {"image record sent as a flash record", CMD_PLAY_FLASH, image.Size(), image.Data()},
        {"four bytes", CMD_STOP_ZONE, 4, image.Data()},
        {"empty", CMD_STOP_ZONE, 0, nullptr},
        {"unknown code", 0x12345, unknown.Size(), unknown.Data()},
    };
    uint64_t drops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [result, handled] = SendFromOtherThread([&] { return SendPlayerCommand(c.code, c.size, c.data); });
        EXPECT_TRUE(result.Delivered()); // the window took the message and dropped it
        // Each case must add exactly one drop, so a case that got through or was counted twice
        // breaks the running count.
        EXPECT_EQ(m_receiver.DroppedRecords(), ++drops);
    }
    EXPECT_TRUE(m_got.empty());

    // A record longer than its layout is accepted: the player reads the fields it knows.
    std::vector<uint8_t> longer(BuildStopZone(4).Bytes());
    // Padding a stop record to 1500 bytes with zeros keeps its fields, and the handler must still
    // read partition 4 from it.
    longer.resize(1500, 0);
    SendFromOtherThread([&] { return SendPlayerCommand(CMD_STOP_ZONE, longer.size(), longer.data()); });
    ASSERT_EQ(m_got.size(), 1u);
    EXPECT_EQ(CommandRecordView(m_got[0].bytes.data(), m_got[0].bytes.size()).PartitionId(), 4);
}

TEST_F(CommandReceiverTest, UserMessagesAndCloseReachTheirHandlers)
{
    std::vector<std::pair<uint32_t, int32_t>> user;
    int closes = 0;
    // 0x6F needs at least ShortCommandRecordSize bytes and, by default, the magic; 0x72 takes any
    // size without a magic check, so its empty payload is accepted.
    m_receiver.AcceptUserMessage(0x6F, ShortCommandRecordSize);
    m_receiver.AcceptUserMessage(0x72, 0, CommandReceiver::MagicCheck::None);
    m_receiver.SetUserMessageHandler([&](uint32_t message, const CommandRecordView& r) -> int64_t {
        user.emplace_back(message, r.PartitionId());
        return 1;
    });
    m_receiver.SetCloseHandler([&] { ++closes; });

    const CommandRecord overlay = BuildEndOverlayText(13);
    const auto [ok, n1] = SendFromOtherThread(
        [&] { return ipc::SendUserMessage(kPlayerWindowClass, 0x6F, overlay.Data(), overlay.Size()); });
    // The handler's return value of 1 comes back to the sender as the send's result.
    EXPECT_EQ(ok.result, 1);
    SendFromOtherThread([&] { return ipc::SendUserMessage(kPlayerWindowClass, 0x72, nullptr, 0); });
    // Not accepted, and accepted but too short: both dropped.
    SendFromOtherThread([&] { return ipc::SendUserMessage(kPlayerWindowClass, 0x70, overlay.Data(), overlay.Size()); });
    SendFromOtherThread([&] { return ipc::SendUserMessage(kPlayerWindowClass, 0x6F, overlay.Data(), 100); });
    SendFromOtherThread([&] { return ipc::SendClose(kPlayerWindowClass); });

    // The handler gets 0x46F for 0x6F and 0x472 for 0x72, and the empty 0x72 payload reads as
    // partition 0.
    EXPECT_EQ(user, (std::vector<std::pair<uint32_t, int32_t>>{{0x46F, 13}, {0x472, 0}}));
    EXPECT_EQ(closes, 1);
    // The two drops are the unregistered 0x70 and the 100-byte 0x6F; the close message reaches its
    // handler without being counted.
    EXPECT_EQ(m_receiver.DroppedRecords(), 2u);
}

TEST_F(CommandReceiverTest, NoPlayerWindowMeansNoDelivery)
{
    // After Close there is no player window, so the send can run on this thread: there is no
    // handler to wait for, and it reports NoWindow with a result of 0.
    m_receiver.Close();
    const auto r = SendPlayerCommand(BuildStopZone(1));
    EXPECT_EQ(r.status, ipc::SendStatus::NoWindow);
    EXPECT_EQ(r.result, 0);
}

} // namespace
