#pragma once
// The upload list: one row per upload-history record, owned by the list, with the result code of each
// row shown as a word and an icon.
#include "StripedListCtrl.h"

#include <array>
#include <memory>
#include <string>

// One upload-history row as the list shows it: ten texts, counted from 0. Column 0 shows field 1,
// column 1 field 2, column 2 field 0, column 3 field 6, column 4 the result word of field 7 ("S",
// "F", "R") and column 5 field 9.
struct UploadHistoryRecord {
    std::array<std::string, 10> fields;
};

// "S" "Success", "F" "Failed", "R" "Created", anything else an empty text.
std::string UploadResultWord(const std::string& code);

class UploadResultList : public StripedListCtrl {
    Q_OBJECT
public:
    static constexpr int kResultColumn = 4;

    explicit UploadResultList(QWidget* parent = nullptr);

    // Appends a row that shows the record; the list owns it from now on.
    int AddRecord(std::unique_ptr<UploadHistoryRecord> record);
    const UploadHistoryRecord* Record(int row) const;
    // Destroys every row's record and removes the rows.
    void DeleteAllRows() override;

    bool m_bStriped = true;
};
