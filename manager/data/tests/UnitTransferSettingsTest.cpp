#include "CDatabaseHelper.h"
#include "FileText.h"
#include "TempBaseFolder.h"
#include "UnitTransferSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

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
