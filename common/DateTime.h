#pragma once
// A date and time of whole seconds in local time, with the text forms the system stores and the OLE date
// (days since 1899-12-30) where the system computes with it.
#ifndef Q_MOC_RUN // moc of Qt 6.4 cannot parse the C++20 library headers
#include <compare>
#endif
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;

    static DateTime FromParts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

    // Seconds since 1899-12-30 00:00:00 (the OLE epoch), counted in civil time.
    int64_t ToSerialSeconds() const;
    static DateTime FromSerialSeconds(int64_t seconds);

    double ToOleDate() const;
    // Rounds to the nearest second.
    static DateTime FromOleDate(double ole);

    DateTime AddSeconds(int64_t seconds) const { return FromSerialSeconds(ToSerialSeconds() + seconds); }
    // Seconds from this to other (other - this).
    int64_t SecondsTo(const DateTime& other) const { return other.ToSerialSeconds() - ToSerialSeconds(); }

    bool IsValid() const;
    int DayOfWeek() const; // 0 Sunday .. 6 Saturday

    // "YYYY-MM-DD HH:MM:SS", the database's stored form.
    std::string ToDbText() const;
    static std::optional<DateTime> FromDbText(const std::string& text);

    // The schedules' date text: the year as its decimal text, every other part as two digits,
    // "2009/03/05 08:00:00".
    std::string ToDateText() const;
    static std::optional<DateTime> FromDateText(const std::string& text);

    // The 14-digit key of the same six parts: "20090305080000".
    std::string ToKey14() const;
};

// The clock wherever time decides behaviour; tests drive a fake one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

class SystemClock : public Clock {
public:
    DateTime Now() const override;
    static const SystemClock& Instance();
};

class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime now = DateTime::FromParts(2026, 1, 1)) : m_now(now) {}
    DateTime Now() const override { return m_now; }
    void Set(DateTime now) { m_now = now; }
    void Advance(int64_t seconds) { m_now = m_now.AddSeconds(seconds); }

private:
    DateTime m_now;
};
