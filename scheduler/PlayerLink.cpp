#include "PlayerLink.h"

#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerLink, "quillot.player", QtInfoMsg)

void WindowPlayerLink::Send(uint32_t code, const CommandRecord& record)
{
    const ipc::SendResult r = SendPlayerCommand(code, record);
    if (r.status == ipc::SendStatus::Failed)
        qCWarning(lcPlayerLink) << CommandName(code).c_str() << "not handled by the player:" << r.error.c_str();
}

bool WindowPlayerLink::Ready() const { return ipc::FindWindow(kPlayerWindowClass); }
