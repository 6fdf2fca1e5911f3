/*
 * Tests ComponentRegistry as a text file of sections. Keys and value names match without regard to
 * case, values with newlines and backslashes come back unchanged, the parser drops malformed
 * lines, separate instances writing at once keep every value, and the environment variable or
 * XDG_CONFIG_HOME decides which files are written and searched. A TempDir gives each test its own
 * folder and removes it when it goes out of scope.
 */
#include "ComponentRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace com;

namespace {
// The folder name carries a new GUID so that tests and parallel runs never share files.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("comreg-" + toString(newGuid()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(ComponentRegistry, StoresValuesUnderKeysWithoutRegardToCase)
{
    TempDir dir;
    // The folder "sub" does not exist yet; the successful setValue below shows that writing
    // creates it.
    ComponentRegistry reg(dir.path / "sub" / "components.reg");
    EXPECT_FALSE(reg.value("CLSID\\{X}").has_value()); // a missing file reads as empty
    ASSERT_EQ(reg.setValue("CLSID\\{X}\\InprocServer32", "", "/opt/a b/x.so"), S_OK);
    ASSERT_EQ(reg.setValue("clsid\\{x}\\inprocserver32", "ThreadingModel", "Both"), S_OK);
    // The key is written with '/' and read back with a backslash, so either is accepted as a
    // separator.
    ASSERT_EQ(reg.setValue("CLSID/{X}", "", "line one\nline two = \\ end"), S_OK);
    EXPECT_EQ(reg.value("CLSID\\{x}\\InprocServer32"), "/opt/a b/x.so");
    EXPECT_EQ(reg.value("CLSID\\{X}\\INPROCSERVER32", "threadingmodel"), "Both");
    EXPECT_EQ(reg.value("CLSID\\{X}"), "line one\nline two = \\ end");
    EXPECT_EQ(reg.subkeys("CLSID"), std::vector<std::string>{"{X}"});
    EXPECT_TRUE(reg.hasKey("CLSID"));

    EXPECT_EQ(reg.deleteKey("clsid\\{x}"), S_OK);
    EXPECT_FALSE(reg.hasKey("CLSID\\{X}\\InprocServer32"));
    // Deleting a key that is already gone gives S_FALSE, not a failure.
    EXPECT_EQ(reg.deleteKey("clsid\\{x}"), S_FALSE);
    // No temporary file is left behind.
    for (auto& e : fs::directory_iterator(dir.path / "sub"))
        EXPECT_TRUE(e.path().filename() == "components.reg" || e.path().filename() == "components.reg.lock")
            << e.path();
}

TEST(ComponentRegistry, ParserSkipsMalformedLines)
{
    // Lines before the first valid section, a bare '[', and lines without '=' are dropped. "[A\B]"
    // is stored under "a\b", "@" names the default value "", the trailing CR is stripped from "v",
    // and "k2" is lost after the empty "[]" header.
    auto c = ComponentRegistry::parse("garbage\n=x\n[\n[A\\B]\nno equals sign\n@=default\nk=v\r\n[]\nk2=lost\n");
    ASSERT_EQ(c.size(), 1u);
    auto& s = c.at("a\\b");
    ASSERT_EQ(s.values.size(), 2u);
    EXPECT_EQ(s.values[0].first, "");
    EXPECT_EQ(s.values[0].second, "default");
    EXPECT_EQ(s.values[1].second, "v");
}

TEST(ComponentRegistry, ConcurrentWritersLoseNothing)
{
    TempDir dir;
    fs::path file = dir.path / "components.reg";
    std::vector<std::thread> threads;
    // Four threads each write 25 values to their own key; all 100 must be readable afterwards, so
    // no writer overwrites another's changes.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            ComponentRegistry reg(file);
            for (int i = 0; i < 25; ++i)
                reg.setValue("K\\" + std::to_string(t), "v" + std::to_string(i), std::to_string(i));
        });
    for (auto& t : threads)
        t.join();
    ComponentRegistry reg(file);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(reg.value("K\\" + std::to_string(t), "v" + std::to_string(i)), std::to_string(i));
}

TEST(ComponentRegistry, EnvironmentNamesTheOnlyFileAndExtensionsMapToSourceFilters)
{
    TempDir dir;
    fs::path file = dir.path / "private.reg";
    setenv(ComponentRegistry::EnvironmentVariable, file.c_str(), 1);
    EXPECT_EQ(ComponentRegistry::writePath(), file);
    EXPECT_EQ(ComponentRegistry::searchPaths(), std::vector<fs::path>{file});

    constexpr CLSID c = guid("C559CACB-ED21-43B3-9F0E-30DBABE7B573");
    // The extension is accepted with or without its dot, and the lookups below also ignore case,
    // as ".TS" shows.
    EXPECT_EQ(RegisterSourceExtension("ts", c), S_OK);
    EXPECT_EQ(RegisterSourceExtension(".m2ts", c), S_OK);
    EXPECT_EQ(ComponentRegistry(file).value("Media Type\\Extensions\\.ts", "Source Filter"),
              "{C559CACB-ED21-43B3-9F0E-30DBABE7B573}");
    EXPECT_EQ(sourceFilterForExtension(".TS"), c);
    EXPECT_EQ(sourceFilterForExtension("m2ts"), c);
    EXPECT_FALSE(sourceFilterForExtension(".mkv").has_value());
    EXPECT_EQ(UnregisterSourceExtension("ts"), S_OK);
    EXPECT_FALSE(sourceFilterForExtension(".ts").has_value());
    unsetenv(ComponentRegistry::EnvironmentVariable);

    // Without the variable the per-user file is written and the programs' own file read first.
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    // Without the variable, the file is written under XDG_CONFIG_HOME, and two files are searched,
    // with the write path second.
    EXPECT_EQ(ComponentRegistry::writePath(), dir.path / "signage-suite" / "components.reg");
    auto paths = ComponentRegistry::searchPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].filename(), "components.reg");
    EXPECT_EQ(paths[1], ComponentRegistry::writePath());
}
