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

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool Available() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

std::string Convert(const std::string& folder, const std::string& package, const std::string& format,
                    const std::string& extension)
{
    const std::string command = "timeout 240 soffice --headless --norestore -env:UserInstallation=file://" + folder +
                                "/lo-profile --convert-to " + Quoted(format) + " --outdir " + Quoted(folder) + " " +
                                Quoted(package) + " >" + Quoted(folder + "/soffice.log") + " 2>&1";
    if (std::system(command.c_str()) != 0)
        return std::string();
    const std::string out = folder + "/" + fs::path(package).stem().string() + "." + extension;
    return fs::exists(out) ? out : std::string();
}

std::string ConvertToPdf(const std::string& folder, const std::string& package)
{
    return Convert(folder, package, "pdf", "pdf");
}

std::string RenderFirstSlide(const std::string& folder, const std::string& package, int width_px, int height_px)
{
    const std::string format = "png:impress_png_Export:{\"PixelWidth\":{\"type\":\"long\",\"value\":\"" +
                               std::to_string(width_px) + "\"},\"PixelHeight\":{\"type\":\"long\",\"value\":\"" +
                               std::to_string(height_px) + "\"}}";
    return Convert(folder, package, format, "png");
}

int PdfPageCount(const std::string& pdf)
{
    std::ifstream in(pdf, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const std::regex page(R"(/Type\s*/Page[^s])");
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

} // namespace libreoffice
