// Reads a PowerPoint package into the slide model: the show settings and the slide parts
// slide1.xml, slide2.xml ... with exactly the elements the suite's PPTX writer writes (advance
// time, solid background, one picture, one text box of plain runs). The package is read in
// memory: nothing is extracted, the current directory is never changed, and a relationship
// target that would leave the package is refused. A picture shown on several slides is read once
// and shared.
//
// What a package may cost is bounded (PackageLimits), so that any package costs at most a small
// multiple of the slides it shows: what its parts decompress to in all (a package whose parts
// decompress past that is refused), and the markup of each part and of all of them, counted as the
// part is decompressed, before any of it is parsed; the text a slide keeps (what drawing it costs);
// the slides; the time and what the process really grows by. A package past its bytes is refused (one
// blank slide); past any other bound it shows the slides read before the one that went over. Either
// way one line of the log says why. A package of which no slide is read (not a package, refused, or over
// a bound on its first slide) shows nothing: Unshown() says why, and hosts keep what they showed. A
// reading can be stopped from another thread.
#pragma once

#include "MarkupBudget.h"
#include "SlideModel.h"
#include "XmlDomHelper.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// What reading one package may cost.
struct PackageLimits {
    // What the parts read decompress to in all: at most maxTotalSize, and at most the larger of
    // minBudget and budgetPerByte times the package's file size (a package of pictures decompresses
    // to about its own size; one that would make the reader hold far more than it is made of is a
    // bomb). Past it the package is refused.
    uint64_t maxTotalSize = uint64_t(512) << 20;
    uint64_t minBudget = uint64_t(64) << 20;
    uint64_t budgetPerByte = 32;
    // One markup part (a slide, its relationships, the show settings): its size, the elements and
    // the attributes it could make (MarkupCount). The writer's slides hold a few hundred.
    uint64_t maxMarkupPartSize = uint64_t(16) << 20;
    uint64_t maxPartTags = 200'000;
    uint64_t maxPartAttributes = 400'000;
    // All the markup parts read together.
    uint64_t maxPackageTags = 2'000'000;
    // The characters and paragraphs of text one slide keeps (more than any frame shows: this bounds
    // drawing it), and all the slides together.
    size_t maxSlideText = 65'536;
    size_t maxPackageText = 500'000;
    size_t maxSlides = 10'000;
    std::chrono::milliseconds maxTime{10'000};
    // What the process may really grow by while the package is read, above its budget of bytes.
    uint64_t growthAboveBudget = uint64_t(192) << 20;
};

// The entries of a ZIP package, read on demand within the limits.
class PackageReader {
public:
    static constexpr uint64_t MaxEntrySize = 256ull << 20;
    // All the parts read from one package, decompressed, unless the limits say less.
    static constexpr uint64_t MaxTotalSize = 512ull << 20;

    explicit PackageReader(const std::string& path, const PackageLimits& limits = {},
                           std::stop_token stop = {});
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // An entry's bytes by its exact name; none when missing, unreadable, too large or over a bound.
    // Every read counts against the package's budget; once past it, reads fail and exhausted() is true.
    // A markup part (".xml", ".rels") over its bounds, or one that would pass the package's, is not
    // read and cut() says why; once the package's markup or time is spent, or the reading is stopped,
    // nothing more is read.
    std::optional<std::vector<uint8_t>> read(const std::string& name);
    // A part read once and shared by every caller that asks for it again.
    std::shared_ptr<const std::vector<uint8_t>> readShared(const std::string& name);
    bool has(const std::string& name) const;
    bool exhausted() const { return m_exhausted; }
    // The budget of decompressed bytes this package has.
    uint64_t budget() const { return m_limit; }
    // Why a part was left unread for a bound ("" when none was).
    const std::string& cut() const { return m_cut; }
    bool stopped() const { return m_stop.stop_requested(); }
    // Whether the reading may go on: not stopped, within its time and the memory the process may grow
    // by, its markup not spent (once not, cut() says why).
    bool going();

private:
    struct Index;
    bool Cut(std::string why);
    void* m_zip = nullptr;
    std::unique_ptr<Index> m_index;
    PackageLimits m_limits;
    std::stop_token m_stop;
    std::atomic<bool> m_abandon{false};
    uint64_t m_limit = MaxTotalSize;
    // The markup of the whole package (its elements as MarkupCount bounds them, and its bytes), the
    // time, the process's growth, the stop.
    markup::Budget m_budget;
    uint64_t m_total = 0;
    bool m_exhausted = false;
    std::string m_cut;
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
    // Never fails: on return the list holds at least one slide. A stop asked for through `stop` ends
    // the reading soon (what the list then holds is of no use).
    void Load(const std::u16string& packagePath, SlideList& slides, std::stop_token stop = {});
    const std::u16string& PackagePath() const { return m_path; }
    // The cap on what one package may decompress to (MaxTotalSize unless changed).
    void SetTotalSizeLimit(uint64_t bytes) { m_limits.maxTotalSize = bytes; }
    void SetLimits(const PackageLimits& limits) { m_limits = limits; }
    const PackageLimits& Limits() const { return m_limits; }
    // Why the last package was not read (empty when it was).
    const std::string& Error() const { return m_error; }
    // Why the last package was read only in part: the slides before the one over a bound were read
    // (empty when it was read whole).
    const std::string& Cut() const { return m_cut; }
    // Why the last package shows nothing (the list then holds one blank slide only); empty when at
    // least one of its slides was read.
    const std::string& Unshown() const { return m_unshown; }

private:
    void ReadShowSettings(PackageReader& package, SlideList& slides);
    void ParseSlides(PackageReader& package, SlideList& slides);
    void ReadSlide(PackageReader& package, int32_t number, XmlDomHelper::Node root, Slide& slide);
    void ReadPicture(PackageReader& package, Slide& slide, XmlDomHelper::Node pic);
    void ReadShape(Slide& slide, XmlDomHelper::Node sp);

    std::u16string m_path;
    std::string m_error;
    std::string m_cut;
    std::string m_unshown;
    PackageLimits m_limits;
    size_t m_slideText = 0;   // characters and paragraphs kept for the slide being read
    size_t m_packageText = 0; // and for the slides before it
    bool m_slidesRead = false; // a slide of the last package was read
};
