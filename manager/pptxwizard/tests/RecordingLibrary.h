/*
 * Stands in for the presentation library in tests: each call it gets is added to calls as one
 * string, in the order the calls arrive, so a test can compare the whole sequence a writer
 * produced. All calls except CreatePptx fill a PresentationCall and let its ToString do the
 * formatting. CreatePptx writes its own line. A call starts from a default PresentationCall, so
 * fields it does not take keep their defaults.
 */
#pragma once
// A stand-in for the PPTX writer library that writes down every call it gets, as the call reads in C.
#include "PresentationCalls.h"

#include <string>
#include <vector>

class RecordingLibrary : public PresentationLibrary {
public:
    // One entry per call, oldest first; Reset is recorded like any other call and never clears
    // this list.
    std::vector<std::string> calls;

    // Reset carries no slide, so it is recorded with slide 0.
    void Reset() override { Record(Call(PresentationCall::Fn::Reset, 0)); }
    void AddImage(int slide, const std::string& path) override
    {
        PresentationCall c = Call(PresentationCall::Fn::AddImage, slide);
        c.text = path;
        Record(c);
    }
    void AddPptxText(int slide, const std::string& text, int column, int row, const std::string& font, int size, int r,
                     int g, int b, int bold, int italic, int underline) override
    {
        Record({PresentationCall::Fn::AddPptxText, slide, text, column, row, font, size, r, g, b, bold, italic,
                underline});
    }
    void AddTitle(int slide, const std::string& title, const std::string& font, int size, int r, int g, int b, int bold,
                  int italic, int underline) override
    {
        // A title takes no column or row, so both go in as 0; ImportFromText below does the same.
        Record({PresentationCall::Fn::AddTitle, slide, title, 0, 0, font, size, r, g, b, bold, italic, underline});
    }
    void ImportFromText(int slide, const std::string& path, const std::string& font, int size, int r, int g, int b,
                        int bold, int italic, int underline) override
    {
        Record({PresentationCall::Fn::ImportFromText, slide, path, 0, 0, font, size, r, g, b, bold, italic, underline});
    }
    void SetBgColor(int slide, int r, int g, int b) override
    {
        PresentationCall c = Call(PresentationCall::Fn::SetBgColor, slide);
        c.red = r;
        c.green = g;
        c.blue = b;
        Record(c);
    }
    void SetSlideDelay(int slide, int seconds) override
    {
        PresentationCall c = Call(PresentationCall::Fn::SetSlideDelay, slide);
        c.seconds = seconds;
        Record(c);
    }
    // Built here, not through PresentationCall, so the line holds only the quoted path and no
    // slide.
    void CreatePptx(const std::string& path) override { calls.push_back("CreatePptx(\"" + path + "\")"); }

private:
    // Sets only the function and slide; each caller adds the fields its call carries.
    static PresentationCall Call(PresentationCall::Fn fn, int slide)
    {
        PresentationCall c;
        c.fn = fn;
        c.slide = slide;
        return c;
    }
    void Record(const PresentationCall& c) { calls.push_back(c.ToString()); }
};
