#include "ContentItem.h"

#include "TextRules.h"

namespace {

int Channel(const std::string& text, size_t from)
{
    if (from >= text.size())
        return 0;
    return static_cast<uint8_t>(LeadingDecimal(text.substr(from, 3)));
}

} // namespace

Rgb ParseColorText(const std::string& text) { return Rgb{Channel(text, 0), Channel(text, 3), Channel(text, 6)}; }
