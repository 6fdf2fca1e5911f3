/*
 * Generates repeatable test inputs on disk: JPEG, PNG, BMP, GIF and TIFF images, raw byte files
 * and zip archives, plus a temporary folder that deletes itself and a sorted recursive file
 * listing. Image pixels come from Pattern, so the same arguments give the same content; the JPEG
 * noise option adds pseudo-random values from a generator seeded by the dimensions. PNG, BMP and
 * GIF are assembled byte by byte with the endian helpers and zlib, while JPEG, TIFF and zip use
 * libjpeg, libtiff and minizip.
 */
#include "TestFiles.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace fs = std::filesystem;

namespace testfiles {
namespace {

// Weights x and y differently per channel and wraps modulo 256: channel 0 is 7x + 15y, so (1,1,0)
// gives 22; channel 2 is 21x + 5y.
unsigned char Pattern(int x, int y, int channel)
{
    return static_cast<unsigned char>((x * (channel + 1) * 7 + y * (3 - channel) * 5) & 0xFF);
}

// Most significant byte first, as PNG lengths, CRCs and dimensions need.
void Put32BE(std::string& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((v >> s) & 0xFF);
}
// Least significant byte first, as BMP and GIF fields need.
void Put32LE(std::string& out, std::uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        out += static_cast<char>((v >> s) & 0xFF);
}
void Put16LE(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The length counts the data only, while the CRC covers type plus data; exactly four type
// characters are copied.
void PngChunk(std::string& out, const char* type, const std::string& data)
{
    Put32BE(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    Put32BE(out, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp needs the trailing six X characters.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelodex-test-XXXXXX";
    // mkdtemp rewrites the X characters in place, so it gets a writable, explicitly nul-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void WriteJpeg(const std::string& path, int width, int height, bool noise)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // Seeding from the dimensions makes the noise repeatable: 1920 by 1080 gives 60600.
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    // jpeg_write_scanlines advances next_scanline by one row per call, which ends the loop.
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + c] =
                    noise ? static_cast<unsigned char>(Pattern(x, y, c) / 2 + (random() & 0x7F)) : Pattern(x, y, c);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WritePng(const std::string& path, int width, int height)
{
    std::string raw;
    // Each row is one filter byte plus width * 3 bytes, so 300 by 400 gives 400 * 901 = 360400 raw
    // bytes.
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter type none
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                raw += static_cast<char>(Pattern(x, y, c));
    }
    // compressBound gives the worst case; compress sets packedSize to the real length, which the
    // resize then keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32BE(header, static_cast<std::uint32_t>(width));
    Put32BE(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    // Even the empty IEND chunk gets a zero length and a CRC.
    PngChunk(png, "IEND", "");
    WriteBytes(path, png);
}

void WriteBmp(const std::string& path, int width, int height, bool topDown)
{
    // Rows are padded to a multiple of four bytes: width 64 gives 192, already aligned, while
    // width 5 gives 15 rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    std::string bmp = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, so both the file size and the
    // pixel offset start from it.
    Put32LE(bmp, static_cast<std::uint32_t>(54 + stride * height));
    Put32LE(bmp, 0);
    Put32LE(bmp, 54);
    Put32LE(bmp, 40);
    Put32LE(bmp, static_cast<std::uint32_t>(width));
    // A negative height marks top-down order; rows are written in the same order either way, so
    // the flag only decides whether Pattern's row 0 appears at the top or the bottom.
    Put32LE(bmp, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16LE(bmp, 1);
    Put16LE(bmp, 24);
    Put32LE(bmp, 0);
    Put32LE(bmp, static_cast<std::uint32_t>(stride * height));
    Put32LE(bmp, 2835);
    Put32LE(bmp, 2835);
    Put32LE(bmp, 0);
    Put32LE(bmp, 0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            for (int c = 2; c >= 0; --c)
                row += static_cast<char>(Pattern(x, y, c));
        row.resize(static_cast<size_t>(stride), '\0');
        bmp += row;
    }
    WriteBytes(path, bmp);
}

void WriteGif(const std::string& path, int width, int height)
{
    std::string gif = "GIF89a";
    // The logical screen size is truncated to 16 bits.
    Put16LE(gif, static_cast<std::uint16_t>(width));
    Put16LE(gif, static_cast<std::uint16_t>(height));
    gif += static_cast<char>(0xF7); // global colour table of 256 entries
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 256; ++i) {
        gif += static_cast<char>(i);
        gif += static_cast<char>(255 - i);
        gif += static_cast<char>((i * 3) & 0xFF);
    }
    // Image descriptor: separator, origin 0,0, full size, and a zero flag byte, meaning no local
    // table and no interlace.
    gif += ',';
    Put16LE(gif, 0);
    Put16LE(gif, 0);
    Put16LE(gif, static_cast<std::uint16_t>(width));
    Put16LE(gif, static_cast<std::uint16_t>(height));
    gif += '\0';
    gif += static_cast<char>(8); // minimum code size
    // Literal codes only, 9 bits wide, with a clear code often enough that the decoder's
    // table never grows past 9 bits.
    std::string data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    // Codes are packed least significant bit first; after each call fewer than 8 bits remain, so
    // the accumulator never holds more than 16.
    const auto emit = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    // Clear code 256 starts the stream and 257 ends it.
    emit(256);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // After a clear the decoder's table holds 258 entries and gains one per later code, so
            // 200 codes stay below 512, where widths would reach 10 bits.
            if (sinceClear == 200) {
                emit(256);
                sinceClear = 0;
            }
            // Each pixel's index is its channel 0 pattern value, and every byte value has a
            // palette entry.
            emit(Pattern(x, y, 0));
            ++sinceClear;
        }
    emit(257);
    // The last partial byte is flushed, padded with zero bits.
    if (bitCount > 0)
        data += static_cast<char>(bits & 0xFF);
    // Sub-blocks of at most 255 bytes each get a length prefix; for 50 by 50, 2500 literals plus
    // 13 clears plus the end code make 2514 codes and 2829 bytes, so eleven full blocks and one of
    // 24.
    for (size_t i = 0; i < data.size(); i += 255) {
        const std::string block = data.substr(i, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    // A zero-length block ends the image data, and ';' ends the file.
    gif += '\0';
    gif += ';';
    WriteBytes(path, gif);
}

void WriteTiff(const std::string& path, int width, int height, float xResolution, float yResolution, bool writeZero)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole image goes in a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
    // Resolution tags are written only for positive values unless writeZero forces them; the inch
    // unit is set only when the x resolution is positive.
    if (xResolution > 0 || writeZero)
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, xResolution);
    if (yResolution > 0 || writeZero)
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, yResolution);
    if (xResolution > 0)
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + c] = Pattern(x, y, c);
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a failure to open or to write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path)
{
    // Nothing is checked here; a missing file gives an empty string, which suits printing a log
    // that may not exist.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        throw std::runtime_error("cannot write " + path);
    for (const auto& [name, content] : entries) {
        // Zero-initialised, so entries carry zeroed date fields.
        zip_fileinfo info{};
        zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
}

std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // An error stops the walk quietly, so a folder that doesn't exist yields an empty list.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            files.push_back(fs::relative(it->path(), folder).generic_string());
    // Paths are relative with '/' separators and sorted, so comparisons don't depend on directory
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace testfiles
