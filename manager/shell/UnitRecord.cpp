/*
 * Validates a display-unit record in a fixed order: length, magic, name, then address. The first
 * failure logs one line and gives nullopt. Both texts are NUL-ended fields of 260 bytes at fixed
 * offsets.
 */
#include "UnitRecord.h"

#include "TextRules.h"

#include <QtGlobal>

#include <arpa/inet.h>

namespace {

constexpr size_t kShortRecordSize = 880;
constexpr uint32_t kMagic = 0xBABEFACE;
constexpr size_t kNameOffset = 360;
constexpr size_t kAddressOffset = 620;
constexpr size_t kTextField = 260;

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    // Little-endian: bytes 01 02 03 04 give 0x04030201. The size check guarantees that bytes 0–3
    // exist.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// At most field-1 characters, up to the first NUL.
std::string ReadText(const std::vector<uint8_t>& b, size_t at)
{
    std::string s;
    // At most 259 characters. The address field ends at 620 + 259 = 879, inside the 880 bytes
    // already checked.
    for (size_t i = 0; i < kTextField - 1 && b[at + i] != 0; ++i)
        s.push_back(static_cast<char>(b[at + i]));
    return s;
}

} // namespace

bool IsDottedIPv4(const std::string& text)
{
    // Exactly four decimal numbers 0-255 joined by dots (inet_pton accepts nothing else).
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::optional<UnitRecord> ParseUnitRecord(const std::vector<uint8_t>& bytes, UnitRecordKind kind)
{
    if (bytes.size() < kShortRecordSize) {
        qWarning("unit record dropped: %zu bytes, %zu expected", bytes.size(), kShortRecordSize);
        return std::nullopt;
    }
    if (ReadU32(bytes, 0) != kMagic) {
        qWarning("unit record dropped: bad magic 0x%08x", ReadU32(bytes, 0));
        return std::nullopt;
    }
    UnitRecord r;
    r.name = ReadText(bytes, kNameOffset);
    if (r.name.empty()) {
        qWarning("unit record dropped: no unit name");
        return std::nullopt;
    }
    r.address = ReadText(bytes, kAddressOffset);
    // Only a removal with an empty address skips the test; a removal with a non-empty address that
    // is not dotted IPv4 is dropped.
    const bool mayBeEmpty = kind == UnitRecordKind::Remove && r.address.empty();
    if (!mayBeEmpty && !IsDottedIPv4(r.address)) {
        qWarning("unit record dropped: '%s' is no IPv4 address", PrintableText(r.address).c_str());
        return std::nullopt;
    }
    return r;
}
