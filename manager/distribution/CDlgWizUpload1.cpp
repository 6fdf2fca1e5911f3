/*
 * Builds the page for picking a schedule: a single-selection list of schedules and, under it, a
 * label holding a schedule name. OnInitDialog refills the list from the database for the given
 * context. When m_strScheduleName is set, it selects, marks and scrolls to the first row whose
 * first column equals that name, and copies the name into the label. ScheduleName only reads the
 * label, so it returns either the row the user chose last or the preselection.
 */
#include "CDlgWizUpload1.h"

#include "CDatabaseHelper.h"
#include "ResourceIcons.h"
#include "ScheduleStatusList.h"
#include "StringTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QString Res(unsigned id) { return QString::fromStdString(LoadResString(id)); }

} // namespace

CDlgWizUpload1::CDlgWizUpload1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDlgWizUpload1"));
    setWindowTitle(QStringLiteral("Transfer Schedule"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select one of the following schedule names"), this));

    m_list = new ScheduleStatusList(this);
    m_list->setObjectName(QStringLiteral("1069"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0 holds the schedule name; both the name label and the preselection search read it.
    m_list->SetColumns({{Res(61668), 160},
                        {Res(61658), 320},
                        {Res(61669), 120},
                        {Res(61670), 120},
                        {Res(61663), 150},
                        {QString(), 0}});
    m_list->SetImageList({ResourceIcon(235, 16)});
    // Plain rows: no stripes and no status icons on this page.
    m_list->m_bStriped = false;
    m_list->m_bShowStatusIcon = false;
    m_list->setItemDelegate(new QStyledItemDelegate(m_list));
    // The dates show whole beside the name; an empty description gives them its room.
    m_list->SetColumnsShareTheView(true);
    layout->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Schedule Name"), this));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("1100"));
    m_name->setFrameShape(QFrame::StyledPanel);
    m_name->setFrameShadow(QFrame::Sunken);
    row->addWidget(m_name, 1);
    layout->addLayout(row);

    // The row chosen last names the schedule.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // currentItemChanged passes null when no row is current; the label then keeps the name it
        // had.
        if (item)
            m_name->setText(item->text(0));
    });
}

void CDlgWizUpload1::OnInitDialog(const DataContext& context)
{
    // Clearing first keeps a second call from adding every schedule twice.
    m_list->DeleteAllRows();
    RunGuarded(
        [&] {
            // Each row's data is moved into its entry, so the loaded vector is left hollow.
            for (ScheduleListRowData& r : CDatabaseHelper(context).LoadScheduleList(std::string()))
                m_list->AddEntry(std::make_unique<ScheduleListEntry>(std::move(r)));
        },
        context.prompt);
    // With no preselection nothing is marked and the label is left as it was.
    if (m_strScheduleName.empty())
        return;
    // Linear search over the rows; the break means only the first matching row is marked, and with
    // no match the label is not touched.
    for (int r = 0; r < m_list->RowCount(); ++r) {
        if (m_list->ItemText(r, 0) != m_strScheduleName)
            continue;
        // Focus waits until the page is shown.
        m_list->setFocus();
        m_list->SelectRow(r);
        m_list->SetSelectionMark(r);
        m_list->scrollToItem(m_list->topLevelItem(r));
        // The label is set here directly, so ScheduleName returns the preselection even when the
        // selection calls raise no change of the current item.
        m_name->setText(QString::fromStdString(m_strScheduleName));
        break;
    }
}

std::string CDlgWizUpload1::ScheduleName() const { return m_name->text().toStdString(); }
