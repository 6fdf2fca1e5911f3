/*
 * Keeps a slide's free text as a sparse map from row to TextRow, each holding cells keyed by
 * column or one bullet line, and writes it as DrawingML paragraphs into the slide's first text
 * box. rowCount and columnCount grow only for non-negative positions, so a negative position is
 * stored but never reached by the 0-based loops of WriteTextGrid. Every run, whether a cell or a
 * bullet line, is styled by FillStyledRun.
 */
#include "TextGrid.h"

#include "OoxmlNames.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstdio>

using X = XmlDomHelper;

namespace {

void StoreCellStyle(TextStyle& target, const TextStyle& style)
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

// Size in hundredths of a point, kept inside the range a text size may have (1 to 4000 pt).
std::string SizeValue(int size_pt)
{
    // Multiplied in long long so a huge size cannot overflow before clamping: 12 pt gives "1200",
    // 0 or less gives "100", and 5000 pt gives "400000".
    const long long hundredths = std::clamp<long long>(static_cast<long long>(size_pt) * 100, 100, 400000);
    return std::to_string(hundredths);
}

} // namespace

// The components are clamped first, so the result is always six hex digits: (255, 128, -5) gives
// "FF8000".
std::string ColourValue(int red, int green, int blue)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                  std::clamp(blue, 0, 255));
    return text;
}

void SetTextCell(SlideSpec& slide, const std::string& character, int column, int row, const TextStyle& style)
{
    auto rowIt = slide.rows.find(row);
    if (rowIt == slide.rows.end()) {
        TextRow newRow;
        newRow.row = row;
        rowIt = slide.rows.emplace(row, std::move(newRow)).first;
        // rowCount stays one past the highest non-negative row: a cell at row 3 makes it at least
        // 4, and rows 0 to 2 without entries are written as empty paragraphs.
        if (row >= 0)
            slide.rowCount = std::max(slide.rowCount, row + 1);
    }
    TextRow& textRow = rowIt->second;
    auto cellIt = textRow.cells.find(column);
    if (cellIt == textRow.cells.end()) {
        TextCell cell;
        cell.column = column;
        cellIt = textRow.cells.emplace(column, std::move(cell)).first;
        if (column >= 0)
            textRow.columnCount = std::max(textRow.columnCount, column + 1);
    }
    // A cell stored again at the same position is replaced, character and style.
    cellIt->second.character = character;
    StoreCellStyle(cellIt->second.style, style);
}

bool GridAccepts(const std::string& text, int column, int row)
{
    // Counts characters, not bytes, and sums in long long so a column near INT_MAX cannot wrap:
    // three characters at column 5 end at column 7, which must lie below kMaxGrid. Negative
    // positions pass.
    const long long count = static_cast<long long>(utf8text::SplitCharacters(text).size());
    return row < PresentationState::kMaxGrid &&
           static_cast<long long>(column) + count - 1 < PresentationState::kMaxGrid;
}

bool AddPptxTextWorker(SlideSpec& slide, const std::string& text, int column, int row, const TextStyle& style)
{
    // Checked before anything is stored, so a refused text leaves the slide unchanged.
    if (!GridAccepts(text, column, row))
        return false;
    const std::vector<std::string> characters = utf8text::SplitCharacters(text);
    for (size_t i = 0; i < characters.size(); ++i)
        SetTextCell(slide, characters[i], column + static_cast<int>(i), row, style);
    return true;
}

bool AddBulletListWorker(SlideSpec& slide, const std::vector<std::string>& lines, int firstRow, const TextStyle& style)
{
    // Summed in long long so the sum cannot overflow; an empty list skips the check and only
    // replaces the bullet style.
    const long long lastRow = static_cast<long long>(firstRow) + static_cast<long long>(lines.size()) - 1;
    if (!lines.empty() && lastRow >= PresentationState::kMaxGrid)
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int r = firstRow + static_cast<int>(i);
        auto it = slide.rows.find(r);
        if (it == slide.rows.end()) {
            TextRow newRow;
            newRow.row = r;
            it = slide.rows.emplace(r, std::move(newRow)).first;
            if (r >= 0)
                slide.rowCount = std::max(slide.rowCount, r + 1);
        }
        // A bullet line shares its TextRow with any cells. WriteTextGrid writes the bullet instead
        // of the cells while this text is non-empty, and an empty line leaves the row written as
        // characters.
        it->second.bulletText = lines[i];
    }
    // Each slide has one bullet style, so the last successful call sets it for every bullet row.
    StoreCellStyle(slide.bulletStyle, style);
    return true;
}

// Expects an empty run: "a:rPr" goes to index 0 and "a:t" to index 1. Inside the properties,
// "a:solidFill" is inserted first and both font elements are appended after it, so the order is
// solidFill, latin, cs.
void FillStyledRun(X::Node run, const std::string& text, const TextStyle& style)
{
    X::Node properties = X::InsertElementAt(run, 0, "a:rPr", "");
    X::SetAttribute(properties, "lang", "en-US");
    X::SetAttribute(properties, "dirty", "0");
    X::SetAttribute(properties, "sz", SizeValue(style.size_pt));
    X::SetAttribute(properties, "b", style.bold ? "1" : "0");
    X::SetAttribute(properties, "i", style.italic ? "1" : "0");
    X::SetAttribute(properties, "u", style.underline ? "sng" : "none");
    X::SetAttribute(properties, "smtClean", "0");
    X::Node fill = X::InsertElementAt(properties, 0, "a:solidFill", "");
    X::Node colour = X::InsertElementAt(fill, 0, "a:srgbClr", "");
    X::SetAttribute(colour, "val", ColourValue(style.red, style.green, style.blue));
    for (const char* name : {"a:latin", "a:cs"}) {
        X::Node font = X::InsertElementBefore(properties, X::Node(), name, "");
        X::SetAttribute(font, "typeface", style.fontName);
        X::SetAttribute(font, "pitchFamily", "20");
        X::SetAttribute(font, "charset", "0");
    }
    X::Node t = X::InsertElementAt(run, 1, "a:t", "");
    X::SetText(t, text);
}

void WriteStyledRun(X::Node paragraph, const std::string& text, const TextStyle& style)
{
    FillStyledRun(X::InsertElementAt(paragraph, 0, "a:r", ""), text, style);
}

TextBodyNodes FindTextBody(XmlDocument& slideDocument)
{
    // SelectChild returns the null node for a null parent, so a missing step anywhere leaves both
    // nodes null instead of failing.
    X::Node shape =
        X::SelectChild(X::SelectChild(X::SelectChild(X::DocumentElement(slideDocument), "p:cSld"), "p:spTree"), "p:sp");
    TextBodyNodes nodes;
    nodes.body = X::SelectChild(shape, "p:txBody");
    nodes.listStyle = X::SelectChild(nodes.body, "a:lstStyle");
    return nodes;
}

void WriteTextGrid(const SlideSpec& slide, XmlDocument& slideDocument)
{
    // Returns before looking for a text box, so a slide without text needs none.
    if (slide.rowCount <= 0)
        return;
    const TextBodyNodes nodes = FindTextBody(slideDocument);
    if (!nodes.listStyle)
        throw XmlDomError("the slide has no text box to write into");
    // Each paragraph goes after the previous one, starting right after "a:lstStyle", so the rows
    // come out in order ahead of any children that already follow it.
    X::Node insertionPoint = nodes.listStyle;
    for (int row = 0; row < slide.rowCount; ++row) {
        // The DrawingML URI is passed because the parent "p:txBody" has another prefix; taking the
        // parent's namespace would bind "a" to whatever "p" is bound to.
        X::Node paragraph = X::InsertElementAfter(nodes.body, insertionPoint, "a:p", ooxml::kDrawingMl);
        insertionPoint = paragraph;
        const auto rowIt = slide.rows.find(row);
        if (rowIt == slide.rows.end()) {
            X::InsertElementAt(paragraph, 0, "a:endParaRPr", "");
            continue;
        }
        const TextRow& textRow = rowIt->second;
        if (!textRow.bulletText.empty()) {
            X::Node properties = X::InsertElementAt(paragraph, 0, "a:pPr", "");
            X::SetAttribute(properties, "marL", "285750");
            X::SetAttribute(properties, "indent", "285750");
            X::Node bulletFont = X::InsertElementAt(properties, 0, "a:buFont", "");
            X::SetAttribute(bulletFont, "typeface", slide.bulletStyle.fontName);
            X::Node bulletChar = X::InsertElementAt(properties, 1, "a:buChar", "");
            X::SetAttributeWide(bulletChar, "char", u"\u2022");
            // The run goes after "a:pPr" at index 1, and the end properties go after it at index
            // 2.
            FillStyledRun(X::InsertElementAt(paragraph, 1, "a:r", ""), textRow.bulletText, slide.bulletStyle);
            X::Node end = X::InsertElementAt(paragraph, 2, "a:endParaRPr", "");
            X::SetAttribute(end, "lang", "en-US");
            X::SetAttribute(end, "dirty", "0");
            X::SetAttribute(end, "smtClean", "0");
            continue;
        }
        // One run per column up to this row's columnCount, so a character keeps its position even
        // after empty columns.
        for (int column = 0; column < textRow.columnCount; ++column) {
            X::Node run = X::InsertElementBefore(paragraph, X::Node(), "a:r", ""); // appended
            const auto cellIt = textRow.cells.find(column);
            if (cellIt != textRow.cells.end()) {
                FillStyledRun(run, cellIt->second.character, cellIt->second.style);
            } else {
                // A column with no cell becomes a run of one space with no size, colour or font.
                X::Node properties = X::InsertElementAt(run, 0, "a:rPr", "");
                X::SetAttribute(properties, "lang", "en-US");
                X::SetAttribute(properties, "dirty", "0");
                X::SetText(X::InsertElementAt(run, 1, "a:t", ""), " ");
            }
        }
    }
}
