/*
 * Runs LibreOffice's soffice through the shell to convert packages into files in a folder, and
 * counts a PDF's pages by scanning its bytes. Each conversion is one shell command with
 * single-quoted arguments, a profile under the folder and a 240-second timeout. An output path is
 * derived from each package's stem and the extension, and returned only when the run succeeded and
 * the file exists.
 */
#include "LibreOffice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace libreoffice {

namespace {

// Wraps `s` in single quotes for the shell; each ' inside becomes '\'' (close, escaped quote,
// reopen), e.g. it's gives 'it'\''s'.
std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool Available() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

namespace {

std::vector<std::string> ConvertAll(const std::string& folder, const std::vector<std::string>& packages,
                                    const std::string& format, const std::string& extension)
{
    std::string command = "timeout 240 soffice --headless --norestore -env:UserInstallation=file://" + folder +
                          "/lo-profile --convert-to " + Quoted(format) + " --outdir " + Quoted(folder);
    for (const std::string& package : packages)
        command += " " + Quoted(package);
    command += " >" + Quoted(folder + "/soffice.log") + " 2>&1";
    // A nonzero status (soffice failing, or timeout killing it) makes every output "" even when
    // some files were written.
    const bool ran = std::system(command.c_str()) == 0;
    std::vector<std::string> outputs;
    for (const std::string& package : packages) {
        // E.g. package /tmp/a/deck.pptx with extension "png" is looked for as folder +
        // "/deck.png".
        const std::string out = folder + "/" + fs::path(package).stem().string() + "." + extension;
        outputs.push_back(ran && fs::exists(out) ? out : std::string());
    }
    return outputs;
}

std::string PngFormat(int width_px, int height_px)
{
    return "png:impress_png_Export:{\"PixelWidth\":{\"type\":\"long\",\"value\":\"" + std::to_string(width_px) +
           "\"},\"PixelHeight\":{\"type\":\"long\",\"value\":\"" + std::to_string(height_px) + "\"}}";
}

} // namespace

std::string Convert(const std::string& folder, const std::string& package, const std::string& format,
                    const std::string& extension)
{
    return ConvertAll(folder, {package}, format, extension).front();
}

std::string ConvertToPdf(const std::string& folder, const std::string& package)
{
    return Convert(folder, package, "pdf", "pdf");
}

std::string RenderFirstSlide(const std::string& folder, const std::string& package, int width_px, int height_px)
{
    return Convert(folder, package, PngFormat(width_px, height_px), "png");
}

std::vector<std::string> RenderFirstSlides(const std::string& folder, const std::vector<std::string>& packages,
                                           int width_px, int height_px)
{
    return ConvertAll(folder, packages, PngFormat(width_px, height_px), "png");
}

int PdfPageCount(const std::string& pdf)
{
    std::ifstream in(pdf, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // Counts page objects: the character after /Page must not be 's', so /Pages is skipped. A file
    // that cannot be read gives empty text and 0.
    const std::regex page(R"(/Type\s*/Page[^s])");
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

} // namespace libreoffice
