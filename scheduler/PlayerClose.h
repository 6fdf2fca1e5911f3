#pragma once
// The player's end when the scheduler is ended by a signal (SIGTERM, SIGINT: the display computer shutting
// down, its session logging out, a service stop): the player the scheduler started ends with it rather
// than stay behind. It is asked to close (WM_CLOSE) and has kAnswerWait_ms to take it; one that takes it
// ends on its own, within its own close's bound. One that does not (held still, its thread hung, its window
// not open yet) is ended with every process below it, and what it would have removed on its way out (its
// window's socket, its private temporary folder, its own session bus's folder) goes at once, by the rules
// the programs' starts sweep their predecessors' leftovers with. One line says what happened.
#include "MessageSender.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PlayerClose {
public:
    // The player's thread answers a message after the record it handles, a second or so; a display that
    // shuts down does not wait for one that does not answer.
    static constexpr int kAnswerWait_ms = 3000;
    // How long the ended processes may take to be gone (a killed process frees its memory first) before
    // what they left is removed.
    static constexpr int kEndWait_ms = 5000;

    // How the close reaches the player and its processes; the default sends to the player's window and acts
    // on the real processes and folders.
    struct Probe {
        virtual ~Probe() = default;
        virtual ipc::SendResult AskToClose(int timeout_ms) = 0;
        virtual bool Runs(int64_t pid) = 0;
        // How its main thread waits, for the line (may be empty).
        virtual std::string Wait(int64_t pid) = 0;
        // Ends it and every process below it: the processes ended, `pid` first (none: it was gone).
        virtual std::vector<int64_t> End(int64_t pid) = 0;
        // Whether all of them have ended within `timeout_ms`.
        virtual bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms) = 0;
        // Removes what players no longer running left: their window's socket, temporary and bus folders.
        virtual void RemoveLeftovers() = 0;
    };

    enum class Result {
        TookTheClose, // it answered the close: it ends on its own
        NoPlayer,     // no player ran to take it
        Ended,        // it was ended with its processes, and what it left removed
        EndedNotGone, // it was ended, but not all its processes had gone in time: what they left stays
    };
    struct Outcome {
        Result result = Result::NoPlayer;
        int below = 0;    // processes ended below the player
        std::string line; // what to log; empty: nothing to say
        bool warning = false;
    };

    explicit PlayerClose(std::unique_ptr<Probe> probe = {});
    ~PlayerClose();
    PlayerClose(const PlayerClose&) = delete;
    PlayerClose& operator=(const PlayerClose&) = delete;

    // Closes the player whose process is `pid` (0: none is known), within kAnswerWait_ms plus, when it has
    // to be ended, kEndWait_ms at most.
    Outcome Close(int64_t pid);

private:
    std::unique_ptr<Probe> m_probe;
};
