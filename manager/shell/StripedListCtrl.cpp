/*
 * Implements the striped report list on top of QTreeWidget. A private delegate paints every cell
 * on its row's stripe colour with grey grid lines, and ListRow supplies each cell's alignment, a
 * tooltip when its text is cut, and case-insensitive ordering. The control keeps column alignments
 * and the image list beside the items and addresses rows by top-level index. Column widths only
 * grow through FitColumns, which SetColumns, InsertRow, SetItemText and font changes call. When
 * sharing is on, ShareTheView then shrinks columns back toward WantedWidth, last column first,
 * after each fit and on every viewport resize.
 */
#include "StripedListCtrl.h"

#include "CHarbeckApp.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Paints each cell on the stripe colour of its row, in the list text colour, with grid lines.
class StripeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colours are fetched on every call, so a changed application colour shows at the next
    // repaint. Even rows (0, 2, …) get back1 and odd rows get back2.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const ListColours c = CurrentListColours();
        option->backgroundBrush = (index.row() % 2 == 0) ? c.back1 : c.back2;
        option->palette.setColor(QPalette::Text, c.text);
        // Dropping the hover state keeps the style's hover highlight from covering the stripe.
        option->state &= ~QStyle::State_MouseOver;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The grid is drawn after the base paint so the lines lie on top of the background and the
        // selection. Only the right and bottom edges are drawn; the neighbouring cells supply the
        // others.
        QStyledItemDelegate::paint(painter, option, index);
        // save/restore keeps the grey pen from carrying over to whatever the painter draws next.
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

ListColours CurrentListColours()
{
    if (const CHarbeckApp* app = CHarbeckApp::Current())
        return {app->m_clrListBack1, app->m_clrListBack2, app->m_clrListText};
    return {QColor(128, 128, 255), QColor(128, 70, 255), QColor(255, 255, 255)};
}

QVariant ListRow::data(int column, int role) const
{
    // AlignVCenter is added to the column's horizontal alignment. A row that belongs to no
    // StripedListCtrl falls through to the base alignment.
    if (role == Qt::TextAlignmentRole) {
        if (const auto* list = qobject_cast<const StripedListCtrl*>(treeWidget()))
            return QVariant::fromValue(list->ColumnAlignment(column) | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        // data() is virtual, so a subclass that computes its display text gets cut-text tooltips
        // too. An empty or fitting text returns an invalid QVariant, which shows no tooltip.
        const QString text = data(column, Qt::DisplayRole).toString();
        const auto* list = qobject_cast<const StripedListCtrl*>(treeWidget());
        return list && !text.isEmpty() && !list->Fits(column, text) ? QVariant(text) : QVariant();
    }
    return QTreeWidgetItem::data(column, role);
}

bool ListRow::operator<(const QTreeWidgetItem& other) const
{
    // A row without a list compares by column 0. Example: "apple" sorts before "Banana", whose
    // plain comparison would put it first.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
}

StripedListCtrl::StripedListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // Sorting is not enabled on the view: rows keep their insertion order until OnHeaderClicked or
    // SortRows sorts them, and the indicator stays hidden until then.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setItemDelegate(new StripeDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    // No stretching: column widths come only from SetColumns, FitColumns and ShareTheView.
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A lambda is needed because OnHeaderClicked takes a second, defaulted parameter; a section
    // click counts as HeaderClick::Left.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClicked(column); });
    connect(header(), &QWidget::customContextMenuRequested, this, &StripedListCtrl::ShowHeaderMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { emit RowDoubleClicked(indexOfTopLevelItem(item)); });
}

void StripedListCtrl::SetColumns(const std::vector<Column>& columns)
{
    setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    m_align.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        titles << columns[i].title;
        // Column 0 is forced left whatever was asked; ColumnAlignment and the header both read
        // this vector.
        m_align.push_back(i == 0 ? Qt::AlignLeft : columns[i].align);
    }
    setHeaderLabels(titles);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        headerItem()->setTextAlignment(c, m_align[i] | Qt::AlignVCenter);
        setColumnWidth(c, columns[i].width);
        // A width of 0 hides the column, and FitColumns skips hidden columns, so the column stays
        // hidden.
        setColumnHidden(c, columns[i].width == 0);
    }
    setHeaderHidden(columns.empty());
    FitColumns();
}

namespace {

// Room beside a cell's text: the grid line and a little air.
constexpr int kCellAir = 6;

} // namespace

bool StripedListCtrl::Fits(int column, const QString& text) const
{
    const int needed =
        fontMetrics().horizontalAdvance(text) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + kCellAir;
    const int width = columnWidth(column);
    if (needed > width)
        return false;
    // Before the list is shown there is no viewport geometry to test, so the width alone decides.
    if (!isVisible())
        return true;
    // On the screen the text lies where the column's alignment puts it: all of it inside the view.
    const int left = columnViewportPosition(column);
    // Example: a column at viewport x -20 with width 100 and needed 60. Left-aligned text starts
    // at -20 and fails; right-aligned text starts at -20 + 100 - 60 = 20 and fits when the
    // viewport is at least 80 wide.
    const int from = ColumnAlignment(column) & Qt::AlignRight ? left + width - needed : left;
    return from >= 0 && from + needed <= viewport()->width();
}

int StripedListCtrl::CellWidth(const QTreeWidgetItem* row, int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(row, column);
    // The delegate's size hint includes the icon and the style's margins, so an image row asks for
    // more than its text alone.
    return itemDelegateForIndex(index)->sizeHint(option, index).width() + kCellAir;
}

int StripedListCtrl::WantedWidth(int column) const
{
    int wanted = isHeaderHidden() ? 0 : header()->sectionSizeHint(column);
    // Every row is measured, so each call costs one size hint per row.
    for (int r = 0; r < RowCount(); ++r)
        wanted = std::max(wanted, CellWidth(topLevelItem(r), column));
    return wanted;
}

void StripedListCtrl::FitColumns(const QTreeWidgetItem* row)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        int wanted = 0;
        // With no row and a hidden header, wanted stays 0 and nothing changes. Widths are only
        // ever raised here, never lowered.
        if (row)
            wanted = CellWidth(row, c);
        else if (!isHeaderHidden())
            wanted = header()->sectionSizeHint(c);
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
    // The viewport width is only meaningful while shown; viewportEvent reshares on later resizes.
    if (isVisible())
        ShareTheView();
}

void StripedListCtrl::SetColumnsShareTheView(bool share)
{
    m_shareTheView = share;
    if (isVisible())
        ShareTheView();
}

void StripedListCtrl::ShareTheView()
{
    if (!m_shareTheView)
        return;
    int total = 0;
    for (int c = 0; c < columnCount(); ++c)
        total += isColumnHidden(c) ? 0 : columnWidth(c);
    const int room = viewport()->width();
    // Example: widths 100, 200 and 150 (450) in a 400-wide view. The last column wants 120 and
    // gives min(30, 50) = 30, leaving 420; column 1 wants 150 and gives min(50, 20) = 20, leaving
    // 400, and the loop stops.
    for (int c = columnCount() - 1; c >= 0 && total > room; --c) {
        if (isColumnHidden(c))
            continue;
        const int give = std::min(columnWidth(c) - WantedWidth(c), total - room);
        // A column already at or below its wanted width gives nothing. If all of them are, the
        // total stays above the room and the view scrolls.
        if (give <= 0)
            continue;
        setColumnWidth(c, columnWidth(c) - give);
        total -= give;
    }
}

void StripedListCtrl::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The titles are fitted first, then each row. Widths only grow, so a smaller font leaves the
    // columns as wide as before.
    FitColumns();
    for (int r = 0; r < RowCount(); ++r)
        FitColumns(topLevelItem(r));
}

bool StripedListCtrl::viewportEvent(QEvent* event)
{
    const bool handled = QTreeWidget::viewportEvent(event);
    // The base handler runs first and its result is returned unchanged; the reshare uses the
    // viewport's new width.
    if (event->type() == QEvent::Resize)
        ShareTheView();
    return handled;
}

Qt::Alignment StripedListCtrl::ColumnAlignment(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_align.size()))
        return Qt::AlignLeft;
    return m_align[column];
}

QIcon StripedListCtrl::Image(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_images.size()))
        return {};
    return m_images[index];
}

int StripedListCtrl::InsertRow(int at, const std::vector<std::string>& texts, int image)
{
    ListRow* row = MakeRow();
    // Texts past the column count are still stored on the item.
    for (size_t c = 0; c < texts.size(); ++c)
        row->setText(static_cast<int>(c), QString::fromStdString(texts[c]));
    // The image index is stored even when it is -1, so RowImage answers -1 for such a row. An
    // out-of-range index stores the index but gives an empty icon.
    row->setData(0, Qt::UserRole, image);
    if (image >= 0)
        row->setIcon(0, Image(image));
    if (at < 0 || at >= RowCount()) {
        addTopLevelItem(row);
        FitColumns(row);
        return RowCount() - 1;
    }
    insertTopLevelItem(at, row);
    FitColumns(row);
    return at;
}

std::string StripedListCtrl::ItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column).toStdString() : std::string();
}

void StripedListCtrl::SetItemText(int row, int column, const std::string& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setText(column, QString::fromStdString(text));
        FitColumns(item);
    }
}

int StripedListCtrl::RowImage(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return -1;
    const QVariant v = item->data(0, Qt::UserRole);
    return v.isValid() ? v.toInt() : -1;
}

// takeTopLevelItem gives null for a row out of range, and deleting null does nothing.
void StripedListCtrl::DeleteRow(int row) { delete takeTopLevelItem(row); }

int StripedListCtrl::SelectionMark() const
{
    QTreeWidgetItem* c = currentItem();
    // A current row that has been deselected counts as no mark.
    return c && c->isSelected() ? indexOfTopLevelItem(c) : -1;
}

void StripedListCtrl::SetSelectionMark(int row)
{
    // NoUpdate moves the current row without changing the selection.
    if (QTreeWidgetItem* item = topLevelItem(row))
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void StripedListCtrl::SelectRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setSelected(true);
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
}

void StripedListCtrl::SelectAllRows()
{
    for (int i = 0; i < RowCount(); ++i)
        topLevelItem(i)->setSelected(true);
}

std::vector<int> StripedListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < RowCount(); ++i)
        if (topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

bool StripedListCtrl::IsRowSelected(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

bool StripedListCtrl::MoveItem(int source, int target, int image)
{
    if (source == target || source < 0 || target < 0)
        return false;
    const int inserted = InsertRow(target, {ItemText(source, 0)}, image);
    // Example: source 5, target 2. The copy lands at 2 and pushes the source to 6, so 6 is copied
    // and deleted. Source 2, target 5: the copy lands at 5 and the source stays at 2, so after
    // deleting row 2 the copy sits at 4.
    const int from = inserted <= source ? source + 1 : source;
    for (int c = 1; c < columnCount(); ++c)
        SetItemText(inserted, c, ItemText(from, c));
    DeleteRow(from);
    return true;
}

void StripedListCtrl::OnHeaderClicked(int column, HeaderClick click)
{
    switch (click) {
    // Example: with no sort yet (-1), a click on column 2 sorts ascending, a second click sorts
    // descending, and a click on column 3 sorts ascending again.
    case HeaderClick::Left: m_ascending = column == m_sortColumn ? !m_ascending : true; break;
    case HeaderClick::RightAscending: m_ascending = true; break;
    case HeaderClick::RightDescending: m_ascending = false; break;
    // Other leaves both the sort column and the direction untouched.
    case HeaderClick::Other: return;
    }
    m_sortColumn = column;
    SortRows(column, m_ascending);
}

void StripedListCtrl::SortRows(int column, bool ascending)
{
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The indicator, hidden since construction, appears at the first sort.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    sortItems(column, order);
}

void StripedListCtrl::ShowHeaderMenu(const QPoint& pos)
{
    const int column = header()->logicalIndexAt(pos);
    // A right click past the last section hits no column and opens no menu.
    if (column < 0)
        return;
    QMenu menu(this);
    QAction* up = menu.addAction(tr("Sort Ascending"));
    QAction* down = menu.addAction(tr("Sort Descending"));
    // exec blocks until the menu closes; it returns null when the menu is dismissed, which matches
    // neither action.
    QAction* chosen = menu.exec(header()->mapToGlobal(pos));
    if (chosen == up)
        OnHeaderClicked(column, HeaderClick::RightAscending);
    else if (chosen == down)
        OnHeaderClicked(column, HeaderClick::RightDescending);
}
