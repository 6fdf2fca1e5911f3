/*
 * Backs the sequence dialog. The constructor lays out the name and description edits, the item
 * list and the buttons, and connects each button to its handler. Initialise, run once from exec,
 * fills the edits and, for a stored sequence, loads its items into the list. From then on the list
 * rows are the working copy of the sequence: Items reads them back, Select Content, Remove, Up,
 * Down and the item editor change them, and Save checks the name and every item's play time before
 * writing all rows under the name.
 */
#include "CDlgSequence.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgContentList.h"
#include "CHarbeckApp.h"
#include "ContentEditorTable.h"
#include "ContentTypeCode.h"
#include "EditorControls.h"
#include "DataContext.h"
#include "ScheduleRules.h"
#include "SequenceDialogSupport.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <cstdlib>

namespace {
constexpr unsigned kIdsNoName = 61590;     // "Please input sequence name!"
constexpr unsigned kIdsSelectItem = 61556; // "Please select item first!"
constexpr unsigned kIdsDeleteOne = 61618;  // "Are you sure you want to delete one content?"
constexpr unsigned kIdsDeleteMany = 61643; // "Are you sure you want to delete these contents?"

QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

CDlgSequence::CDlgSequence(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sequence"));
    setObjectName(QStringLiteral("CDlgSequence"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(700, 520);

    auto* fields = new QGroupBox(this);
    auto* fieldGrid = new QGridLayout(fields);
    m_editName = new QLineEdit(fields);
    m_editName->setObjectName(QStringLiteral("1010"));
    m_editName->setMaxLength(static_cast<int>(CDatabaseHelper::kSequenceNameWidth)); // as stored
    m_editDesc = new QLineEdit(fields);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    fieldGrid->addWidget(new QLabel(QStringLiteral("Sequence Code"), fields), 0, 0);
    fieldGrid->addWidget(m_editName, 0, 1);
    fieldGrid->addWidget(new QLabel(QStringLiteral("Description"), fields), 1, 0);
    fieldGrid->addWidget(m_editDesc, 1, 1);

    m_listItems = new StripedListCtrl(this);
    m_listItems->setObjectName(QStringLiteral("1113"));

    auto* select = CDialogHelper::IconButton(QStringLiteral("Select Content"), 146, "1005", this);
    auto* remove = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1035", this);
    auto* up = CDialogHelper::IconButton(QStringLiteral("Up"), 291, "1033", this);
    auto* down = CDialogHelper::IconButton(QStringLiteral("Down"), 272, "1034", this);
    auto* ok = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1112", this);
    auto* cancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "2", this);
    auto* apply = CDialogHelper::IconButton(QStringLiteral("Apply"), 151, "1027", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(fields, 0, 0, 1, 8);
    grid->addWidget(m_listItems, 1, 0, 1, 8);
    grid->addWidget(select, 2, 0);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(up, 2, 2);
    grid->addWidget(down, 2, 3);
    // Column 4 takes the spare width, pushing OK, Cancel and Apply to the right of the list
    // buttons.
    grid->setColumnStretch(4, 1);
    grid->addWidget(ok, 2, 5);
    grid->addWidget(cancel, 2, 6);
    grid->addWidget(apply, 2, 7);

    connect(select, &QPushButton::clicked, this, [this] { OnSelectContent(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
    editorcontrols::ConnectSave(ok, this, [this] { OnOkButton(); });
    editorcontrols::ConnectSave(apply, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The clicked index is dropped; OnEditItem works from the list's selection mark.
    connect(m_listItems, &StripedListCtrl::RowDoubleClicked, this, [this](int) { OnEditItem(); });
    // The edits keep these keys for editing (they take them before any shortcut).
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(selectAll, &QShortcut::activated, this, [this] { m_listItems->SelectAllRows(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // Delete asks the same question as the Delete button.
    connect(deleteKey, &QShortcut::activated, this, [this] { OnRemove(); });
}

void CDlgSequence::Initialise()
{
    // A second exec on the same dialog keeps the list as it is instead of setting the columns and
    // loading the items again.
    if (m_initialised)
        return;
    m_initialised = true;
    m_editName->setText(Q(m_strSeqName));
    m_editDesc->setText(Q(m_strSeqDesc));
    // Column 3 has zero width: it holds each row's type code unseen, and Items, the icon lookups
    // and the item editor read it from there.
    m_listItems->SetColumns({{Q(LoadResString(61652)), 150},
                             {Q(LoadResString(61658)), 330},
                             {Q(LoadResString(61665)), 100},
                             {QString(), 0}});
    m_listItems->SetImageList(CDialogHelper().CreateContentTypeIcons());
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->SetListFont(m_listItems);
    // m_bNewContent and m_strSeqName must be set before exec, since they are read only here, once.
    // The load runs inside RunGuarded, whose result is not checked; the dialog opens either way.
    if (m_bNewContent == 0)
        RunGuarded([this] {
            for (const SequenceItemEntry& item : CDatabaseHelper().LoadSequenceItems(m_strSeqName))
                AppendItem(item);
        });
}

int CDlgSequence::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgSequence::AppendItem(const SequenceItemEntry& item)
{
    // Appends at the end with the duration as decimal text and the icon chosen from the type code;
    // the column order is the one Items reads back.
    m_listItems->InsertRow(-1, {item.contentName, item.contentDesc, std::to_string(item.duration_s), item.typeCode},
                           ContentTypeCode::ImageIndexOf(item.typeCode));
}

std::vector<SequenceItemEntry> CDlgSequence::Items() const
{
    std::vector<SequenceItemEntry> items;
    // The duration is parsed back with atoi, so text that is not a number reads as 0 and is then
    // refused by Save.
    for (int r = 0; r < m_listItems->RowCount(); ++r)
        items.push_back({m_listItems->ItemText(r, 0), m_listItems->ItemText(r, 1), m_listItems->ItemText(r, 3),
                         static_cast<int32_t>(std::atoi(m_listItems->ItemText(r, 2).c_str()))});
    return items;
}

CDlgSequence::SaveOutcome CDlgSequence::Save()
{
    // The edits are copied into the members before any check, so even a refused save leaves the
    // typed name and description there.
    m_strSeqName = m_editName->text().toStdString();
    m_strSeqDesc = m_editDesc->text().toStdString();
    if (m_strSeqName.empty()) {
        seqdlg::Ask().Notice(LoadResString(kIdsNoName));
        return SaveOutcome::Refused;
    }
    // A sequence plays in schedules: an item that lasts less than a second is refused (a stored one shows
    // as it is, until it is removed or given a duration).
    for (const SequenceItemEntry& item : Items()) {
        if (!schedulerules::HasPlayTime(item.duration_s)) {
            seqdlg::Ask().Show(schedulerules::NoPlayTimeMessage(item.contentName, item.duration_s), PromptButtons::Ok,
                               PromptIcon::Warning);
            return SaveOutcome::Refused;
        }
    }
    bool saved = false;
    // Items() is read again inside the guard, from the same rows the check above passed. A false
    // from RunGuarded counts as Refused, so OK keeps the dialog open; a false from SaveSequence
    // counts as Declined.
    if (!RunGuarded([&] { saved = CDatabaseHelper().SaveSequence(m_strSeqName, m_strSeqDesc, Items()); }))
        return SaveOutcome::Refused;
    return saved ? SaveOutcome::Saved : SaveOutcome::Declined;
}

void CDlgSequence::OnOkButton()
{
    // OK closes also after No to the overwrite question; a refused save keeps the dialog for another try.
    if (Save() != SaveOutcome::Refused)
        accept();
}

// Apply ignores the outcome; the dialog stays open in each case.
void CDlgSequence::OnApply() { Save(); }

void CDlgSequence::OnSelectContent()
{
    // A fresh picker each time; only its sort order carries over, through the two members.
    CDlgContentList picker;
    picker.m_bPickMode = 1;
    picker.m_bSortAscending = m_bPickerSortAscending;
    picker.m_nSortColumn = m_nPickerSortColumn;
    if (picker.exec() == QDialog::Accepted) {
        // An item that lasts less than a second stays out, and the operator is told which.
        std::string refused;
        for (const ContentRecord& r : picker.m_arrPicked) {
            if (!schedulerules::HasPlayTime(r.iDuration)) {
                // All refusals are joined, one per line, into a single warning shown after the
                // accepted items are in the list.
                refused +=
                    (refused.empty() ? "" : "\n") + schedulerules::NoPlayTimeMessage(r.strContentName, r.iDuration);
                continue;
            }
            AppendItem({r.strContentName, r.strDesc, r.strTypeCode, r.iDuration});
            m_listItems->SelectRow(m_listItems->RowCount() - 1);
        }
        m_listItems->setFocus();
        if (!refused.empty())
            seqdlg::Ask().Show(refused, PromptButtons::Ok, PromptIcon::Warning);
    }
    // The picker's sort is kept even after a cancel, so the next Select Content opens sorted the
    // same way.
    m_bPickerSortAscending = picker.m_bSortAscending;
    m_nPickerSortColumn = picker.m_nSortColumn;
}

void CDlgSequence::OnRemove()
{
    if (m_listItems->RowCount() == 0)
        return;
    // The question depends only on how many rows are selected; with none selected the one-item
    // question is asked and a Yes deletes nothing.
    const std::vector<int> selected = m_listItems->SelectedRows();
    const unsigned question = selected.size() > 1 ? kIdsDeleteMany : kIdsDeleteOne;
    // Only Yes goes on; No and Cancel both leave the list.
    if (seqdlg::Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::None) != PromptAnswer::Yes)
        return;
    // Each selected row once, from the bottom so that the indexes stay right.
    std::vector<int> rows = selected;
    // E.g. rows 1 and 3: deleting 3 first leaves row 1 where it was, while deleting 1 first would
    // shift the old row 3 to 2.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        m_listItems->DeleteRow(row);
}

void CDlgSequence::MarkRow(int row)
{
    // Focuses the list and leaves only the given row selected.
    m_listItems->setFocus();
    m_listItems->clearSelection();
    m_listItems->SelectRow(row);
}

void CDlgSequence::OnUp()
{
    const int mark = m_listItems->SelectionMark();
    if (mark < 0) {
        seqdlg::Ask().Notice(LoadResString(kIdsSelectItem));
        return;
    }
    // The top row cannot move up; nothing is shown.
    if (mark == 0)
        return;
    // The moved row's icon is passed again, taken from its code column.
    m_listItems->MoveItem(mark, mark - 1, ContentTypeCode::ImageIndexOf(m_listItems->ItemText(mark, 3)));
    MarkRow(mark - 1);
}

void CDlgSequence::OnDown()
{
    const int mark = m_listItems->SelectionMark();
    if (mark < 0) {
        seqdlg::Ask().Notice(LoadResString(kIdsSelectItem));
        return;
    }
    // The last row cannot move down; nothing is shown.
    if (mark >= m_listItems->RowCount() - 1)
        return;
    // The row below moves up, which moves the marked one down.
    m_listItems->MoveItem(mark + 1, mark, ContentTypeCode::ImageIndexOf(m_listItems->ItemText(mark + 1, 3)));
    // E.g. mark 2: row 3 moves to 2, the marked item ends at row 3, and that row is selected.
    MarkRow(mark + 1);
}

void CDlgSequence::OnEditItem()
{
    const int mark = m_listItems->SelectionMark();
    if (mark < 0)
        return;
    const std::string code = m_listItems->ItemText(mark, 3);
    const std::string name = m_listItems->ItemText(mark, 0);
    // The hidden type code picks the editor; a code with no entry, or an entry without a
    // stored-item editor, only refocuses the list.
    const ContentEditorEntry* editor = contenteditors::ForCode(code);
    if (editor && editor->editStored) {
        DialogResult result = DialogResult::Cancel;
        RunGuarded([&] {
            result = editor->editStored(name, code);
            if (result == DialogResult::Cancel)
                return;
            // The first row of the content takes the description and duration the editor saved.
            const QString wanted = Q(name);
            for (int r = 0; r < m_listItems->RowCount(); ++r) {
                if (Q(m_listItems->ItemText(r, 0)).compare(wanted, Qt::CaseInsensitive) != 0)
                    continue;
                // The whole content list is scanned for the same name, case-insensitively; if none
                // matches, the row keeps its text but is still marked and scrolled to.
                for (const ContentListRow& row : CDatabaseHelper().LoadContentList()) {
                    if (Q(row.name).compare(wanted, Qt::CaseInsensitive) == 0) {
                        m_listItems->SetItemText(r, 2, std::to_string(row.duration_s));
                        m_listItems->SetItemText(r, 1, row.desc);
                        break;
                    }
                }
                MarkRow(r);
                m_listItems->scrollToItem(m_listItems->topLevelItem(r));
                break;
            }
        });
    }
    m_listItems->setFocus();
}
