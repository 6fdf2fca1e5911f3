/*
 * Turns golden record files into byte vectors and compares them with built records for the record
 * tests. A "size N" line comes before the data lines. Each "@offset" line writes its items one
 * after another from that offset. FirstDifference reports the first mismatch as text and returns
 * an empty text when the vectors are equal.
 */
#pragma once
// Reads a golden record file (see golden/README.md) into the bytes it describes.
#include "SuitePaths.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A golden record file by its path.
inline std::vector<uint8_t> LoadGoldenRecordFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes;
    bool sized = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("size ", 0) == 0) {
            // "size N" zero-fills N bytes, so offsets never written stay zero; a later size line
            // starts over with a fresh zero buffer.
            bytes.assign(std::stoul(line.substr(5)), 0);
            sized = true;
            continue;
        }
        if (!sized || line[0] != '@')
            throw std::runtime_error(path + ": unexpected line: " + line);
        size_t i = 1;
        size_t at = 0;
        // The decimal number after '@' is where writing starts; "@" alone means offset 0.
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            at = at * 10 + static_cast<size_t>(line[i++] - '0');
        // put advances the offset after each byte, so items on a line land one after another, and
        // a byte at or past the size throws.
        auto put = [&](uint8_t b) {
            if (at >= bytes.size())
                throw std::runtime_error(path + ": byte beyond the size: " + line);
            bytes[at++] = b;
        };
        while (i < line.size()) {
            if (line[i] == ' ') {
                ++i;
            } else if (line[i] == '"') {
                const size_t close = line.find('"', i + 1);
                const std::string text = line.substr(i + 1, close - i - 1);
                i = close + 1;
                size_t count = 1;
                // A quoted text may be followed by "*count" to repeat it, so "F"*31 writes 31 'F'
                // bytes.
                if (i < line.size() && line[i] == '*') {
                    size_t end = i + 1;
                    count = std::stoul(line.substr(end), &end);
                    i = i + 1 + end;
                }
                for (size_t k = 0; k < count; ++k)
                    for (char c : text)
                        put(static_cast<uint8_t>(c));
            } else {
                // Any other item is two hex digits for one byte, so "1f" writes 0x1f.
                put(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
                i += 2;
            }
        }
    }
    return bytes;
}

// A golden record of this folder's golden/ by its file name.
inline std::vector<uint8_t> LoadGoldenRecord(const std::string& name)
{
    return LoadGoldenRecordFile(suitepaths::SourceDir() + "/common/records/tests/golden/" + name);
}

// The first differing offset, for a readable failure.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
    // A size mismatch is reported before any byte is compared, for example "size 1219 instead of
    // 1220".
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            std::ostringstream s;
            s << "offset " << i << ": 0x" << std::hex << int(got[i]) << " instead of 0x" << int(want[i]);
            return s.str();
        }
    return "";
}
