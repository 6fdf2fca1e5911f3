/*
 * Unit tests for the ipc frame codec and the runtime-folder helpers. FrameReader is fed encoded or
 * hand-patched frame heads, and each test checks how many bytes it takes, the state it ends in and
 * the message it rebuilds. The reply helpers are checked against the message they answer. The
 * RuntimeFolder tests point environment variables at temporary folders, through ScopedEnv or a
 * direct setenv. They then check which folder is chosen, its mode and owner, and the error text
 * when a folder is refused.
 */
#include "Frame.h"
#include "RuntimeFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or, with null, removes) an environment variable for the scope and puts it back afterwards.
struct ScopedEnv {
    // Copies the old value into a string before changing anything, because a later setenv may
    // overwrite or free the storage getenv returned. The name is kept only as a pointer, so it
    // must outlive the object.
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name)) {
            had = true;
            saved = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the state seen at construction: the saved value if the variable existed, otherwise
    // the variable is removed.
    ~ScopedEnv()
    {
        if (had)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    }
    const char* name;
    // Tells an unset variable apart from one set to an empty value, which saved alone cannot do.
    bool had = false;
    std::string saved;
};

using ipc::FrameReader;

// Builds a frame head with chosen fields so one field at a time can be made wrong. It encodes an
// empty message, then writes, little-endian, magic to bytes 0-3, version to 4-5, flags to 6-7,
// payload size to 24-27 and the reserved word to 28-31. It relies on the encoded head being at
// least 32 bytes.
std::vector<uint8_t> Head(uint32_t magic, uint16_t version, uint16_t flags, uint32_t message, uint32_t size,
                          uint32_t reserved = 0)
{
    ipc::Message m;
    m.message = message;
    m.data.resize(0);
    std::vector<uint8_t> f = ipc::EncodeFrame(m, false);
    auto put32 = [&](size_t at, uint32_t v) {
        // Lowest byte first: for v = 0x01020304, f[at] gets 0x04 and f[at+3] gets 0x01.
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, magic);
    f[4] = static_cast<uint8_t>(version);
    f[5] = static_cast<uint8_t>(version >> 8);
    f[6] = static_cast<uint8_t>(flags);
    f[7] = static_cast<uint8_t>(flags >> 8);
    put32(24, size);
    put32(28, reserved);
    return f;
}

TEST(FrameTest, RoundTripByteByByteNeverTakesMoreThanTheFrame)
{
    ipc::Message m;
    m.message = ipc::kWmCopyData;
    m.dataWord = 0x10015;
    m.wParam = 0x1122334455667788ull;
    m.data = {1, 2, 3, 4, 5};
    std::vector<uint8_t> bytes = ipc::EncodeFrame(m, true);
    // An encoded frame is the fixed head followed by the payload, here 5 bytes.
    ASSERT_EQ(bytes.size(), ipc::kFrameHeadSize + 5);
    bytes.push_back(0xEE); // a byte after the frame must stay unread

    FrameReader reader;
    size_t taken = 0;
    // The state is checked before each byte, so once the reader reports Complete no further byte
    // is offered and taken counts only what it accepted.
    for (size_t i = 0; i < bytes.size() && reader.GetState() == FrameReader::State::NeedMore; ++i)
        taken += reader.Feed(&bytes[i], 1);
    ASSERT_EQ(reader.GetState(), FrameReader::State::Complete);
    EXPECT_EQ(taken, bytes.size() - 1);
    // After Complete the reader takes nothing more.
    EXPECT_EQ(reader.Feed(&bytes.back(), 1), 0u);
    // EncodeFrame was given true, and the test expects that flag to come back from Posted.
    EXPECT_TRUE(reader.Posted());
    const ipc::Message& got = reader.GetMessage();
    EXPECT_EQ(got.message, m.message);
    EXPECT_EQ(got.dataWord, m.dataWord);
    EXPECT_EQ(got.wParam, m.wParam);
    EXPECT_EQ(got.data, m.data);
}

TEST(FrameTest, MalformedHeadsAreRejectedBeforeAnyPayloadIsRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
    };
    // Each case spoils one field of an otherwise valid head, or tests a payload-size bound or a
    // rule about which message may be sent.
    const Case cases[] = {
        {"bad magic", Head(0xBABEFACE, 1, 0, ipc::kWmCopyData, 4)},
        {"unknown version", Head(ipc::kFrameMagic, 2, 0, ipc::kWmCopyData, 4)},
        {"unknown flag", Head(ipc::kFrameMagic, 1, 0x8000, ipc::kWmCopyData, 4)},
        {"reserved not zero", Head(ipc::kFrameMagic, 1, 0, ipc::kWmCopyData, 4, 7)},
        {"oversized payload", Head(ipc::kFrameMagic, 1, 0, ipc::kWmCopyData, 0x7FFFFFFF)},
        {"one byte over the limit", Head(ipc::kFrameMagic, 1, 0, ipc::kWmCopyData, ipc::kMaxPayload + 1)},
        {"message not accepted", Head(ipc::kFrameMagic, 1, 0, 0x0002 /* WM_DESTROY */, 0)},
        {"close with payload", Head(ipc::kFrameMagic, 1, 0, ipc::kWmClose, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReader reader;
        std::vector<uint8_t> bytes = c.head;
        // Filler after the head shows that a rejected head stops the reader before any payload is
        // consumed.
        bytes.resize(bytes.size() + 64, 0xAB);
        const size_t taken = reader.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(reader.GetState(), FrameReader::State::Malformed);
        // Exactly the head is taken and nothing more is wanted, so a caller reading on the wanted
        // count stops here.
        EXPECT_EQ(taken, ipc::kFrameHeadSize);
        EXPECT_EQ(reader.BytesWanted(), 0u);
        EXPECT_FALSE(reader.Error().empty());
    }
}

TEST(FrameTest, LargestPayloadIsAccepted)
{
    FrameReader reader;
    // Exactly kMaxPayload is the other side of the one-byte-over case: the head is taken and the
    // reader then asks for the whole payload.
    auto head = Head(ipc::kFrameMagic, 1, 0, ipc::UserMessage(0x6C), ipc::kMaxPayload);
    reader.Feed(head.data(), head.size());
    EXPECT_EQ(reader.GetState(), FrameReader::State::NeedMore);
    EXPECT_EQ(reader.BytesWanted(), ipc::kMaxPayload);
}

TEST(FrameTest, ReplyIsCheckedAgainstItsMessage)
{
    const auto reply = ipc::EncodeReply(ipc::kWmCopyData, -7);
    // A reply decodes only for the message it was encoded for and only from the full buffer; one
    // byte short fails.
    EXPECT_EQ(ipc::DecodeReply(reply.data(), reply.size(), ipc::kWmCopyData), -7);
    EXPECT_FALSE(ipc::DecodeReply(reply.data(), reply.size(), ipc::kWmClose));
    EXPECT_FALSE(ipc::DecodeReply(reply.data(), reply.size() - 1, ipc::kWmCopyData));
}

TEST(RuntimeFolderTest, ClassNamesThatCannotBecomeFileNamesAreRefused)
{
    EXPECT_TRUE(ipc::IsValidClassName("VantrelClass"));
    EXPECT_TRUE(ipc::IsValidClassName("Test-Receiver_2.a"));
    // Refused: the empty name, path separators, a leading dot, whitespace and a non-ASCII letter.
    for (const char* bad : {"", "../VantrelClass", "a/b", ".hidden", "with space", "tab\t", "ä"})
        EXPECT_FALSE(ipc::IsValidClassName(bad)) << bad;
    // A name of 65 characters is refused on length alone.
    EXPECT_FALSE(ipc::IsValidClassName(std::string(65, 'a')));
}

TEST(RuntimeFolderTest, OverrideIsCreatedPrivateAndAFolderOpenToOthersIsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The override lies two levels below the temporary folder, so RuntimeFolder has to create the
    // missing parents for the stat below to succeed.
    const std::string folder = tmp.path().toStdString() + "/nested/ipc";
    ::setenv(ipc::kRuntimeFolderVariable, folder.c_str(), 1);
    std::string error;
    EXPECT_EQ(ipc::RuntimeFolder(&error), folder) << error;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the owner may enter, read or write the new folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ipc::EndpointPath("VantrelClass"), folder + "/VantrelClass");

    ::chmod(folder.c_str(), 0755);
    // Once opened to group and others, the same folder is refused with a reason, and EndpointPath
    // then yields an empty path too.
    EXPECT_EQ(ipc::RuntimeFolder(&error), "");
    EXPECT_NE(error.find("open to other users"), std::string::npos);
    EXPECT_EQ(ipc::EndpointPath("VantrelClass"), "");
    ::unsetenv(ipc::kRuntimeFolderVariable);
}

} // namespace

namespace {

// Without a usable session folder every program of the user meets in one private folder with a name
// nobody can guess: another user who made the old fixed-name folder first keeps nobody from starting.
TEST(RuntimeFolderTest, FallbackFolderIsPrivateUnguessableAndShared)
{
    QTemporaryDir home, tmp;
    ASSERT_TRUE(home.isValid() && tmp.isValid());
    // The override is removed and the session folder points nowhere, so the fallback under TMPDIR
    // is taken. HOME is set and XDG_CACHE_HOME is unset, so the cache lands under the temporary
    // home.
    ScopedEnv ipcDir(ipc::kRuntimeFolderVariable, nullptr), runtime("XDG_RUNTIME_DIR", "/nonexistent/run/user"),
        homeVar("HOME", home.path().toStdString().c_str()), cache("XDG_CACHE_HOME", nullptr),
        tmpVar("TMPDIR", tmp.path().toStdString().c_str());

    // The fixed name of old, taken by another user (this test runs as root, as CI does, or as a user who
    // cannot give it away: then it is merely open to others).
    const std::string squatted = tmp.path().toStdString() + "/suite-runtime-" + std::to_string(::getuid());
    // The squatted folder must be open to all, and chmod follows because the mode given to mkdir
    // is narrowed by the umask.
    ASSERT_EQ(::mkdir(squatted.c_str(), 0777), 0);
    ::chmod(squatted.c_str(), 0777);
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
    }

    std::string error;
    const std::string folder = ipc::RuntimeFolder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_NE(folder, squatted);
    // rfind from position 0 tests a prefix: the chosen folder sits in TMPDIR under the old name's
    // prefix, yet differs from the squatted folder.
    EXPECT_EQ(folder.rfind(tmp.path().toStdString() + "/suite-runtime-", 0), 0u) << folder;
    struct stat st {};
    // lstat rather than stat, so a symbolic link in the folder's place would fail the directory
    // check.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    // No permission bits are left for group or others.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Every later program comes to the same folder.
    EXPECT_EQ(ipc::RuntimeFolder(&error), folder);

    // A noted folder that was opened to others is not used again.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // A fresh folder replaces the refused one, and later calls agree on it.
    const std::string next = ipc::RuntimeFolder(&error);
    ASSERT_FALSE(next.empty()) << error;
    EXPECT_NE(next, folder);
    EXPECT_EQ(ipc::RuntimeFolder(&error), next);
    ::rmdir(squatted.c_str());
}

// The note sits in the suite's cache folder, which other tools may have made readable to others (the
// default mode 0755): the programs still meet there. Only a folder that others may change is refused,
// with the reason.
TEST(RuntimeFolderTest, NoteFolderMayBeReadableButNotWritableByOthers)
{
    QTemporaryDir home, tmp;
    ASSERT_TRUE(home.isValid() && tmp.isValid());
    ScopedEnv ipcDir(ipc::kRuntimeFolderVariable, nullptr), runtime("XDG_RUNTIME_DIR", "/nonexistent/run/user"),
        homeVar("HOME", home.path().toStdString().c_str()), cache("XDG_CACHE_HOME", nullptr),
        tmpVar("TMPDIR", tmp.path().toStdString().c_str());
    const std::string cacheFolder = home.path().toStdString() + "/.cache";
    const std::string noteFolder = cacheFolder + "/signage-suite";
    ASSERT_EQ(::mkdir(cacheFolder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(noteFolder.c_str(), 0755), 0);
    // mkdir's mode passes through the umask, so chmod sets exactly 0755, readable but not writable
    // by others.
    ASSERT_EQ(::chmod(noteFolder.c_str(), 0755), 0);

    std::string error;
    const std::string folder = ipc::RuntimeFolder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_EQ(ipc::RuntimeFolder(&error), folder);
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u); // the folder itself stays private

    // Group write permission alone is enough to refuse the note folder, and the reason goes into
    // error.
    ASSERT_EQ(::chmod(noteFolder.c_str(), 0775), 0);
    EXPECT_TRUE(ipc::RuntimeFolder(&error).empty());
    EXPECT_NE(error.find("writable by other users"), std::string::npos) << error;
    ::rmdir(folder.c_str());
}

} // namespace
