#pragma once
// The presentation wizard's data and the rules of its pages, without widgets: one entry per page of
// the presentation in every array (entry i is slide i), what adding and deleting a page does to the
// arrays, and how the values typed on the pages are stored.
#include <cstdint>
#include <string>
#include <vector>

// The choice on the type page; the values are those the pages compare with.
enum class PptxWizardMode { ImageOnly = 0, TextOnly = 1, TextFromTextFile = 2, ImageAndText = 3 };

// A colour as the pages store it: red in the low byte, then green, then blue.
using ColourRef = uint32_t;
constexpr ColourRef MakeColourRef(int red, int green, int blue)
{
    return ColourRef(red & 0xFF) | ColourRef(green & 0xFF) << 8 | ColourRef(blue & 0xFF) << 16;
}
constexpr int RedOf(ColourRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColourRef c) { return int(c >> 8 & 0xFF); }
constexpr int BlueOf(ColourRef c) { return int(c >> 16 & 0xFF); }

// The text colour of a new page (purple, 127, 0, 127).
constexpr ColourRef kDefaultTextColour = 0x7F007F;
constexpr const char* kDefaultDelay = "10";
constexpr const char* kDefaultFont = "Arial";

struct PptxWizardState {
    std::vector<std::string> pageNumbers; // "0", "1", ...: their count is the number of pages
    std::vector<std::string> pageTexts;   // typed text, text file path or title, by mode
    std::vector<std::string> imagePaths;
    std::vector<std::string> delays; // seconds as typed
    std::vector<std::string> fontNames;
    std::vector<int> fontSizes;
    std::vector<ColourRef> textColours;
    std::vector<ColourRef> backgrounds;
    std::vector<int> bold, italic, underline;
    std::vector<int> left, top; // column and row of the text grid

    size_t PageCount() const { return pageNumbers.size(); }
    bool Empty() const { return pageNumbers.empty(); }
    void Clear() { *this = PptxWizardState(); }
};

namespace pptxpages {

// The picture page: a chosen picture becomes a page (with a default title and style in Image + Text).
void AddPicture(PptxWizardState& state, PptxWizardMode mode, const std::string& path);
// Removes the picture page of the row; the row to select afterwards, or -1 when nothing was removed
// or no page is left. In Image + Text a title still in its default form follows its page's new number;
// a typed title stays.
int DeletePicture(PptxWizardState& state, PptxWizardMode mode, int row);

// The text page: an empty text adds nothing (false).
bool AddTextPage(PptxWizardState& state, const std::string& text);
// The text-file page: the file's path is the page's text.
void AddTextFile(PptxWizardState& state, const std::string& path);
// Removes a text page (either kind) and its entries; the row to select afterwards, or -1 when nothing
// was removed or no page is left.
int DeleteTextPage(PptxWizardState& state, int row);
// The text-file page deletes the row last clicked, lowered to the last row.
int DeleteTextFile(PptxWizardState& state, int lastClickedRow);

// The decimal value of a typed number: its leading digits after an optional sign; anything else is 0.
int NumberValue(const std::string& text);
// "r,g,b" of a stored colour, as the lists show it.
std::string ColourText(ColourRef colour);
// The default title of the page with the 1-based number.
std::string DefaultTitle(int pageNumber);

// The preview of a text file: its first 1024 bytes, zero bytes left out; UTF-8 text is shown as such
// (a character cut at the end is dropped), other bytes one character each.
std::string TextFilePreview(const std::string& fileBytes);
constexpr size_t kPreviewBytes = 1024;

} // namespace pptxpages
