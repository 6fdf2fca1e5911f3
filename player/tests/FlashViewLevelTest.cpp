#include "FlashViewLevel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Verdict = FlashViewLevel::Verdict;
constexpr qint64 MB = 1024;

const char* Name(Verdict v)
{
    switch (v) {
    case Verdict::Kept: return "kept";
    case Verdict::LevelTakenAnew: return "level taken anew";
    case Verdict::Goes: return "goes";
    }
    return "?";
}

// One movie over in the view: what its process holds, what the movie added to the runtime, whether the view
// had played it before, and what the view should do.
struct Step {
    qint64 held_kB;
    qint64 runtime_kB;
    bool replay;
    Verdict verdict;
};
} // namespace

// A view is held to its level, the movies new to it counted for what they need of the runtime; a young view's
// one swing past its level takes the level anew, a second pass, a later one or one too large lets it go.
TEST(FlashViewLevel, AViewGoesOnlyWhenItsMoviesTakeItPastItsLevelASecondTime)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        // Seen on a two-processor machine: the view's second movie, new to it, needed 21 MB of the runtime,
        // and the process grew 55 MB besides; its replays then left next to nothing.
        {"one swing of a young view",
         {{263392, 0, false, Verdict::Kept},
          {339020, 21568, false, Verdict::LevelTakenAnew},
          {339800, 0, true, Verdict::Kept},
          {340500, 0, true, Verdict::Kept}}},
        {"what new movies need counts as the level",
         {{250 * MB, 0, false, Verdict::Kept},
          {290 * MB, 30 * MB, false, Verdict::Kept},
          {291 * MB, 0, true, Verdict::Kept},
          {320 * MB, 30 * MB, false, Verdict::Kept},
          {321 * MB, 0, true, Verdict::Kept},
          {340 * MB, 0, true, Verdict::Kept}}},
        {"a young view that swings past its level, then leaves 20 MB a movie",
         {{250 * MB, 0, false, Verdict::Kept},
          {310 * MB, 0, false, Verdict::LevelTakenAnew},
          {330 * MB, 0, true, Verdict::Kept},
          {350 * MB, 0, true, Verdict::Kept},
          {370 * MB, 0, true, Verdict::Goes}}},
        {"a movie played again and again that leaves 10 MB each time",
         {{250 * MB, 0, false, Verdict::Kept},
          {260 * MB, 0, false, Verdict::Kept},
          {270 * MB, 0, true, Verdict::Kept},
          {280 * MB, 0, true, Verdict::Kept},
          {290 * MB, 0, true, Verdict::Kept},
          {300 * MB, 0, true, Verdict::Goes}}},
        {"a pass larger than a swing",
         {{250 * MB, 0, false, Verdict::Kept},
          {250 * MB + FlashViewLevel::kLevelPassTaken_kB + 1, 0, false, Verdict::Goes}}},
        {"a process not read",
         {{0, 0, false, Verdict::Kept},
          {250 * MB, 0, false, Verdict::Kept},
          {0, 0, true, Verdict::Kept},
          {290 * MB, 0, true, Verdict::Kept}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlashViewLevel level;
        int movie = 0;
        for (const Step& step : c.steps) {
            ++movie;
            const qint64 beyond = level.Beyond(step.held_kB);
            EXPECT_STREQ(Name(level.Judge(step.held_kB, step.runtime_kB, step.replay)), Name(step.verdict))
                << "movie " << movie << ": " << step.held_kB << " kB held, " << beyond << " kB beyond the level";
        }
    }
}
