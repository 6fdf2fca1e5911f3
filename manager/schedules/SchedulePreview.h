#pragma once
// The preview of one time slot through the player: refuse while the scheduler runs; start the player
// from the base folder with the argument "MyChildProcess"; wait for its window; then send, for zones 1 to the
// slot's zone count, the zone's item marked for preview as one command record each.
#include "ScheduleTimeSlot.h"

#include <functional>
#include <string>

class Prompt;
class PlayerLauncher;

enum class PreviewOutcome {
    SchedulerRunning, // the scheduler's window exists: nothing started, nothing sent
    PlayerNotStarted, // the player could not be started: reported, nothing sent
    NoSlot,           // the player was started; no slot of that key, so nothing was sent
    Sent,             // the player was started and the slot's records were sent
};

struct PreviewResult {
    PreviewOutcome outcome = PreviewOutcome::NoSlot;
    int recordsSent = 0;
};

// What the schedule dialog calls; tests may put a fake in its place.
class SchedulePreview {
public:
    virtual ~SchedulePreview() = default;
    // Previews the slot whose key is `slotKey` (the selected row's start text followed by its end text).
    virtual PreviewResult Preview(const ScheduleSlotMap& slotMap, const std::string& slotKey) = 0;
};

// The preview through the real player program and the local message channel.
class PlayerSchedulePreview : public SchedulePreview {
public:
    // Waits the given time (by default on the window's thread with the event loop turning, without the
    // operator's input); tests pass one that only records it.
    using Waiter = std::function<void(int ms)>;

    PlayerSchedulePreview(std::string baseFolder, Prompt& prompt, PlayerLauncher& launcher, Waiter wait = {});

    PreviewResult Preview(const ScheduleSlotMap& slotMap, const std::string& slotKey) override;

    // The preview's pauses: while the started player opens its window (in steps, up to a limit), after
    // a video or PowerPoint record, after an RSS feed record.
    static constexpr int kPlayerPoll_ms = 100;
    static constexpr int kPlayerStartLimit_ms = 20000;
    static constexpr int kVideoWait_ms = 800;
    static constexpr int kFeedWait_ms = 100;

private:
    std::string m_baseFolder;
    Prompt& m_prompt;
    PlayerLauncher& m_launcher;
    Waiter m_wait;
};

// The item of a zone list that carries the preview mark (the first one), copied into `entry`;
// false, with `entry` unchanged, when no item carries it.
bool GetPreviewItem(const SortedScheduleEntryArray& zoneList, ScheduleEntry& entry);
