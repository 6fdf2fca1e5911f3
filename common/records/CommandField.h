#pragma once
// The offsets of the one 2348-byte record layout that every command record is a prefix of. An offset
// keeps its meaning across command codes; where a command puts a different value at an offset, the
// constant carries the names of each use. Integers are 32-bit little-endian; texts are NUL-terminated
// in fixed arrays and hold at most width-1 bytes.
#include <cstddef>

struct IntField {
    size_t offset;
};

struct TextField {
    size_t offset;
    size_t width;
};

namespace field {

inline constexpr IntField Magic{0};
inline constexpr IntField Command{4};
// 8: text and RSS text iQueX; TV iVideoInput; Flash the type code as a number.
inline constexpr IntField QueX{8};
inline constexpr IntField VideoInput{8};
inline constexpr IntField FlashKind{8};
// 12: text and RSS text iLang (0 scroll, 1 stay); TV iVideoStand.
inline constexpr IntField Lang{12};
inline constexpr IntField VideoStand{12};
inline constexpr IntField Reserved16{16};
inline constexpr IntField ZoneLeft{24};
inline constexpr IntField ZoneTop{28};
inline constexpr IntField ZoneRight{32};
inline constexpr IntField ZoneBottom{36};
// 40: 1 in image records and in the schedule, registration and unregistration network records.
inline constexpr IntField RecordFlag{40};
inline constexpr IntField TopMost{44};
inline constexpr IntField PartitionId{48};
// 52: a second value that the queue commands pass through.
inline constexpr IntField QueueValue{52};
inline constexpr IntField BgColor{56};
inline constexpr IntField FgColor{60};
inline constexpr IntField AutoCycle{64};
inline constexpr IntField OverlayDuration{68};
inline constexpr IntField Delay{72};
// 76-96: the sending moment of a schedule-uploaded record.
inline constexpr IntField SentYear{76};
inline constexpr IntField SentMonth{80};
inline constexpr IntField SentDay{84};
inline constexpr IntField SentHour{88};
inline constexpr IntField SentMinute{92};
inline constexpr IntField SentSecond{96};
// 100: image strFgPic; RSS text strCounterText (title prefix).
inline constexpr TextField Picture{100, 260};
inline constexpr TextField CounterText{100, 260};
// 360: background picture; the unit name of an unregistration.
inline constexpr TextField BgPic{360, 260};
inline constexpr TextField UnitName{360, 260};
// 620: the schedule name of a schedule-uploaded record; the unit's address of an unregistration.
inline constexpr TextField ScheduleName{620, 260};
inline constexpr TextField UnitAddress{620, 260};
inline constexpr TextField FontName{880, 32};
// 912: text bold; video play mode (reconnect flag of a network source).
inline constexpr IntField FontBold{912};
inline constexpr IntField VideoPlayMode{912};
inline constexpr IntField FontUnderline{920};
inline constexpr IntField VideoPlayValue{924};
inline constexpr IntField FontSize{928};
// 932: video strVideoFile; PowerPoint strWebSite; RSS feed header HTML; RSS text strTicketText.
inline constexpr TextField VideoPath{932, 260};
inline constexpr TextField FeedHeader{932, 260};
inline constexpr TextField TicketText{932, 260};
inline constexpr IntField AspectRatio{1192};
// 1196: text italic; video network port.
inline constexpr IntField FontItalic{1196};
inline constexpr IntField VideoPort{1196};
inline constexpr IntField Mute{1200};
// 1204: image effect; RSS feed and RSS text the item limit.
inline constexpr IntField ImageEffect{1204};
// 1208: image effect parameter 1; RSS text the text mode (iQueY).
inline constexpr IntField ImageEffect1{1208};
inline constexpr IntField RssTextMode{1208};
inline constexpr IntField ImageEffect2{1212};
inline constexpr IntField ImageEffect3{1216};
// 1220: text strText; clock strText; RSS text the feed address.
inline constexpr TextField Text{1220, 260};
inline constexpr TextField RssTextFeed{1220, 260};
inline constexpr IntField TextTopPos{1480};
inline constexpr IntField TextDirection{1484};
inline constexpr IntField TextBehavior{1488};
inline constexpr IntField TextScrollPixel{1492};
inline constexpr IntField OverlayFlag{1496};
inline constexpr IntField DigClockWeek{1500};
inline constexpr IntField DigClockTime{1504};
inline constexpr IntField DigClockYMD{1508};
inline constexpr IntField DigLeftPos{1512};
inline constexpr IntField DigTopPos{1516};
inline constexpr TextField WebSite{1556, 260};
inline constexpr IntField ScrollType{1816};
inline constexpr TextField DeviceSource{1820, 260};
inline constexpr IntField Channel{2080};
inline constexpr IntField TvCountryCode{2084};
inline constexpr TextField FlashSite{2088, 260};

} // namespace field
