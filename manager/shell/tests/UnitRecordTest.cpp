/*
 * Checks ParseUnitRecord on byte records built by Record: a four-byte little-endian tag, then a
 * name field at offset 360 and an address field at offset 620, each 260 bytes long, in 880 bytes
 * overall. A record is accepted only if it is at least that long, carries the expected tag, has a
 * non-empty name and a dotted four-part numeric address with each part from 0 to 255. A Remove
 * record may leave the address empty but may not give a host name.
 */
#include "UnitRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The buffer is zero-filled, so each field ends in a NUL unless the text fills all 260 bytes. A
// size below 880 gets only the tag, and a size below 4 gets nothing, which produces truncated
// records.
std::vector<uint8_t> Record(const std::string& name, const std::string& address, size_t size = 880,
                            uint32_t magic = 0xBABEFACE)
{
    std::vector<uint8_t> r(size, 0);
    for (int i = 0; i < 4 && size >= 4; ++i)
        r[i] = static_cast<uint8_t>(magic >> (8 * i));
    if (size >= 880) {
        std::memcpy(r.data() + 360, name.data(), std::min<size_t>(name.size(), 260));
        std::memcpy(r.data() + 620, address.data(), std::min<size_t>(address.size(), 260));
    }
    return r;
}

} // namespace

TEST(UnitRecord, ReadsNameAndAddress)
{
    auto u = ParseUnitRecord(Record("Lobby", "192.168.1.20"), UnitRecordKind::Register);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, "Lobby");
    EXPECT_EQ(u->address, "192.168.1.20");
    auto r = ParseUnitRecord(Record("Lobby", ""), UnitRecordKind::Remove);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Lobby");
    EXPECT_EQ(r->address, "");
    auto from = ParseUnitRecord(Record("Lobby", "192.168.1.20"), UnitRecordKind::Remove);
    ASSERT_TRUE(from);
    EXPECT_EQ(from->address, "192.168.1.20");
}

TEST(UnitRecord, UnterminatedNameIsCutTo259Characters)
{
    // 260 characters fill the field with no terminating NUL; the parser keeps at most 259 of them.
    auto rec = Record(std::string(260, 'x'), "10.0.0.1");
    auto u = ParseUnitRecord(rec, UnitRecordKind::Register);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name.size(), 259u);
}

TEST(UnitRecord, DropsMalformedRecords)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        UnitRecordKind kind;
    } cases[] = {
        {"short", Record("Lobby", "10.0.0.1", 879), UnitRecordKind::Register},
        {"empty", {}, UnitRecordKind::Remove},
        {"bad magic", Record("Lobby", "10.0.0.1", 880, 0xDEADBEEF), UnitRecordKind::Register},
        {"no name", Record("", "10.0.0.1"), UnitRecordKind::Register},
        {"host name", Record("Lobby", "lobby.local"), UnitRecordKind::Register},
        {"five parts", Record("Lobby", "1.2.3.4.5"), UnitRecordKind::Register},
        {"out of range", Record("Lobby", "1.2.3.256"), UnitRecordKind::Register},
        {"removal from a host name", Record("Lobby", "lobby.local"), UnitRecordKind::Remove},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseUnitRecord(c.bytes, c.kind)) << c.what;
}
