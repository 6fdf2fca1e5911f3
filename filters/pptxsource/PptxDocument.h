// Reads a PowerPoint package into the slide model: the show settings and the slide parts
// slide1.xml, slide2.xml ... with exactly the elements the suite's PPTX writer writes (advance
// time, solid background, one picture, one text box of plain runs). The package is read in
// memory: nothing is extracted, the current directory is never changed, and a relationship
// target that would leave the package is refused.
#pragma once

#include "SlideModel.h"
#include "XmlDomHelper.h"

#include <optional>
#include <string>
#include <vector>

// The entries of a ZIP package, read on demand.
class PackageReader {
public:
    static constexpr uint64_t MaxEntrySize = 256ull << 20;

    explicit PackageReader(const std::string& path);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // An entry's bytes by its exact name; none when missing, unreadable or too large.
    std::optional<std::vector<uint8_t>> read(const std::string& name);

private:
    void* m_zip = nullptr;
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

private:
    void ReadShowSettings(PackageReader& package, SlideList& slides);
    void ParseSlides(PackageReader& package, SlideList& slides);
    void ReadSlide(PackageReader& package, int32_t number, XmlDomHelper::Node root, Slide& slide);
    void ReadPicture(PackageReader& package, Slide& slide, XmlDomHelper::Node pic);
    void ReadShape(Slide& slide, XmlDomHelper::Node sp);

    std::u16string m_path;
};
