/*
 * Each tree row owns one schedule record through a unique_ptr, so clearing the tree destroys the
 * records with their rows. A row answers display and icon requests straight from its record,
 * turning the status letter into a word with ScheduleStatusWord. RefreshScheduleStatus changes
 * only the record; the row shows the new letter when the view next asks for its data.
 */
#include "ScheduleStatusList.h"

#include "ResourceIcons.h"

namespace {

class ScheduleRow : public ListRow {
public:
    explicit ScheduleRow(std::unique_ptr<ScheduleListEntry> e) : entry(std::move(e)) {}

    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole && entry) {
            switch (column) {
            case 0: return QString::fromStdString(entry->strScheduleName);
            case 1: return QString::fromStdString(entry->strDesc);
            case 2: return QString::fromStdString(entry->strMasterStart);
            case 3: return QString::fromStdString(entry->strMasterEnd);
            case 4: return QString::fromStdString(entry->strModified);
            // The status column shows the word, so an unknown letter gives an empty cell.
            case ScheduleStatusList::kStatusColumn: return QString::fromStdString(ScheduleStatusWord(entry->strStatus));
            default: return QString();
            }
        }
        if (role == Qt::DecorationRole && column == ScheduleStatusList::kStatusColumn && entry) {
            const auto* list = static_cast<const ScheduleStatusList*>(treeWidget());
            const std::string& s = entry->strStatus;
            // Only the four known letters map to an icon number; 0 means no icon, and the list's
            // m_bShowStatusIcon can hide the rest.
            const int icon = s == "S" ? 220 : s == "R" ? 329 : s == "P" ? 328 : s == "O" ? 327 : 0;
            return icon && (!list || list->m_bShowStatusIcon) ? QVariant(ResourceIcon(icon)) : QVariant();
        }
        return ListRow::data(column, role);
    }

    std::unique_ptr<ScheduleListEntry> entry;
};

bool IsOneOf(const std::string& s, std::initializer_list<const char*> letters)
{
    for (const char* l : letters)
        if (s == l)
            return true;
    return false;
}

DateTime OnDay(const DateTime& day, const DateTime& time)
{
    return DateTime::FromParts(day.year, day.month, day.day, time.hour, time.minute, time.second);
}

} // namespace

std::string ScheduleStatusWord(const std::string& code)
{
    if (code == "S")
        return "Created";
    if (code == "R")
        return "Uploaded";
    if (code == "P")
        return "Displaying";
    if (code == "O")
        return "Ended";
    return {};
}

bool RefreshScheduleStatus(ScheduleListEntry& e, const DateTime& now)
{
    // Moving an every-day range to today means the tests below compare only times of day. Example:
    // 08:00 to 18:00 with now at 12:00 on any date falls inside the range.
    if (e.bEveryday) {
        e.dtMasterStart = OnDay(now, e.dtMasterStart);
        e.dtMasterEnd = OnDay(now, e.dtMasterEnd);
    }
    const std::string before = e.strStatus;
    // The tests run inside, after, then before the range; a created "S" matches none of them and
    // keeps its letter.
    if (e.dtMasterStart <= now && now <= e.dtMasterEnd && IsOneOf(e.strStatus, {"R", "O"}))
        e.strStatus = "P";
    else if (now > e.dtMasterEnd && IsOneOf(e.strStatus, {"R", "P", "O"}))
        e.strStatus = "O";
    else if (now < e.dtMasterStart && IsOneOf(e.strStatus, {"R", "P", "O"}))
        e.strStatus = e.bEveryday ? "O" : "R";
    return e.strStatus != before;
}

ScheduleStatusList::ScheduleStatusList(QWidget* parent) : StripedListCtrl(parent) {}

int ScheduleStatusList::AddEntry(std::unique_ptr<ScheduleListEntry> entry)
{
    auto* row = new ScheduleRow(std::move(entry));
    row->setData(0, Qt::UserRole, 0);
    row->setIcon(0, Image(0));
    addTopLevelItem(row);
    FitColumns(row);
    // The row is appended at the end, so its index is the row count minus one.
    return RowCount() - 1;
}

ScheduleListEntry* ScheduleStatusList::Entry(int row) const
{
    // Null for a row of another type and for an index out of range, where topLevelItem gives null.
    auto* r = dynamic_cast<ScheduleRow*>(topLevelItem(row));
    return r ? r->entry.get() : nullptr;
}

// clear deletes every item, and each row's unique_ptr then destroys its record.
void ScheduleStatusList::DeleteAllRows() { clear(); }
