#include "CDatabaseHelper.h"
#include "CapturedLog.h"
#include "CDlgSystemConfig.h"
#include "CFormViewContentList.h"
#include "CHarbeckView.h"
#include "ColorPickerButton.h"
#include "CommandIds.h"
#include "Connection.h"
#include "FileText.h"
#include "Recordset.h"
#include "ScopedEnv.h"
#include "ShellTestSupport.h"
#include "StripedListCtrl.h"
#include "MessageSender.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

struct Commands : ManagerFixture {
    int contentReloads = 0;
    std::vector<std::string> opened;

    std::string StoredPassword()
    {
        ConfigTexts t;
        CDatabaseHelper(Ctx()).LoadConfig(t);
        return t.storedPassword;
    }
    bool FileHolds(const std::filesystem::path& path, const std::string& text)
    {
        return FileText(path).find(text) != std::string::npos;
    }
    unsigned SettingsMode()
    {
        struct stat st {};
        return ::stat(unittransfer::SettingsPath(base.Str()).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
};

} // namespace

TEST_F(Commands, EditorCommandsAreDisabledUntilTheirEditorIsRegistered)
{
    Make();
    DialogResult answer = DialogResult::Cancel;
    app->Dialogs().contentEditors[ContentEditor::Image] = [&](const std::string& name, const std::string&) {
        opened.push_back("image:" + name);
        return answer;
    };
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_MAINT_IMAGE)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_MAINT_CLOCK)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_MAINT_ONLINEINFO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_MAINT_SEQUENCE)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_SYSTEM_CONFIG)->isEnabled());

    // The Online Information editor stays disabled even when registered.
    app->Dialogs().contentEditors[ContentEditor::OnlineInfo] = [&](const std::string&, const std::string&) {
        return DialogResult::Ok;
    };
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_MAINT_ONLINEINFO)->isEnabled());
    EXPECT_FALSE(frame->RouteCommand(ID_MAINT_CLOCK));

    // A cancelled editor reloads nothing; any other result reloads the content list.
    auto* content = static_cast<CFormViewContentList*>(frame->TabView()->View(0));
    content->List()->InsertRow(-1, {"marker"});
    EXPECT_TRUE(frame->RouteCommand(ID_MAINT_IMAGE));
    EXPECT_EQ(content->List()->RowCount(), 4); // the three samples and the marker
    answer = DialogResult::Other;
    frame->RouteCommand(ID_MAINT_IMAGE);
    EXPECT_EQ(content->List()->RowCount(), 3);
    EXPECT_EQ(opened, (std::vector<std::string>{"image:", "image:"}));
}

TEST_F(Commands, SystemConfigurationTakesTheValuesOnOkOnly)
{
    Start();
    app->m_strSchedulerFolder = "/srv/old";
    app->m_strLaunchFolder = "/srv/old";

    AnswerModal<CDlgSystemConfig>([](CDlgSystemConfig* dlg) {
        EXPECT_EQ(dlg->FolderEdit()->text(), "/srv/old");
        EXPECT_EQ(dlg->CountrySpin()->value(), 852);
        EXPECT_EQ(dlg->Picker1()->Color(), QColor(128, 128, 255));
        dlg->Picker1()->SetColor(QColor(1, 2, 3));
        dlg->FolderEdit()->setText("/srv/new");
        dlg->CountrySpin()->setValue(44);
        dlg->reject();
    });
    app->OnCommand(ID_SYSTEM_CONFIG);
    EXPECT_EQ(app->m_clrListBack1, QColor(128, 128, 255));
    EXPECT_EQ(app->m_strSchedulerFolder, "/srv/old");
    EXPECT_EQ(app->m_nTVCountryCode, 852);

    AnswerModal<CDlgSystemConfig>([](CDlgSystemConfig* dlg) {
        // The browse button's picker: a cancelled choice keeps the text, a chosen folder replaces it.
        dlg->SetFolderChooser([](QWidget*, const std::string&) { return std::optional<std::string>(); });
        dlg->BrowseButton()->click();
        EXPECT_EQ(dlg->FolderEdit()->text(), "/srv/old");
        dlg->SetFolderChooser([](QWidget*, const std::string& start) {
            EXPECT_EQ(start, "/srv/old");
            return std::optional<std::string>("/srv/" + std::string(300, 'q')); // no length limit
        });
        dlg->BrowseButton()->click();
        dlg->Picker1()->SetColor(QColor(1, 2, 3));
        dlg->Picker2()->SetColor(QColor(4, 5, 6));
        dlg->PickerText()->SetColor(QColor(7, 8, 9));
        dlg->CountrySpin()->setValue(12000); // held at the spin control's maximum
        dlg->accept();
    });
    app->OnCommand(ID_SYSTEM_CONFIG);
    const std::string folder = "/srv/" + std::string(300, 'q');
    EXPECT_EQ(app->m_strSchedulerFolder, folder);
    EXPECT_EQ(app->m_strLaunchFolder, folder);
    EXPECT_EQ(app->m_clrListBack1, QColor(1, 2, 3));
    EXPECT_EQ(app->m_clrListBack2, QColor(4, 5, 6));
    EXPECT_EQ(app->m_clrListText, QColor(7, 8, 9));
    EXPECT_EQ(app->m_nTVCountryCode, 9999);

    // The values reach the configuration row when the main window closes.
    app->MainFrame()->close();
    ConfigTexts t;
    CDatabaseHelper(Ctx()).LoadConfig(t);
    EXPECT_EQ(t.bgColor1, "001002003");
    EXPECT_EQ(t.textColor, "007008009");
    EXPECT_EQ(t.schedulerFolder, folder);
    EXPECT_EQ(t.tvCountryCode, 9999);
}

// The display units' FTP log-on is set in System Configuration; the password is typed into a masked
// field, never put back into one, and lands only in the settings file that its owner alone can read.
TEST_F(Commands, SystemConfigurationSetsTheUnitsFtpLogOnWithoutShowingThePassword)
{
    Start();
    AnswerModal<CDlgSystemConfig>([](CDlgSystemConfig* dlg) {
        EXPECT_EQ(dlg->FtpPasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dlg->FtpPasswordEdit()->placeholderText().isEmpty()); // nothing stored yet
        EXPECT_FALSE(dlg->PlainFtpCheck()->isChecked());                  // FTPS required by default
        EXPECT_TRUE(dlg->PlainFtpWarning()->text().startsWith("Warning"));
        dlg->FtpUserEdit()->setText("quillot");
        dlg->FtpPasswordEdit()->setText("first-secret");
        dlg->SetCertificateChooser([](QWidget*, const std::string& start) {
            EXPECT_EQ(start, "");
            return std::optional<std::string>("/etc/units/ca.pem");
        });
        dlg->CertificatesButton()->click();
        GrabIfAsked(dlg, "system-config-ftp");
        dlg->accept();
    });
    app->OnCommand(ID_SYSTEM_CONFIG);
    const UnitTransferSettings first{"quillot", "first-secret", false, "/etc/units/ca.pem"};
    EXPECT_EQ(app->m_transferSettings, first);
    EXPECT_EQ(unittransfer::Load(base.Str()), first);
    EXPECT_EQ(SettingsMode(), 0600u);

    // Opened again the password is not shown; OK without typing one keeps it.
    AnswerModal<CDlgSystemConfig>([](CDlgSystemConfig* dlg) {
        EXPECT_TRUE(dlg->FtpPasswordEdit()->text().isEmpty());
        EXPECT_EQ(dlg->FtpPasswordEdit()->placeholderText(), "unchanged");
        EXPECT_EQ(dlg->FtpUserEdit()->text(), "quillot");
        EXPECT_EQ(dlg->CertificatesEdit()->text(), "/etc/units/ca.pem");
        for (QLineEdit* edit : dlg->findChildren<QLineEdit*>())
            EXPECT_NE(edit->text(), "first-secret");
        dlg->PlainFtpCheck()->setChecked(true);
        dlg->accept();
    });
    app->OnCommand(ID_SYSTEM_CONFIG);
    UnitTransferSettings plain = first;
    plain.allowPlainFtp = true;
    EXPECT_EQ(unittransfer::Load(base.Str()), plain);

    // Cancel takes nothing typed.
    AnswerModal<CDlgSystemConfig>([](CDlgSystemConfig* dlg) {
        dlg->FtpPasswordEdit()->setText("typed-then-cancelled");
        dlg->reject();
    });
    app->OnCommand(ID_SYSTEM_CONFIG);
    EXPECT_EQ(unittransfer::Load(base.Str()), plain);

    app->MainFrame()->close();
    EXPECT_EQ(StoredPassword(), "");
    EXPECT_FALSE(FileHolds(base.Database("sysconfig.dcm"), "first-secret"));
}

// A password that an older manager kept in the configuration row moves to the settings file when the
// row is read, and leaves the row; one already in the settings file wins.
TEST_F(Commands, APasswordKeptInTheConfigurationRowMovesToTheSettingsFile)
{
    for (const bool alreadyMoved : {false, true}) {
        SCOPED_TRACE(alreadyMoved);
        std::filesystem::remove(unittransfer::SettingsPath(base.Str()));
        if (alreadyMoved) {
            ASSERT_TRUE(unittransfer::Save(base.Str(), {"quillot", "newer", false, ""}));
        }
        {
            ado::Connection c(base.Database("sysconfig.dcm").string());
            c.Execute("UPDATE config SET strpassword = 'old-secret'");
        }
        Make();
        app->LoadConfigRow();
        const std::string expected = alreadyMoved ? "newer" : "old-secret";
        EXPECT_EQ(app->m_transferSettings.password, expected);
        EXPECT_EQ(unittransfer::Load(base.Str()).password, expected);
        EXPECT_EQ(SettingsMode(), 0600u);
        EXPECT_EQ(StoredPassword(), "");
        EXPECT_FALSE(FileHolds(base.Database("sysconfig.dcm"), "old-secret"));
        app.reset();
    }
}

TEST_F(Commands, TransferWithoutAMarkedScheduleOpensTheSheetWithoutAPreselection)
{
    Make();
    std::vector<std::string> transfers;
    app->Dialogs().transferSchedule = [&](const std::string& name) {
        transfers.push_back(name);
        return DialogResult::Ok;
    };
    Start();
    app->OnCommand(ID_TRANSFER_SCHEDULE);
    EXPECT_EQ(transfers, std::vector<std::string>{""});
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
}

TEST_F(Commands, WizardsAndListsOpenTheirRegisteredDialogs)
{
    Make();
    app->Dialogs().adHocWizard = [&] {
        opened.push_back("adhoc");
        return DialogResult::Ok;
    };
    app->Dialogs().sequence = [&](const std::string& n, const std::string&) {
        opened.push_back("sequence:" + n);
        return DialogResult::Cancel;
    };
    Start();
    app->MainFrame()->UpdateCommandStates();
    EXPECT_FALSE(app->MainFrame()->Action(ID_STOP_ADHOC_WIZARD)->isEnabled());
    EXPECT_TRUE(app->MainFrame()->Action(ID_MAINT_SEQUENCE)->isEnabled());
    EXPECT_TRUE(app->OnCommand(ID_ADHOC_WIZARD));
    EXPECT_TRUE(app->OnCommand(ID_MAINT_SEQUENCE));
    EXPECT_FALSE(app->OnCommand(ID_CREATE_POWERPOINT));
    EXPECT_EQ(opened, (std::vector<std::string>{"adhoc", "sequence:"}));
}

// ---- first start ----

namespace {

void AddSampleRows(const TempBaseFolder& base)
{
    const std::string def = CHarbeckApp::kDefaultInstallFolder;
    ado::Connection c(base.Database("content.dcm").string());
    c.Execute("INSERT INTO content (strContentName, strTypeCode, strFgPic, strBgPic, strVideoFile, strWebSite) "
              "VALUES (?, '0', ?, ?, ?, ?)",
              {"Sample", def + "\\Data\\a.jpg", def,
               "c:\\program files\\kestrane software\\brivane single version\\x.avi", "https://example.org/"});
    // Two sample schedules; the second is missing.
    for (const char* file : {"event01.dcm", "event03.dcm"}) {
        const auto path = base.Path() / "database" / "schedule" / file;
        std::filesystem::copy_file(base.Database("schedule.dcm"), path);
        ado::Connection s(path.string());
        s.Execute("INSERT INTO scheduledtl (strVideoFile) VALUES (?)", {def + "\\Media\\clip.mpg"});
    }
}

std::string ContentColumn(const TempBaseFolder& base, const std::string& column)
{
    ado::Connection c(base.Database("content.dcm").string());
    ado::Recordset rs(c, "content", {{"strContentName", "Sample"}});
    return rs.GetText(column);
}

} // namespace

// A second manager on a base folder that a running manager holds says so and does not start: it makes no
// window; the first keeps the folder, and once it has ended another manager starts there. Another base
// folder is no concern of either.
TEST_F(Commands, ASecondManagerOnTheBaseFolderSaysSoAndDoesNotStart)
{
    Start();
    ASSERT_TRUE(app->HoldsBaseFolder());
    ScriptedPrompt secondPrompt;
    {
        CHarbeckApp second(base.Str(), secondPrompt, clock);
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(second.MainFrame(), nullptr);
        EXPECT_FALSE(second.HoldsBaseFolder());
        ASSERT_EQ(secondPrompt.AskedList().size(), 1u);
        EXPECT_EQ(secondPrompt.LastText(), CHarbeckApp::BaseFolderTakenText(base.Str()));
        EXPECT_EQ(secondPrompt.AskedList()[0].icon, PromptIcon::Error);
    }
    EXPECT_TRUE(app->HoldsBaseFolder());
    EXPECT_TRUE(app->MainFrame()->isVisible());

    TempBaseFolder other;
    ScriptedPrompt otherPrompt;
    {
        CHarbeckApp elsewhere(other.Str(), otherPrompt, clock);
        elsewhere.m_bFirstStartCheck = false;
        EXPECT_TRUE(elsewhere.InitInstance());
        EXPECT_TRUE(elsewhere.HoldsBaseFolder());
        elsewhere.ExitInstance();
    }
    EXPECT_TRUE(otherPrompt.AskedList().empty()) << otherPrompt.LastText();

    app->ExitInstance();
    app.reset();
    ScriptedPrompt thirdPrompt;
    CHarbeckApp third(base.Str(), thirdPrompt, clock);
    third.m_bFirstStartCheck = false;
    EXPECT_TRUE(third.InitInstance());
    EXPECT_TRUE(thirdPrompt.AskedList().empty()) << thirdPrompt.LastText();
    third.ExitInstance();
}

// The base folder's own lock holds where the window does not reach: a second manager with another runtime
// folder (another user, or the same user through su, cron or ssh) finds no window of the first, and is
// refused all the same, with the same words; the first keeps the folder.
TEST_F(Commands, ASecondManagerWithAnotherRuntimeFolderIsRefusedToo)
{
    Start();
    QTemporaryDir otherRuntime;
    ASSERT_TRUE(otherRuntime.isValid());
    ScriptedPrompt secondPrompt;
    {
        ScopedEnv runtime("SUITE_IPC_DIR", otherRuntime.filePath("ipc").toStdString());
        CHarbeckApp second(base.Str(), secondPrompt, clock);
        EXPECT_FALSE(ipc::FindWindow(CHarbeckApp::BaseFolderWindowClass(base.Str()))) << "the first's window is seen";
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(second.MainFrame(), nullptr);
        EXPECT_FALSE(second.HoldsBaseFolder());
    }
    ASSERT_EQ(secondPrompt.AskedList().size(), 1u);
    EXPECT_EQ(secondPrompt.LastText(), CHarbeckApp::BaseFolderTakenText(base.Str()));
    EXPECT_TRUE(app->HoldsBaseFolder());
    EXPECT_TRUE(app->MainFrame()->isVisible());
}

// A base folder where the lock file cannot be made (here a folder stands in its place; likewise a
// read-only medium) is no reason to refuse a start: the manager runs with one log line that says so, and
// its window still keeps a second manager of its runtime folder off.
TEST_F(Commands, ABaseFolderWithoutALockFileStartsAndSaysSoOnce)
{
    std::filesystem::create_directories(base.Path() / CHarbeckApp::kBaseFolderLockName);
    std::vector<std::string> lockLines;
    {
        CapturedLog log;
        Start();
        for (const std::string& line : log.Taken())
            if (line.find("lock") != std::string::npos)
                lockLines.push_back(line);
    }
    EXPECT_TRUE(app->HoldsBaseFolder());
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    ASSERT_EQ(lockLines.size(), 1u);
    EXPECT_NE(lockLines[0].find(CHarbeckApp::kBaseFolderLockName), std::string::npos) << lockLines[0];

    ScriptedPrompt secondPrompt;
    CHarbeckApp second(base.Str(), secondPrompt, clock);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(secondPrompt.LastText(), CHarbeckApp::BaseFolderTakenText(base.Str()));
}

TEST(FirstStart, PathsAndSchedulerFolderFollowTheBaseFolder)
{
    struct Case {
        std::string path;
        std::string base;
        std::optional<std::string> out;
    } cases[] = {
        {std::string(CHarbeckApp::kDefaultInstallFolder) + "\\Data\\a.jpg", "/srv/signage/manager",
         "/srv/signage/manager/Data/a.jpg"},
        {CHarbeckApp::kDefaultInstallFolder, "/srv/m", std::nullopt},                                // merely equal
        {"c:\\program files\\kestrane software\\brivane single version\\a", "/srv/m", std::nullopt}, // case
        {"/elsewhere/a.jpg", "/srv/m", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHarbeckApp::RebaseSamplePath(c.path, c.base), c.out) << c.path;
    EXPECT_EQ(CHarbeckApp::SchedulerFolderBeside("/srv/signage/manager"), "/srv/signage/Quillot Single Version");
    EXPECT_EQ(CHarbeckApp::SchedulerFolderBeside(CHarbeckApp::kDefaultInstallFolder),
              "C:\\Program Files\\Kestrane Software\\Quillot Single Version");
}

TEST(FirstStart, RunsOnceRewritesSamplesAndSkipsWhatIsMissing)
{
    ScopedProfile profile;
    TempBaseFolder base;
    ScriptedPrompt prompt;
    AddSampleRows(base);
    {
        CHarbeckApp app(base.Str(), prompt);
        app.m_fixupSettleBefore = app.m_fixupSettleAfter = std::chrono::milliseconds(0);
        ASSERT_TRUE(app.IsFirstStart());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.IsFirstStart());
        app.ExitInstance();
    }
    EXPECT_EQ(ContentColumn(base, "strFgPic"), base.Str() + "/Data/a.jpg");
    EXPECT_EQ(ContentColumn(base, "strBgPic"), CHarbeckApp::kDefaultInstallFolder); // equal: kept
    EXPECT_EQ(ContentColumn(base, "strVideoFile").substr(0, 3), "c:\\");            // other case: kept
    EXPECT_EQ(ContentColumn(base, "strWebSite"), "https://example.org/");
    for (const char* file : {"event01.dcm", "event03.dcm"}) {
        ado::Connection s((base.Path() / "database" / "schedule" / file).string());
        EXPECT_EQ(ado::Recordset(s, "scheduledtl").GetText("strVideoFile"), base.Str() + "/Media/clip.mpg");
    }
    ConfigTexts t;
    CDatabaseHelper(DataContext{base.Str(), &prompt}).LoadConfig(t);
    EXPECT_EQ(t.schedulerFolder, CHarbeckApp::SchedulerFolderBeside(base.Str()));
    EXPECT_TRUE(prompt.AskedList().empty());

    // A second start leaves the data alone.
    {
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute("UPDATE content SET strFgPic = ? WHERE strContentName = 'Sample'",
                  {std::string(CHarbeckApp::kDefaultInstallFolder) + "\\again.jpg"});
    }
    CHarbeckApp again(base.Str(), prompt);
    EXPECT_FALSE(again.IsFirstStart());
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(ContentColumn(base, "strFgPic"), std::string(CHarbeckApp::kDefaultInstallFolder) + "\\again.jpg");
}

// An empty base folder beside installed programs: the first start copies the installed databases into
// it and links the installed scheduler and player into the scheduler folder beside it, keeping what is
// already there; without installed programs no scheduler folder is made.
TEST(FirstStart, SeedsAnEmptyBaseFolderAndSetsUpTheSchedulerFolder)
{
    namespace fs = std::filesystem;
    ScopedProfile profile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path top = dir.path().toStdString();
    const fs::path bin = top / "prefix" / "bin";
    fs::create_directories(bin);
    const fs::path installedDatabases = top / "prefix" / "share" / "signage-suite" / "database";
    fs::create_directories(installedDatabases);
    fs::copy(TempBaseFolder::ShippedDatabases(), installedDatabases, fs::copy_options::recursive);
    for (const char* program : {"Quillot", "Sorvik"})
        std::ofstream(bin / program) << "program";
    const fs::path base = top / "run" / "Brivane Single Version";
    const fs::path sched = top / "run" / "Quillot Single Version";
    fs::create_directories(base);
    fs::create_directories(sched);
    std::ofstream(sched / "Sorvik") << "a player of the operator's own";

    ScriptedPrompt prompt;
    {
        CHarbeckApp app(base.string(), prompt);
        app.m_strProgramFolder = bin.string();
        app.m_fixupSettleBefore = app.m_fixupSettleAfter = std::chrono::milliseconds(0);
        ASSERT_TRUE(app.InitInstance());
        app.ExitInstance();
    }
    for (const char* file : {"content.dcm", "sysconfig.dcm", "schedulelist.dcm"})
        EXPECT_TRUE(fs::is_regular_file(base / "database" / file)) << file;
    EXPECT_TRUE(fs::is_directory(base / "database" / "schedule"));
    EXPECT_TRUE(fs::is_directory(base / "database" / "photo"));
    EXPECT_FALSE(fs::exists(base / "database" / "scheduler")); // the scheduler's own database stays out
    EXPECT_FALSE(fs::exists(base / "database.part"));
    ASSERT_TRUE(fs::is_symlink(sched / "Quillot"));
    EXPECT_EQ(fs::read_symlink(sched / "Quillot"), fs::canonical(bin / "Quillot"));
    EXPECT_FALSE(fs::is_symlink(sched / "Sorvik")); // kept
    ConfigTexts t;
    CDatabaseHelper(DataContext{base.string(), &prompt}).LoadConfig(t);
    EXPECT_EQ(t.schedulerFolder, sched.string());
    // Removing the link (as the scheduler's unregistration does) leaves the installed program.
    fs::remove(sched / "Quillot");
    EXPECT_TRUE(fs::is_regular_file(bin / "Quillot"));

    // A shipped set that cannot be copied whole (here a file in it that leads nowhere) seeds nothing: no
    // database folder that would pass for a seeded one, nothing half-copied left beside it.
    const fs::path broken = top / "broken";
    fs::create_directories(broken / "prefix" / "bin");
    fs::create_directories(broken / "prefix" / "share" / "signage-suite" / "database");
    fs::copy(installedDatabases, broken / "prefix" / "share" / "signage-suite" / "database", fs::copy_options::recursive);
    fs::create_symlink(top / "gone.dcm", broken / "prefix" / "share" / "signage-suite" / "database" / "zz-gone.dcm");
    fs::create_directories(broken / "base");
    {
        CHarbeckApp app((broken / "base").string(), prompt);
        app.m_strProgramFolder = (broken / "prefix" / "bin").string();
        EXPECT_FALSE(app.SeedBaseFolder()) << "a failed copy was taken for a seeded base";
        EXPECT_FALSE(fs::exists(broken / "base" / "database"));
        EXPECT_FALSE(fs::exists(broken / "base" / "database.part"));
    }

    // Installed nowhere: no scheduler folder is made.
    const fs::path lone = top / "lone" / "base";
    fs::create_directories(lone);
    CHarbeckApp app(lone.string(), prompt);
    app.m_strProgramFolder = (top / "nowhere").string();
    EXPECT_FALSE(app.SeedBaseFolder()); // nothing shipped to copy
    app.PrepareSchedulerFolder();
    EXPECT_FALSE(fs::exists(lone / "database"));
    EXPECT_FALSE(fs::exists(top / "lone" / "Quillot Single Version"));
}
