#include "CListFormView.h"

#include "CHarbeckApp.h"
#include "StripedListCtrl.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

CListFormView::CListFormView(CHarbeckApp& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CListFormView::SetList(StripedListCtrl* list)
{
    m_list = list;
    m_app.SetListFont(m_list);
    layout()->addWidget(m_list);
}

std::string CListFormView::Text(unsigned id) const { return m_app.LoadResString(id); }

void CListFormView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_app.RunGuarded([this] { EnsureInitialised(); });
}

void CListFormView::EnsureInitialised()
{
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitialUpdate();
}

void CListFormView::SelectFirstRow()
{
    if (!m_list)
        return;
    m_list->setFocus();
    m_list->SelectRow(0);
}

bool CListFormView::AskDelete(unsigned singularId, unsigned pluralId) const
{
    const int selected = m_list ? m_list->SelectedCount() : 0;
    const std::string question = Text(selected >= 2 ? pluralId : singularId);
    return m_app.GetPrompt().Show(question, PromptButtons::YesNoCancel, PromptIcon::None) == PromptAnswer::Yes;
}

std::string CListFormView::StoredText(const QTreeWidgetItem* item, int column)
{
    if (!item)
        return {};
    const QVariant stored = item->data(column, kStoredTextRole);
    return (stored.isValid() ? stored.toString() : item->text(column)).toStdString();
}

void CListFormView::DeleteSelectedRows(const std::function<bool(const std::string& name)>& remove)
{
    if (!m_list)
        return;
    // The rows are taken once, before the first deletion, so that a refused row is not visited again.
    std::vector<QTreeWidgetItem*> rows;
    for (int row : m_list->SelectedRows())
        rows.push_back(m_list->topLevelItem(row));
    for (QTreeWidgetItem* item : rows) {
        const std::string name = StoredText(item, 0);
        if (remove(name))
            delete item;
    }
}

void CListFormView::EditOnDoubleClick(int commandId)
{
    connect(m_list, &StripedListCtrl::RowDoubleClicked, this, [this, commandId](int) {
        if (IsCommandAvailable(commandId))
            m_app.RunGuarded([&] { OnCommand(commandId); });
    });
}

WaitCursor::WaitCursor() : m_on(std::make_shared<bool>(true))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait is for the work before a dialog shows: the first turn of an event loop (a modal
    // dialog's, once it is on screen) gives the cursor back, as a dialog's own cursor would.
    QTimer::singleShot(0, qApp, [on = std::weak_ptr<bool>(m_on)] {
        if (const auto still = on.lock())
            RestoreOnce(*still);
    });
}

WaitCursor::~WaitCursor() { RestoreOnce(*m_on); }

void WaitCursor::RestoreOnce(bool& on)
{
    if (!on)
        return;
    on = false;
    QApplication::restoreOverrideCursor();
}
