// main() for tests without a QApplication, with the test's watchdog.
#include "TestWatchdog.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    suitetest::StartWatchdog();
    return RUN_ALL_TESTS();
}
