#include "SlideTitleText.h"

#include "FolderUtils.h"
#include "OoxmlNames.h"
#include "TextGrid.h"
#include "Utf8Text.h"

using X = XmlDomHelper;

namespace {

void SetStyle(TextStyle& target, const TextStyle& style)
{
    target.fontName = style.fontName;
    target.size_pt = style.size_pt;
    target.red = style.red;
    target.green = style.green;
    target.blue = style.blue;
    target.bold = style.bold;
    target.italic = style.italic;
    target.underline = style.underline;
}

// Splits the text at line feeds, drops NUL bytes, and writes one paragraph per line, the
// last one also when it is empty. A carriage return that ends a line (CR LF line ends) is
// part of the line end: kept, it would show as a second line break in every paragraph.
void WriteLines(std::string_view text, const TextStyle& style, X::Node body, X::Node listStyle)
{
    X::Node insertionPoint = listStyle;
    std::string line;
    const auto endLine = [&] {
        X::Node paragraph = X::InsertElementAfter(body, insertionPoint, "a:p", ooxml::kDrawingMl);
        insertionPoint = paragraph;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        X::InsertElementAt(paragraph, 0, "a:endParaRPr", "");
        WriteStyledRun(paragraph, utf8text::Repair(line), style);
        line.clear();
    };
    for (const char c : text) {
        if (c == '\n')
            endLine();
        else if (c != '\0')
            line.push_back(c);
    }
    endLine();
}

} // namespace

void AddTitleWorker(SlideSpec& slide, const std::string& title, const TextStyle& style)
{
    slide.titleText = title;
    SetStyle(slide.titleStyle, style);
}

bool ImportFromTextWorker(SlideSpec& slide, const std::string& path, const TextStyle& style)
{
    const bool read = LoadTextFile(path, slide);
    SetStyle(slide.importStyle, style);
    return read;
}

void WriteImportedText(const SlideSpec& slide, XmlDocument& slideDocument)
{
    if (slide.importedText.empty())
        return;
    const TextBodyNodes nodes = FindTextBody(slideDocument);
    if (!nodes.listStyle)
        throw XmlDomError("the slide has no text box to write into");
    WriteLines(slide.importedText, slide.importStyle, nodes.body, nodes.listStyle);
}

void WriteTitle(const SlideSpec& slide, XmlDocument& slideDocument)
{
    if (slide.titleText.empty())
        return;
    const TextBodyNodes nodes = FindTextBody(slideDocument);
    if (!nodes.listStyle)
        throw XmlDomError("the slide has no text box to write into");
    X::Node paragraph = X::InsertElementAfter(nodes.body, nodes.listStyle, "a:p", ooxml::kDrawingMl);
    X::Node properties = X::InsertElementAt(paragraph, 0, "a:pPr", "");
    X::SetAttribute(properties, "algn", "ctr");
    X::Node run = X::InsertElementAt(paragraph, 1, "a:r", "");
    FillStyledRun(run, slide.titleText, slide.titleStyle);
}
