// The presentation that a caller describes slide by slide, held until the package is built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Style of one piece of text. Only the import style's background fields are used, as the
// slide's background colour.
struct TextStyle {
    std::string fontName;
    int size_pt = 0;
    int backgroundRed = -1;
    int backgroundGreen = -1;
    int backgroundBlue = -1;
    int red = 0;
    int green = 0;
    int blue = 0;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
};

// One character of a slide's text grid.
struct TextCell {
    TextStyle style;
    int column = 0;
    std::string character; // one UTF-8 encoded character
};

// One row of the grid: characters by column, or a whole bullet line.
struct TextRow {
    int row = 0;
    std::map<int, TextCell> cells;
    int columnCount = 0;    // 1 + the highest column stored in 0 .. grid size - 1
    std::string bulletText; // non-empty: the row is one bullet paragraph
};

// Encoding of the last text file imported into a slide.
enum class TextKind : int { Narrow = 1, Wide = 2 }; // UTF-8 (no BOM), UTF-16 LE with BOM

struct SlideSpec {
    TextStyle importStyle;
    int index = -1;
    std::string presentationRelationshipId;
    std::string imagePath;
    int imageWidth = 300;
    int imageHeight = 376;
    std::string slidePartPath;
    int rowCount = 0;
    std::map<int, TextRow> rows;
    TextKind textKind = TextKind::Narrow;
    // Text of every imported file in import order, as UTF-8 bytes: UTF-16 files are converted
    // when read (their byte-order mark stays as U+FEFF), UTF-8 files are kept as read.
    std::string importedText;
    int delay_s = 10;
    std::string titleText;
    TextStyle titleStyle;
    TextStyle bulletStyle;
    int transition = -1;
};

struct DocumentProperties {
    std::string title;
    std::string creator;
    std::string subject;
    std::string keywords;
    std::string category;
    std::string contentStatus;
    std::string description;
};

class PresentationState {
public:
    static constexpr int kMaxSlides = 10000;
    static constexpr int kMaxGrid = 4096;

    PresentationState();

    // The one presentation of the process.
    static PresentationState& Instance();

    // Makes sure slide `slide` exists, appending default slides as needed. Returns null and
    // changes nothing when the number is below 0 or not below kMaxSlides.
    SlideSpec* GrowTo(int slide);

    // Removes every slide; flags, properties and the content-type table stay.
    void ClearSlides();

    // Content type of a lower-case picture extension; empty when the table has none.
    std::string ContentTypeFor(const std::string& extension) const;

    std::uint8_t kiosk = 0;
    std::uint8_t delaysSet = 0;
    DocumentProperties properties;
    std::map<std::string, std::string> extensionContentTypes;
    std::vector<SlideSpec> slides;

private:
    void InitExtensionContentTypes();
};
