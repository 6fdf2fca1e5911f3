#pragma once
// A scheduler folder as the tests that run the real Quillot set it up: the shipped configuration
// database with the unit's row (127.0.0.1, its play log on), a log folder, a settings file that switches
// the play log on, and a listen place of the test's own (OwnListenPlace.h). The programs themselves (a
// copy or a link) are the test's to put there. Link `suite_test_support` and the database layer.
#include "Connection.h"
#include "OwnListenPlace.h"
#include "TempBaseFolder.h"

#include <filesystem>
#include <fstream>

inline void SetUpSchedulerFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder / "database");
    fs::copy_file(TempBaseFolder::ShippedDatabases() / "scheduler" / "sysconfig.dcm", folder / "database" / "sysconfig.dcm");
    {
        ado::Connection c((folder / "database" / "sysconfig.dcm").string());
        c.Execute("INSERT INTO schedulerconfig (strIPAddress, strData1, strData2) "
                  "VALUES ('127.0.0.1', 'Y', 'E2E unit')");
    }
    fs::create_directories(folder / "log");
    std::ofstream(folder / "Tomlire.avf") << "[LAST SCHEDULE]\nLog=Y\n";
    ListenOnItsOwn(folder);
}
