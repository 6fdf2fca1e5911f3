/*
 * Turns the wizard's per-page data into an ordered list of call records that can be printed as
 * C-like text or replayed on any PresentationLibrary. buildCalls reads the PptxWizardState vectors
 * by page index for the chosen mode, and PlayCalls replays the records in order. PelodexLibrary
 * forwards each replayed call to the exported C function of the same name. SplitLines breaks a
 * text page into rows, and PackagePath fixes the save name. Fn has no CreatePptx, so writing the
 * package is a separate call on the library after the list has been played.
 */
#include "PresentationCalls.h"

#include "Pelodex.h"

#include <algorithm>
#include <cctype>

// Each wrapper passes its std::string arguments as c_str(), so the pointers are only valid while
// the exported call runs.
void PelodexLibrary::Reset() { ::Reset(); }
void PelodexLibrary::AddImage(int slide, const std::string& imagePath) { ::AddImage(slide, imagePath.c_str()); }
void PelodexLibrary::AddPptxText(int slide, const std::string& text, int column, int row, const std::string& fontName,
                                 int size, int red, int green, int blue, int bold, int italic, int underline)
{
    ::AddPptxText(slide, text.c_str(), column, row, fontName.c_str(), size, red, green, blue, bold, italic, underline);
}
void PelodexLibrary::AddTitle(int slide, const std::string& title, const std::string& fontName, int size, int red,
                              int green, int blue, int bold, int italic, int underline)
{
    ::AddTitle(slide, title.c_str(), fontName.c_str(), size, red, green, blue, bold, italic, underline);
}
void PelodexLibrary::ImportFromText(int slide, const std::string& textFilePath, const std::string& fontName, int size,
                                    int red, int green, int blue, int bold, int italic, int underline)
{
    ::ImportFromText(slide, textFilePath.c_str(), fontName.c_str(), size, red, green, blue, bold, italic, underline);
}
void PelodexLibrary::SetBgColor(int slide, int red, int green, int blue) { ::SetBgColor(slide, red, green, blue); }
void PelodexLibrary::SetSlideDelay(int slide, int seconds) { ::SetSlideDelay(slide, seconds); }
void PelodexLibrary::CreatePptx(const std::string& destinationPath) { ::CreatePptx(destinationPath.c_str()); }

namespace {

// Wraps the text in double quotes, writes CR and LF as \r and \n, and puts a backslash before a
// quote or backslash; e.g. a"b gives "a\"b". Other control characters pass through unchanged.
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Puts ", " before every value so the result can follow a first argument: {2, 1} gives ", 2, 1",
// and an empty list gives "".
std::string Ints(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += ", " + std::to_string(v);
    return out;
}

// A bounds-checked read: an index past the end yields the fallback, a value-initialised T by
// default. A state vector shorter than the page count then gives 0 or an empty string instead of
// reading out of range.
template <typename T>
T At(const std::vector<T>& v, size_t i, T fallback = T())
{
    return i < v.size() ? v[i] : fallback;
}

// Turns any nonzero flag into 1 and a missing one into 0; a bold stored as 7 plays as 1.
int Flag(const std::vector<int>& v, size_t i) { return At(v, i) != 0 ? 1 : 0; }

// A call that takes a text style: the page's font, size, colour and flags.
PresentationCall Styled(PresentationCall::Fn fn, int slide, const std::string& text, const PptxWizardState& s, size_t i)
{
    // Every style field is read through At with page index i, so a page with no entry gets an
    // empty font name, size 0 and the colour parts of a default ColourRef.
    PresentationCall c;
    c.fn = fn;
    c.slide = slide;
    c.text = text;
    c.fontName = At(s.fontNames, i);
    c.size = At(s.fontSizes, i);
    const ColourRef colour = At(s.textColours, i);
    c.red = RedOf(colour);
    c.green = GreenOf(colour);
    c.blue = BlueOf(colour);
    c.bold = Flag(s.bold, i);
    c.italic = Flag(s.italic, i);
    c.underline = Flag(s.underline, i);
    return c;
}

// Only fn and slide are set; every other field keeps its default, which ToString and PlayOn read
// only for the functions that take it.
PresentationCall Simple(PresentationCall::Fn fn, int slide)
{
    PresentationCall c;
    c.fn = fn;
    c.slide = slide;
    return c;
}

} // namespace

std::string PresentationCall::ToString() const
{
    // Built for every fn, even those that do not print it: the quoted font name, then size, red,
    // green, blue, bold, italic and underline, e.g. , "Arial", 25, 127, 0, 127, 0, 0, 0.
    const std::string style = ", " + Quoted(fontName) + Ints({size, red, green, blue, bold, italic, underline});
    switch (fn) {
    case Fn::Reset: return "Reset()";
    case Fn::AddImage: return "AddImage(" + std::to_string(slide) + ", " + Quoted(text) + ")";
    case Fn::AddPptxText:
        // Column and row are printed before the style, in the same order as AddPptxText's
        // parameters.
        return "AddPptxText(" + std::to_string(slide) + ", " + Quoted(text) + Ints({column, row}) + style + ")";
    case Fn::AddTitle: return "AddTitle(" + std::to_string(slide) + ", " + Quoted(text) + style + ")";
    case Fn::ImportFromText: return "ImportFromText(" + std::to_string(slide) + ", " + Quoted(text) + style + ")";
    case Fn::SetBgColor: return "SetBgColor(" + std::to_string(slide) + Ints({red, green, blue}) + ")";
    case Fn::SetSlideDelay: return "SetSlideDelay(" + std::to_string(slide) + Ints({seconds}) + ")";
    }
    // Reached only when fn holds a value outside the listed enumerators.
    return {};
}

// Each case passes the fields in the library's parameter order. A fn outside the listed cases
// calls nothing.
void PresentationCall::PlayOn(PresentationLibrary& lib) const
{
    switch (fn) {
    case Fn::Reset: lib.Reset(); break;
    case Fn::AddImage: lib.AddImage(slide, text); break;
    case Fn::AddPptxText:
        lib.AddPptxText(slide, text, column, row, fontName, size, red, green, blue, bold, italic, underline);
        break;
    case Fn::AddTitle: lib.AddTitle(slide, text, fontName, size, red, green, blue, bold, italic, underline); break;
    case Fn::ImportFromText:
        lib.ImportFromText(slide, text, fontName, size, red, green, blue, bold, italic, underline);
        break;
    case Fn::SetBgColor: lib.SetBgColor(slide, red, green, blue); break;
    case Fn::SetSlideDelay: lib.SetSlideDelay(slide, seconds); break;
    }
}

std::vector<PresentationCall> buildCalls(PptxWizardMode mode, const PptxWizardState& s)
{
    using Fn = PresentationCall::Fn;
    std::vector<PresentationCall> calls;
    // With no pages the list stays empty and does not even contain Reset.
    if (s.Empty())
        return calls;
    calls.push_back(Simple(Fn::Reset, 0));
    // ImageOnly counts pictures; every other mode counts page texts. ImageAndText therefore reads
    // imagePaths through At.
    const size_t n = mode == PptxWizardMode::ImageOnly ? s.imagePaths.size() : s.pageTexts.size();
    for (size_t i = 0; i < n; ++i) {
        // Slides are numbered from 0, in page order.
        const int slide = int(i);
        switch (mode) {
        case PptxWizardMode::ImageOnly: {
            PresentationCall image = Simple(Fn::AddImage, slide);
            // Indexing directly is in range here, because in this mode n is imagePaths.size().
            image.text = s.imagePaths[i];
            calls.push_back(image);
            break;
        }
        case PptxWizardMode::TextOnly: {
            const std::vector<std::string> lines = SplitLines(s.pageTexts[i]);
            const int left = At(s.left, i), top = At(s.top, i);
            // One line: the whole text as typed, at the page's position.
            const std::vector<std::string> parts = lines.size() > 1 ? lines : std::vector<std::string>{s.pageTexts[i]};
            for (size_t j = 0; j < parts.size(); ++j) {
                PresentationCall text = Styled(Fn::AddPptxText, slide, parts[j], s, i);
                text.column = left;
                // Every line keeps the page's left column and moves down one row: a top of 1 with
                // two lines gives rows 1 and 2.
                text.row = top + int(j);
                calls.push_back(text);
            }
            break;
        }
        case PptxWizardMode::TextFromTextFile:
            // For this mode the page text is the path of the text file to import.
            calls.push_back(Styled(Fn::ImportFromText, slide, s.pageTexts[i], s, i));
            break;
        case PptxWizardMode::ImageAndText: {
            PresentationCall image = Simple(Fn::AddImage, slide);
            // Read through At because n counts titles; a title with no picture gets an empty path.
            image.text = At(s.imagePaths, i);
            calls.push_back(image);
            calls.push_back(Styled(Fn::AddTitle, slide, s.pageTexts[i], s, i));
            break;
        }
        }
        // Only the two text modes set a background; the image modes emit no SetBgColor.
        if (mode == PptxWizardMode::TextOnly || mode == PptxWizardMode::TextFromTextFile) {
            PresentationCall bg = Simple(Fn::SetBgColor, slide);
            const ColourRef colour = At(s.backgrounds, i);
            bg.red = RedOf(colour);
            bg.green = GreenOf(colour);
            bg.blue = BlueOf(colour);
            calls.push_back(bg);
        }
        PresentationCall delay = Simple(Fn::SetSlideDelay, slide);
        // The typed delay is parsed by NumberValue, so "" plays as 0 and "4px" plays as 4.
        delay.seconds = pptxpages::NumberValue(At(s.delays, i));
        calls.push_back(delay);
    }
    return calls;
}

void PlayCalls(const std::vector<PresentationCall>& calls, PresentationLibrary& library)
{
    for (const PresentationCall& c : calls)
        c.PlayOn(library);
}

// Each character is appended before the test, so a line keeps its CR, and the ++k skips the LF.
// lineJustEnded stops a text ending in CR LF from adding an empty last line: "a\r\nb\r\n" gives
// {"a\r", "b\r"}. An empty text leaves the flag false and gives one empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    bool lineJustEnded = false;
    for (size_t k = 0; k < text.size(); ++k) {
        line.push_back(text[k]);
        lineJustEnded = false;
        // A lone CR or a lone LF does not cut; only the pair does.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++k;
            lineJustEnded = true;
        }
    }
    if (!lineJustEnded)
        lines.push_back(line);
    return lines;
}

std::string PackagePath(const std::string& chosen)
{
    constexpr const char* kExtension = ".pptx";
    // Compares the last five characters, the length of ".pptx". A shorter name gets an empty tail
    // and so always has the extension added: "x" gives "x.pptx".
    std::string tail = chosen.size() >= 5 ? chosen.substr(chosen.size() - 5) : std::string();
    // Only the copy used for comparing is lowered, so "/d/show.PPTX" is returned with its case
    // unchanged.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == kExtension ? chosen : chosen + kExtension;
}
