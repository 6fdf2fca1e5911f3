/*
 * Converts the Value variant between integer, real and text; the narrower conversions and ToBool
 * in the header all go through ToInt64, so they share its rules for texts and NULL.
 */
#include "Value.h"

#include <cmath>
#include <cstdlib>

namespace ado {

int64_t Value::ToInt64() const
{
    if (auto p = std::get_if<int64_t>(&m_v))
        return *p;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto p = std::get_if<double>(&m_v))
        return static_cast<int64_t>(std::llround(*p));
    if (auto p = std::get_if<std::string>(&m_v)) {
        // Texts convert when they are a whole number (with blanks around), as the original variant
        // conversion did; "True"/"False" convert as booleans.
        const std::string& s = *p;
        // "True" reads as -1, so ToBool is true and ToInt16 gives -1.
        if (s == "True" || s == "true")
            return -1;
        if (s == "False" || s == "false")
            return 0;
        char* end = nullptr;
        errno = 0;
        // strtoll skips leading blanks and the loop below skips trailing ones, so " 42 " gives 42;
        // "42x" stops at 'x' and throws, and an out-of-range number sets errno and throws.
        const long long v = std::strtoll(s.c_str(), &end, 10);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        // For the empty text strtoll consumes nothing and end points at the terminator, so the
        // explicit empty check is what rejects it.
        if (!s.empty() && end && *end == '\0' && errno == 0)
            return v;
        throw Error(kErrConversion, "Type mismatch: '" + s + "' is not a number");
    }
    throw Error(kErrConversion, "Type mismatch: NULL is not a number");
}

double Value::ToDouble() const
{
    if (auto p = std::get_if<double>(&m_v))
        return *p;
    if (auto p = std::get_if<int64_t>(&m_v))
        return static_cast<double>(*p);
    if (auto p = std::get_if<std::string>(&m_v)) {
        char* end = nullptr;
        // strtod skips leading blanks but no trailing blanks are allowed here, so "1.5" converts
        // and "1.5 " throws.
        const double v = std::strtod(p->c_str(), &end);
        if (!p->empty() && end && *end == '\0')
            return v;
        throw Error(kErrConversion, "Type mismatch: '" + *p + "' is not a number");
    }
    throw Error(kErrConversion, "Type mismatch: NULL is not a number");
}

std::string Value::ToText() const
{
    if (auto p = std::get_if<std::string>(&m_v))
        return *p;
    if (auto p = std::get_if<int64_t>(&m_v))
        return std::to_string(*p);
    if (auto p = std::get_if<double>(&m_v)) {
        char buf[64];
        // %.15g keeps up to 15 significant digits without trailing zeros: 0.1 gives "0.1" and 1e20
        // gives "1e+20".
        std::snprintf(buf, sizeof buf, "%.15g", *p);
        return buf;
    }
    return {};
}

} // namespace ado
