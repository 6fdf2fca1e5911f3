/*
 * Generates the text, picture and clock pages. Setters turn the caller's indices, flags and colour
 * values into the CSS and filter strings kept in members. OpenPage opens a replacement of the page
 * file and writes the head, one Write...Page method appends the rest, and ClosePage hands the
 * gathered bytes to the file and commits it. Every piece of text goes through Write, which
 * rewrites line ends to CR LF and encodes into the page charset before buffering it in
 * m_pageBytes, so nothing reaches the disk until ClosePage. Write does nothing while no page is
 * open, because the encoder exists only between OpenPage and ClosePage.
 */
#include "CHtmlPageBuilder.h"

#include "AtomicFile.h"

#include "PageCharset.h"
#include "PageText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pagetext::EscapeAttribute;
using pagetext::EscapePathAttribute;
using pagetext::EscapeText;

namespace {

// Returns the index-th string of the list, or the empty string for any index outside it, so an
// out-of-range choice pastes nothing instead of reading past the list; e.g. Pick(2, {"a","b","c"})
// gives "c" and Pick(3, ...) gives "".
const char* Pick(int index, std::initializer_list<const char*> values)
{
    if (index < 0 || index >= static_cast<int>(values.size()))
        return "";
    return values.begin()[index];
}

// Index 0..3 gives Up, Down, Left or Right; the blinds and checkerboard transitions share it.
const char* BlindsDirection(int index) { return Pick(index, {"Up", "Down", "Left", "Right"}); }

// Index 0..3 gives 2, 4, 8 or 12 squares along one axis.
const char* SquareCount(int index) { return Pick(index, {"2", "4", "8", "12"}); }

// Line ends inside pasted texts follow the page's: every line end becomes CR LF.
std::string WithPageLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR directly followed by LF is skipped, so the LF alone produces the single CR LF; a
        // lone CR is copied unchanged. E.g. "a\r\nb\nc" becomes "a\r\nb\r\nc", not "a\r\r\nb...".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

} // namespace

CHtmlPageBuilder::CHtmlPageBuilder() = default;

CHtmlPageBuilder::~CHtmlPageBuilder() { ClosePage(); }

void CHtmlPageBuilder::SetBold(int on) { m_fontWeight = on ? "bold" : "normal"; }

void CHtmlPageBuilder::SetItalic(int on) { m_fontStyle = on ? "italic" : "normal"; }

void CHtmlPageBuilder::SetUnderline(int on) { m_textDecoration = on ? "underline" : "none"; }

void CHtmlPageBuilder::SetDirection(int index)
{
    // Indices outside 0..3 keep the previous direction, unlike the transition setters, which paste
    // an empty piece for them.
    if (index >= 0 && index <= 3)
        m_direction = Pick(index, {"left", "right", "down", "up"});
}

void CHtmlPageBuilder::SetBehavior(int index)
{
    if (index >= 0 && index <= 3)
        m_behavior = Pick(index, {"none", "scroll", "alternate", "slide"});
}

void CHtmlPageBuilder::SetTextColor(uint32_t colorRef) { m_textColor = pagetext::ColorHex(colorRef); }

void CHtmlPageBuilder::SetBackColor(uint32_t colorRef) { m_backColor = pagetext::ColorHex(colorRef); }

void CHtmlPageBuilder::SetText(const std::string& text) { m_text = text; }

void CHtmlPageBuilder::SetFontName(const std::string& family) { m_fontFamily = family; }

void CHtmlPageBuilder::SetBackPicture(const std::string& path) { m_backPicture = path; }

void CHtmlPageBuilder::SetFirstImage(const std::string& path) { m_firstImage = path; }

void CHtmlPageBuilder::SetSecondImage(const std::string& path) { m_secondImage = path; }

void CHtmlPageBuilder::SetImagePageBackColor(uint32_t colorRef)
{
    // Clearing the second picture is what makes WriteImagePage use the colour layer: its body tag
    // and its second layer both test m_secondImage for emptiness.
    m_secondImage.clear();
    m_layerColor = pagetext::ColorHex(colorRef);
}

void CHtmlPageBuilder::SetTransition(const std::string& filter) { m_transition = filter; }

void CHtmlPageBuilder::SetIris(int style, int motion)
{
    // E.g. style 1 and motion 0 give "Iris(irisStyle=CROSS,motion=Out)"; any motion other than 0
    // gives In.
    m_transition = std::string("Iris(irisStyle=") + Pick(style, {"CIRCLE", "CROSS", "PLUS", "SQUARE", "STAR"}) +
                   ",motion=" + (motion == 0 ? "Out" : "In") + ")";
}

void CHtmlPageBuilder::SetBlinds(int bands, int direction)
{
    // Bands index 0..3 gives 2, 4, 6 or 8 bands; e.g. (1, 2) yields
    // "Blinds(bands=4,direction=Left)".
    m_transition = std::string("Blinds(bands=") + Pick(bands, {"2", "4", "6", "8"}) +
                   ",direction=" + BlindsDirection(direction) + ")";
}

void CHtmlPageBuilder::SetCheckerboard(int squaresX, int squaresY, int duration_s, int direction)
{
    // The duration is pasted as the number given, while both square counts and the direction go
    // through the index tables.
    m_transition = std::string("Checkerboard(squaresX=") + SquareCount(squaresX) +
                   ",squaresY=" + SquareCount(squaresY) + ",direction=" + BlindsDirection(direction) +
                   ",duration=" + std::to_string(duration_s) + " )";
}

void CHtmlPageBuilder::SetRandomDissolve() { m_transition = "RandomDissolve()"; }

void CHtmlPageBuilder::SetBarn(int orientation, int motion)
{
    m_transition = std::string("Barn(orientation=") + (orientation == 0 ? "horizontal" : "vertical") +
                   ",motion=" + (motion == 0 ? "out" : "in") + ")";
}

void CHtmlPageBuilder::SetStrips(int duration, int motion)
{
    // The duration index is shifted by one, so 0 gives Duration=1; motion 0..3 picks leftdown,
    // leftup, rightdown or rightup.
    m_transition = "Strips(Duration=" + std::to_string(duration + 1) +
                   ",motion=" + Pick(motion, {"leftdown", "leftup", "rightdown", "rightup"}) + ")";
}

void CHtmlPageBuilder::SetRandomBars(int orientation)
{
    // Orientation 0 is horizontal; every other value is vertical.
    m_transition = orientation == 0 ? "RandomBars(orientation=horizontal);" : "RandomBars(orientation=vertical)";
}

void CHtmlPageBuilder::SetClockColor(uint32_t colorRef) { m_clockColor = pagetext::ColorHex(colorRef); }

void CHtmlPageBuilder::SetClockBackColor(uint32_t colorRef) { m_clockBackColor = pagetext::ColorHex(colorRef); }

void CHtmlPageBuilder::SetClockBackPicture(const std::string& path) { m_clockBackPicture = path; }

void CHtmlPageBuilder::SetClockFont(const std::string& face) { m_clockFont = face; }

int CHtmlPageBuilder::OpenPage(const std::string& path, const std::string& charset)
{
    // A page still open is committed first, so opening a second page does not drop the first.
    ClosePage();
    struct stat info {};
    // An empty path, or one that exists but is not a regular file (a directory, a device), is
    // refused before anything is created; a path that does not exist yet passes, because a failing
    // stat is allowed.
    if (path.empty() || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)))
        return 0;
    // The replacement is created with mode 0644; the existing page stays untouched until Commit.
    auto file = std::make_unique<atomicfile::Replacement>(path, 0644);
    if (!file->IsOpen())
        return 0;
    // Members are set only after the file opened, so a failed OpenPage leaves the builder closed
    // and Write a no-op.
    m_file = std::move(file);
    m_pagePath = path;
    m_charset = charset;
    m_pageBytes.clear();
    // The encoder's presence is the open-page flag that Write tests; ClosePage deletes it.
    m_encoder = new PageCharsetEncoder(charset);

    // The head is left open: each Write...Page adds its own style or script and closes HEAD
    // itself.
    Write("<HTML>");
    WriteLine("<HEAD>");
    WriteLine("<TITLE></TITLE>");
    WriteLine("<meta http-equiv='Content-Type'' content='text/html; charset=" + EscapeAttribute(charset) + "'>");
    return 1;
}

// Text written while no page is open is dropped without notice.
void CHtmlPageBuilder::Write(const std::string& text)
{
    if (!m_encoder)
        return;
    m_pageBytes += m_encoder->Encode(WithPageLineEnds(text));
}

void CHtmlPageBuilder::WriteLine(const std::string& text) { Write(text + "\n"); }

bool CHtmlPageBuilder::ClosePage()
{
    // With no page open there is nothing to lose, so the result is success.
    if (!m_file)
        return true;
    // Synced, renamed over the old page and the folder synced; on failure the old page stays.
    const bool ok = m_file->Write(m_pageBytes.data(), m_pageBytes.size()) && m_file->Commit();
    // The file, buffer and encoder are released whether or not the write succeeded, so after a
    // failed close the builder is ready for another OpenPage.
    m_file.reset();
    m_pageBytes.clear();
    delete m_encoder;
    m_encoder = nullptr;
    return ok;
}

void CHtmlPageBuilder::WriteTextPage()
{
    // Both the marquee and the plain DIV place the text at this percentage of the page height.
    const std::string top = std::to_string(m_textTop_percent);
    WriteLine("<STYLE>");
    WriteLine("DIV {font-size:" + std::to_string(m_fontSize) + "; font-weight:" + m_fontWeight +
              "; font-family:" + pagetext::CssFontFamily(m_fontFamily) + "; color: #" + m_textColor +
              "; font-style:" + m_fontStyle + ";text-decoration:" + m_textDecoration + ";}");
    WriteLine("IMG {position:absolute; top:0; left:0; z-index:-10;}");
    WriteLine("</STYLE>");
    WriteLine("</HEAD>");
    WriteLine("<BODY SCROLL=NO LEFTMARGIN=0 TOPMARGIN=0 BGCOLOR=" + m_backColor + ">");
    // The background picture is an IMG stretched over the page at z-index -10, per the style
    // above, so the text draws over it.
    if (!m_backPicture.empty())
        WriteLine("<IMG src='" + EscapePathAttribute(m_backPicture) + "' WIDTH=100% HEIGHT=100% >");
    // Behavior "none" (index 0) writes the text in a plain positioned DIV; every other behavior
    // wraps it in a MARQUEE with the direction, loop count, step size and delay, where the default
    // loop count of -1 means endless.
    const bool marquee = m_behavior != "none";
    if (marquee) {
        WriteLine("<MARQUEE STYLE='position:absolute; top:" + top + "%'; height=100% DIRECTION=" + m_direction +
                  " LOOP=" + std::to_string(m_loopCount) + " BEHAVIOR=" + m_behavior + " SCROLLAMOUNT=" +
                  std::to_string(m_scrollAmount_px) + " SCROLLDELAY=" + std::to_string(m_scrollDelay_ms) + ">");
        WriteLine("<DIV >" + EscapeText(m_text));
        WriteLine("</MARQUEE>");
    } else {
        WriteLine("<DIV STYLE='position:absolute; top:" + top + "%;'>" + EscapeText(m_text));
    }
    WriteLine("</BODY></HTML>");
}

void CHtmlPageBuilder::WriteImagePage()
{
    // An empty transition string is the no-transition case: no onload handler and no repeating
    // timer.
    const bool transition = !m_transition.empty();
    // Into the first picture: the layers start the other way round and the transition plays once.
    const bool into = transition && m_intoFirstImage;
    WriteLine("<SCRIPT>");
    // bTranState records which layer shows: 0 the first picture, 1 the second layer; playHelp
    // flips it together with the visibility of both layers between Apply and Play of the
    // container's filter.
    WriteLine(into ? "var bTranState = 1;" : "var bTranState = 0;");
    WriteLine("function playHelp()");
    WriteLine("{");
    WriteLine("oTransContainer.filters[0].Apply();");
    WriteLine("if (bTranState=='0') { ");
    WriteLine("bTranState = 1;");
    WriteLine("oDIV2.style.visibility='visible';");
    WriteLine("oDIV1.style.visibility='hidden';");
    WriteLine("}");
    WriteLine("else {");
    WriteLine("\tbTranState = 0;");
    WriteLine(" oDIV2.style.visibility='hidden';");
    WriteLine("\toDIV1.style.visibility='visible';");
    WriteLine("}");
    WriteLine("\toTransContainer.filters[0].Play();");
    // Only the played page re-arms playHelp every ten seconds; the into-first-image preview plays
    // once and stays on the first picture.
    if (transition && !into)
        WriteLine("mytimeout = setTimeout('playHelp()',10000)");
    WriteLine("}");
    WriteLine("</script></HEAD>");
    const std::string body = "<BODY SCROLL=NO LEFTMARGIN=0 TOPMARGIN=0";
    const std::string onload = transition ? " onload='playHelp()'" : "";
    // Without a second picture the body takes the layer colour as its background.
    if (m_secondImage.empty())
        WriteLine(body + onload + " BGCOLOR=" + m_layerColor + ">");
    else
        WriteLine(body + onload + ">");
    WriteLine("<DIV ID=oTransContainer STYLE='position:absolute;top: 0; left: 0; width: 100%; height:100%;");
    WriteLine("filter:progid:DXImageTransform.Microsoft." + EscapeAttribute(m_transition) + "'>");
    // In the into mode the first picture starts hidden, so the second layer is what shows before
    // the transition.
    WriteLine(std::string("<DIV ID='oDIV1' STYLE='") + (into ? "visibility:hidden; " : "") +
              "position:absolute; top:0; left:0; width:100%; height:100%;");
    if (!m_firstImage.empty())
        WriteLine("background:black'><img id='im' STYLE='width:100%; height:100%;' src='" +
                  EscapePathAttribute(m_firstImage) + "'");
    WriteLine("</DIV>");
    // In the into mode with no second picture, the second layer is written as a complete DIV; in
    // every other case its tag is left open here and the block below finishes it.
    if (into && m_secondImage.empty()) {
        // The colour layer is what the transition starts from: it carries the colour itself.
        WriteLine("<DIV ID='oDIV2' STYLE='visibility:visible; position:absolute; top:0; left:0;width:100%; "
                  "height:100%; background-color:#" +
                  m_layerColor + ";'>");
    } else {
        WriteLine(std::string("<DIV ID='oDIV2' STYLE='visibility:") + (into ? "visible" : "hidden") +
                  "; position:absolute; top:0; left:0;width:100%; height:100%;' ");
    }
    // Finishes the second layer's tag opened above: with no second picture, the colour background,
    // except in the into case whose colour DIV is already complete; otherwise the second picture
    // stretched over the layer.
    if (m_secondImage.empty()) {
        if (!into)
            WriteLine("background:" + m_layerColor + ";' >");
    } else
        WriteLine("background:red'><img id='im' STYLE='width:100%; height:100%;' src='" +
                  EscapePathAttribute(m_secondImage) + "'");
    WriteLine("</DIV></DIV>");
    WriteLine("</BODY></HTML>");
}

void CHtmlPageBuilder::WriteClockPage(int preview)
{
    // goforit runs at load and starts the per-second update of the clock span.
    WriteLine("<BODY SCROLL=NO LEFTMARGIN=0 TOPMARGIN=0 onLoad='goforit()' >");
    // The background is the colour when no picture is set, otherwise the picture stretched over
    // the page.
    if (m_clockBackPicture.empty()) {
        WriteLine(
            "<DIV ID='oDIV1' STYLE='position:absolute; top:0; left:0; width:100%; height:100% ;background-color:" +
            m_clockBackColor + "'>");
    } else {
        WriteLine("<DIV ID='oDIV1' STYLE='position:absolute; top:0; left:0; width:100%; height:100%'>");
        WriteLine("<img id='im' STYLE='width:100%; height:100%;' src=\"" + EscapePathAttribute(m_clockBackPicture) +
                  "\"></DIV>");
    }
    WriteLine("<script>");
    WriteLine("var dayarray=new Array('Sunday','Monday','Tuesday','Wednesday','Thursday','Friday','Saturday')");
    WriteLine("var montharray=new Array('January','February','March','April','May','June','July','August',"
              "'September','October','November','December')");
    // These script lines open getthedate, which builds a twelve-hour time with AM or PM, pads
    // minutes, seconds and the day of month to two digits, and adds 1900 to a year below 1000; the
    // later loop closes the function.
    for (const char* line : {"function getthedate(){",
                             "var mydate=new Date()",
                             "var year=mydate.getYear()",
                             "if (year < 1000)",
                             "year+=1900",
                             "var day=mydate.getDay()",
                             "var month=mydate.getMonth()",
                             "var daym=mydate.getDate()",
                             "if (daym<10)",
                             "daym='0'+daym",
                             "var hours=mydate.getHours()",
                             "var minutes=mydate.getMinutes()",
                             "var seconds=mydate.getSeconds()",
                             "var dn='AM'",
                             "if (hours>=12)",
                             "dn='PM'",
                             "if (hours>12){",
                             "hours=hours-12}",
                             "if (hours==0)",
                             "hours=12",
                             "if (minutes<=9)",
                             "minutes=\"0\"+minutes",
                             "if (seconds<=9)",
                             "seconds='0'+seconds"})
        WriteLine(line);

    // The bold text: literal pieces stay inside the script string, values are spliced in with +.
    std::string bold;
    // value closes the script string, concatenates the expression and reopens the string, giving
    // "+expr+"; literal text stays inside the quotes. E.g. the weekday alone gives
    // "+dayarray[day]+" followed by a space.
    const auto value = [&](const char* expression) { bold += std::string("\"+") + expression + "+\""; };
    const auto literal = [&](const char* text) { bold += text; };
    const bool date = m_showDate != 0;
    const bool time = m_showTime != 0;
    const bool weekday = m_showWeekday != 0;
    if (weekday) {
        value("dayarray[day]");
        literal(" ");
    }
    if (date) {
        value("montharray[month]");
        literal(" ");
        value("daym");
        literal(", ");
        value("year");
        literal(" ");
    }
    if (time) {
        // A leading space separates the time when no date comes before it.
        if (!date)
            literal(" ");
        value("hours");
        literal(":");
        value("minutes");
        literal(":");
        value("seconds");
        literal(" ");
        value("dn");
    }
    // The whole clock is one script string: the bold pieces built above sit inside the font tag,
    // and the font name goes through the escaping for script and HTML because it is nested in
    // both.
    WriteLine("var cdate=\"<div STYLE='zoom:" + std::string(preview ? "22" : "100") + "%;font-size:" +
              std::to_string(m_clockFontSize) + ";position:absolute; top:" + std::to_string(m_clockTop_percent) +
              "%; left:" + std::to_string(m_clockLeft_percent) + "%;height:100%'><font color=" + m_clockColor +
              " face='" + pagetext::ScriptHtmlAttribute(m_clockFont) + "'><b> " + bold + "</b></font></DIV>\"");
    // Where the browser offers document.all, the text goes into the clock span once the page has loaded and
    // then every second; the first text comes at the load itself, not a second later: the zone shows the
    // page as soon as it is drawn, and a clock without its time would be an empty box for that second.
    for (const char* line : {"if (document.all)", "document.all.clock.innerHTML=cdate", "else", "document.write(cdate)",
                             "}", "if (!document.all)", "getthedate()", "function goforit(){", "if (document.all){",
                             "getthedate()", "setInterval('getthedate()',1000)}", "}"})
        WriteLine(line);
    // The clock span is written after the script, so getthedate can only fill it once the page has
    // loaded, through goforit.
    WriteLine("</script><span id='clock'></span></BODY></HTML>");
}
