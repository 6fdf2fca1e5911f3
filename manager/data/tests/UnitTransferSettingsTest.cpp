#include "CDatabaseHelper.h"
#include "FileText.h"
#include "TempBaseFolder.h"
#include "UnitTransferSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

unsigned Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(UnitTransferSettings, KeptInAFileOnlyItsOwnerCanRead)
{
    TempBaseFolder base;
    EXPECT_EQ(unittransfer::Load(base.Str()), UnitTransferSettings{}); // nothing stored: FTPS required
    EXPECT_FALSE(UnitTransferSettings{}.allowPlainFtp);

    // Values that a settings line could mistake: blanks at the ends, quotes, "=", ";".
    const UnitTransferSettings s{"quillot", " \"p=a;ss\" ", true, "/etc/units/ca.pem"};
    std::string error;
    ASSERT_TRUE(unittransfer::Save(base.Str(), s, &error)) << error;
    const std::string path = unittransfer::SettingsPath(base.Str());
    EXPECT_EQ(path, base.Str() + "/database/unittransfer.avf");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(unittransfer::Load(base.Str()), s);

    // A file made readable by others is replaced by one only its owner can read.
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    UnitTransferSettings changed = s;
    changed.allowPlainFtp = false;
    ASSERT_TRUE(unittransfer::Save(base.Str(), changed, &error)) << error;
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(unittransfer::Load(base.Str()), changed);

    // A line break is refused; the error names no value and the file stays as it was.
    const std::string before = FileText(path);
    UnitTransferSettings broken = changed;
    broken.password = "two\nlines";
    EXPECT_FALSE(unittransfer::Save(base.Str(), broken, &error));
    EXPECT_EQ(error.find("two"), std::string::npos) << error;
    EXPECT_EQ(FileText(path), before);
}

TEST(UnitTransferSettings, TheConfigurationRowNeverStoresThePassword)
{
    TempBaseFolder base;
    ScriptedPrompt prompt;
    CDatabaseHelper h(DataContext{base.Str(), &prompt});
    {
        ado::Connection c(base.Database("sysconfig.dcm").string());
        c.Execute("UPDATE config SET strpassword = 'old-secret'");
    }
    ConfigTexts t;
    h.LoadConfig(t);
    EXPECT_EQ(t.storedPassword, "old-secret"); // read, so that it can move out
    t.storedPassword = "other";
    h.SaveConfig(t); // never writes it
    ConfigTexts again;
    h.LoadConfig(again);
    EXPECT_EQ(again.storedPassword, "old-secret");
    h.ClearStoredPassword();
    h.LoadConfig(again = ConfigTexts{});
    EXPECT_EQ(again.storedPassword, "");
    EXPECT_EQ(again.bgColor1, "128128255"); // the rest of the row stays
    EXPECT_EQ(FileText(base.Database("sysconfig.dcm").string()).find("old-secret"), std::string::npos);
}

// A save killed at any moment leaves the file of one whole save, the old one or the new one; the
// temporary copies that kills leave (they hold the password) go at the next start, those of running
// processes stay.
TEST(UnitTransferSettings, AKilledSaveLeavesOneWholeSave)
{
    TempBaseFolder base;
    const UnitTransferSettings a{"unit-a", "secret-a", false, "/etc/units/a.pem"};
    const UnitTransferSettings b{"unit-b", "secret-b", true, ""};
    ASSERT_TRUE(unittransfer::Save(base.Str(), a));
    std::mt19937 random(37);
    pid_t lastChild = 0;
    for (int round = 0; round < 25; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (unsigned i = 0;; ++i) {
                unittransfer::Save(base.Str(), i % 2 ? a : b);
                if (i == 0 && ::write(ready[1], "s", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char started = 0;
        const bool saving = ::read(ready[0], &started, 1) == 1; // the first whole save is done
        ::close(ready[0]);
        // The kill falls anywhere in the saves that follow.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        lastChild = child;
        ASSERT_TRUE(saving);
        const UnitTransferSettings now = unittransfer::Load(base.Str());
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": a mix of two saves (user " << now.user << ")";
    }

    const fs::path folder = fs::path(unittransfer::SettingsPath(base.Str())).parent_path();
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(unittransfer::kFileName, 0) == 0 && name != unittransfer::kFileName)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // A dead process's copy, one of an older version (no process named) and one of this running process.
    const std::string own = std::string(unittransfer::kFileName) + "-" + std::to_string(::getpid()) + "-runnin";
    for (const std::string& name : {std::string(unittransfer::kFileName) + "-" + std::to_string(lastChild) + "-dead01",
                                    std::string(unittransfer::kFileName) + ".old001", own})
        std::ofstream(folder / name) << "[FTP]\r\nPassword=secret\r\n";
    EXPECT_GE(unittransfer::RemoveLeftovers(base.Str()), 2);
    EXPECT_EQ(temporaries(), std::vector<std::string>{own});
    const UnitTransferSettings kept = unittransfer::Load(base.Str());
    EXPECT_TRUE(kept == a || kept == b);
}
