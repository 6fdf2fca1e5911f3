// Uploads that land on the README's server: two display units on 127.0.0.2 and 127.0.0.3, each with
// Debian's vsftpd as packaged and configured from the README (VsftpdTestServer), receive forty files of
// 1 to 20 MB through the manager's transfer dialog with the libcurl of the system. Every file lands
// byte for byte, every file's outcome is a success, the failure list stays empty, and neither server
// logs a failed upload (a TLS 1.3 data connection closed before the server read its end shows there as
// "FAIL UPLOAD" and a 426 to the client).
#include "CFTPTransferDlg.h"
#include "FtpTestServer.h"
#include "FtpUpload.h"
#include "VsftpdTestServer.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 40;
// Sizes in MB, cycled: from 1 to 20, most of them small enough to keep the run short.
constexpr int kSizesMb[] = {1, 2, 3, 5, 8, 13, 20};

// The whole content of a file.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(UnitUploadsRoad, FortyFilesOfSeveralMegabytesLandWholeOnTwoUnitsServers)
{
    if (const std::string why = VsftpdTestServer::SkipReason(); !why.empty())
        GTEST_SKIP() << why;

    // The files, each of its own random bytes.
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    std::mt19937_64 random(std::random_device{}());
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i) {
        const size_t size = size_t(kSizesMb[i % std::size(kSizesMb)]) << 20;
        std::string bytes(size, '\0');
        for (size_t at = 0; at + 8 <= size; at += 8) {
            const uint64_t word = random();
            std::memcpy(bytes.data() + at, &word, 8);
        }
        files.push_back(fs::path(local.path().toStdString()) / ("clip " + std::to_string(i) + ".avi"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }

    FtpLocalUser user;
    ASSERT_TRUE(user.Ok()) << user.Error();
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        SCOPED_TRACE(address);
        QTemporaryDir unitFolder;
        ASSERT_TRUE(unitFolder.isValid());
        const fs::path root = unitFolder.path().toStdString();
        fs::create_directories(root / "Data");
        VsftpdTestServer server(root.string(), user, {address, 0, 0});
        ASSERT_NE(server.Port(), 0) << server.Error();
        // The server runs with the README's lines.
        for (const auto& [key, value] : vsftpdtest::ReadmeLines()) {
            if (key != "local_root" && key != "rsa_cert_file" && key != "rsa_private_key_file") {
                EXPECT_NE(server.ConfigText().find(key + "=" + value + "\n"), std::string::npos) << key;
            }
        }

        CFTPTransferDlg dialog(nullptr, 0);
        dialog.m_nDirection = 0;
        dialog.m_strServer = address;
        dialog.m_nPort = server.Port();
        dialog.m_strScheduleName = "Many Clips";
        dialog.SetLogOn({user.Name(), user.Password(), false, FtpTestServer::CaFile()});
        for (const fs::path& f : files)
            dialog.AddFile("data//" + f.filename().string(), f.string());
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.AllFilesArrived());
        for (const ConnectFailure& row : dialog.Failures())
            ADD_FAILURE() << "failure row: " << row.message;
        for (size_t i = 0; i < dialog.Outcomes().size(); ++i)
            EXPECT_EQ(dialog.Outcomes()[i], CFTPTransferDlg::FileOutcome::Done) << files[i];
        for (const fs::path& f : files) {
            const fs::path landed = root / "Data" / f.filename();
            std::error_code ec;
            EXPECT_EQ(fs::file_size(landed, ec), fs::file_size(f)) << landed;
            EXPECT_TRUE(Bytes(landed) == Bytes(f)) << landed << " differs from what was sent";
        }
        const std::string log = server.Log();
        EXPECT_EQ(log.find("FAIL UPLOAD"), std::string::npos) << log.substr(0, 4000);
        EXPECT_EQ(log.find("\"426 "), std::string::npos) << "the server answered 426 to an upload";
    }
}
