#pragma once
// The sending side of window messages. Works from any thread of any program, with or without a Qt
// event loop: it uses plain blocking sockets with a time limit. A message sent to an endpoint that
// the calling thread itself hosts is handed to it directly, as a window of the same thread would be.
#include "Message.h"

#include <cstdint>
#include <string>

namespace ipc {

enum class SendStatus {
    Delivered, // handled by the receiver (or, when posted, written to it)
    NoWindow,  // no window of that class exists
    Failed,    // the receiver dropped the message, did not answer in time, or the class name is invalid
    Abandoned, // the sender gave it up before an answer came (SendOptions::abandonFd)
};

struct SendResult {
    SendStatus status = SendStatus::NoWindow;
    int64_t result = 0; // the receiver's answer; 0 unless delivered and answered
    std::string error;
    bool Delivered() const { return status == SendStatus::Delivered; }
};

enum class Delivery {
    WaitForAnswer, // returns after the receiver has handled the message
    Post,          // returns once the message is written
};

struct SendOptions {
    Delivery delivery = Delivery::WaitForAnswer;
    // How long to wait for the receiver to take the message and answer; the player's handling of a
    // record takes up to a few seconds.
    int timeout_ms = 30000;
    // A descriptor that, once readable, ends the send at once (SendStatus::Abandoned), whatever is left of
    // its time-out: a program that closes does not wait behind a receiver that does not answer. The send
    // only looks at it (it reads nothing from it). -1: none.
    int abandonFd = -1;
};

// Finding a window is connecting to its endpoint (a window whose queue of connections is full is there too).
// A send connects until its time-out at the latest, whatever the receiver does.
bool FindWindow(const std::string& className);

// A window of the class that answers, whichever folder's programs it belongs to (a scheduler of any
// scheduler folder of this user, for instance): what is on this user's screen, not only what this
// process may send to.
bool FindWindowOfAnyOwner(const std::string& className);

SendResult SendMessage(const std::string& className, const Message& message, const SendOptions& options = {});

// WM_COPYDATA with the data word and the record bytes.
SendResult SendCopyData(const std::string& className, uint32_t dataWord, const void* data, size_t size,
                        uint64_t wParam = 0, const SendOptions& options = {});

// WM_NULL: answered once the receiving thread has come to it (after the messages before it); a window
// that leaves it unanswered hangs, or is held.
SendResult SendNull(const std::string& className, const SendOptions& options = {});

// WM_CLOSE.
SendResult SendClose(const std::string& className, const SendOptions& options = {});

// WM_USER + n carrying a record.
SendResult SendUserMessage(const std::string& className, uint32_t n, const void* data, size_t size,
                           const SendOptions& options = {});

} // namespace ipc
