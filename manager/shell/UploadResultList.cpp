/*
 * Each UploadRow owns its record and answers display and icon requests from the record's fields
 * rather than stored texts. ListRow's sorting and cut-text tooltips ask data() for the display
 * text, so they see the record's values.
 */
#include "UploadResultList.h"

#include "ResourceIcons.h"

namespace {

class UploadRow : public ListRow {
public:
    explicit UploadRow(std::unique_ptr<UploadHistoryRecord> r) : record(std::move(r)) {}

    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole && record) {
            // Column index to field index: column 4 reads field 7 and turns it into a word.
            // Columns outside 0–5 show an empty text.
            static constexpr int kField[] = {1, 2, 0, 6, 7, 9};
            if (column < 0 || column >= 6)
                return QString();
            const std::string& text = record->fields[kField[column]];
            return QString::fromStdString(column == UploadResultList::kResultColumn ? UploadResultWord(text) : text);
        }
        if (role == Qt::DecorationRole && column == UploadResultList::kResultColumn && record) {
            const std::string& code = record->fields[7];
            // Any code other than "R", "S" or "F" gives 0, which means no icon.
            const int icon = code == "R" ? 220 : code == "S" ? 329 : code == "F" ? 280 : 0;
            return icon ? QVariant(ResourceIcon(icon)) : QVariant();
        }
        return ListRow::data(column, role);
    }

    std::unique_ptr<UploadHistoryRecord> record;
};

} // namespace

std::string UploadResultWord(const std::string& code)
{
    if (code == "S")
        return "Success";
    if (code == "F")
        return "Failed";
    if (code == "R")
        return "Created";
    return {};
}

UploadResultList::UploadResultList(QWidget* parent) : StripedListCtrl(parent) {}

int UploadResultList::AddRecord(std::unique_ptr<UploadHistoryRecord> record)
{
    // The row is appended directly, without MakeRow. The refit widens columns to the record's
    // texts.
    auto* row = new UploadRow(std::move(record));
    addTopLevelItem(row);
    FitColumns(row);
    return RowCount() - 1;
}

const UploadHistoryRecord* UploadResultList::Record(int row) const
{
    // Rows made through InsertRow are plain ListRows and out-of-range rows are null; both give
    // nullptr.
    const auto* r = dynamic_cast<const UploadRow*>(topLevelItem(row));
    return r ? r->record.get() : nullptr;
}

// clear() deletes the items, and each row's unique_ptr destroys its record with it.
void UploadResultList::DeleteAllRows() { clear(); }
