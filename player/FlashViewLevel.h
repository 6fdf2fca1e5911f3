#pragma once
// The level a kept Flash view's page process is held to: what it held once its first movie was over (that
// movie adds the engine's own for drawing and sound). Its later movies together may take it kLevelGrowth_kB
// beyond its level, and a fresh view takes its place when they take it further, so views kept for many movies
// stay level (no movie is named: a plain movie leaves a megabyte or two).
//
// A movie's first play in the view is held to the level alone: what it adds to the runtime then is what it
// needs (some 30 MB for a movie whose first frame keeps a quarter of a million array elements), reused when it
// plays again, and so part of the level from then on.
//
// A young view's process swings by tens of megabytes from one movie to the next (its engine's heap and
// allocator give memory back, or not; the script engine's one growth as it optimises the code the movies keep
// running, 15-55 MB, comes early where a movie runs much code): its level may have been read low, or passed for
// good without a movie leaving anything. So a view that passes its level within kYoungMovies movies after the
// one its level was read from, by at most kLevelPassTaken_kB, has its level taken anew, once; a later pass lets
// it go, as does a second one (views kept for dozens of movies go where they went before).
#include <QtGlobal>

class FlashViewLevel {
public:
    static constexpr qint64 kLevelGrowth_kB = 48 * 1024;
    static constexpr qint64 kLevelPassTaken_kB = 2 * kLevelGrowth_kB;
    static constexpr int kYoungMovies = 3;

    enum class Verdict { Kept, LevelTakenAnew, Goes };
    // The view's process holds `held_kB` (0: not read) once a movie is over, the movie having added
    // `runtime_kB` to the runtime, its first play in the view or a `replay`: whether the view goes, and the
    // level moved on for the next movie where it stays.
    Verdict Judge(qint64 held_kB, qint64 runtime_kB, bool replay);

    // What a process holding `held_kB` holds beyond the level, but for what the view's movies needed since it
    // was read (0: no level yet, or nothing read).
    qint64 Beyond(qint64 held_kB) const;
    qint64 LevelKb() const { return m_levelKb; }
    qint64 NeededKb() const { return m_neededKb; }

private:
    qint64 m_levelKb = 0;  // 0: not yet (no movie over in the view)
    qint64 m_neededKb = 0; // what the movies new to the view took of its runtime since
    int m_moviesSince = 0; // the movies over since the level was first read
    bool m_takenAnew = false;
};
