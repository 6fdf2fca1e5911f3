#include "FtpTestServer.h"
#include "FtpUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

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

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
        {"", ""},
    };
    for (const auto& [remote, path] : cases)
        EXPECT_EQ(FtpRemotePath(remote), path) << remote;
}

TEST(FtpUploadTest, UploadsIntoDataAndReportsProgressAndFailures)
{
    Folder root, local;
    const std::string user = "/srv/Quillot Single Version"; // the configured scheduler folder is the log-on name
    const std::string password = "s3cret-pass";
    FtpTestServer server(root.path.string(), user, password);
    ASSERT_NE(server.Port(), 0) << "the FTP server did not start";

    FtpServer target;
    target.host = "127.0.0.1";
    target.port = server.Port();
    target.user = user;
    target.password = password;

    const std::string big(300000, 'x');
    WriteAll(local.path / "my picture.png", big);
    uint64_t lastSent = 0, lastTotal = 0;
    FtpUploadEvents events;
    events.progress = [&](uint64_t sent, uint64_t total) {
        lastSent = sent;
        lastTotal = total;
    };
    {
        OpenFile f(local.path / "my picture.png");
        const FtpUploadResult r = FtpUploadFile(target, "data//my_picture.png", f.f, events);
        ASSERT_TRUE(r.Ok()) << r.error;
    }
    EXPECT_EQ(ReadAll(root.path / "Data" / "my_picture.png"), big);
    EXPECT_EQ(lastSent, big.size());
    EXPECT_EQ(lastTotal, big.size());

    // An existing remote file is replaced only when the question says so.
    WriteAll(local.path / "second", "new");
    int asked = 0;
    events.askReplace = [&](const std::string& remote) {
        ++asked;
        EXPECT_EQ(remote, "data//my_picture.png");
        return false;
    };
    {
        OpenFile f(local.path / "second");
        const FtpUploadResult r = FtpUploadFile(target, "data//my_picture.png", f.f, events);
        EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::NotReplaced);
    }
    EXPECT_EQ(ReadAll(root.path / "Data" / "my_picture.png"), big);
    events.askReplace = [&](const std::string&) { return ++asked, true; };
    {
        OpenFile f(local.path / "second");
        EXPECT_TRUE(FtpUploadFile(target, "data//my_picture.png", f.f, events).Ok());
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadAll(root.path / "Data" / "my_picture.png"), "new");

    // A wrong password fails, and the error text never holds a password.
    FtpServer wrong = target;
    wrong.password = "not-the-password";
    {
        OpenFile f(local.path / "second");
        const FtpUploadResult r = FtpUploadFile(wrong, "schedule//x.dcm", f.f, {});
        EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find("not-the-password"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find(password), std::string::npos) << r.error;
    }
    EXPECT_FALSE(fs::exists(root.path / "Schedule" / "x.dcm"));

    // A raised abort flag stops the step at once.
    std::atomic<bool> abort{true};
    FtpUploadEvents aborting;
    aborting.abort = &abort;
    {
        OpenFile f(local.path / "second");
        EXPECT_EQ(FtpUploadFile(target, "schedule//y.dcm", f.f, aborting).outcome, FtpUploadResult::Outcome::Aborted);
    }
}

TEST(FtpUploadTest, NothingListeningFails)
{
    Folder local;
    WriteAll(local.path / "f", "x");
    FtpServer target;
    target.host = "127.0.0.1";
    { // a port that was free a moment ago
        FtpTestServer gone(local.path.string(), "u", "p");
        target.port = gone.Port();
    }
    OpenFile f(local.path / "f");
    const FtpUploadResult r = FtpUploadFile(target, "data//f", f.f, {});
    EXPECT_EQ(r.outcome, FtpUploadResult::Outcome::Failed);
    EXPECT_FALSE(r.error.empty());
}
