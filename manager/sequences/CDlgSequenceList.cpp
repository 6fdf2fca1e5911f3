/*
 * Shows the sequences read from the database in a three-column list and lets the user add, edit
 * and delete them or pick one. exec() first runs Initialise() once, which sets up the columns and
 * fills the rows. Every later change goes through Reload(), which empties and refills the list and
 * marks the first row. Add and Delete also ask the application to refresh its sequence tab. OK and
 * Enter both store the marked row's first-column text in m_strSelName before accepting, but only
 * the OK button applies the m_bRefuseEmpty test.
 */
#include "CDlgSequenceList.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgSequence.h"
#include "CHarbeckApp.h"
#include "ResourceIcons.h"
#include "SequenceDialogSupport.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {
constexpr unsigned kIdsDeleteOne = 61591;  // "Are you sure you want to delete one sequence?"
constexpr unsigned kIdsDeleteMany = 61642; // "Are you sure you want to delete these sequences?"
// Notice shown by the OK button when m_bRefuseEmpty is set and the marked sequence has no items.
constexpr const char* kEmptySequence = "The Sequence is empty,please select other record";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Does nothing when CHarbeckApp::Current() returns null.
void RefreshSequenceTab()
{
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->RefreshSequenceTab();
}
} // namespace

CDlgSequenceList::CDlgSequenceList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sequence List"));
    setObjectName(QStringLiteral("CDlgSequenceList"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(750, 440);

    m_listSeq = new StripedListCtrl(this);
    m_listSeq->setObjectName(QStringLiteral("1069"));
    auto* add = CDialogHelper::IconButton(QStringLiteral("Add"), 156, "1005", this);
    auto* edit = CDialogHelper::IconButton(QStringLiteral("Edit"), 149, "1033", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1035", this);
    auto* ok = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1038", this);
    auto* cancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "1039", this);
    auto* exitButton = CDialogHelper::IconButton(QStringLiteral("Exit"), 194, "1119", this);
    // The Exit button is wired to OnOK but hidden and left out of the layout.
    exitButton->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_listSeq, 0, 0, 1, 6);
    grid->addWidget(add, 1, 0);
    grid->addWidget(edit, 1, 1);
    grid->addWidget(del, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(ok, 1, 4);
    grid->addWidget(cancel, 1, 5);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { OnOK(); });
    // A double-click runs OnEdit, which works from the selection mark rather than from the clicked
    // index.
    connect(m_listSeq, &StripedListCtrl::RowDoubleClicked, this, [this](int) { OnEdit(); });
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(selectAll, &QShortcut::activated, this, [this] { m_listSeq->SelectAllRows(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] { OnDelete(); });
}

void CDlgSequenceList::Initialise()
{
    // The flag makes a second call, such as exec() after an explicit Initialise(), leave the
    // columns and rows as they are instead of adding them again.
    if (m_initialised)
        return;
    m_initialised = true;
    m_listSeq->SetImageList({ResourceIcon(243, 32)});
    m_listSeq->SetColumns(
        {{Q(LoadResString(61667)), 140}, {Q(LoadResString(61658)), 250}, {Q(LoadResString(61663)), 250}});
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->SetListFont(m_listSeq);
    Fill();
    m_listSeq->setFocus();
}

int CDlgSequenceList::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgSequenceList::Fill()
{
    // Rows are appended in the order LoadSequenceList returns and are never cleared here, so
    // refills go through Reload(). A database error is handled by RunGuarded.
    RunGuarded([this] {
        int row = 0;
        for (const SequenceListRow& s : CDatabaseHelper().LoadSequenceList())
            m_listSeq->InsertRow(row++, {s.name, s.desc, s.modifiedText}, 0);
    });
}

void CDlgSequenceList::Reload()
{
    m_listSeq->DeleteAllRows();
    Fill();
    m_listSeq->clearSelection();
    m_listSeq->SelectRow(0);
}

std::string CDlgSequenceList::MarkedName() const
{
    const int mark = m_listSeq->SelectionMark();
    return mark < 0 ? std::string() : m_listSeq->ItemText(mark, 0);
}

void CDlgSequenceList::OnOkButton()
{
    // The name is stored before the test, so a refused OK still leaves m_strSelName holding the
    // marked name.
    m_strSelName = MarkedName();
    if (m_bRefuseEmpty) {
        bool empty = true;
        // A database error in the check keeps the dialog open, as an empty sequence does.
        if (!RunGuarded([&] { empty = CDatabaseHelper().IsSequenceEmpty(m_strSelName); }))
            return;
        if (empty) {
            seqdlg::Ask().Notice(kEmptySequence);
            return;
        }
    }
    OnOK();
}

void CDlgSequenceList::OnOK()
{
    m_strSelName = MarkedName();
    accept();
}

void CDlgSequenceList::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter accept at once through OnOK and skip the m_bRefuseEmpty test. Every other
    // key, Escape included, gets QDialog's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgSequenceList::OnAdd()
{
    CDlgSequence dlg;
    if (dlg.exec() == QDialog::Accepted) {
        Reload();
        RefreshSequenceTab();
    }
}

void CDlgSequenceList::OnEdit()
{
    const int mark = m_listSeq->SelectionMark();
    const std::string name = mark < 0 ? std::string() : m_listSeq->ItemText(mark, 0);
    const std::string desc = mark < 0 ? std::string() : m_listSeq->ItemText(mark, 1);
    // The wait cursor stays overridden while the editor runs. It is restored after the editor
    // closes on every path, since nothing in between returns early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CDlgSequence dlg;
    dlg.m_strSeqName = name;
    dlg.m_strSeqDesc = desc;
    dlg.m_bNewContent = 0;
    const int result = dlg.exec();
    // Any result other than Rejected counts as a change and reloads the list.
    if (result != QDialog::Rejected) {
        Reload();
        // The edited row is found again by its old name, ignoring case, so a row "lobby" matches
        // "Lobby". If the name changed, no row matches and the mark stays on row 0 from Reload().
        for (int r = 0; r < m_listSeq->RowCount(); ++r) {
            if (Q(m_listSeq->ItemText(r, 0)).compare(Q(name), Qt::CaseInsensitive) == 0) {
                m_listSeq->setFocus();
                m_listSeq->clearSelection();
                m_listSeq->SelectRow(r);
                m_listSeq->scrollToItem(m_listSeq->topLevelItem(r));
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();
}

void CDlgSequenceList::OnDelete()
{
    const std::vector<int> selected = m_listSeq->SelectedRows();
    // Zero or one selected row asks the single-sequence question; two or more ask the plural one.
    const unsigned question = selected.size() < 2 ? kIdsDeleteOne : kIdsDeleteMany;
    if (seqdlg::Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::None) != PromptAnswer::Yes)
        return;
    // Each selected row once: a row that cannot be deleted stays and the others still go.
    std::vector<std::string> names;
    for (int row : selected)
        names.push_back(m_listSeq->ItemText(row, 0));
    RunGuarded([&] {
        for (const std::string& name : names)
            CDatabaseHelper().DeleteSequence(name);
    });
    // The list is rebuilt from the database whether or not a deletion failed, so it shows what is
    // stored.
    Reload();
    RefreshSequenceTab();
}
