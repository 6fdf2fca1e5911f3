/*
 * Converts dates between civil parts, a count of seconds from 1899-12-30, OLE day numbers and
 * three text forms. Every calendar step runs through DaysFromCivil and CivilFromDays, which count
 * days from 1970-01-01. kOleEpochDays shifts that count to the OLE epoch, so AddSeconds, SecondsTo
 * and both OLE conversions pass through ToSerialSeconds and FromSerialSeconds. Parsed texts are
 * checked with IsValid, but FromParts and the arithmetic check nothing.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Worked example: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080, for a
    // result of 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// This value is negative, since 1899-12-30 lies 25569 days before 1970-01-01.
const int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

std::string Two(int v)
{
    // The last two characters of "00" followed by the decimal text.
    std::string s = "00" + std::to_string(v);
    // A one-digit value is zero-padded and a longer one keeps its last two digits: 5 gives "05",
    // 123 gives "23".
    return s.substr(s.size() - 2);
}

} // namespace

DateTime DateTime::FromParts(int y, int mo, int d, int h, int mi, int s)
{
    DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

int64_t DateTime::ToSerialSeconds() const
{
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpochDays;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSerialSeconds(int64_t seconds)
{
    // Division truncates toward zero, so a negative remainder is moved into the previous day:
    // -108000 becomes day -2 and 64800 seconds, which is 1899-12-28 18:00.
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t;
    CivilFromDays(days + kOleEpochDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

double DateTime::ToOleDate() const
{
    // OLE dates before the epoch carry a negative day and a positive fraction.
    const int64_t s = ToSerialSeconds();
    int64_t days = s / 86400;
    int64_t rest = s % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const double frac = static_cast<double>(rest) / 86400.0;
    // The same split gives 1899-12-28 18:00 as day -2 and fraction 0.75, so the result is -2.75.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

DateTime DateTime::FromOleDate(double ole)
{
    // The whole part counts days, the fraction counts forward within that day even for dates before
    // the epoch (-1.25 is 1899-12-29 06:00).
    const double days = std::trunc(ole);
    // llround can give 86400 for a fraction just below 1; FromSerialSeconds then carries it into
    // the next day.
    const int64_t secs = std::llround(std::fabs(ole - days) * 86400.0);
    return FromSerialSeconds(static_cast<int64_t>(days) * 86400 + secs);
}

bool DateTime::IsValid() const
{
    // Years run from 100 to 9999 only, and the day bound follows the month and leap year, so
    // 2023-02-29 fails.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

int DateTime::DayOfWeek() const
{
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The remainder of a negative count is negative, and adding 11 keeps the sum positive: day 0
    // gives 4, and day -1 (1969-12-31) gives 3, Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
}

std::string DateTime::ToDbText() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::FromDbText(const std::string& text)
{
    DateTime t;
    char sep1 = 0, sep2 = 0;
    // %c takes any one separator character, so "2009/03/05" reads like "2009-03-05"; n counts the
    // fields filled.
    int n = std::sscanf(text.c_str(), "%d%c%d%c%d %d:%d:%d", &t.year, &sep1, &t.month, &sep2, &t.day, &t.hour,
                        &t.minute, &t.second);
    // A date alone means midnight; a time cut off after the hour or minute (n of 6 or 7) is
    // rejected.
    if (n == 5) {
        t.hour = t.minute = t.second = 0;
    } else if (n != 8) {
        return std::nullopt;
    }
    if (!t.IsValid())
        return std::nullopt;
    return t;
}

std::string DateTime::ToDateText() const
{
    return std::to_string(year) + "/" + Two(month) + "/" + Two(day) + " " + Two(hour) + ":" + Two(minute) + ":" +
           Two(second);
}

std::optional<DateTime> DateTime::FromDateText(const std::string& text)
{
    DateTime t;
    // All six fields are needed, so a date without a time gives nothing here, unlike FromDbText.
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) != 6)
        return std::nullopt;
    if (!t.IsValid())
        return std::nullopt;
    return t;
}

std::string DateTime::ToKey14() const
{
    return std::to_string(year) + Two(month) + Two(day) + Two(hour) + Two(minute) + Two(second);
}

DateTime SystemClock::Now() const
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r uses the local time zone; tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets.
    localtime_r(&now, &tm);
    return DateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

const SystemClock& SystemClock::Instance()
{
    static const SystemClock clock;
    return clock;
}
