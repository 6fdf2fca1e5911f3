/*
 * Judges a kept view's process after each movie against the level read once its first movie was
 * over.
 */
#include "FlashViewLevel.h"

qint64 FlashViewLevel::Beyond(qint64 held_kB) const
{
    return m_levelKb > 0 && held_kB > 0 ? held_kB - m_levelKb - m_neededKb : 0;
}

FlashViewLevel::Verdict FlashViewLevel::Judge(qint64 held_kB, qint64 runtime_kB, bool replay)
{
    if (m_levelKb == 0) {
        m_levelKb = held_kB;
        return Verdict::Kept;
    }
    ++m_moviesSince;
    // Example: level 600000 kB, needed 20000, held 700000: beyond is 80000, past 49152 yet under
    // 98304, so a young view has its level taken anew.
    if (const qint64 beyond = Beyond(held_kB); beyond > kLevelGrowth_kB) {
        if (m_takenAnew || m_moviesSince > kYoungMovies || beyond > kLevelPassTaken_kB)
            return Verdict::Goes;
        // The new level holds what the view's movies needed so far, this one's too.
        m_takenAnew = true;
        m_levelKb = held_kB;
        m_neededKb = 0;
        return Verdict::LevelTakenAnew;
    }
    if (!replay)
        m_neededKb += runtime_kB;
    return Verdict::Kept;
}
