#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ado {

// Result codes carried by the data layer's one exception type.
enum : int32_t {
    kErrFail = static_cast<int32_t>(0x80004005),         // generic failure (engine errors)
    kErrFileNotFound = static_cast<int32_t>(0x80030002), // the database file does not exist
    kErrNotADatabase = static_cast<int32_t>(0x80040E4D), // the file is no database of ours
    kErrNoSuchColumn = static_cast<int32_t>(0x800A0CC1), // item not found in the collection
    kErrNoSuchTable = static_cast<int32_t>(0x80040E37),  // table does not exist
    kErrNoCurrentRow = static_cast<int32_t>(0x800A0BCD), // BOF or EOF, or the row was deleted
    kErrClosed = static_cast<int32_t>(0x800A0E78),       // operation not allowed when closed
    kErrBadArgument = static_cast<int32_t>(0x800A0BB9),  // arguments of the wrong type or out of range
    kErrConversion = static_cast<int32_t>(0x80020005),   // type mismatch
    kErrBusy = static_cast<int32_t>(0x80004005),
};

// Every failure of the data layer: a result code and the engine's message.
class Error : public std::runtime_error {
public:
    Error(int32_t code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int32_t Code() const { return m_code; }
    std::string Message() const { return what(); }

private:
    int32_t m_code;
};

} // namespace ado
