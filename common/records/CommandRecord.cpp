/*
 * Implements the record buffer and its view with byte-by-byte little-endian encoding, so the bytes
 * do not depend on the host's byte order. Writers check bounds and throw before touching any byte,
 * while readers clamp and return 0 or the empty text instead.
 */
#include "CommandRecord.h"

#include "TextRules.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

int32_t CommandRecordView::Int(IntField f) const
{
    if (!Has(f))
        return 0;
    const uint8_t* p = m_data + f.offset;
    // E.g. bytes CE FA BE BA at the start give 0xBABEFACE.
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

std::string CommandRecordView::Text(TextField f) const
{
    if (f.offset >= m_size)
        return {};
    // A text field cut off by the record's end still yields the bytes that are present, although
    // Has reports that field as absent.
    const size_t width = std::min(f.width, m_size - f.offset);
    const auto* begin = reinterpret_cast<const char*>(m_data + f.offset);
    const void* nul = std::memchr(begin, 0, width);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : width;
    return std::string(begin, length);
}

ZoneRect CommandRecordView::Zone() const
{
    return {Int(field::ZoneLeft), Int(field::ZoneTop), Int(field::ZoneRight), Int(field::ZoneBottom)};
}

CommandRecord::CommandRecord(uint32_t code, size_t size) : m_bytes(size ? size : RecordSizeOf(code), 0)
{
    // Size 0 with an unknown code gives an empty buffer; fewer than 8 bytes cannot hold the magic
    // and the code.
    if (m_bytes.size() < 8)
        throw std::out_of_range("command record " + CommandName(code) + " without a size");
    SetUInt(field::Magic, CommandRecordMagic);
    SetUInt(field::Command, code);
}

void CommandRecord::SetInt(IntField f, int32_t value)
{
    if (f.offset + 4 > m_bytes.size())
        throw std::out_of_range("field at " + std::to_string(f.offset) + " outside a record of " +
                                std::to_string(m_bytes.size()) + " bytes");
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void CommandRecord::SetText(TextField f, const std::string& text)
{
    if (f.width == 0 || f.offset + f.width > m_bytes.size())
        throw std::out_of_range("text field at " + std::to_string(f.offset) + " outside a record of " +
                                std::to_string(m_bytes.size()) + " bytes");
    // Anything from an embedded NUL on is dropped first, since a reader stops there anyway; a
    // width of 32 keeps at most 31 bytes, so the last byte stays 0.
    const std::string cut = CutAtCharBoundary(text.substr(0, text.find('\0')), f.width - 1);
    // Zeroing the whole field first leaves no bytes of an earlier, longer text behind the new one.
    std::fill_n(m_bytes.begin() + static_cast<ptrdiff_t>(f.offset), f.width, uint8_t{0});
    std::copy(cut.begin(), cut.end(), m_bytes.begin() + static_cast<ptrdiff_t>(f.offset));
}

void CommandRecord::SetZone(const ZoneRect& rect, int32_t topMost, int32_t partitionId)
{
    SetInt(field::ZoneLeft, rect.left);
    SetInt(field::ZoneTop, rect.top);
    SetInt(field::ZoneRight, rect.right);
    SetInt(field::ZoneBottom, rect.bottom);
    SetInt(field::TopMost, topMost);
    SetInt(field::PartitionId, partitionId);
}
