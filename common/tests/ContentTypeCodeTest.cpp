#include "ContentTypeCode.h"

#include <gtest/gtest.h>

#include <string>

TEST(ContentTypeCode, CodesAreTheStoredTexts)
{
    const char* expected[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "99"};
    const auto& all = ContentTypeCode::AllTypes();
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(ContentTypeCode::CodeOf(all[i]), expected[i]);
        EXPECT_EQ(ContentTypeCode::TypeOf(expected[i]), all[i]) << expected[i];
    }
    // Queue and Online Information items keep the RSS codes that the scheduler and player read.
    EXPECT_EQ(ContentTypeCode::Queue, "9");
    EXPECT_EQ(ContentTypeCode::OnlineInfo, "8");
    for (const char* other : {"", "10", "09", " 9", "x", "999"})
        EXPECT_FALSE(ContentTypeCode::TypeOf(other).has_value()) << other;
}

TEST(ContentTypeCode, EditorAndImageFollowTheCode)
{
    struct Case {
        const char* code;
        ContentEditor editor;
        int image;
    } cases[] = {
        {"0", ContentEditor::Image, 0},
        {"1", ContentEditor::TextMessage, 1},
        {"2", ContentEditor::Video, 2},
        {"3", ContentEditor::Video, 3},
        {"4", ContentEditor::DigitalClock, 4},
        {"5", ContentEditor::WebPage, 5},
        {"6", ContentEditor::TvCapture, 6},
        {"7", ContentEditor::Flash, 7},
        {"8", ContentEditor::RssFeeder, 8},
        {"9", ContentEditor::RssText, 9},
        {"99", ContentEditor::PowerPoint, 10},
        // The dispatch reads the code's number; the list image wants the exact text.
        {"09", ContentEditor::RssText, 0},
        {" 4", ContentEditor::DigitalClock, 0},
        {"10", ContentEditor::None, 0},
        {"-1", ContentEditor::None, 0},
        // As atoi reads it: a code without digits is 0, the picture editor, wherever the item is opened.
        {"", ContentEditor::Image, 0},
        {"abc", ContentEditor::Image, 0},
        {"99999999999999999999", ContentEditor::None, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContentTypeCode::EditorOf(c.code), c.editor) << '"' << c.code << '"';
        EXPECT_EQ(ContentTypeCode::ImageIndexOf(c.code), c.image) << '"' << c.code << '"';
    }
}
