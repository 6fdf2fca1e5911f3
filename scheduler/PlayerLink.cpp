#include "PlayerLink.h"

#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerLink, "quillot.player", QtInfoMsg)
// The stop records of idle rounds, a dozen a round: apart so the other records' lines can be read.
Q_LOGGING_CATEGORY(lcPlayerStops, "quillot.player.stops", QtInfoMsg)

void WindowPlayerLink::Send(uint32_t code, const CommandRecord& record)
{
    ipc::SendOptions options;
    options.abandonFd = m_abandonFd;
    const ipc::SendResult r = SendPlayerCommand(code, record, options);
    const QLoggingCategory& lines = code == CMD_STOP_ZONE ? lcPlayerStops() : lcPlayerLink();
    qCDebug(lines) << CommandName(code).c_str() << "zone" << record.View().PartitionId()
                   << (r.status == ipc::SendStatus::Delivered   ? "handled"
                       : r.status == ipc::SendStatus::NoWindow  ? "sent to no player"
                       : r.status == ipc::SendStatus::Abandoned ? "given up: the scheduler closes"
                                                                : "failed");
    if (r.status == ipc::SendStatus::Failed)
        qCWarning(lcPlayerLink) << CommandName(code).c_str() << "not handled by the player:" << r.error.c_str();
}

bool WindowPlayerLink::Ready() const { return ipc::FindWindow(kPlayerWindowClass); }
