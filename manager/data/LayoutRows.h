#pragma once
// What the layout and sequence data methods hand to their callers.
#include <string>

// Where CDatabaseHelper::LoadLayoutList puts the layout pictures: the thumbnail grid.
class LayoutThumbnailSink {
public:
    virtual ~LayoutThumbnailSink() = default;
    // The integer that the next added thumbnail carries (the layout's zone count).
    virtual void SetNextItemData(int data) = 0;
    // Adds a thumbnail of the picture file, or refreshes the one that shows that file already; 1 when
    // shown, 0 when the file cannot be shown.
    virtual int AddFile(const std::string& path, const std::string& unused, bool deleteFile) = 0;
};

// One seqhdr row as a sequence list shows it.
struct SequenceListRow {
    std::string name;
    std::string desc;
    std::string modifiedText; // date text, empty when not stored
    friend bool operator==(const SequenceListRow&, const SequenceListRow&) = default;
};
