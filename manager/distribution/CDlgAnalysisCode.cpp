/*
 * Builds the Analysis Code edit dialog: a code of at most 15 characters, a description of at most
 * 100, and OK and Cancel. The opener sets m_strCode and m_strDesc before exec, which copies them
 * into the fields. OnOK reads the fields back, refuses an empty code with a prompt while the
 * dialog stays open, and accepts only when the guarded database save reports success.
 */
#include "CDlgAnalysisCode.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "StringTable.h"
#include "UnitPrompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Message shown when OK is pressed with an empty code.
constexpr unsigned kIdsInputCode = 61626;
}

CDlgAnalysisCode::CDlgAnalysisCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgAnalysisCode"));
    setWindowTitle(QStringLiteral("Analysis Code"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("1143"));
    m_code->setMaxLength(15);
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("1011"));
    m_desc->setMaxLength(100);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    CDialogHelper helper;
    helper.SetupIconButton(ok, 147);
    helper.SetupIconButton(cancel, 155);
    // Enter closes nothing: only the buttons do.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CDlgAnalysisCode::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Analysis Code"), this), 0, 0);
    grid->addWidget(m_code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    grid->addWidget(m_desc, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

// The fields are filled at each exec, so values the opener sets after construction are the ones
// shown.
int CDlgAnalysisCode::exec()
{
    m_code->setText(QString::fromStdString(m_strCode));
    m_desc->setText(QString::fromStdString(m_strDesc));
    m_code->setFocus();
    return QDialog::exec();
}

void CDlgAnalysisCode::OnOK()
{
    // The members take the typed text before the empty check, so even a refused OK leaves them
    // holding what was typed.
    m_strCode = m_code->text().toStdString();
    m_strDesc = m_desc->text().toStdString();
    if (m_strCode.empty()) {
        UnitPrompt().Show(LoadResString(kIdsInputCode), PromptButtons::Ok);
        return;
    }
    // When UnitGuarded returns false, the dialog stays open with the typed values.
    if (UnitGuarded([&] { CDatabaseHelper().SaveAnalysisCode(m_strCode, m_strDesc); }))
        accept();
}
