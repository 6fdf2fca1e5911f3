#pragma once
// CHtmlPageBuilder writes the three generated pages through which text, picture and clock content is
// shown in a web view: the text marquee page, the picture transition page and the clock page. A
// builder is made on the caller's stack for one page: set the parameters, OpenPage, one Write...Page,
// ClosePage (or let the destructor close it).
//
// The page file has CR LF line ends and is written in the charset that OpenPage declares: texts (UTF-8)
// are converted to it, and characters it cannot hold become numeric character references. Every text,
// path and font name is escaped where it is pasted, so content cannot change the page's markup. The page
// appears whole when it is closed: it is written to a temporary file beside it and renamed over it.
#include "AtomicFile.h"

#include <cstdint>
#include <memory>
#include <string>

class PageCharsetEncoder;

class CHtmlPageBuilder {
public:
    CHtmlPageBuilder();
    virtual ~CHtmlPageBuilder();
    CHtmlPageBuilder(const CHtmlPageBuilder&) = delete;
    CHtmlPageBuilder& operator=(const CHtmlPageBuilder&) = delete;

    // Text page parameters that the callers assign directly.
    int32_t m_fontSize = 10;
    int32_t m_scrollDelay_ms = 85; // between two marquee steps
    int32_t m_scrollAmount_px = 6; // per marquee step
    int32_t m_loopCount = -1;      // -1: endless
    int32_t m_textTop_percent = 0; // of the page height

    // Clock page parameters that the callers assign directly (always before WriteClockPage).
    int32_t m_clockFontSize = 10;
    int32_t m_clockLeft_percent = 0;
    int32_t m_clockTop_percent = 0;
    int32_t m_showDate = 0;
    int32_t m_showTime = 0;
    int32_t m_showWeekday = 0;

    // Text page.
    void SetBold(int on);
    void SetItalic(int on);
    void SetUnderline(int on);
    void SetDirection(int index); // 0 left, 1 right, 2 down, 3 up; others keep the value
    void SetBehavior(int index);  // 0 none, 1 scroll, 2 alternate, 3 slide; others keep the value
    void SetTextColor(uint32_t colorRef);
    void SetBackColor(uint32_t colorRef);
    void SetText(const std::string& text);
    void SetFontName(const std::string& family);
    void SetBackPicture(const std::string& path);

    // Picture page.
    void SetFirstImage(const std::string& path);
    void SetSecondImage(const std::string& path);
    // Empties the second picture: the second layer becomes this colour.
    void SetImagePageBackColor(uint32_t colorRef);
    // The transition filter text, taken whole; the empty text means no transition.
    void SetTransition(const std::string& filter);
    void SetIris(int style, int motion);
    void SetBlinds(int bands, int direction);
    void SetCheckerboard(int squaresX, int squaresY, int duration_s, int direction);
    void SetRandomDissolve();
    void SetBarn(int orientation, int motion);
    void SetStrips(int duration, int motion);
    void SetRandomBars(int orientation);
    // An editor's preview: with a transition, the page starts on the second layer and plays the transition
    // once, into the first picture, which then stays (the played page turns from the picture to the second
    // layer at once and back every ten seconds).
    void SetTransitionIntoFirstImage(bool on) { m_intoFirstImage = on; }

    // Clock page.
    void SetClockColor(uint32_t colorRef);
    void SetClockBackColor(uint32_t colorRef);
    void SetClockBackPicture(const std::string& path);
    void SetClockFont(const std::string& face);

    // Opens the page file and writes the page head; 1 on success, 0 (nothing written) when the file
    // cannot be created.
    int OpenPage(const std::string& path, const std::string& charset);
    void WriteTextPage();
    void WriteImagePage();
    // preview non-zero: the manager's small preview (zoom 22 %); 0: full size (the player).
    void WriteClockPage(int preview);
    // Writes the text (converted to the page's charset) and a line end.
    void WriteLine(const std::string& text);
    // Puts the written page in place and closes it; does nothing when no page is open. False when the
    // page could not be written.
    bool ClosePage();

    const std::string& Transition() const { return m_transition; }
    const std::string& PagePath() const { return m_pagePath; }

private:
    void Write(const std::string& text);

    std::string m_transition = "RandomBars(orientation='horizontal');";
    std::string m_pagePath;
    std::unique_ptr<atomicfile::Replacement> m_file; // the page being written
    std::string m_pageBytes;
    PageCharsetEncoder* m_encoder = nullptr;

    std::string m_fontWeight = "normal";
    std::string m_fontFamily = "Arial";
    std::string m_textColor = "FFFFFF";
    std::string m_backColor = "000000";
    std::string m_fontStyle = "normal";
    std::string m_textDecoration = "none";
    std::string m_backPicture;
    std::string m_direction = "left";
    std::string m_behavior = "scroll";
    std::string m_text;
    std::string m_charset = "iso-8859-1";

    std::string m_secondImage;
    std::string m_firstImage;
    std::string m_layerColor = "000000";
    bool m_intoFirstImage = false;

    std::string m_clockBackColor;
    std::string m_clockBackPicture;
    std::string m_clockColor;
    std::string m_clockFont = "Arial";
};
