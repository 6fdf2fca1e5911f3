#pragma once
// Conversion between the suite's UTF-8 texts and the 8-bit charsets that generated pages declare
// ("iso-8859-1", "gb2312", "big5", "iso-2022-jp", "euc-kr", "windows-874", ...), through iconv.
#include <memory>
#include <string>

// Encodes UTF-8 text into one charset. A character the charset cannot hold is written as a numeric
// character reference ("&#8364;"), so the page shows it whatever its charset; bytes that are not
// UTF-8 count as U+FFFD. A charset that iconv does not know gets ASCII with references for the rest.
class PageCharsetEncoder {
public:
    explicit PageCharsetEncoder(const std::string& charset);
    ~PageCharsetEncoder();
    PageCharsetEncoder(const PageCharsetEncoder&) = delete;
    PageCharsetEncoder& operator=(const PageCharsetEncoder&) = delete;

    // Whether iconv knows the charset (otherwise the ASCII fallback is used).
    bool Known() const;
    // One piece of text; a stateful charset (iso-2022-jp) is back in its initial state at the end.
    std::string Encode(const std::string& utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

namespace pagecharset {

// Decodes text in a charset into UTF-8; false when iconv does not know the charset or the text is not
// valid in it.
bool DecodeToUtf8(const std::string& bytes, const std::string& charset, std::string& utf8);

// The next code point of UTF-8 text at `pos` (advanced past it); an invalid byte gives U+FFFD and
// advances by one.
char32_t NextCodePoint(const std::string& utf8, size_t& pos);

} // namespace pagecharset
