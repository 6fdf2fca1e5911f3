// How the demux thread, parked at the end of the file or while a seek runs, learns that reading may
// go on. A seek or a pause that has moved the reading position advances the generation; Stop ends
// the wait. Both change under one mutex, and the parked thread waits on exactly that state, so no
// hand-over is missed and nothing else wakes it.
//
// The thread notes the generation before a reading phase and, when the phase ends (the end of the
// file, a flush, Stop), waits for a newer one. A seek advances the generation after it has moved the
// container and cleared its flush, so a phase that ended on its flush or on the old end of the file
// always sees the seek's generation, and a phase that began after it reads the new position.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace decoder {

class ReadingHandOver {
public:
    uint64_t generation() const;
    // The reading position moved: a thread parked on an older generation reads again.
    void advance();
    // A parked thread ends, and one that looks next does not read.
    void stop();
    bool stopping() const;
    // Before a new thread starts.
    void restart();

    // Sleeps until the generation differs from `seen` (true) or Stop (false).
    bool waitForMove(uint64_t seen);

    // For tests: whether a thread is parked now, and how often a parked thread has woken.
    bool parked() const;
    uint64_t wakes() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    uint64_t m_generation = 0;
    bool m_stop = false;
    bool m_parked = false;
    uint64_t m_wakes = 0;
};

} // namespace decoder
