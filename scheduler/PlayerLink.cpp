#include "PlayerLink.h"

#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

#include <chrono>
#include <thread>

Q_LOGGING_CATEGORY(lcPlayerLink, "quillot.player", QtInfoMsg)
// The stop records of idle rounds, a dozen a round: apart so the other records' lines can be read.
Q_LOGGING_CATEGORY(lcPlayerStops, "quillot.player.stops", QtInfoMsg)

void WindowPlayerLink::Send(uint32_t code, const CommandRecord& record)
{
    const ipc::SendResult r = SendPlayerCommand(code, record);
    const QLoggingCategory& lines = code == CMD_STOP_ZONE ? lcPlayerStops() : lcPlayerLink();
    qCDebug(lines) << CommandName(code).c_str() << "zone" << record.View().PartitionId()
                   << (r.status == ipc::SendStatus::Delivered  ? "handled"
                       : r.status == ipc::SendStatus::NoWindow ? "sent to no player"
                                                               : "failed");
    if (r.status == ipc::SendStatus::Failed)
        qCWarning(lcPlayerLink) << CommandName(code).c_str() << "not handled by the player:" << r.error.c_str();
}

bool WindowPlayerLink::Ready() const { return ipc::FindWindow(kPlayerWindowClass); }

bool WindowPlayerLink::Close()
{
    const ipc::SendResult r = ipc::SendClose(kPlayerWindowClass);
    if (r.status == ipc::SendStatus::NoWindow)
        return true;
    // The player closes its zones and its window after it has answered.
    for (int waited_ms = 0; waited_ms < kCloseWait_ms; waited_ms += 100) {
        if (!ipc::FindWindow(kPlayerWindowClass))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !ipc::FindWindow(kPlayerWindowClass);
}
