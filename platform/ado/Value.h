#pragma once
#include "Error.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ado {

// A date type of the caller's. The layer stores a date as its "YYYY-MM-DD HH:MM:SS" text and reads it back
// from that text or from an OLE date number (days since 1899-12-30), which older files may hold.
template <typename T>
concept DateType = requires(const T& t, const std::string& text, double ole)
{
    {
        t.ToDbText()
        } -> std::convertible_to<std::string>;
    {
        T::FromDbText(text)
        } -> std::same_as<std::optional<T>>;
    {
        T::FromOleDate(ole)
        } -> std::same_as<T>;
};

// A column value: NULL, an integer, a real or a text. NULL stays distinct from the empty text.
// Booleans are integers (true when not 0); dates are "YYYY-MM-DD HH:MM:SS" texts.
class Value {
public:
    Value() = default; // NULL
    Value(std::nullptr_t) {}
    Value(int v) : m_v(static_cast<int64_t>(v)) {}
    Value(int64_t v) : m_v(v) {}
    Value(bool v) : m_v(static_cast<int64_t>(v ? 1 : 0)) {}
    Value(double v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}
    template <DateType T>
    Value(const T& t) : m_v(std::string(t.ToDbText()))
    {}

    // The writers' convention: an empty text is stored as NULL.
    static Value TextOrNull(const std::string& text) { return text.empty() ? Value() : Value(text); }

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool IsInteger() const { return std::holds_alternative<int64_t>(m_v); }
    bool IsReal() const { return std::holds_alternative<double>(m_v); }
    bool IsText() const { return std::holds_alternative<std::string>(m_v); }

    // Conversions raise Error(kErrConversion) where the value cannot convert; NULL does not convert.
    int64_t ToInt64() const;
    int32_t ToInt32() const { return static_cast<int32_t>(ToInt64()); }
    int16_t ToInt16() const { return static_cast<int16_t>(ToInt64()); }
    bool ToBool() const { return ToInt64() != 0; }
    double ToDouble() const;
    std::string ToText() const; // NULL gives the empty text
    template <DateType T>
    T ToDate() const;

    const std::variant<std::monostate, int64_t, double, std::string>& Raw() const { return m_v; }
    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, int64_t, double, std::string> m_v;
};

template <DateType T>
T Value::ToDate() const
{
    if (auto p = std::get_if<std::string>(&m_v)) {
        if (auto t = T::FromDbText(*p))
            return *t;
        throw Error(kErrConversion, "Type mismatch: '" + *p + "' is not a date");
    }
    if (auto p = std::get_if<double>(&m_v))
        return T::FromOleDate(*p);
    if (auto p = std::get_if<int64_t>(&m_v))
        return T::FromOleDate(static_cast<double>(*p));
    throw Error(kErrConversion, "Type mismatch: NULL is not a date");
}

} // namespace ado
