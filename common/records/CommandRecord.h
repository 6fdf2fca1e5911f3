#pragma once
// A command record: a zero-filled buffer of its code's size with explicit little-endian field writes,
// and a read-only view that never reads past the end of a field or of the record.
#include "CommandCodes.h"
#include "CommandField.h"

#include <cstdint>
#include <string>
#include <vector>

struct ZoneRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const ZoneRect&, const ZoneRect&) = default;
};

class CommandRecordView {
public:
    CommandRecordView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_data; }
    bool Has(IntField f) const { return f.offset + 4 <= m_size; }
    bool Has(TextField f) const { return f.offset + f.width <= m_size; }

    // A field beyond the end of the record reads as 0 or as the empty text.
    int32_t Int(IntField f) const;
    uint32_t UInt(IntField f) const { return static_cast<uint32_t>(Int(f)); }
    // The bytes up to the first NUL inside the field (the whole field when it holds none).
    std::string Text(TextField f) const;

    uint32_t Magic() const { return UInt(field::Magic); }
    uint32_t Code() const { return UInt(field::Command); }
    ZoneRect Zone() const;
    int32_t PartitionId() const { return Int(field::PartitionId); }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class CommandRecord {
public:
    // A record of `size` zero bytes with the magic and the code set; size 0 takes the code's size.
    explicit CommandRecord(uint32_t code, size_t size = 0);

    uint32_t Code() const { return View().Code(); }
    size_t Size() const { return m_bytes.size(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    CommandRecordView View() const { return {m_bytes.data(), m_bytes.size()}; }

    // Writing a field that does not lie inside the record is a programming error: it throws
    // std::out_of_range and changes nothing.
    void SetInt(IntField f, int32_t value);
    void SetUInt(IntField f, uint32_t value) { SetInt(f, static_cast<int32_t>(value)); }
    // Copies at most width-1 bytes, cut at a character boundary; the rest of the field is zero.
    void SetText(TextField f, const std::string& text);
    void SetZone(const ZoneRect& rect, int32_t topMost, int32_t partitionId);

private:
    std::vector<uint8_t> m_bytes;
};
