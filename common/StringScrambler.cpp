#include "StringScrambler.h"

#include <cstring>

namespace scrambler {

// The printable ASCII characters, and the same set in the order this suite scrambles to.
// Changing either table makes every stored address and settings file unreadable.
// No letter, digit or other name character scrambles to a blank, a quote, "=" or ";" (which a
// settings file line would trim, strip or split): those five stand for themselves.
const char kPlainAlphabet[kAlphabetSize + 1] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
const char kScrambledAlphabet[kAlphabetSize + 1] =
    " r\"O+p*'@]%~|\\R#4wkH/x.2Jvc;_=DnZU[KGy>hTmeN}Vj?<A$I90)utgb,{:-oM^XF`SE&izsW6L!P(d83C1lfB5Q7qYa";

std::string ScrambleString(const std::string& source, const char* from, const char* to)
{
    std::string out;
    out.reserve(source.size());
    for (char ch : source) {
        const char* hit = ch ? std::strchr(from, ch) : nullptr;
        out.push_back(hit ? to[hit - from] : ch);
    }
    return out;
}

std::optional<std::string> ScrambleText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxTextLength)
        return std::nullopt;
    return ScrambleString(text, kPlainAlphabet, kScrambledAlphabet);
}

std::optional<std::string> UnscrambleText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxTextLength)
        return std::nullopt;
    return ScrambleString(text, kScrambledAlphabet, kPlainAlphabet);
}

} // namespace scrambler
