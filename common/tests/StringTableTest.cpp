/*
 * Checks that resource texts load byte for byte, with trailing blanks and escaped newlines kept,
 * and that an id with no text gives an empty string.
 */
#include "StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, LoadsTextsExactly)
{
    EXPECT_EQ(LoadResString(61615), "Record already exist, do you want to overwrite the existing record?");
    EXPECT_EQ(LoadResString(61652), "Content");
    EXPECT_EQ(LoadResString(61697), "Transparent Bg Text  "); // trailing blanks kept
    EXPECT_EQ(LoadResString(61583), "The file '%1' already exists.\nDo you want to replace it?");
    EXPECT_EQ(LoadResString(1), ""); // no string: empty text
}
