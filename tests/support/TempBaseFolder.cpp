/*
 * Makes a unique folder under the system temporary folder, optionally fills "database" with a
 * recursive copy of the shipped databases plus empty "schedule" and "photo" folders, and removes
 * the whole tree on destruction.
 */
#include "TempBaseFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path TempBaseFolder::ShippedDatabases()
{
    const char* dir = std::getenv("SUITE_DATABASE_DIR");
    // An empty value counts as unset, so the compiled-in default is used.
    if (dir && *dir)
        return dir;
    return SUITE_DATABASE_DIR_DEFAULT;
}

TempBaseFolder::TempBaseFolder(bool withDatabases)
{
    std::string templ = (fs::temp_directory_path() / "suite-base-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
    if (withDatabases) {
        fs::create_directories(m_path / "database");
        fs::copy(ShippedDatabases(), m_path / "database", fs::copy_options::recursive);
        fs::create_directories(m_path / "database" / "schedule");
        fs::create_directories(m_path / "database" / "photo");
    }
}

TempBaseFolder::~TempBaseFolder()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(m_path, ec);
}
