// Fixture files made at test time: pictures of every kind the writer reads, text files,
// zip archives with chosen entry names, and private folders.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testfiles {

// A fresh folder below the test's temporary folder, removed when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Pictures of w x h pixels in a colour pattern. `noise` makes a JPEG as large as a photo.
void WriteJpeg(const std::string& path, int width, int height, bool noise = false);
void WritePng(const std::string& path, int width, int height);
void WriteBmp(const std::string& path, int width, int height, bool topDown = false);
void WriteGif(const std::string& path, int width, int height);
// resolution <= 0 leaves the resolution tags out; a resolution of exactly 0 is written
// as 0 when `writeZero` is set.
void WriteTiff(const std::string& path, int width, int height, float xResolution, float yResolution,
               bool writeZero = false);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A zip archive holding (entry name, content) pairs in order, written with minizip so that
// any name can be stored.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// Every file below the folder, as paths relative to it.
std::vector<std::string> ListFiles(const std::string& folder);

} // namespace testfiles
