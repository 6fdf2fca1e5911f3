// The thirteen exported functions. Each works on the one presentation of the process and
// never lets an exception out.
#include "Pelodex.h"

#include "FolderUtils.h"
#include "ImageSize.h"
#include "PackageBuilder.h"
#include "PackageSettings.h"
#include "PptxPackage.h"
#include "PresentationState.h"
#include "SlideTitleText.h"
#include "TextGrid.h"
#include "ZipArchive.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every export reaches the same process-wide presentation through this, and nothing here locks it.
PresentationState& State() { return PresentationState::Instance(); }

// A null pointer reads as the empty string, so optional texts never dereference null through this
// helper.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The background fields keep their -1 defaults, so a style built here never carries a background.
TextStyle Style(const char* fontName, int size, int red, int green, int blue, int bold, int italic, int underline)
{
    TextStyle style;
    style.fontName = Text(fontName);
    style.size_pt = size;
    style.red = red;
    style.green = green;
    style.blue = blue;
    // Only the low byte of each flag is kept: 0x101 becomes 1, while 0x100 becomes 0 and so counts
    // as off.
    style.bold = static_cast<std::uint8_t>(bold & 0xFF);
    style.italic = static_cast<std::uint8_t>(italic & 0xFF);
    style.underline = static_cast<std::uint8_t>(underline & 0xFF);
    return style;
}

// Runs an export body; an exception (out of memory, mostly) becomes an error code.
template <typename Body>
int Guarded(Body body, int onFailure = PELODEX_E_ARGUMENT) noexcept
{
    // onFailure defaults to an argument error; CreatePptx and ExtractImages pass their own codes,
    // so a thrown build or read failure is reported as such.
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

// The slide, grown into the list; null for a refused slide number (nothing changes then).
SlideSpec* Slide(int slide) { return State().GrowTo(slide); }

} // namespace

extern "C" {

PELODEX_API int AddImage(int slide, const char* imagePath)
{
    return Guarded([&] {
        // An empty or null path is refused before the slide list grows.
        if (!imagePath || !*imagePath)
            return PELODEX_E_ARGUMENT;
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        slideSpec->imagePath = imagePath;
        // The path is stored even when the size cannot be read, so the slide keeps its default 300
        // by 376 proportions and the call returns the warning code.
        return ReadImageSize(*slideSpec) ? PELODEX_OK : PELODEX_W_INCOMPLETE;
    });
}

PELODEX_API int AddPptxText(int slide, const char* text, int column, int row, const char* fontName, int size, int red,
                            int green, int blue, int bold, int italic, int underline)
{
    return Guarded([&] {
        const std::string characters = Text(text);
        // Checked before the slide list grows, so that a refused call changes nothing.
        if (!GridAccepts(characters, column, row))
            return PELODEX_E_ARGUMENT;
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        AddPptxTextWorker(*slideSpec, characters, column, row,
                          Style(fontName, size, red, green, blue, bold, italic, underline));
        return PELODEX_OK;
    });
}

PELODEX_API int AddTitle(int slide, const char* title, const char* fontName, int size, int red, int green, int blue,
                         int bold, int italic, int underline)
{
    return Guarded([&] {
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        AddTitleWorker(*slideSpec, Text(title), Style(fontName, size, red, green, blue, bold, italic, underline));
        return PELODEX_OK;
    });
}

PELODEX_API int AddBulletList(int slide, int count, const char* const* lines, int firstRow, const char* fontName,
                              int size, int red, int green, int blue, int bold, int italic, int underline)
{
    return Guarded([&] {
        // A count of zero or below reads no lines, so lines may be null in that case.
        if (count > 0 && !lines)
            return PELODEX_E_ARGUMENT;
        if (count > PresentationState::kMaxGrid)
            return PELODEX_E_ARGUMENT;
        // The slide range is tested here, before anything grows, so the Slide call below cannot
        // return null.
        if (slide < 0 || slide >= PresentationState::kMaxSlides)
            return PELODEX_E_ARGUMENT;
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(Text(lines[i]));
        // The sum is taken in long long so that a firstRow near INT_MAX cannot overflow. For
        // example, firstRow 4090 with count 7 gives 4096, which lies past the grid and is refused.
        const long long lastRow = static_cast<long long>(firstRow) + count - 1;
        if (count > 0 && lastRow >= PresentationState::kMaxGrid)
            return PELODEX_E_ARGUMENT;
        SlideSpec* slideSpec = Slide(slide);
        // A false result from the worker becomes an argument error, but by then the slide list has
        // already been grown.
        return AddBulletListWorker(*slideSpec, texts, firstRow,
                                   Style(fontName, size, red, green, blue, bold, italic, underline))
                   ? PELODEX_OK
                   : PELODEX_E_ARGUMENT;
    });
}

PELODEX_API int ImportFromText(int slide, const char* textFilePath, const char* fontName, int size, int red, int green,
                               int blue, int bold, int italic, int underline)
{
    return Guarded([&] {
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        // The worker sets the style even when the file cannot be read, so a file error still
        // changes the slide.
        const bool read = ImportFromTextWorker(*slideSpec, Text(textFilePath),
                                               Style(fontName, size, red, green, blue, bold, italic, underline));
        return read ? PELODEX_OK : PELODEX_E_FILE;
    });
}

PELODEX_API int SetBgColor(int slide, int red, int green, int blue)
{
    return Guarded([&] {
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        // The background is kept in the import style's background fields, and the background is
        // written only when all three components differ from -1.
        slideSpec->importStyle.backgroundRed = red;
        slideSpec->importStyle.backgroundGreen = green;
        slideSpec->importStyle.backgroundBlue = blue;
        return PELODEX_OK;
    });
}

PELODEX_API int SetSlideDelay(int slide, int seconds)
{
    return Guarded([&] {
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        // Seconds are not range-checked here; AdvanceTime_ms clamps them when the slide is
        // written.
        slideSpec->delay_s = seconds;
        // delaysSet is process-wide and ClearSlides leaves it set, so every later package advances
        // by itself.
        State().delaysSet = 1;
        return PELODEX_OK;
    });
}

PELODEX_API int AddAnimation(int slide, int transition)
{
    return Guarded([&] {
        SlideSpec* slideSpec = Slide(slide);
        if (!slideSpec)
            return PELODEX_E_ARGUMENT;
        // The code is stored unchecked; codes outside 1 to 57 produce no effect element when the
        // slide is written.
        slideSpec->transition = transition;
        return PELODEX_OK;
    });
}

PELODEX_API int DisableClicks(int flag)
{
    return Guarded([&] {
        // Only the low byte counts, so 256 turns kiosk mode off.
        State().kiosk = static_cast<std::uint8_t>(flag & 0xFF);
        return PELODEX_OK;
    });
}

PELODEX_API int PptxProperties(const char* title, const char* creator, const char* subject, const char* keywords,
                               const char* category, const char* contentStatus, const char* description)
{
    return Guarded([&] {
        PptxPropertiesWorker(State(), Text(title), Text(creator), Text(subject), Text(keywords), Text(category),
                             Text(contentStatus), Text(description));
        return PELODEX_OK;
    });
}

PELODEX_API int CreatePptx(const char* destinationPath)
{
    // Any exception during the build becomes PELODEX_E_BUILD instead of the argument default.
    int result = Guarded(
        [&] {
            if (!destinationPath || !*destinationPath)
                return PELODEX_E_ARGUMENT;
            // Each call uses a fresh package built on the built-in template.
            PptxPackage package;
            const BuildReport report = BuildPptx(State(), package, destinationPath);
            // Pictures that were left out turn success into the warning code.
            return report.picturesLeftOut ? PELODEX_W_INCOMPLETE : PELODEX_OK;
        },
        PELODEX_E_BUILD);
    // However the build ended, its slides never leak into the next package.
    State().ClearSlides();
    return result;
}

PELODEX_API int Reset(void)
{
    // Not wrapped in Guarded, since clearing a vector does not throw.
    State().ClearSlides();
    return PELODEX_OK;
}

PELODEX_API int ExtractImages(const char* packagePath, const char* outputFolder)
{
    return Guarded(
        [&] {
            if (!packagePath || !*packagePath || !outputFolder || !*outputFolder)
                return PELODEX_E_ARGUMENT;
            std::error_code ec;
            // The error_code overload keeps a filesystem error from throwing, so a missing or
            // unreadable folder is refused as an argument error.
            if (!std::filesystem::is_directory(outputFolder, ec))
                return PELODEX_E_ARGUMENT;
            // Only the pictures are read, straight into the output folder, within the limits.
            const UnzipReport report = ExtractFolderFiles(packagePath, "ppt/media", outputFolder);
            if (!report.opened)
                return PELODEX_E_FILE;
            // An archive that opened but had refused or failed entries gives a warning, not an
            // error.
            return (report.refused || report.failed) ? PELODEX_W_INCOMPLETE : PELODEX_OK;
        },
        PELODEX_E_FILE);
}

} // extern "C"
