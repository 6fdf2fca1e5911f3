/*
 * Records go to the player's window through a PlayerSender thread, each send watching the
 * descriptor that gives it up. The player counts as ready while a window of its class exists.
 */
#include "PlayerLink.h"

#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "WindowClasses.h"

namespace {

ipc::SendResult SendToPlayerWindow(uint32_t code, const CommandRecord& record, int abandonFd)
{
    ipc::SendOptions options;
    options.abandonFd = abandonFd;
    return SendPlayerCommand(code, record, options);
}

} // namespace

WindowPlayerLink::WindowPlayerLink(int abandonOn) : m_sender(SendToPlayerWindow, abandonOn) {}

void WindowPlayerLink::Send(uint32_t code, const CommandRecord& record) { m_sender.Post(code, record); }

bool WindowPlayerLink::Ready() const { return ipc::FindWindow(kPlayerWindowClass); }
