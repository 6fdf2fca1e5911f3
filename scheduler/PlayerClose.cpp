/*
 * Closes the player step by step through a Probe. First it asks the player's window to close. If
 * that is not delivered, it ends the player's process tree, waits for the processes to go and
 * sweeps what they left. ProcessProbe does the real IPC and process calls. Outcome carries the
 * result, a log line, a warning flag and how many processes below the player were ended.
 */
#include "PlayerClose.h"

#include "Leftovers.h"
#include "PlayerOptions.h"
#include "ProcessTree.h"
#include "SessionBus.h"
#include "WindowClasses.h"
#include "WindowEndpoint.h"

#include <QDir>

namespace {

class ProcessProbe : public PlayerClose::Probe {
public:
    ipc::SendResult AskToClose(int timeout_ms) override
    {
        ipc::SendOptions options;
        options.timeout_ms = timeout_ms;
        return ipc::SendClose(kPlayerWindowClass, options);
    }
    bool Runs(int64_t pid) override { return !leftovers::ProcessIsGone(static_cast<int>(pid)); }
    std::string Wait(int64_t pid) override { return processtree::MainThreadWait(pid); }
    std::vector<int64_t> End(int64_t pid) override
    {
        std::vector<int64_t> ended;
        processtree::EndTree(pid, &ended);
        return ended;
    }
    bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms) override
    {
        return processtree::WaitEnded(pids, timeout_ms);
    }
    // The same rules as the starts that sweep a killed program's leftovers: the socket nobody listens on
    // (the player's next window would replace it), the temporary folders and the bus folders named for
    // processes that are gone.
    void RemoveLeftovers() override
    {
        ipc::RemoveStaleEndpoint(kPlayerWindowClass);
        leftovers::Sweep(QDir::tempPath().toStdString(), playeroptions::kTempPrefix);
        sessionbus::SweepLeftovers();
    }
};

// Rounds to the nearest second: 1499 gives "1 s" and 1500 gives "2 s".
std::string Seconds(int ms) { return std::to_string((ms + 500) / 1000) + " s"; }

} // namespace

PlayerClose::PlayerClose(std::unique_ptr<Probe> probe)
    : m_probe(probe ? std::move(probe) : std::make_unique<ProcessProbe>())
{}

PlayerClose::~PlayerClose() = default;

PlayerClose::Outcome PlayerClose::Close(int64_t pid)
{
    Outcome outcome;
    const ipc::SendResult asked = m_probe->AskToClose(kAnswerWait_ms);
    // A delivered close leaves the player to end itself; nothing is ended and nothing is swept.
    if (asked.Delivered()) {
        outcome.result = Result::TookTheClose;
        return outcome;
    }
    // A pid of zero or less means no player is known, so there is nothing to sweep for.
    if (pid <= 0 || !m_probe->Runs(pid)) {
        outcome.result = Result::NoPlayer;
        outcome.line = "no player to close: " + asked.error;
        // A player that ended before (killed, or ended by the watch while the scheduler closes) is not started
        // again: nothing else would remove what it left.
        if (pid > 0)
            m_probe->RemoveLeftovers();
        return outcome;
    }
    // The reason tells a player with no window apart from one that took longer than
    // kAnswerWait_ms.
    std::string why = asked.status == ipc::SendStatus::NoWindow
                          ? "had no window to take the close"
                          : "did not answer the close within " + Seconds(kAnswerWait_ms);
    if (const std::string wait = m_probe->Wait(pid); !wait.empty())
        why += " (its main thread " + wait + ")";
    const std::string player = "the player (process " + std::to_string(pid) + ") ";
    outcome.warning = true;
    // End returns the pids it ended; an empty list means the player had already gone, and that
    // still counts as Ended.
    const std::vector<int64_t> ended = m_probe->End(pid);
    if (ended.empty()) {
        outcome.result = Result::Ended;
        m_probe->RemoveLeftovers();
        outcome.line = player + why +
                       " and ended meanwhile; what it left in the runtime and temporary folders "
                       "is removed";
        return outcome;
    }
    // The player itself is not counted: three ended pids give two below it.
    outcome.below = static_cast<int>(ended.size()) - 1;
    std::string line = player + why + ": it is ended";
    if (outcome.below > 0)
        line += " with the " + std::to_string(outcome.below) + " process(es) below it";
    // Leftovers are swept only when every ended pid has gone within kEndWait_ms; otherwise the
    // result is EndedNotGone and nothing is removed.
    if (m_probe->WaitEnded(ended, kEndWait_ms)) {
        outcome.result = Result::Ended;
        m_probe->RemoveLeftovers();
        line += ", and what it left in the runtime and temporary folders is removed";
    } else {
        outcome.result = Result::EndedNotGone;
        line += "; not all had gone " + Seconds(kEndWait_ms) +
                " later, and what they left stays until the next start of a program removes it";
    }
    outcome.line = std::move(line);
    return outcome;
}
