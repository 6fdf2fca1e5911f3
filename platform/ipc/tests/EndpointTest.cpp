#include "Frame.h"
#include "MessageSender.h"
#include "RuntimeFolder.h"
#include "WindowEndpoint.h"
#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

#include <atomic>
#include <stdexcept>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class EndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, m_dir.path().toStdString().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv(ipc::kRuntimeFolderVariable);
        ::unsetenv(ipc::kEndpointOwnerVariable);
    }

    // Runs this thread's event loop until `done` holds; the bound only guards against a hang.
    static bool PumpUntil(const std::function<bool()>& done) { return screentest::waitUntil(done, 20000); }

    // Runs `work` on another thread while this thread serves its endpoints.
    template <typename F>
    static auto OffThread(F work)
    {
        auto future = std::async(std::launch::async, work);
        EXPECT_TRUE(PumpUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return future.get();
    }

    static int RawConnect(const std::string& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    }

    QTemporaryDir m_dir;
};

TEST_F(EndpointTest, CopyDataReturnsOnlyAfterTheReceiverHasHandledIt)
{
    ipc::WindowEndpoint receiver("TestReceiver");
    std::vector<ipc::Message> got;
    std::atomic<bool> handled{false};
    Qt::HANDLE handlerThread = nullptr;
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        handlerThread = QThread::currentThreadId();
        got.push_back(m);
        QThread::msleep(50); // the work the sender must wait for
        handled = true;
        return 42;
    });
    std::string error;
    ASSERT_TRUE(receiver.Open(&error)) << error;

    struct stat st {};
    ASSERT_EQ(::stat(receiver.Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const uint8_t record[] = {0xCE, 0xFA, 0xBE, 0xBA, 0x15, 0x00, 0x01, 0x00};
    const auto outcome = OffThread([&] {
        const ipc::SendResult r = ipc::SendCopyData("TestReceiver", 0x10015, record, sizeof record, 9);
        return std::make_pair(r, handled.load());
    });
    EXPECT_TRUE(outcome.first.Delivered()) << outcome.first.error;
    EXPECT_EQ(outcome.first.result, 42);
    EXPECT_TRUE(outcome.second) << "the send returned before the handler had finished";
    EXPECT_EQ(handlerThread, QThread::currentThreadId()) << "handled off the owning thread";
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, ipc::kWmCopyData);
    EXPECT_EQ(got[0].dataWord, 0x10015u);
    EXPECT_EQ(got[0].wParam, 9u);
    EXPECT_EQ(got[0].data, std::vector<uint8_t>(record, record + sizeof record));
}

TEST_F(EndpointTest, AHandlerWaitingInANestedLoopIsNotEnteredAgain)
{
    ipc::WindowEndpoint receiver("TestReceiver");
    int depth = 0, maxDepth = 0;
    std::vector<uint32_t> order;
    std::atomic<bool> firstIn{false}, secondSent{false};
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        maxDepth = std::max(maxDepth, ++depth);
        order.push_back(m.dataWord);
        if (m.dataWord == 1) {
            firstIn = true;
            // A pause that keeps painting until the second sender has begun and a while after: it arrives
            // meanwhile (on a busy machine it may come only after the pause, which proves less but is no fault).
            screentest::waitUntil([&] { return secondSent.load(); }, 5000);
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
        return m.dataWord;
    });
    ASSERT_TRUE(receiver.Open());
    const uint8_t record[8] = {};
    const auto results = OffThread([&] {
        auto first = std::async(std::launch::async, [&] { return ipc::SendCopyData("TestReceiver", 1, record, 8); });
        // The second sender starts once the first is being handled, however late a busy machine lets it in.
        QElapsedTimer waited;
        waited.start();
        while (!firstIn && waited.elapsed() < suitetest::WaitBound_ms(5000))
            QThread::msleep(5);
        auto second = std::async(std::launch::async, [&] {
            secondSent = true;
            return ipc::SendCopyData("TestReceiver", 2, record, 8);
        });
        return std::make_pair(first.get(), second.get());
    });
    EXPECT_TRUE(firstIn) << "the first record was never handled";
    EXPECT_TRUE(results.first.Delivered());
    EXPECT_TRUE(results.second.Delivered());
    EXPECT_EQ(results.second.result, 2);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2}));
}

TEST_F(EndpointTest, CloseAndUserMessagesCarryTheirNumbers)
{
    ipc::WindowEndpoint receiver("TomlireClass");
    std::vector<uint32_t> numbers;
    std::vector<size_t> sizes;
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        numbers.push_back(m.message);
        sizes.push_back(m.data.size());
        return 0;
    });
    ASSERT_TRUE(receiver.Open());
    const std::vector<uint8_t> shortRecord(880, 0);
    OffThread([&] {
        EXPECT_TRUE(ipc::SendUserMessage("TomlireClass", 0x6F, shortRecord.data(), shortRecord.size()).Delivered());
        EXPECT_TRUE(ipc::SendClose("TomlireClass").Delivered());
        return 0;
    });
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0x046F, ipc::kWmClose}));
    EXPECT_EQ(sizes, (std::vector<size_t>{880, 0}));
}

TEST_F(EndpointTest, FindingAWindowIsConnecting)
{
    EXPECT_FALSE(ipc::FindWindow("VantrelClass"));
    const ipc::SendResult none = ipc::SendClose("VantrelClass");
    EXPECT_EQ(none.status, ipc::SendStatus::NoWindow);
    EXPECT_EQ(none.result, 0);

    ipc::WindowEndpoint receiver("VantrelClass");
    int calls = 0;
    receiver.SetHandler([&](const ipc::Message&) -> int64_t { return ++calls; });
    ASSERT_TRUE(receiver.Open());
    EXPECT_TRUE(OffThread([] { return ipc::FindWindow("VantrelClass"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0) << "looking for the window is no message";
    EXPECT_EQ(receiver.DroppedFrames(), 0u);

    receiver.Close();
    EXPECT_FALSE(ipc::FindWindow("VantrelClass"));
    EXPECT_EQ(ipc::SendClose("VantrelClass").status, ipc::SendStatus::NoWindow);
}

TEST_F(EndpointTest, OneLiveWindowPerClassAndStaleEndpointsAreReplaced)
{
    auto first = std::make_unique<ipc::WindowEndpoint>("VantrelClass");
    ASSERT_TRUE(first->Open());
    ipc::WindowEndpoint second("VantrelClass");
    std::string error;
    EXPECT_FALSE(second.Open(&error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;

    // A program that died leaves its socket file behind: the next one replaces it.
    const std::string path = first->Path();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    first.reset();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(stale);
    EXPECT_TRUE(second.Open(&error)) << error;
}

// A window that cannot be opened says why in a kind its caller can act on: taken by another window of the
// class, a path too long for a socket (exactly the limit still fits), or something else.
TEST_F(EndpointTest, AnEndpointThatCannotBeOpenedSaysWhichKindOfFailureItIs)
{
    ::unsetenv(ipc::kEndpointOwnerVariable);
    const std::string own = m_dir.path().toStdString();
    const std::string name = "VantrelClass";
    ASSERT_LT(own.size() + 2 + name.size(), ipc::kEndpointPathMost) << "the test's folder is too long itself: " << own;
    // A folder below the test's own whose endpoint path is `length` characters long.
    const auto folderFor = [&](size_t length) {
        const size_t fill = length - own.size() - 2 - name.size();
        return own + "/" + std::string(fill, 'f');
    };
    ipc::WindowEndpoint holder(name);
    ASSERT_TRUE(holder.Open());
    const std::string notAFolder = own + "/a-file";
    std::ofstream(notAFolder) << "not a folder";
    struct Case {
        const char* what;
        std::string folder;
        ipc::EndpointProblem problem;
        std::vector<std::string> words; // in the error
    };
    const Case cases[] = {
        {"held by another window", own, ipc::EndpointProblem::Taken, {"already exists"}},
        {"a path one over the limit",
         folderFor(ipc::kEndpointPathMost + 1),
         ipc::EndpointProblem::PathTooLong,
         {"endpoint path too long: " + folderFor(ipc::kEndpointPathMost + 1) + "/" + name, "has 108 characters",
          "at most 107", "set SUITE_IPC_DIR to a shorter folder"}},
        {"a folder that is a file", notAFolder, ipc::EndpointProblem::Other, {notAFolder}},
        {"a path exactly at the limit", folderFor(ipc::kEndpointPathMost), ipc::EndpointProblem::None, {}},
    };
    for (const Case& c : cases) {
        ::setenv(ipc::kRuntimeFolderVariable, c.folder.c_str(), 1);
        ipc::WindowEndpoint endpoint(name);
        std::string error;
        auto problem = ipc::EndpointProblem::Other;
        const bool opened = endpoint.Open(&error, &problem);
        EXPECT_EQ(opened, c.problem == ipc::EndpointProblem::None) << c.what << ": " << error;
        EXPECT_EQ(int(problem), int(c.problem)) << c.what << ": " << error;
        for (const std::string& w : c.words)
            EXPECT_NE(error.find(w), std::string::npos) << c.what << ": \"" << w << "\" is not in: " << error;
    }
}

// Two scheduler folders of one user in one runtime folder: each folder's programs have a window of the
// class, and a message sent by a program of one folder reaches that folder's window only.
TEST_F(EndpointTest, TheWindowsOfTwoFoldersNeverMeet)
{
    const std::string hall = m_dir.filePath("units/hall").toStdString();
    const std::string lobby = m_dir.filePath("units/lobby").toStdString();
    std::map<std::string, int> calls;
    std::vector<std::unique_ptr<ipc::WindowEndpoint>> windows;
    for (const std::string& folder : {hall, lobby}) {
        ipc::UseEndpointsOf(folder);
        auto window = std::make_unique<ipc::WindowEndpoint>("TomlireClass");
        window->SetHandler([&calls, folder](const ipc::Message&) -> int64_t { return ++calls[folder]; });
        std::string error;
        ASSERT_TRUE(window->Open(&error)) << folder << ": " << error;
        windows.push_back(std::move(window));
    }
    EXPECT_NE(windows[0]->Path(), windows[1]->Path());
    for (const std::string& folder : {hall, lobby, hall}) {
        ipc::UseEndpointsOf(folder);
        EXPECT_TRUE(OffThread([] { return ipc::SendClose("TomlireClass").Delivered(); })) << folder;
    }
    EXPECT_EQ(calls, (std::map<std::string, int>{{hall, 2}, {lobby, 1}}));

    // One folder however it is written; a second window of a folder's class is refused.
    for (const std::string& same : {hall + "/", m_dir.filePath("units/./hall").toStdString(),
                                    m_dir.filePath("units/lobby/../hall").toStdString()})
        EXPECT_EQ(ipc::EndpointOwnerTag(same), ipc::EndpointOwnerTag(hall)) << same;
    ipc::UseEndpointsOf(hall + "/");
    ipc::WindowEndpoint second("TomlireClass");
    std::string error;
    EXPECT_FALSE(second.Open(&error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;

    // Without an owner (a program on its own) the class name alone is the path, as before.
    ::unsetenv(ipc::kEndpointOwnerVariable);
    EXPECT_EQ(ipc::EndpointPath("TomlireClass"), m_dir.filePath("TomlireClass").toStdString());
    EXPECT_FALSE(ipc::FindWindow("TomlireClass"));
}

TEST_F(EndpointTest, MalformedAndTruncatedFramesAreDroppedAndNeverHandled)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    int handled = 0;
    receiver.SetHandler([&](const ipc::Message&) -> int64_t { return ++handled; });
    ASSERT_TRUE(receiver.Open());

    // A frame whose head declares a payload far over the limit, followed by some bytes.
    ipc::Message m;
    m.message = ipc::kWmCopyData;
    std::vector<uint8_t> oversized = ipc::EncodeFrame(m, false);
    oversized[24] = 0xFF;
    oversized[25] = 0xFF;
    oversized[26] = 0xFF;
    oversized[27] = 0x7F;
    oversized.resize(oversized.size() + 100, 0x55);
    // Garbage that is no frame at all.
    std::vector<uint8_t> garbage(40, 0x41);
    // A good frame cut short.
    m.data.assign(100, 1);
    std::vector<uint8_t> truncated = ipc::EncodeFrame(m, false);
    truncated.resize(60);

    int expectedDrops = 0;
    for (const auto* bytes : {&oversized, &garbage, &truncated}) {
        const int fd = RawConnect(receiver.Path());
        ASSERT_EQ(::send(fd, bytes->data(), bytes->size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes->size()));
        ::shutdown(fd, SHUT_WR);
        ++expectedDrops;
        ASSERT_TRUE(PumpUntil([&] { return receiver.DroppedFrames() == static_cast<uint64_t>(expectedDrops); }));
        // The receiver closes the connection without an answer (a reset when bytes were left unread).
        char answer[16];
        EXPECT_LE(::recv(fd, answer, sizeof answer, 0), 0);
        ::close(fd);
    }
    EXPECT_EQ(handled, 0);

    // The endpoint still serves well-formed messages afterwards.
    const auto r = OffThread([] { return ipc::SendClose("VantrelClass"); });
    EXPECT_TRUE(r.Delivered()) << r.error;
    EXPECT_EQ(handled, 1);
}

TEST_F(EndpointTest, AFailingHandlerAnswersZeroAndTheEndpointGoesOn)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    int calls = 0;
    receiver.SetHandler([&](const ipc::Message&) -> int64_t {
        if (++calls == 1)
            throw std::runtime_error("database gone");
        return 7;
    });
    ASSERT_TRUE(receiver.Open());
    const auto results = OffThread([] {
        const auto first = ipc::SendClose("VantrelClass");
        return std::make_pair(first, ipc::SendClose("VantrelClass"));
    });
    EXPECT_TRUE(results.first.Delivered());
    EXPECT_EQ(results.first.result, 0);
    EXPECT_EQ(results.second.result, 7);
}

TEST_F(EndpointTest, SenderOnTheReceiversOwnThreadIsHandledDirectly)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    std::vector<uint32_t> words;
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        words.push_back(m.dataWord);
        return 5;
    });
    ASSERT_TRUE(receiver.Open());
    const uint8_t rec[4] = {};
    const auto r = ipc::SendCopyData("VantrelClass", 0x10011, rec, sizeof rec);
    EXPECT_TRUE(r.Delivered());
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x10011}));
    EXPECT_TRUE(ipc::FindWindow("VantrelClass"));
}

TEST_F(EndpointTest, PostedMessageDoesNotWaitForAnAnswer)
{
    ipc::WindowEndpoint receiver("TomlireClass");
    int closes = 0;
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        closes += m.message == ipc::kWmClose;
        return 1;
    });
    ASSERT_TRUE(receiver.Open());
    ipc::SendOptions post;
    post.delivery = ipc::Delivery::Post;
    // Sent from a thread whose receiver is not served meanwhile: the post returns all the same.
    auto f = std::async(std::launch::async, [&] { return ipc::SendClose("TomlireClass", post); });
    const ipc::SendResult r = f.get();
    EXPECT_TRUE(r.Delivered()) << r.error;
    EXPECT_EQ(r.result, 0);
    ASSERT_TRUE(PumpUntil([&] { return closes == 1; }));
}

TEST_F(EndpointTest, ReceiverThatNeverAnswersMakesTheSendFailAfterItsLimit)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    ASSERT_TRUE(receiver.Open());
    ipc::SendOptions quick;
    quick.timeout_ms = 100;
    // Nobody serves the endpoint's event loop while the other thread waits.
    auto f = std::async(std::launch::async, [&] { return ipc::SendClose("VantrelClass", quick); });
    const ipc::SendResult r = f.get();
    EXPECT_EQ(r.status, ipc::SendStatus::Failed);
}

// A window whose thread takes no connections (it hangs, or its process is stopped) fills its queue of
// waiting connections; past that a blocking connect would wait for ever. Every send still ends at its limit,
// the window is still found, and a second program that opens the class meanwhile is told it is taken.
TEST_F(EndpointTest, AWindowThatTakesNoConnectionsHoldsNoSenderPastItsLimit)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    ASSERT_TRUE(receiver.Open());
    ipc::SendOptions quick;
    quick.timeout_ms = 50;
    // Nobody serves the endpoint's event loop: each send leaves its connection in the queue.
    auto f = std::async(std::launch::async, [&] {
        std::vector<ipc::SendResult> results;
        for (int i = 0; i < 40; ++i)
            results.push_back(ipc::SendNull("VantrelClass", quick));
        results.push_back(ipc::FindWindow("VantrelClass") ? ipc::SendResult{ipc::SendStatus::Delivered, 0, {}}
                                                          : ipc::SendResult{});
        ipc::WindowEndpoint second("VantrelClass");
        std::string error;
        results.push_back(second.Open(&error) ? ipc::SendResult{ipc::SendStatus::Delivered, 0, "opened"}
                                              : ipc::SendResult{ipc::SendStatus::Failed, 0, error});
        return results;
    });
    ASSERT_EQ(f.wait_for(std::chrono::milliseconds(suitetest::WaitBound_ms(60000))), std::future_status::ready)
        << "a send to a window that takes no connections did not end";
    const std::vector<ipc::SendResult> results = f.get();
    ASSERT_EQ(results.size(), 42u);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(results[i].status, ipc::SendStatus::Failed) << "send " << i << ": " << results[i].error;
    EXPECT_NE(results[39].error.find("queue is full"), std::string::npos) << "the last send's error: " << results[39].error;
    EXPECT_TRUE(results[40].Delivered()) << "the window was not found";
    EXPECT_NE(results[41].error.find("already exists"), std::string::npos)
        << "a second endpoint of the class: " << results[41].error;
}

// WM_NULL asks only whether the window's thread comes to its messages: it is answered in its turn, after a
// handler that waits, and never reaches the handler.
TEST_F(EndpointTest, ANullMessageIsAnsweredInItsTurnWithoutTheHandler)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    std::vector<uint32_t> handled;
    std::atomic<bool> inFirst{false}, nullAnswered{false}, nullAnsweredDuringFirst{false};
    receiver.SetHandler([&](const ipc::Message& m) -> int64_t {
        handled.push_back(m.message);
        inFirst = true;
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        nullAnsweredDuringFirst = nullAnswered.load();
        return 7;
    });
    ASSERT_TRUE(receiver.Open());
    const auto results = OffThread([&] {
        auto first = std::async(std::launch::async, [] { return ipc::SendUserMessage("VantrelClass", 1, nullptr, 0); });
        while (!inFirst)
            QThread::msleep(5);
        const ipc::SendResult null = ipc::SendNull("VantrelClass");
        nullAnswered = true;
        return std::make_pair(first.get(), null);
    });
    EXPECT_TRUE(results.second.Delivered()) << results.second.error;
    EXPECT_EQ(results.second.result, 0);
    EXPECT_EQ(results.first.result, 7);
    EXPECT_FALSE(nullAnsweredDuringFirst) << "the null message was answered before the handler before it";
    EXPECT_EQ(handled, (std::vector<uint32_t>{ipc::UserMessage(1)}));
    EXPECT_EQ(receiver.DroppedFrames(), 0u);
}

TEST_F(EndpointTest, RecordsOverTheLimitAreNotSent)
{
    const std::vector<uint8_t> huge(ipc::kMaxPayload + 1, 0);
    const auto r = ipc::SendCopyData("VantrelClass", 1, huge.data(), huge.size());
    EXPECT_EQ(r.status, ipc::SendStatus::Failed);
    EXPECT_EQ(ipc::SendClose("../etc").status, ipc::SendStatus::Failed);
}

} // namespace

TEST_F(EndpointTest, IdlePeersDoNotKeepRealSendersOut)
{
    ipc::WindowEndpoint receiver("VantrelClass");
    int handled = 0;
    receiver.SetHandler([&](const ipc::Message&) -> int64_t { return ++handled; });
    ASSERT_TRUE(receiver.Open());

    // Far more peers of the same user than the endpoint keeps, each connected and silent; one has sent
    // half a frame.
    ipc::Message m;
    m.message = ipc::kWmCopyData;
    m.data.assign(100, 1);
    const std::vector<uint8_t> frame = ipc::EncodeFrame(m, false);
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(RawConnect(receiver.Path()));
        if (i == 5) {
            ASSERT_EQ(::send(idle[5], frame.data(), 40, MSG_NOSIGNAL), 40);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the endpoint accepts and reads
    }
    ASSERT_TRUE(PumpUntil([&] { return receiver.DroppedFrames() >= 32; }));

    // Real senders are served, without waiting for the idle peers to give up.
    const auto results = OffThread([] {
        std::vector<ipc::SendResult> r;
        for (int i = 0; i < 3; ++i)
            r.push_back(ipc::SendClose("VantrelClass"));
        return r;
    });
    for (const auto& r : results)
        EXPECT_TRUE(r.Delivered()) << r.error;
    EXPECT_EQ(handled, 3);
    // The peer that had started a frame outlived the silent ones.
    char byte;
    EXPECT_EQ(::recv(idle[5], &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
    for (int fd : idle)
        ::close(fd);
}

// A sender that closes gives its send up at once, wherever the send waits: nothing is sent when it was given
// up before, and a send that waits for an answer or for a connection ends then rather than at its limit. A
// descriptor that never becomes readable changes nothing.
TEST_F(EndpointTest, ASendIsGivenUpAtOnceWhenItsAbandonDescriptorIsReadable)
{
    // A window whose program is held still: its socket listens (a short queue), nobody accepts.
    const std::string path = ipc::EndpointPath("VantrelClass");
    ASSERT_FALSE(path.empty());
    const int held = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(held, 1), 0);

    enum class When { Before, WaitingForTheAnswer, WaitingToConnect };
    struct Case {
        const char* what;
        When when;
    } cases[] = {
        {"given up before the send", When::Before},
        {"given up while the send waits for the answer", When::WaitingForTheAnswer},
        {"given up while the send waits for the window to take the connection", When::WaitingToConnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int abandon = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        ASSERT_GE(abandon, 0);
        const auto giveUp = [abandon] {
            const uint64_t one = 1;
            ASSERT_EQ(::write(abandon, &one, sizeof one), ssize_t(sizeof one));
        };
        std::vector<int> queued; // connections that fill the window's queue
        if (c.when == When::Before)
            giveUp();
        if (c.when == When::WaitingToConnect) {
            for (int i = 0; i < 64; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                    ::close(fd);
                    break;
                }
                queued.push_back(fd);
            }
        }
        ipc::SendOptions options;
        options.timeout_ms = 120000;
        options.abandonFd = abandon;
        auto send = std::async(std::launch::async, [&] { return ipc::SendClose("VantrelClass", options); });
        if (c.when == When::WaitingForTheAnswer) {
            // The message has come: the sender waits for its answer.
            pollfd p{held, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, suitetest::WaitBound_ms(20000)), 1) << "the send did not connect";
            const int peer = ::accept4(held, nullptr, nullptr, SOCK_CLOEXEC);
            ASSERT_GE(peer, 0);
            uint8_t byte = 0;
            EXPECT_EQ(::recv(peer, &byte, 1, 0), 1) << "nothing of the message came";
            queued.push_back(peer);
        }
        if (c.when != When::Before)
            giveUp();
        ASSERT_EQ(send.wait_for(std::chrono::milliseconds(suitetest::WaitBound_ms(20000))), std::future_status::ready)
            << "the send was not given up";
        const ipc::SendResult r = send.get();
        EXPECT_EQ(r.status, ipc::SendStatus::Abandoned) << r.error;
        EXPECT_NE(r.error.find("given up"), std::string::npos) << r.error;
        if (c.when == When::Before) {
            pollfd p{held, POLLIN, 0};
            EXPECT_EQ(::poll(&p, 1, 0), 0) << "a send given up before it began connected";
        }
        for (const int fd : queued)
            ::close(fd);
        // What is left in the queue goes before the next case.
        for (int fd; (fd = ::accept4(held, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
            ::close(fd);
        ::close(abandon);
    }
    ::close(held);
    ::unlink(path.c_str());

    // A descriptor that stays unreadable: the window's answer comes as ever.
    ipc::WindowEndpoint receiver("VantrelClass");
    int closes = 0;
    receiver.SetHandler([&](const ipc::Message&) {
        ++closes;
        return int64_t{7};
    });
    ASSERT_TRUE(receiver.Open());
    const int quiet = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ipc::SendOptions options;
    options.abandonFd = quiet;
    const ipc::SendResult r = OffThread([&] { return ipc::SendClose("VantrelClass", options); });
    EXPECT_TRUE(r.Delivered()) << r.error;
    EXPECT_EQ(r.result, 7);
    EXPECT_EQ(closes, 1);
    ::close(quiet);
}

// The socket of a window whose program ended without closing it goes, as the class's next window would
// replace it; a live window's socket, and a file that is no socket, stay.
TEST_F(EndpointTest, OnlyASocketNobodyListensOnIsRemovedAsStale)
{
    const std::string path = ipc::EndpointPath("VantrelClass");
    ASSERT_FALSE(path.empty());
    const auto bindStale = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    };
    std::unique_ptr<ipc::WindowEndpoint> live;
    struct Case {
        const char* what;
        std::function<void()> make;
        bool removed;
        bool leftThere;
    } cases[] = {
        {"nothing there", [] {}, false, false},
        {"a socket nobody listens on", bindStale, true, false},
        {"a live window's socket",
         [&] {
             live = std::make_unique<ipc::WindowEndpoint>("VantrelClass");
             EXPECT_TRUE(live->Open());
         },
         false, true},
        {"a file that is no socket", [&] { std::ofstream(path) << "not a socket"; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::string error;
        EXPECT_EQ(ipc::RemoveStaleEndpoint("VantrelClass", &error), c.removed) << error;
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st) == 0, c.leftThere);
        live.reset();
        ::unlink(path.c_str());
        // Nothing else is left in the folder: no lock file.
        EXPECT_TRUE(QDir(m_dir.path())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}
