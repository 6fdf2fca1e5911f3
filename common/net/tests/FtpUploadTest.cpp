#include "FileText.h"
#include "FtpTestServer.h"
#include "FtpUpload.h"
#include "ScreenChecks.h"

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
        const FtpUploadResult r = upload.get();
        EXPECT_EQ(FileText(data / "clip.avi"), good) << kill;
        int left = 0;
        FtpTestServer::TemporaryBytes(data, "clip.avi", &left);
        if (kill) {
            EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
            EXPECT_NE(r.error.find("could not be removed"), std::string::npos) << r.error;
            EXPECT_EQ(left, 1);
        } else {
            EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Aborted) << r.error;
            EXPECT_EQ(left, 0);
        }
    }

    // The unit is back: the next upload of the clip puts it in place and takes the leftover away.
    FtpTestServer server(root.path.string(), kUser, kPassword);
    WriteAll(local.path / "clip.avi", "the new clip");
    const FtpUploadResult r = Upload(Target(server), "data//clip.avi", local.path / "clip.avi");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Names(data), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(FileText(data / "clip.avi"), "the new clip");
}
