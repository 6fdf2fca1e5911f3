#pragma once
// Sending a command record to the player: WM_COPYDATA to the window of class "VantrelClass" with the
// command code as the data word. The call returns after the player has handled the record; without a
// player window it returns at once with SendStatus::NoWindow and result 0.
#include "CommandRecord.h"
#include "MessageSender.h"

#include <cstdint>

ipc::SendResult SendPlayerCommand(uint32_t code, size_t size, const void* record, const ipc::SendOptions& options = {});
// The record's own size; the code is given separately, as a relay may send a copied record under
// another code than the one it holds.
ipc::SendResult SendPlayerCommand(uint32_t code, const CommandRecord& record, const ipc::SendOptions& options = {});
// The code the record holds.
ipc::SendResult SendPlayerCommand(const CommandRecord& record);
