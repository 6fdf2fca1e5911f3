/*
 * Checks DateTime's text forms, its conversion to and from OLE dates, and second arithmetic across
 * the end of a day, month and year.
 */
#include "DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, TextForms)
{
    const auto t = DateTime::FromParts(2009, 3, 5, 8, 0, 7);
    EXPECT_EQ(t.ToDateText(), "2009/03/05 08:00:07");
    EXPECT_EQ(t.ToKey14(), "20090305080007");
    EXPECT_EQ(t.ToDbText(), "2009-03-05 08:00:07");
    EXPECT_EQ(DateTime::FromDateText("2009/03/05 08:00:07"), t);
    EXPECT_EQ(DateTime::FromDbText("2009-03-05 08:00:07"), t);
    // Parsing rejects a day the month lacks, not only malformed text.
    EXPECT_FALSE(DateTime::FromDateText("2009/02/30 08:00:00"));
    EXPECT_FALSE(DateTime::FromDbText("garbage"));
}

TEST(DateTime, OleDateVectors)
{
    // OLE dates count days from day 0 with the time as a fraction, so noon adds 0.5. Before day 0
    // the whole part counts back but the fraction still runs forward, so six in the morning on the
    // day before is -1.25.
    struct Case {
        DateTime t;
        double ole;
    } cases[] = {
        {DateTime::FromParts(1899, 12, 30), 0.0},
        {DateTime::FromParts(1900, 1, 1), 2.0},
        {DateTime::FromParts(2009, 3, 5, 12, 0, 0), 39877.5},
        {DateTime::FromParts(1899, 12, 29, 6, 0, 0), -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.t.ToOleDate(), c.ole) << c.t.ToDbText();
        EXPECT_EQ(DateTime::FromOleDate(c.ole), c.t) << c.ole;
    }
}

TEST(DateTime, ArithmeticAcrossMidnightAndLeapDay)
{
    EXPECT_EQ(DateTime::FromParts(2024, 2, 28, 23, 59, 59).AddSeconds(1), DateTime::FromParts(2024, 2, 29));
    EXPECT_EQ(DateTime::FromParts(2023, 12, 31, 23, 59, 59).AddSeconds(1), DateTime::FromParts(2024, 1, 1));
    EXPECT_EQ(DateTime::FromParts(2024, 1, 1).SecondsTo(DateTime::FromParts(2024, 1, 2)), 86400);
    // DayOfWeek counts Sunday as 0, so this Saturday gives 6.
    EXPECT_EQ(DateTime::FromParts(2026, 12, 12).DayOfWeek(), 6);
}
