#include "FileText.h"
#include "FtpTestServer.h"
#include "FtpUpload.h"
#include "ScreenChecks.h"
#include "VsftpdTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace fs = std::filesystem;
using screentest::waitUntil;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        char templ[] = "/tmp/ftpupload-XXXXXX";
        path = ::mkdtemp(templ);
    }
    ~Folder() { fs::remove_all(path); }
};

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct OpenFile {
    std::FILE* f;
    explicit OpenFile(const fs::path& p) : f(std::fopen(p.c_str(), "rb")) {}
    ~OpenFile()
    {
        if (f)
            std::fclose(f);
    }
};

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kUser = "quillot";
const std::string kPassword = "s3cret-pass";

FtpServer Target(const FtpTestServer& server, const std::string& host = "127.0.0.1")
{
    FtpServer target;
    target.host = host;
    target.port = server.Port();
    target.user = kUser;
    target.password = kPassword;
    target.caFile = FtpTestServer::CaFile();
    return target;
}

FtpUploadResult Upload(const FtpServer& target, const std::string& remote, const fs::path& local,
                       const FtpUploadEvents& events = {})
{
    OpenFile f(local);
    return FtpUploadFile(target, remote, f.f, events);
}

// An upload of "clip.avi" into `data` stopped half-way, by a cancel or by its server's death: the unit keeps
// its old file; a cancel takes its temporary with it, a dead server leaves it and the error says so.
void ExpectStoppedHalfWay(bool killed, const FtpUploadResult& r, const fs::path& data, const std::string& old)
{
    EXPECT_EQ(FileText(data / "clip.avi"), old) << killed;
    int left = 0;
    FtpTestServer::TemporaryBytes(data, "clip.avi", &left);
    if (killed) {
        EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
        EXPECT_NE(r.error.find("is left on the unit"), std::string::npos) << r.error;
        EXPECT_EQ(left, 1);
    } else {
        EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Aborted) << r.error;
        EXPECT_EQ(left, 0);
    }
}

} // namespace

TEST(FtpUploadTest, RemoteNamesLandInTheSchedulersFolders)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data//my_clip.avi", "Data/my_clip.avi"},
        {"schedule//Morning.dcm", "Schedule/Morning.dcm"},
        {"DATA//a.png", "Data/a.png"},
        {"plain.txt", "plain.txt"},
        {"data//../x", ""},
        {"/etc/passwd", ""},
        {"data//a.png\r\nDELE Schedule/Morning.dcm", ""}, // no second command on the control connection
        {"", ""},
    };
    for (const auto& [remote, path] : cases)
        EXPECT_EQ(FtpRemotePath(remote), path) << remote;
}

// What the operator reads of a remote name has single separators; the folder words stay as written.
TEST(FtpUploadTest, ShownNamesHaveSingleSeparators)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data//page.htm", "data/page.htm"},
        {"schedule//Sched.dcm", "schedule/Sched.dcm"},
        {"data//page.htm.files//img/a b.png", "data/page.htm.files/img/a b.png"},
        {"plain.txt", "plain.txt"},
        {"data//evil\nline.png", "data/evil\\nline.png"},
    };
    for (const auto& [remote, shown] : cases)
        EXPECT_EQ(FtpShownName(remote), shown) << remote;
}

// A name that cannot be sent is refused before any connection, and shown with its line break escaped:
// a crafted content name cannot forge a line of the log the error goes to.
TEST(FtpUploadTest, ARefusedNameIsShownWithItsControlCharactersEscaped)
{
    Folder local;
    WriteAll(local.path / "f", "x");
    FtpServer nowhere;
    nowhere.host = "127.0.0.1";
    nowhere.port = 1;
    const FtpUploadResult r = Upload(nowhere, "data//evil\n2026-12-13 forged line.png", local.path / "f");
    EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
    EXPECT_EQ(r.error.find_first_of("\r\n"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("evil\\n2026-12-13 forged line.png"), std::string::npos) << r.error;
}

TEST(FtpUploadTest, TemporaryNamesOfAnUpload)
{
    struct Case {
        const char* entry;
        bool temporary;
    };
    for (const Case& c : std::vector<Case>{{".clip.avi.part-a1b2c3", true},
                                           {".clip.avi.part-a1b2c", false},
                                           {".clip.avi.part-a1b2c3d", false},
                                           {".clip.avi.part-a1b-c3", false},
                                           {"clip.avi.part-a1b2c3", false},
                                           {".other.avi.part-a1b2c3", false},
                                           {"clip.avi", false}})
        EXPECT_EQ(IsFtpTemporaryOf(c.entry, "clip.avi"), c.temporary) << c.entry;
}

TEST(FtpUploadTest, ReplacesTheUnitsFileOverFtpsOnlyWhenAllOfItArrived)
{
    Folder root, local;
    FtpTestServer server(root.path.string(), kUser, kPassword);
    ASSERT_NE(server.Port(), 0) << "the FTP server did not start";
    ASSERT_FALSE(FtpTestServer::CaFile().empty()) << "no test certificate";
    const FtpServer target = Target(server);

    // A leftover of an upload whose server went away, and a file that only looks alike.
    fs::create_directories(root.path / "Data");
    WriteAll(root.path / "Data" / ".my_picture.png.part-old123", "stub");
    WriteAll(root.path / "Data" / ".my_picture.png.part-keep", "not ours");

    const std::string big(300000, 'x');
    WriteAll(local.path / "my picture.png", big);
    uint64_t lastSent = 0, lastTotal = 0;
    FtpUploadEvents events;
    events.progress = [&](uint64_t sent, uint64_t total) {
        lastSent = sent;
        lastTotal = total;
    };
    const FtpUploadResult r = Upload(target, "data//my_picture.png", local.path / "my picture.png", events);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(FileText(root.path / "Data" / "my_picture.png"), big);
    EXPECT_EQ(lastSent, big.size());
    EXPECT_EQ(lastTotal, big.size());
    EXPECT_EQ(Names(root.path / "Data"), (std::vector<std::string>{".my_picture.png.part-keep", "my_picture.png"}));

    // An existing file is replaced without a question.
    WriteAll(local.path / "second", "new");
    ASSERT_TRUE(Upload(target, "data//my_picture.png", local.path / "second").Ok());
    EXPECT_EQ(FileText(root.path / "Data" / "my_picture.png"), "new");

    // A raised abort flag stops the step before anything reaches the unit.
    std::atomic<bool> abort{true};
    FtpUploadEvents aborting;
    aborting.abort = &abort;
    EXPECT_EQ(Upload(target, "schedule//y.dcm", local.path / "second", aborting).outcome,
              FtpUploadResult::Outcome::Aborted);
    EXPECT_FALSE(fs::exists(root.path / "Schedule"));
}

// Every way the server can refuse: the error says why, never holds the password, and nothing arrives.
TEST(FtpUploadTest, RefusalsSayWhyAndLeaveNothing)
{
    Folder root, local;
    WriteAll(local.path / "f", "x");
    FtpTestServer secure(root.path.string(), kUser, kPassword);
    FtpTestServer::Options plainOnly;
    plainOnly.tls = false;
    FtpTestServer plain(root.path.string(), kUser, kPassword, plainOnly);
    ASSERT_NE(secure.Port(), 0);
    ASSERT_NE(plain.Port(), 0);
    uint16_t closedPort = 0;
    { // a port that was free a moment ago
        FtpTestServer gone(root.path.string(), kUser, kPassword);
        closedPort = gone.Port();
    }

    struct Case {
        const char* what;
        FtpServer target;
        const char* says;
    };
    FtpServer wrongPassword = Target(secure);
    wrongPassword.password = "not-the-password";
    FtpServer untrusted = Target(secure);
    untrusted.caFile.clear();                          // the system's store knows no test certificate
    FtpServer otherName = Target(secure, "localhost"); // the certificate names addresses only
    FtpServer closed = Target(secure);
    closed.port = closedPort;
    const std::vector<Case> cases = {
        {"wrong password", wrongPassword, "refused the log-on"},
        {"plain-only server", Target(plain), "does not offer TLS"},
        {"untrusted certificate", untrusted, "certificate is not trusted"},
        {"certificate of another name", otherName, "certificate is not trusted"},
        {"nothing listening", closed, "no connection to 127.0.0.1"},
    };
    for (const Case& c : cases) {
        const FtpUploadResult r = Upload(c.target, "schedule//x.dcm", local.path / "f");
        EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find("not-the-password"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find(kPassword), std::string::npos) << r.error;
    }
    EXPECT_FALSE(fs::exists(root.path / "Schedule"));

    // The operator who allows plain FTP reaches the plain server.
    FtpServer allowed = Target(plain);
    allowed.allowPlain = true;
    const FtpUploadResult r = Upload(allowed, "schedule//x.dcm", local.path / "f");
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(FileText(root.path / "Schedule" / "x.dcm"), "x");
}

// A unit whose upload stops half-way keeps its old file: a cancelled upload takes its temporary file
// with it; one whose server died leaves it, says so, and the next upload of that name removes it.
TEST(FtpUploadTest, AnUploadStoppedHalfWayLeavesTheOldFile)
{
    Folder root, local;
    fs::create_directories(root.path / "Data");
    const std::string good = "the unit's good clip";
    WriteAll(root.path / "Data" / "clip.avi", good);
    WriteAll(local.path / "clip.avi", std::string(4 << 20, 'v'));
    constexpr long kStall = 256 * 1024;
    const fs::path data = root.path / "Data";

    for (const bool kill : {false, true}) {
        FtpTestServer::Options stalling;
        stalling.stallAfterBytes = kStall;
        FtpTestServer server(root.path.string(), kUser, kPassword, stalling);
        ASSERT_NE(server.Port(), 0);
        std::atomic<bool> abort{false};
        FtpUploadEvents events;
        events.abort = &abort;
        auto upload = std::async(std::launch::async, [&] {
            return Upload(Target(server), "data//clip.avi", local.path / "clip.avi", events);
        });
        ASSERT_TRUE(waitUntil([&] { return FtpTestServer::TemporaryBytes(data, "clip.avi") >= kStall; }, 30000))
            << kill;
        if (kill)
            server.Kill();
        else
            abort = true;
        ExpectStoppedHalfWay(kill, upload.get(), data, good);
    }

    // The unit is back: the next upload of the clip puts it in place and takes the leftover away.
    FtpTestServer server(root.path.string(), kUser, kPassword);
    WriteAll(local.path / "clip.avi", "the new clip");
    const FtpUploadResult r = Upload(Target(server), "data//clip.avi", local.path / "clip.avi");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Names(data), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(FileText(data / "clip.avi"), "the new clip");
}

namespace {

// A unit's folder in which the clip's name is taken by a folder: the upload arrives whole under its
// temporary name, and the server refuses the rename over the old name on a connection that stays up.
void ExpectRefusedRenameLeavesNoTemporary(const FtpServer& target, const fs::path& root, const fs::path& local)
{
    const fs::path data = root / "Data";
    fs::create_directories(data / "clip.avi");
    WriteAll(data / "clip.avi" / "inside", "kept");
    WriteAll(local / "clip.avi", std::string(100000, 'c'));
    const FtpUploadResult r = Upload(target, "data//clip.avi", local / "clip.avi");
    EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
    EXPECT_NE(r.error.find("did not put the file in place"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("is left"), std::string::npos) << r.error;
    EXPECT_EQ(Names(data), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(FileText(data / "clip.avi" / "inside"), "kept");
    EXPECT_FALSE(fs::exists(data / "Data")) << "something went to a folder below Data";
    fs::remove_all(data / "clip.avi");
}

} // namespace

TEST(FtpUploadTest, AFailedUploadOnAConnectionThatStaysUpLeavesNoTemporary)
{
    Folder root, local;
    FtpTestServer server(root.path.string(), kUser, kPassword);
    ASSERT_NE(server.Port(), 0);
    ExpectRefusedRenameLeavesNoTemporary(Target(server), root.path, local.path);
}

// pyftpdlib as Debian ships it resets a data connection whose TLS handshake comes before the transfer
// command, which this libcurl always does: no upload reaches such a unit. The operator reads why, the
// unit keeps its old file and nothing is left behind.
TEST(FtpUploadTest, AServerThatResetsTheEarlyDataHandshakeGetsNoFileAndTheErrorSaysWhy)
{
    Folder root, local;
    FtpTestServer::Options shipped;
    shipped.asShipped = true;
    FtpTestServer server(root.path.string(), kUser, kPassword, shipped);
    ASSERT_NE(server.Port(), 0);
    fs::create_directories(root.path / "Data");
    WriteAll(root.path / "Data" / "clip.avi", "old");
    WriteAll(local.path / "clip.avi", "new");
    const FtpUploadResult r = Upload(Target(server), "data//clip.avi", local.path / "clip.avi");
    if (r.Ok())
        GTEST_SKIP() << "this libcurl waits for the transfer command before the data handshake; the README's "
                        "note on pyftpdlib no longer holds";
    EXPECT_NE(r.error.find("TLS handshake"), std::string::npos) << r.error;
    EXPECT_EQ(FileText(root.path / "Data" / "clip.avi"), "old");
    EXPECT_EQ(Names(root.path / "Data"), std::vector<std::string>{"clip.avi"});
}

// A unit with vsftpd as Debian packages it, configured as the README says: the upload replaces the
// unit's file; a refused rename, a cancel and a server that dies half-way all leave the old file, the
// first two take their temporary with them, the last says it is left and the next upload removes it.
TEST(FtpUploadTest, AUnitRunningVsftpdAsPackaged)
{
    if (const std::string why = VsftpdTestServer::SkipReason(); !why.empty())
        GTEST_SKIP() << why;
    FtpLocalUser user;
    ASSERT_TRUE(user.Ok()) << user.Error();
    Folder root, local;
    const fs::path data = root.path / "Data";
    auto target = [&](const VsftpdTestServer& server) {
        FtpServer t;
        t.host = "127.0.0.2";
        t.port = server.Port();
        t.user = user.Name();
        t.password = user.Password();
        t.caFile = FtpTestServer::CaFile();
        return t;
    };
    {
        VsftpdTestServer server(root.path.string(), user, {"127.0.0.2", 0, 0});
        ASSERT_NE(server.Port(), 0) << server.Error();
        WriteAll(local.path / "clip.avi", "the unit's good clip");
        const FtpUploadResult r = Upload(target(server), "data//clip.avi", local.path / "clip.avi");
        ASSERT_TRUE(r.Ok()) << r.error << "\n" << server.Log();
        EXPECT_EQ(FileText(data / "clip.avi"), "the unit's good clip");
        fs::remove(data / "clip.avi");
        ExpectRefusedRenameLeavesNoTemporary(target(server), root.path, local.path);
        WriteAll(data / "clip.avi", "the unit's good clip");
    }

    constexpr long kRate = 256 * 1024;
    WriteAll(local.path / "clip.avi", std::string(4 << 20, 'v'));
    for (const bool kill : {false, true}) {
        VsftpdTestServer server(root.path.string(), user, {"127.0.0.2", 0, kRate});
        ASSERT_NE(server.Port(), 0) << server.Error();
        std::atomic<bool> abort{false};
        FtpUploadEvents events;
        events.abort = &abort;
        auto upload = std::async(std::launch::async, [&] {
            return Upload(target(server), "data//clip.avi", local.path / "clip.avi", events);
        });
        ASSERT_TRUE(waitUntil([&] { return FtpTestServer::TemporaryBytes(data, "clip.avi") > 0; }, 30000)) << kill;
        if (kill)
            server.Kill();
        else
            abort = true;
        ExpectStoppedHalfWay(kill, upload.get(), data, "the unit's good clip");
    }

    VsftpdTestServer server(root.path.string(), user, {"127.0.0.2", 0, 0});
    ASSERT_NE(server.Port(), 0) << server.Error();
    WriteAll(local.path / "clip.avi", "the new clip");
    const FtpUploadResult r = Upload(target(server), "data//clip.avi", local.path / "clip.avi");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Names(data), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(FileText(data / "clip.avi"), "the new clip");
}

// The libcurl releases that may close an upload's TLS 1.3 data connection before the server has read
// its end keep uploads to TLS 1.2; later ones may use TLS 1.3.
TEST(FtpUploadTest, OlderLibcurlsKeepUploadsToTls12)
{
    struct Case {
        unsigned version;
        bool capped;
    } cases[] = {
        {0x075801, true},  // 7.88.1, Debian 12
        {0x080700, true},  // 8.7.0
        {0x080a00, true},  // 8.10.0
        {0x080a01, false}, // 8.10.1
        {0x080b00, false}, // 8.11.0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FtpTls13Unsafe(c.version), c.capped) << std::hex << c.version;
}
