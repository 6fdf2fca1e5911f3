// A slide's free text: a grid of characters addressed by row and column, in which whole rows
// can be bullet lines; and the styled run that every text of a slide is written as.
#pragma once

#include "PresentationState.h"
#include "XmlDomHelper.h"

#include <string>
#include <vector>

// Stores one character at (row, column). A negative position is stored but never written.
void SetTextCell(SlideSpec& slide, const std::string& character, int column, int row, const TextStyle& style);

// True when every character of the text at (row, column ...) lies before kMaxGrid.
bool GridAccepts(const std::string& text, int column, int row);

// One SetTextCell per character of the UTF-8 text, at column, column + 1, ...
// False (nothing stored) when a cell would lie at or past PresentationState::kMaxGrid.
bool AddPptxTextWorker(SlideSpec& slide, const std::string& text, int column, int row, const TextStyle& style);

// Rows firstRow .. firstRow + lines - 1 become bullet rows; the style becomes the slide's
// bullet style. False (nothing changed) when a row would lie at or past kMaxGrid.
bool AddBulletListWorker(SlideSpec& slide, const std::vector<std::string>& lines, int firstRow, const TextStyle& style);

// Writes the grid's rows as paragraphs into the first text box of the loaded slide part.
void WriteTextGrid(const SlideSpec& slide, XmlDocument& slideDocument);

// Fills an empty "a:r" with the run properties of the style and the UTF-8 text.
void FillStyledRun(XmlDomHelper::Node run, const std::string& text, const TextStyle& style);

// Inserts a styled run as the first child of the paragraph.
void WriteStyledRun(XmlDomHelper::Node paragraph, const std::string& text, const TextStyle& style);

// "RRGGBB" of three components, each clamped to 0..255.
std::string ColourValue(int red, int green, int blue);

// The text body ("p:txBody") and its "a:lstStyle" of the first shape of the slide part.
struct TextBodyNodes {
    XmlDomHelper::Node body;
    XmlDomHelper::Node listStyle;
};
TextBodyNodes FindTextBody(XmlDocument& slideDocument);
