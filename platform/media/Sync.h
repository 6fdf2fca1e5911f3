// Locks and events of the filter graph's threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace media {

class CCritSec {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    std::recursive_mutex& native() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock) : m_lock(lock) { m_lock->Lock(); }
    ~CAutoLock() { m_lock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* m_lock;
};

inline constexpr uint32_t WAIT_TIMEOUT = 258;
inline constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFF;

// An event, manual-reset or auto-reset. Events can be waited on together (WaitForAny).
class CAMEvent {
public:
    explicit CAMEvent(bool manualReset = false, bool initiallySet = false);
    void Set();
    void Reset();
    // True when the event was (or became) set within the time-out; an auto-reset event is
    // cleared by a successful wait.
    bool Wait(uint32_t timeoutMs = WAIT_INFINITE);
    bool Check() { return Wait(0); }
    bool IsSet() const;

private:
    friend uint32_t WaitForAny(std::initializer_list<CAMEvent*> events, uint32_t timeoutMs);
    bool m_manual;
    bool m_set;
};

// Waits until one of the events is set; returns its index (the first set one in list order), or
// WAIT_TIMEOUT.
uint32_t WaitForAny(std::initializer_list<CAMEvent*> events, uint32_t timeoutMs = WAIT_INFINITE);

} // namespace media
