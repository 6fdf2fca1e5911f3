// Reads a PowerPoint package into the slide model: the show settings and the slide parts
// slide1.xml, slide2.xml ... with exactly the elements the suite's PPTX writer writes (advance
// time, solid background, one picture, one text box of plain runs). The package is read in
// memory: nothing is extracted, the current directory is never changed, and a relationship
// target that would leave the package is refused. Reading is linear in the package's parts; a
// picture shown on several slides is read once and shared; a package whose parts decompress to
// more than MaxTotalSize in all is refused with an error.
#pragma once

#include "SlideModel.h"
#include "XmlDomHelper.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The entries of a ZIP package, read on demand.
class PackageReader {
public:
    static constexpr uint64_t MaxEntrySize = 256ull << 20;
    // All the parts read from one package, decompressed.
    static constexpr uint64_t MaxTotalSize = 512ull << 20;

    explicit PackageReader(const std::string& path, uint64_t totalLimit = MaxTotalSize);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // An entry's bytes by its exact name; none when missing, unreadable or too large.
    // Every read counts against MaxTotalSize; once past it, reads fail and exhausted() is true.
    std::optional<std::vector<uint8_t>> read(const std::string& name);
    // A part read once and shared by every caller that asks for it again.
    std::shared_ptr<const std::vector<uint8_t>> readShared(const std::string& name);
    bool exhausted() const { return m_exhausted; }

private:
    struct Index;
    void* m_zip = nullptr;
    std::unique_ptr<Index> m_index;
    uint64_t m_total = 0;
    uint64_t m_limit = MaxTotalSize;
    bool m_exhausted = false;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> m_shared;
};

// The entry name a relationship target leads to from the part's folder ("ppt/slides"); none
// when it leaves the package. "../media/image1.png" gives "ppt/media/image1.png".
std::optional<std::string> ResolvePartTarget(const std::string& baseFolder, const std::u16string& target);

// The integer value of a text: optional blanks and sign, then the leading digits; 0 without.
int32_t ParseLeadingInt(const std::u16string& text);
// The value of hexadecimal digits (as "0x" + text is read); none without a leading digit.
std::optional<uint32_t> ParseHexColour(const std::u16string& text);

class PptxDocument {
public:
    // Never fails: on return the list holds at least one slide.
    void Load(const std::u16string& packagePath, SlideList& slides);
    const std::u16string& PackagePath() const { return m_path; }
    // The cap on what one package may decompress to (MaxTotalSize unless changed).
    void SetTotalSizeLimit(uint64_t bytes) { m_limit = bytes; }
    // Why the last package was not read (empty when it was).
    const std::string& Error() const { return m_error; }

private:
    void ReadShowSettings(PackageReader& package, SlideList& slides);
    void ParseSlides(PackageReader& package, SlideList& slides);
    void ReadSlide(PackageReader& package, int32_t number, XmlDomHelper::Node root, Slide& slide);
    void ReadPicture(PackageReader& package, Slide& slide, XmlDomHelper::Node pic);
    void ReadShape(Slide& slide, XmlDomHelper::Node sp);

    std::u16string m_path;
    std::string m_error;
    uint64_t m_limit = PackageReader::MaxTotalSize;
};
