/*
 * Holds the page rules that act on the wizard's parallel arrays. Adding a page appends one entry
 * to each array the mode uses, then renumbers. Deleting erases the same index from each array and
 * returns the row the list should select next. The file also covers typed numbers, colour text and
 * the text-file preview.
 */
#include "PptxWizardState.h"

#include <algorithm>
#include <cstdlib>

namespace pptxpages {

namespace {

// An index past the end is ignored, so arrays a mode never fills (imagePaths in the text modes)
// can be passed unchecked.
template <typename T>
void EraseAt(std::vector<T>& v, size_t i)
{
    if (i < v.size())
        v.erase(v.begin() + std::ptrdiff_t(i));
}

// The page-number entries are always 0, 1, ... in order.
void Renumber(PptxWizardState& s)
{
    for (size_t i = 0; i < s.pageNumbers.size(); ++i)
        s.pageNumbers[i] = std::to_string(i);
}

// Only the size varies: text pages use 25 and Image + Text titles use 30.
void AppendTextStyle(PptxWizardState& s, int size)
{
    s.fontNames.push_back(kDefaultFont);
    s.fontSizes.push_back(size);
    s.textColours.push_back(kDefaultTextColour);
    s.bold.push_back(0);
    s.italic.push_back(0);
    s.underline.push_back(0);
}

void EraseTextStyle(PptxWizardState& s, size_t i)
{
    EraseAt(s.fontNames, i);
    EraseAt(s.fontSizes, i);
    EraseAt(s.textColours, i);
    EraseAt(s.bold, i);
    EraseAt(s.italic, i);
    EraseAt(s.underline, i);
}

// The empty page-number entry pushed first gets its value from Renumber.
void AppendTextPage(PptxWizardState& s, const std::string& text)
{
    s.pageNumbers.push_back(std::string());
    s.pageTexts.push_back(text);
    s.delays.push_back(kDefaultDelay);
    AppendTextStyle(s, 25);
    s.backgrounds.push_back(0);
    s.left.push_back(0);
    s.top.push_back(0);
    Renumber(s);
}

// Selects the row above the deleted one. For example, deleting row 3 of 5 selects row 2, and
// deleting row 0 clamps to 0.
int RowAfterDelete(const PptxWizardState& s, int row)
{
    if (s.Empty())
        return -1;
    return std::clamp(row - 1, 0, int(s.PageCount()) - 1);
}

} // namespace

std::string DefaultTitle(int pageNumber) { return "Title:" + std::to_string(pageNumber); }

void AddPicture(PptxWizardState& s, PptxWizardMode mode, const std::string& path)
{
    s.pageNumbers.push_back(std::string());
    s.imagePaths.push_back(path);
    s.delays.push_back(kDefaultDelay);
    if (mode == PptxWizardMode::ImageAndText) {
        // Counted after the push, so the first picture gets "Title:1".
        s.pageTexts.push_back(DefaultTitle(int(s.imagePaths.size())));
        AppendTextStyle(s, 30);
    }
    Renumber(s);
}

int DeletePicture(PptxWizardState& s, PptxWizardMode mode, int row)
{
    // Bounded by imagePaths, the array this page fills.
    if (row < 0 || size_t(row) >= s.imagePaths.size())
        return -1;
    const size_t i = size_t(row);
    EraseAt(s.imagePaths, i);
    EraseAt(s.delays, i);
    EraseAt(s.pageNumbers, i);
    if (mode == PptxWizardMode::ImageAndText) {
        // A title the operator has not touched reads "Title:" and the page's old number; it follows
        // the page to its new number. Typed titles stay as typed.
        for (size_t k = i + 1; k < s.pageTexts.size(); ++k)
            if (s.pageTexts[k] == DefaultTitle(int(k) + 1))
                s.pageTexts[k] = DefaultTitle(int(k));
        // Erasing comes after renaming because the loop compares against old indices. For example,
        // with "Title:1", "Title:2", "Title:3", deleting row 0 renames the others to "Title:1" and
        // "Title:2" before the first is dropped.
        EraseAt(s.pageTexts, i);
        EraseTextStyle(s, i);
    }
    Renumber(s);
    return RowAfterDelete(s, row);
}

bool AddTextPage(PptxWizardState& s, const std::string& text)
{
    if (text.empty())
        return false;
    AppendTextPage(s, text);
    return true;
}

void AddTextFile(PptxWizardState& s, const std::string& path) { AppendTextPage(s, path); }

int DeleteTextPage(PptxWizardState& s, int row)
{
    if (row < 0 || size_t(row) >= s.PageCount())
        return -1;
    const size_t i = size_t(row);
    EraseAt(s.pageNumbers, i);
    EraseAt(s.pageTexts, i);
    EraseAt(s.delays, i);
    EraseTextStyle(s, i);
    EraseAt(s.backgrounds, i);
    EraseAt(s.left, i);
    EraseAt(s.top, i);
    Renumber(s);
    return RowAfterDelete(s, row);
}

int DeleteTextFile(PptxWizardState& s, int lastClickedRow)
{
    if (s.Empty())
        return -1;
    // For example, a last click on row 7 with 3 pages deletes row 2.
    return DeleteTextPage(s, std::clamp(lastClickedRow, 0, int(s.PageCount()) - 1));
}

// For example, "  -12ab" gives -12, "+5" gives 5, and "abc" gives 0.
int NumberValue(const std::string& text)
{
    size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t'))
        ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        negative = text[k++] == '-';
    long long value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        value = std::min<long long>(value * 10 + (text[k] - '0'), 2147483647LL);
    return int(negative ? -value : value);
}

std::string ColourText(ColourRef c)
{
    // For example, kDefaultTextColour gives "127,0,127".
    return std::to_string(RedOf(c)) + "," + std::to_string(GreenOf(c)) + "," + std::to_string(BlueOf(c));
}

namespace {

// Length of the UTF-8 sequence starting at s[k], or 0 when it is not valid (or cut at the end).
size_t Utf8Length(const std::string& s, size_t k)
{
    const auto b = static_cast<unsigned char>(s[k]);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A continuation byte or any other lead gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || k + n > s.size())
        return 0;
    for (size_t j = 1; j < n; ++j)
        if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80)
            return 0;
    return n;
}

} // namespace

std::string TextFilePreview(const std::string& fileBytes)
{
    std::string bytes;
    // The limit counts positions in fileBytes, so dropped zero bytes still use up the 1024.
    for (size_t k = 0; k < fileBytes.size() && k < kPreviewBytes; ++k)
        if (fileBytes[k] != '\0')
            bytes.push_back(fileBytes[k]);
    // UTF-8 throughout (a character cut by the limit is dropped): shown as it is.
    size_t k = 0;
    while (k < bytes.size()) {
        const size_t n = Utf8Length(bytes, k);
        if (n == 0)
            break;
        k += n;
    }
    // The scan stopped on a multi-byte lead byte fewer than 4 bytes before the end, and the file
    // is longer than the limit. Only then is the stop treated as a character cut by the limit
    // rather than as non-UTF-8 data.
    const bool cutAtEnd = k < bytes.size() && bytes.size() - k < 4 && fileBytes.size() > kPreviewBytes &&
                          (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0xC0;
    if (k == bytes.size() || cutAtEnd)
        return bytes.substr(0, k);
    // Any other bytes: one character each.
    std::string out;
    // Each byte is written as the UTF-8 form of the code point equal to its value. For example,
    // 0xE9 becomes 0xC3 0xA9.
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out.push_back(char(b));
        } else {
            out.push_back(char(0xC0 | b >> 6));
            out.push_back(char(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

} // namespace pptxpages
