// Opens a written package for tests: its entries, its parts as XML documents, the structural
// invariants every package must keep, and a read-back of the slides by the rules the PPTX
// source filter's reader follows.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PackageInspector {
public:
    // Reads every entry of the archive; Ok() is false when it is not a readable zip archive.
    explicit PackageInspector(const std::string& packagePath);

    bool Ok() const { return m_ok; }
    std::vector<std::string> EntryNames() const; // in archive order
    bool Has(const std::string& entry) const { return m_entries.count(entry) != 0; }
    const std::string& Bytes(const std::string& entry) const;
    // The part parsed with whitespace-only text kept (a blank run's " " stays visible). A
    // missing or malformed part gives an empty document.
    const pugi::xml_document& Xml(const std::string& entry) const;
    // First node of an XPath query on the part; tests use qualified names as written.
    pugi::xml_node Select(const std::string& entry, const std::string& xpath) const;
    pugi::xpath_node_set SelectAll(const std::string& entry, const std::string& xpath) const;

    // Every violation of the structural invariants; empty when the package is sound:
    // every XML part parses; every part has exactly one content type and no content type is
    // declared twice or for a missing part; every internal relationship target exists and
    // Ids are unique per part; slide ids are unique and in range and name existing slides;
    // shape ids are unique per slide; picture references resolve.
    std::vector<std::string> Violations() const;

private:
    bool m_ok = false;
    std::vector<std::string> m_order;
    std::map<std::string, std::string> m_entries;
    mutable std::map<std::string, std::unique_ptr<pugi::xml_document>> m_parsed;
};

// A slide as the PPTX source filter's reader sees it.
struct ReadRun {
    std::string text;
    std::string typeface;
    int size_pt = 0;
    std::uint32_t colour = 0;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int alignment = 0; // 1 = centred
};
struct ReadParagraph {
    std::string bullet;
    std::vector<ReadRun> runs;
};
struct ReadSlide {
    int index = -1;
    int advance_ms = 0;
    std::uint32_t background = 0xFFFFFF;
    bool hasPicture = false;
    std::string pictureBytes;
    long long pictureX = 0, pictureY = 0, pictureCx = 0, pictureCy = 0;
    long long textY = 0;
    std::vector<ReadParagraph> paragraphs;

    // The runs' texts of each paragraph joined, one string per paragraph.
    std::vector<std::string> ParagraphTexts() const;
};
struct ReadPresentation {
    bool kiosk = false;
    bool loop = false;
    std::vector<ReadSlide> slides;
};
ReadPresentation ReadBack(const PackageInspector& package);
