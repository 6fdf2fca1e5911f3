#include "PlayerCommandSender.h"

#include "WindowClasses.h"

ipc::SendResult SendPlayerCommand(uint32_t code, size_t size, const void* record)
{
    return ipc::SendCopyData(kPlayerWindowClass, code, record, size);
}

ipc::SendResult SendPlayerCommand(uint32_t code, const CommandRecord& record)
{
    return SendPlayerCommand(code, record.Size(), record.Data());
}

ipc::SendResult SendPlayerCommand(const CommandRecord& record) { return SendPlayerCommand(record.Code(), record); }
