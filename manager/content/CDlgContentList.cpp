/*
 * Lists the stored content items and edits them. Rows are loaded from the database into a
 * six-column list whose last, zero-width column holds the type code. Add, Edit and Delete change
 * the stored items and then reload the list. In pick mode, OK copies every selected row into
 * m_arrPicked and then, like Exit and Enter, records the marked row in the m_strSel fields and
 * accepts. Initialise runs on the first exec only.
 */
#include "CDlgContentList.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgAddContent.h"
#include "CHarbeckApp.h"
#include "ContentEditorTable.h"
#include "DataContext.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

#include <cstdlib>
#include <set>

namespace {
constexpr unsigned kIdsSelectContent = 61553; // "Please select content first!"
constexpr unsigned kIdsDeleteOne = 61618;     // "Are you sure you want to delete one content?"
constexpr unsigned kIdsDeleteMany = 61643;    // "Are you sure you want to delete these contents?"

Prompt& Ask() { return *DataContext::Current().prompt; }

// Does nothing when there is no current application object.
void RefreshContentTab()
{
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->RefreshContentTab();
}
} // namespace

CDlgContentList::CDlgContentList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Content List"));
    setObjectName(QStringLiteral("CDlgContentList"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(760, 420);

    auto* grid = new QGridLayout(this);
    m_list = new StripedListCtrl(this);
    m_list->setObjectName(QStringLiteral("1009"));
    grid->addWidget(m_list, 0, 0, 1, 7);
    auto* add = CDialogHelper::IconButton(QStringLiteral("Add"), 156, "1005", this);
    auto* edit = CDialogHelper::IconButton(QStringLiteral("Edit"), 149, "1033", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1035", this);
    auto* exitButton = CDialogHelper::IconButton(QStringLiteral("Exit"), 194, "1119", this);
    m_btnOk = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1038", this);
    m_btnCancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "1039", this);
    grid->addWidget(add, 1, 0);
    grid->addWidget(edit, 1, 1);
    grid->addWidget(del, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(m_btnOk, 1, 4);
    grid->addWidget(m_btnCancel, 1, 5);
    grid->addWidget(exitButton, 1, 6);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    // Exit runs OnOK, so it also records the marked row and needs a selection.
    connect(exitButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // A double click edits the row as Edit does.
    connect(m_list, &StripedListCtrl::RowDoubleClicked, this, [this](int) { OnEdit(); });
    // Copies the list's own sort column and direction into the fields SortRows reads.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int) {
        m_nSortColumn = m_list->SortColumnIndex();
        m_bSortAscending = m_list->SortAscending() ? 1 : 0;
    });
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(selectAll, &QShortcut::activated, this, [this] { OnSelectAll(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] { OnDelete(); });
}

void CDlgContentList::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // OK and Cancel appear only in pick mode, and this is read once, so m_bPickMode must be set
    // before the first exec.
    m_btnOk->setVisible(m_bPickMode != 0);
    m_btnCancel->setVisible(m_bPickMode != 0);
    const auto t = [](unsigned id) { return QString::fromStdString(LoadResString(id)); };
    // The column order follows the row ReloadList inserts: name, description, duration, type,
    // modified time and type code. Edit and OK read the code back from column 5.
    m_list->SetColumns(
        {{t(61664), 150}, {t(61658), 200}, {t(61665), 100}, {t(61666), 100}, {t(61663), 150}, {QString(), 0}});
    m_list->SetImageList(CDialogHelper().CreateContentTypeIcons());
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->SetListFont(m_list);
    ReloadList();
    SortRows();
    m_list->setFocus();
    if (m_list->RowCount() > 0) {
        m_list->clearSelection();
        m_list->SelectRow(0);
    }
}

int CDlgContentList::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgContentList::SortRows()
{
    // Column -1: no sort chosen yet, the rows stay in the order they were loaded.
    if (m_nSortColumn < 0 || m_nSortColumn >= m_list->columnCount())
        return;
    // The list's header handler is given the stored direction, so the rows sort as a header click
    // in that direction would.
    m_list->OnHeaderClicked(m_nSortColumn, m_bSortAscending ? StripedListCtrl::HeaderClick::RightAscending
                                                            : StripedListCtrl::HeaderClick::RightDescending);
}

void CDlgContentList::ReloadList()
{
    // The rows are cleared first, so the list shows only what this load inserts.
    m_list->DeleteAllRows();
    RunGuarded([this] {
        for (const ContentListRow& row : CDatabaseHelper().LoadContentList())
            m_list->InsertRow(
                -1, {row.name, row.desc, std::to_string(row.duration_s), row.typeName, row.modifiedText, row.typeCode},
                row.imageIndex);
    });
}

void CDlgContentList::SelectRowByName(const std::string& name)
{
    // An empty name selects nothing. Otherwise the first row whose column 0 matches exactly is
    // selected and scrolled into view.
    if (name.empty())
        return;
    for (int r = 0; r < m_list->RowCount(); ++r) {
        if (m_list->ItemText(r, 0) == name) {
            m_list->setFocus();
            m_list->SelectRow(r);
            m_list->scrollToItem(m_list->topLevelItem(r));
            return;
        }
    }
}

void CDlgContentList::OnAdd()
{
    CDlgAddContent add;
    // The list is reloaded only when Add was accepted.
    if (add.exec() == QDialog::Accepted) {
        ReloadList();
        RefreshContentTab();
    }
}

void CDlgContentList::OnEdit()
{
    // A negative mark means no row is marked.
    const int mark = m_list->SelectionMark();
    if (mark < 0) {
        Ask().Notice(LoadResString(kIdsSelectContent));
        return;
    }
    const std::string code = m_list->ItemText(mark, 5);
    const std::string name = m_list->ItemText(mark, 0);
    const ContentEditorEntry* editor = contenteditors::ForCode(code);
    if (!editor || !editor->editStored)
        return; // a type without an editor opens nothing
    DialogResult result = DialogResult::Cancel;
    // If RunGuarded returns false, the list is left as it is.
    if (!RunGuarded([&] { result = editor->editStored(name, code); }))
        return;
    // Any result other than Cancel reloads the list and selects the edited row again by its name.
    if (result != DialogResult::Cancel) {
        ReloadList();
        SelectRowByName(name);
    }
}

void CDlgContentList::OnDelete()
{
    const std::vector<int> selected = m_list->SelectedRows();
    // Two or more selected rows get the plural question, one row the singular.
    const unsigned question = selected.size() > 1 ? kIdsDeleteMany : kIdsDeleteOne;
    if (Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    // Each selected row is visited once, whether or not its item can be deleted.
    std::vector<std::string> names;
    // Names are read before any deletion, while the row numbers still match the list the operator
    // saw.
    for (int row : selected)
        names.push_back(m_list->ItemText(row, 0));
    RunGuarded([&] {
        for (const std::string& name : names)
            CDatabaseHelper().DeleteContent(name);
    });
    // The list is reloaded and the content tab refreshed after the delete loop, whether or not
    // every delete succeeded.
    ReloadList();
    RefreshContentTab();
}

void CDlgContentList::OnSelectAll() { m_list->SelectAllRows(); }

void CDlgContentList::OnOkButton()
{
    std::vector<int> rows = m_list->SelectedRows();
    // The sort makes picked items follow the list's top-to-bottom order rather than the order in
    // which rows were selected.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        ContentRecord picked;
        picked.strContentName = m_list->ItemText(row, 0);
        picked.strTypeCode = m_list->ItemText(row, 5);
        picked.strDesc = m_list->ItemText(row, 1);
        // atoi turns text that is not a number into 0.
        picked.iDuration = std::atoi(m_list->ItemText(row, 2).c_str());
        m_arrPicked.Add(picked);
    }
    // OnOK still needs a marked row; with none it shows the notice and the dialog stays open, with
    // the rows already added to m_arrPicked.
    OnOK();
}

void CDlgContentList::OnOK()
{
    const int mark = m_list->SelectionMark();
    if (mark < 0) {
        Ask().Notice(LoadResString(kIdsSelectContent));
        return;
    }
    m_strSelName = m_list->ItemText(mark, 0);
    m_strSelTypeCode = m_list->ItemText(mark, 5);
    m_strSelDesc = m_list->ItemText(mark, 1);
    m_iSelDuration = std::atoi(m_list->ItemText(mark, 2).c_str());
    accept();
}

void CDlgContentList::keyPressEvent(QKeyEvent* event)
{
    // Enter in this dialog confirms the marked row, just as Exit does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgContentList::closeEvent(QCloseEvent* event)
{
    // Closing by the window's close box drops every row picked so far.
    m_arrPicked.RemoveAll();
    QDialog::closeEvent(event);
}
