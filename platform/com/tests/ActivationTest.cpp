/*
 * Tests activation of the test plug-in end to end: registering writes the class, server and filter
 * entries; the class can then be created and queried; aggregation is refused; unregistering
 * removes the keys; and broken server paths fail with CO_E_DLLNOTFOUND. Each test works in a fresh
 * temporary folder whose components.reg is named through the registry environment variable, and
 * the plug-in path comes from COM_TEST_PLUGIN.
 */
#include "Activation.h"
#include "ComponentRegistry.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace com;

namespace {
class Activation : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("comact-" + toString(newGuid()));
        fs::create_directories(dir);
        // The variable is set before any registry call, so every registry access in the process
        // uses this private file until TearDown unsets it.
        setenv(ComponentRegistry::EnvironmentVariable, (dir / "components.reg").c_str(), 1);
        const char* p = std::getenv("COM_TEST_PLUGIN");
        ASSERT_NE(p, nullptr);
        plugin = p;
    }
    void TearDown() override
    {
        unsetenv(ComponentRegistry::EnvironmentVariable);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string plugin;
};
} // namespace

TEST_F(Activation, RegisteredPluginCreatesItsClassByIdentifier)
{
    ComPtr<ICounter> counter;
    EXPECT_EQ(CreateInstance(CLSID_TestCounter, counter), REGDB_E_CLASSNOTREG);
    EXPECT_NE(lastActivationError().find("not registered"), std::string::npos);

    std::string error;
    ASSERT_EQ(RegisterServerFile(plugin, true, &error), S_OK) << error;
    ComponentRegistry reg(dir / "components.reg");
    EXPECT_EQ(reg.value(serverKey(CLSID_TestCounter), "ThreadingModel"), "Both");
    // The merit is checked in the eight-digit hex form that ServerRegister writes.
    EXPECT_EQ(reg.value(filterKey(CLSID_TestCounter), "Merit"), "0x00200000");
    EXPECT_EQ(reg.value(filterKey(CLSID_TestCounter) + "\\Pins\\0", "Direction"), "output");

    ASSERT_EQ(CreateInstance(CLSID_TestCounter, counter), S_OK);
    counter->Add(3);
    counter->Add(4);
    EXPECT_EQ(counter->Value(), 7);
    ComPtr<IUnknown> unk;
    EXPECT_EQ(counter.as(unk), S_OK);
    ComPtr<IClassFactory> notThere;
    // A refused query leaves the pointer null, because the CUnknown base clears *ppv before
    // returning E_NOINTERFACE.
    EXPECT_EQ(counter.as(notThere), E_NOINTERFACE);
    EXPECT_EQ(notThere.get(), nullptr);

    // Aggregation is refused.
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, unk.get(), CLSCTX_INPROC_SERVER, ICounter::iid, &p),
              CLASS_E_NOAGGREGATION);

    ASSERT_EQ(RegisterServerFile(plugin, false, &error), S_OK) << error;
    EXPECT_FALSE(reg.hasKey(classKey(CLSID_TestCounter)));
    EXPECT_FALSE(reg.hasKey(filterKey(CLSID_TestCounter)));
    ComPtr<ICounter> again;
    EXPECT_EQ(CreateInstance(CLSID_TestCounter, again), REGDB_E_CLASSNOTREG);
}

TEST_F(Activation, RegistryToolRegistersIntoTheNamedFile)
{
    fs::path file = dir / "tool.reg";
    // SUITE_REGSVR names the tool; -s suppresses its success message, so only the exit status is
    // checked.
    std::string cmd = std::string(std::getenv("SUITE_REGSVR")) + " -s --registry " + file.string() + " " + plugin;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(ComponentRegistry(file).value(serverKey(CLSID_TestCounter)).has_value());
    std::string bad = std::string(std::getenv("SUITE_REGSVR")) + " -s --registry " + file.string() +
                      " /nonexistent/plugin.so 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST_F(Activation, BrokenRegistrationsFailCleanly)
{
    ComponentRegistry reg(dir / "components.reg");
    // The server path is written directly, without registering, so that activation tries to load a
    // file that does not exist.
    reg.setValue(serverKey(CLSID_TestCounter), "", "/nonexistent/missing.so");
    ComPtr<ICounter> counter;
    EXPECT_EQ(CreateInstance(CLSID_TestCounter, counter), CO_E_DLLNOTFOUND);
    EXPECT_FALSE(lastActivationError().empty());
    // A shared object that is no plug-in.
    reg.setValue(serverKey(CLSID_TestCounter), "", "libc.so.6");
    EXPECT_EQ(CreateInstance(CLSID_TestCounter, counter), CO_E_DLLNOTFOUND); // relative to the registry folder
}
