#include "CDlgConnectFailures.h"

#include "ResourceIcons.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

CDlgConnectFailures::CDlgConnectFailures(const ConnectFailureSource* source, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    setWindowTitle(QString());
    auto* banner = new QLabel(this);
    banner->setPixmap(ResourceBitmap(357));
    auto* text = new QLabel(QStringLiteral("The following IP address fail to connect!"), this);
    m_list = new StripedListCtrl(this);
    m_list->setMinimumSize(540, 220);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(banner, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(text, 0, 1);
    grid->addWidget(m_list, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

int CDlgConnectFailures::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDlgConnectFailures::OnInitDialog()
{
    m_list->DeleteAllRows();
    m_list->SetImageList({ResourceIcon(283, 16)});
    m_list->SetColumns({{QString(), 20, Qt::AlignRight},
                        {QString::fromStdString(LoadResString(61682)), 350, Qt::AlignLeft},
                        {QString::fromStdString(LoadResString(61659)), 150, Qt::AlignLeft}});
    std::vector<ConnectFailure> rows;
    if (m_source) {
        if (m_strMode == "Upload")
            rows = m_source->UploadFailures();
        else if (m_strMode == "AdHoc")
            rows = m_source->AdHocFailures();
    }
    for (const ConnectFailure& f : rows)
        m_list->InsertRow(-1, {std::string(), f.message, f.address}, 0);
}
