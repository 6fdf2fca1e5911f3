#pragma once
// What the wizard's Finish hands to the PPTX writer library: the list of calls for the pages of a
// mode, the library they are played on (the real exports or a test's recorder), the splitting of a
// page's text into lines, and the name the package is saved under.
#include "PptxWizardState.h"

#include <string>
#include <vector>

// The library's functions that the wizard uses.
class PresentationLibrary {
public:
    virtual ~PresentationLibrary() = default;
    virtual void Reset() = 0;
    virtual void AddImage(int slide, const std::string& imagePath) = 0;
    virtual void AddPptxText(int slide, const std::string& text, int column, int row, const std::string& fontName,
                             int size, int red, int green, int blue, int bold, int italic, int underline) = 0;
    virtual void AddTitle(int slide, const std::string& title, const std::string& fontName, int size, int red,
                          int green, int blue, int bold, int italic, int underline) = 0;
    virtual void ImportFromText(int slide, const std::string& textFilePath, const std::string& fontName, int size,
                                int red, int green, int blue, int bold, int italic, int underline) = 0;
    virtual void SetBgColor(int slide, int red, int green, int blue) = 0;
    virtual void SetSlideDelay(int slide, int seconds) = 0;
    virtual void CreatePptx(const std::string& destinationPath) = 0;
};

// The library itself, through its exported C functions.
class PelodexLibrary : public PresentationLibrary {
public:
    void Reset() override;
    void AddImage(int slide, const std::string& imagePath) override;
    void AddPptxText(int slide, const std::string& text, int column, int row, const std::string& fontName, int size,
                     int red, int green, int blue, int bold, int italic, int underline) override;
    void AddTitle(int slide, const std::string& title, const std::string& fontName, int size, int red, int green,
                  int blue, int bold, int italic, int underline) override;
    void ImportFromText(int slide, const std::string& textFilePath, const std::string& fontName, int size, int red,
                        int green, int blue, int bold, int italic, int underline) override;
    void SetBgColor(int slide, int red, int green, int blue) override;
    void SetSlideDelay(int slide, int seconds) override;
    void CreatePptx(const std::string& destinationPath) override;
};

// One call of the library with its arguments; fields a function does not take stay at their defaults.
struct PresentationCall {
    enum class Fn { Reset, AddImage, AddPptxText, AddTitle, ImportFromText, SetBgColor, SetSlideDelay };
    Fn fn = Fn::Reset;
    int slide = 0;
    std::string text; // image path, text, title or text file path
    int column = 0, row = 0;
    std::string fontName;
    int size = 0;
    int red = 0, green = 0, blue = 0;
    int bold = 0, italic = 0, underline = 0;
    int seconds = 0;

    // The call as it reads in C, e.g. `SetSlideDelay(0, 10)`; control characters as \r, \n.
    std::string ToString() const;
    void PlayOn(PresentationLibrary& library) const;
};

// The calls that Finish makes for the pages of the mode, in order: first Reset, so that slides left
// by an earlier Finish whose save was cancelled do not join this package; none when there is no page.
std::vector<PresentationCall> buildCalls(PptxWizardMode mode, const PptxWizardState& state);
void PlayCalls(const std::vector<PresentationCall>& calls, PresentationLibrary& library);

// A page's text cut at every CR LF pair: each line keeps its CR, the LF is dropped, and a text ending
// in CR LF gives no empty last line. A text without a CR LF pair is one line.
std::vector<std::string> SplitLines(const std::string& text);

// The path the package is written to: the chosen one, with ".pptx" added unless it ends in it (in any
// case), so that the player takes the file for a presentation.
std::string PackagePath(const std::string& chosen);
