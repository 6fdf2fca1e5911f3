/*
 * Shows the analysis codes, one row each with its code, description and modified text, and Add,
 * Edit, Delete, OK and Cancel buttons. Fill clears the list and reloads it from the database
 * whenever a change is accepted. Add and Edit open CDlgAnalysisCode, and Delete asks for
 * confirmation first. OK, Edit and Delete all act on the list's selection mark. OK copies that
 * row's code and description into m_strCode and m_strDesc for the opener.
 */
#include "CDlgAnalysisCodeList.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgAnalysisCode.h"
#include "ResourceIcons.h"
#include "StringTable.h"
#include "StripedListCtrl.h"
#include "UnitPrompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>

namespace {
// Message of the confirmation asked before a delete.
constexpr unsigned kIdsDeleteCode = 61625;

// Turns a resource string id into a QString for the column headers.
QString Res(unsigned id) { return QString::fromStdString(LoadResString(id)); }
} // namespace

CDlgAnalysisCodeList::CDlgAnalysisCodeList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgAnalysisCodeList"));
    setWindowTitle(QStringLiteral("Analysis Code List"));
    m_list = new StripedListCtrl(this);
    m_list->setObjectName(QStringLiteral("1144"));
    // The column order must match the three texts Fill inserts per row: code, description,
    // modified text.
    m_list->SetColumns({{Res(61678), 150}, {Res(61658), 230}, {Res(61663), 150}});
    m_list->SetImageList({ResourceIcon(348, 32)});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->SetListFont(m_list);
    // Each button's place in spec is its index in made, and the connects below rely on it: 0 Add,
    // 1 Edit, 2 Delete, 3 OK, 4 Cancel.
    struct B {
        const char* id;
        const char* text;
        int icon;
    };
    auto* buttons = new QHBoxLayout;
    CDialogHelper helper;
    QPushButton* made[5];
    const B spec[] = {{"1005", "Add", 156},
                      {"1033", "Edit", 149},
                      {"1035", "Delete", 154},
                      {"1112", "OK", 147},
                      {"2", "Cancel", 155}};
    for (int i = 0; i < 5; ++i) {
        made[i] = new QPushButton(QString::fromLatin1(spec[i].text), this);
        made[i]->setObjectName(QString::fromLatin1(spec[i].id));
        helper.SetupIconButton(made[i], spec[i].icon);
        made[i]->setAutoDefault(false);
        buttons->addWidget(made[i]);
    }
    connect(made[0], &QPushButton::clicked, this, &CDlgAnalysisCodeList::OnAdd);
    connect(made[1], &QPushButton::clicked, this, &CDlgAnalysisCodeList::OnEdit);
    connect(made[2], &QPushButton::clicked, this, &CDlgAnalysisCodeList::OnDelete);
    connect(made[3], &QPushButton::clicked, this, &CDlgAnalysisCodeList::OnOK);
    connect(made[4], &QPushButton::clicked, this, &QDialog::reject);
    // The wait cursor is set before the edit dialog opens and restored only after OnEdit returns.
    connect(m_list, &StripedListCtrl::RowDoubleClicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OnEdit();
        QApplication::restoreOverrideCursor();
    });
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0);
    grid->addLayout(buttons, 1, 0);
    resize(580, 360);
}

// The list is cleared first, so a load that fails inside UnitGuarded leaves it empty rather than
// showing stale rows.
void CDlgAnalysisCodeList::Fill()
{
    m_list->DeleteAllRows();
    UnitGuarded([this] {
        for (const AnalysisCodeRow& row : CDatabaseHelper().LoadAnalysisCodes())
            m_list->InsertRow(-1, {row.code, row.desc, row.modifiedText}, 0);
    });
}

int CDlgAnalysisCodeList::exec()
{
    Fill();
    // Before any header click the list keeps the load order (least recently modified first).
    m_list->setFocus();
    // Only a non-empty list gets a first row marked; with no rows there is no mark, and OK returns
    // empty strings.
    if (m_list->RowCount() > 0) {
        m_list->SelectRow(0);
        m_list->SetSelectionMark(0);
    }
    return QDialog::exec();
}

void CDlgAnalysisCodeList::OnOK()
{
    // With no mark, OK still accepts and returns an empty code and description.
    const int row = m_list->SelectionMark();
    m_strCode = row >= 0 ? m_list->ItemText(row, 0) : std::string();
    m_strDesc = row >= 0 ? m_list->ItemText(row, 1) : std::string();
    accept();
}

void CDlgAnalysisCodeList::OnAdd()
{
    CDlgAnalysisCode dlg(this);
    // The list is reloaded only when the new code was saved and the dialog accepted.
    if (dlg.exec() == QDialog::Accepted)
        Fill();
}

void CDlgAnalysisCodeList::OnEdit()
{
    const int row = m_list->SelectionMark();
    if (row < 0)
        return;
    // The code is kept before Fill rebuilds the rows, because row indexes can change. The reselect
    // loop looks for this old code, so if the code was changed in the dialog, the old code's row
    // is the one marked again.
    const std::string selected = m_list->ItemText(row, 0);
    CDlgAnalysisCode dlg(this);
    dlg.m_strCode = selected;
    dlg.m_strDesc = m_list->ItemText(row, 1);
    dlg.m_bNew = 0;
    if (dlg.exec() == QDialog::Rejected)
        return;
    Fill();
    for (int r = 0; r < m_list->RowCount(); ++r) {
        if (m_list->ItemText(r, 0) == selected) {
            m_list->setFocus();
            m_list->SelectRow(r);
            m_list->SetSelectionMark(r);
            m_list->scrollToItem(m_list->topLevelItem(r));
            break;
        }
    }
}

// The mark is read before the question. With no mark, a Yes passes an empty code to
// DeleteAnalysisCode.
void CDlgAnalysisCodeList::OnDelete()
{
    const int row = m_list->SelectionMark();
    // No and Cancel both end here without deleting.
    if (UnitPrompt().Show(LoadResString(kIdsDeleteCode), PromptButtons::YesNoCancel, PromptIcon::Question) !=
        PromptAnswer::Yes)
        return;
    const std::string code = row >= 0 ? m_list->ItemText(row, 0) : std::string();
    bool deleted = false;
    UnitGuarded([&] { deleted = CDatabaseHelper().DeleteAnalysisCode(code); });
    // The list is reloaded only when DeleteAnalysisCode returned true.
    if (deleted)
        Fill();
}
