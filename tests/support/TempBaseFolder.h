#pragma once
// A fresh base folder in the temporary folder, holding a copy of the shipped databases
// ("database/", with "schedule/" and "photo/"), removed when the fixture goes.
#include <filesystem>
#include <string>

class TempBaseFolder {
public:
    // With withDatabases false the folder is empty.
    explicit TempBaseFolder(bool withDatabases = true);
    ~TempBaseFolder();
    TempBaseFolder(const TempBaseFolder&) = delete;
    TempBaseFolder& operator=(const TempBaseFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }
    std::filesystem::path Database(const std::string& file) const { return m_path / "database" / file; }

    // The folder of the generated database files (SUITE_DATABASE_DIR).
    static std::filesystem::path ShippedDatabases();

private:
    std::filesystem::path m_path;
};
