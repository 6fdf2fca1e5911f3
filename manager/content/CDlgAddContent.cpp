/*
 * Builds the dialog that starts a new content item. On the first exec it fills the type list from
 * the database, sorted by name ignoring case, and disables types that have no editor in the editor
 * table. OK requires a name. It then passes the name, the description and the selected type's code
 * to that type's createNew entry, and accepts the dialog once that call returns.
 */
#include "CDlgAddContent.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgContentBase.h"
#include "ContentEditorTable.h"
#include "DataContext.h"
#include "StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>

namespace {
constexpr unsigned kIdsNoContentName = 61451; // "Please input content name"
}

CDlgAddContent::CDlgAddContent(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Content"));
    setObjectName(QStringLiteral("CDlgAddContent"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    setFont(f);
    auto* grid = new QGridLayout(this);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1010"));
    // The length limits come from the content base's stored widths, so the name and description
    // typed here always fit what the editors accept.
    m_editName->setMaxLength(CDlgContentBase::kNameWidth);
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    m_editDesc->setMaxLength(CDlgContentBase::kDescWidth);
    m_cboType = new QComboBox(this);
    m_cboType->setObjectName(QStringLiteral("1012"));
    m_cboType->setMinimumWidth(220);
    grid->addWidget(new QLabel(QStringLiteral("Content Name"), this), 0, 0);
    grid->addWidget(m_editName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    grid->addWidget(m_editDesc, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Type"), this), 2, 0);
    grid->addWidget(m_cboType, 2, 1, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    CDialogHelper().SetupIconButton(ok, 147);
    CDialogHelper().SetupIconButton(cancel, 155);
    grid->addWidget(ok, 3, 1);
    grid->addWidget(cancel, 3, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgAddContent::Initialise()
{
    // Runs only once, so a second exec() does not add every type to the list again.
    if (m_initialised)
        return;
    m_initialised = true;
    std::vector<ContentTypeEntry> types;
    // A database error shows its message and leaves the list empty; the dialog still opens, with
    // nothing to pick.
    try {
        types = CDatabaseHelper().LoadContentTypes();
    } catch (const ado::Error& e) {
        DataContext::Current().prompt->Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
    }
    // The list stands in alphabetical order of the type names; each entry knows its type code.
    std::stable_sort(types.begin(), types.end(), [](const ContentTypeEntry& a, const ContentTypeEntry& b) {
        // The sort is stable, so two names that differ only in case, such as "News" and "news",
        // keep the order in which they were loaded.
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
    });
    // If the combo box uses another kind of model, the cast gives null and no entry is disabled.
    auto* model = qobject_cast<QStandardItemModel*>(m_cboType->model());
    int first = -1;
    for (const ContentTypeEntry& t : types) {
        m_cboType->addItem(QString::fromStdString(t.name), QString::fromStdString(t.code));
        const int row = m_cboType->count() - 1;
        if (!contenteditors::ForCode(t.code)) {
            if (QStandardItem* item = model ? model->item(row) : nullptr)
                item->setEnabled(false); // this build has no editor for the type yet
        } else if (first < 0) {
            first = row;
        }
    }
    // first stays -1 when the list is empty or no type has an editor; index -1 leaves no current
    // item, so OnOK reads an empty code.
    m_cboType->setCurrentIndex(first);
}

int CDlgAddContent::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgAddContent::OnOK()
{
    const std::string name = m_editName->text().toStdString();
    const std::string desc = m_editDesc->text().toStdString();
    // An empty name shows the notice and keeps the dialog open with what was typed.
    if (name.empty()) {
        DataContext::Current().prompt->Notice(LoadResString(kIdsNoContentName));
        return;
    }
    const std::string code = m_cboType->currentData().toString().toStdString();
    // An unknown code, or an editor without createNew, skips straight to accept.
    if (const ContentEditorEntry* editor = contenteditors::ForCode(code); editor && editor->createNew)
        editor->createNew(name, desc, code); // its result is not looked at
    accept();
}
