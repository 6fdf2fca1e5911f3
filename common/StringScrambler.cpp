#include "StringScrambler.h"

#include <cstring>

namespace scrambler {

// The printable ASCII characters, and the same set in the order this suite scrambles to.
// Changing either table makes every stored address and settings file unreadable.
const char kPlainAlphabet[kAlphabetSize + 1] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
const char kScrambledAlphabet[kAlphabetSize + 1] = "VrWO+p*l@]%~|=R#4wkH/x.2Jvch_\\DnZU[KGy>;TmeN} j?<A$I90)utgb,{:-oM^XF`SE&izs\"6L!P(d83C1'fB5Q7qYa";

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
