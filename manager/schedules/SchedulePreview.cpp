/*
 * Previews one time slot on the player. It refuses while a scheduler window exists, starts the
 * player program, and polls for its window up to a limit. It then sends each zone of the slot one
 * record built from that zone's preview item. The waiter paces both the polling and the pauses
 * after video and feed records.
 */
#include "SchedulePreview.h"

#include "MediaPath.h"
#include "PlayerCommandSender.h"
#include "PlayerLauncher.h"
#include "Prompt.h"
#include "StringTable.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
constexpr unsigned kIdsSchedulerRunning = 61693; // "Quillot is running, please close it before preview"
constexpr const char* kPlayerProgram = "Sorvik";
constexpr const char* kPlayerArgument = "MyChildProcess";
} // namespace

// Takes the first entry with a nonzero preview mark; with none, the output entry stays as the
// caller passed it.
bool GetPreviewItem(const SortedScheduleEntryArray& zoneList, ScheduleEntry& entry)
{
    for (int i = 0; i < zoneList.GetSize(); ++i) {
        if (zoneList[i].bPreviewItem != 0) {
            entry = zoneList.GetAt(i);
            return true;
        }
    }
    return false;
}

PlayerSchedulePreview::PlayerSchedulePreview(std::string baseFolder, Prompt& prompt, PlayerLauncher& launcher,
                                             Waiter wait)
    : m_baseFolder(std::move(baseFolder)), m_prompt(prompt), m_launcher(launcher), m_wait(std::move(wait))
{
    // A null waiter is replaced, so every later m_wait call has a target.
    if (!m_wait)
        m_wait = [](int ms) {
            // On the window's thread the manager keeps drawing itself while it waits (the player may take
            // seconds to open on a busy machine); the operator's input waits with it.
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
                QEventLoop pause;
                QTimer::singleShot(ms, &pause, &QEventLoop::quit);
                pause.exec(QEventLoop::ExcludeUserInputEvents);
            } else {
                QThread::msleep(static_cast<unsigned long>(ms));
            }
        };
}

PreviewResult PlayerSchedulePreview::Preview(const ScheduleSlotMap& slotMap, const std::string& slotKey)
{
    PreviewResult result;
    // A scheduler of any scheduler folder plays on this screen: the preview would cover it.
    if (ipc::FindWindowOfAnyOwner(kSchedulerWindowClass)) {
        m_prompt.Show(LoadResString(kIdsSchedulerRunning));
        result.outcome = PreviewOutcome::SchedulerRunning;
        return result;
    }

    const std::string program = mediapath::Join(m_baseFolder, kPlayerProgram);
    std::string error;
    // A failed start shows the launcher's error text, and nothing is sent.
    if (!m_launcher.Start(program, {kPlayerArgument}, m_baseFolder, &error)) {
        m_prompt.Show("The player could not be started: " + error, PromptButtons::Ok, PromptIcon::Error);
        result.outcome = PreviewOutcome::PlayerNotStarted;
        return result;
    }
    // The player needs a moment to open its window, longer on a busy machine: records sent before that
    // would reach nobody.
    int waited_ms = 0;
    // The limit is checked before each wait, so a window that never opens costs the limit divided
    // by the poll interval, rounded up, in waits; waited_ms counts requested pauses, not measured
    // time.
    while (!ipc::FindWindow(kPlayerWindowClass)) {
        if (waited_ms >= kPlayerStartLimit_ms) {
            m_prompt.Show("The player could not be started: its window did not open within " +
                              std::to_string(kPlayerStartLimit_ms / 1000) + " seconds.",
                          PromptButtons::Ok, PromptIcon::Error);
            result.outcome = PreviewOutcome::PlayerNotStarted;
            return result;
        }
        m_wait(kPlayerPoll_ms);
        waited_ms += kPlayerPoll_ms;
    }

    // Looked up only once the player is up: an unknown key or null slot returns NoSlot with the
    // player running and nothing sent.
    const auto it = slotMap.find(slotKey);
    if (it == slotMap.end() || !it->second) {
        result.outcome = PreviewOutcome::NoSlot;
        return result;
    }
    const ScheduleTimeSlot& slot = *it->second;
    result.outcome = PreviewOutcome::Sent;
    // Zones count from 1; clamping keeps z-1 inside zoneItems and bTopMost even for a negative or
    // too large stored count.
    const int zones = std::clamp(slot.iNoOfParition, 0, ScheduleTimeSlot::kZoneCount);
    for (int z = 1; z <= zones; ++z) {
        // A fresh entry per zone, so an unmarked zone offers a default entry to the builder.
        ScheduleEntry entry;
        GetPreviewItem(slot.zoneItems[static_cast<size_t>(z - 1)], entry);
        const ZoneTarget target{slot.GetZoneRect(z), slot.bTopMost[static_cast<size_t>(z - 1)], z};
        const auto record = BuildZoneItemRecord(ZoneItemFieldsOf(entry), target, RecordSender::Preview);
        // A zone the builder gives no record for is skipped and not counted.
        if (!record)
            continue;
        SendPlayerCommand(*record);
        ++result.recordsSent;
        // A video or feed record is followed by its own longer pause before the next zone.
        if (record->Code() == CMD_PLAY_VIDEO)
            m_wait(kVideoWait_ms);
        else if (record->Code() == CMD_SHOW_RSS_FEED)
            m_wait(kFeedWait_ms);
    }
    return result;
}
