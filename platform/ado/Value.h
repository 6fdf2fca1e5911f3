#pragma once
#include "DateTime.h"
#include "Error.h"

#include <cstdint>
#include <string>
#include <variant>

namespace ado {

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
    Value(const DateTime& t) : m_v(t.ToDbText()) {}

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
    DateTime ToDate() const;

    const std::variant<std::monostate, int64_t, double, std::string>& Raw() const { return m_v; }
    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, int64_t, double, std::string> m_v;
};

} // namespace ado
