/*
 * Funnels all three overloads into one copy-data send to the player's window class; the
 * CommandRecord overloads take the size and bytes from the record.
 */
#include "PlayerCommandSender.h"

#include "WindowClasses.h"

ipc::SendResult SendPlayerCommand(uint32_t code, size_t size, const void* record, const ipc::SendOptions& options)
{
    return ipc::SendCopyData(kPlayerWindowClass, code, record, size, 0, options);
}

ipc::SendResult SendPlayerCommand(uint32_t code, const CommandRecord& record, const ipc::SendOptions& options)
{
    return SendPlayerCommand(code, record.Size(), record.Data(), options);
}

ipc::SendResult SendPlayerCommand(const CommandRecord& record) { return SendPlayerCommand(record.Code(), record); }
