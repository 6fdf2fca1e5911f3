// Build-time tool: zips the template package of the PPTX writer from the text files under
// template/ (entries stored, in manifest order) and writes it out as a C++ byte array.
//
//   MakeTemplatePackage <template folder> <manifest> <output .cpp>
//
// Manifest lines: entry|source[|KEY=VALUE...]; "@KEY@" in the source is replaced by VALUE.
// The source "@thumbnail" is a small JPEG preview drawn here. Every XML entry is parsed
// before it goes in, so a malformed template fails the build.
#include <minizip/zip.h>
#include <pugixml.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << "MakeTemplatePackage: " << message << "\n";
    std::exit(1);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// A 4:3 preview: a white page with a thin grey frame.
std::string Thumbnail()
{
    const int width = 256, height = 192;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const unsigned char v = frame ? 160 : 255;
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return jpeg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        Fail("usage: MakeTemplatePackage <template folder> <manifest> <output .cpp>");
    const std::string folder = argv[1];
    const std::string output = argv[3];
    const std::string zipPath = output + ".zip";

    zipFile archive = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        Fail("cannot create " + zipPath);
    std::istringstream manifest(ReadFile(argv[2]));
    std::string line;
    int entries = 0;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> parts = Split(line, '|');
        if (parts.size() < 2)
            Fail("bad manifest line: " + line);
        const std::string& entry = parts[0];
        std::string content = parts[1] == "@thumbnail" ? Thumbnail() : ReadFile(folder + "/" + parts[1]);
        for (size_t i = 2; i < parts.size(); ++i) {
            const auto eq = parts[i].find('=');
            if (eq == std::string::npos)
                Fail("bad substitution in: " + line);
            const std::string key = "@" + parts[i].substr(0, eq) + "@";
            const std::string value = parts[i].substr(eq + 1);
            for (size_t at = content.find(key); at != std::string::npos; at = content.find(key, at + value.size()))
                content.replace(at, key.size(), value);
        }
        if (parts[1] != "@thumbnail") {
            for (size_t at = content.find('@'); at != std::string::npos; at = content.find('@', at + 1)) {
                size_t end = at + 1;
                while (end < content.size() &&
                       (std::isupper(static_cast<unsigned char>(content[end])) || content[end] == '_'))
                    ++end;
                if (end > at + 1 && end < content.size() && content[end] == '@')
                    Fail(entry + " has an unreplaced " + content.substr(at, end - at + 1));
            }
        }
        if (entry.size() > 4 && (entry.ends_with(".xml") || entry.ends_with(".rels"))) {
            pugi::xml_document doc;
            const pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size());
            if (!parsed)
                Fail(entry + " is not well-formed: " + parsed.description());
        }
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2020; // a fixed date keeps the library's bytes reproducible
        info.tmz_date.tm_mday = 1;
        if (zipOpenNewFileInZip(archive, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
            zipCloseFileInZip(archive) != ZIP_OK)
            Fail("cannot add " + entry);
        ++entries;
    }
    if (zipClose(archive, nullptr) != ZIP_OK)
        Fail("cannot finish " + zipPath);
    if (entries == 0)
        Fail("the manifest names no entry");

    const std::string bytes = ReadFile(zipPath);
    std::remove(zipPath.c_str());
    std::ofstream out(output + ".tmp", std::ios::binary);
    out << "// Generated by MakeTemplatePackage from pptxwriter/template; do not edit.\n"
           "#include \"TemplatePackage.h\"\n\nnamespace pelodex_resources {\n"
           "alignas(16) const unsigned char kTemplatePackage[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0)
            out << "\n ";
        out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    out << "\n};\nconst std::size_t kTemplatePackageSize = " << bytes.size()
        << ";\n}  // namespace pelodex_resources\n";
    out.close();
    if (!out || std::rename((output + ".tmp").c_str(), output.c_str()) != 0)
        Fail("cannot write " + output);
    return 0;
}
