#pragma once
// The manager's list control: a report list whose rows are striped in the two list colours of the
// application object and drawn in its list text colour (read whenever a row is painted), with
// right-aligned columns, zero-width (hidden) columns, one row image from an image list, several
// selected rows, a selection mark, and sorting by a column's text without regard to case (a header
// click sorts ascending, a second click on the same column reverses; the header's menu offers
// "Sort Ascending" and "Sort Descending"). A column is at least as wide as its title and the texts of
// its rows (a column's width is where it starts; a hidden column stays hidden). A list whose columns share
// its width gives the spare room of wide columns to the others when they do not all fit the view. A text
// that is cut all the same (a row whose text changes while it is shown, a column past the view's edge)
// shows whole as the cell's tooltip.
#include <QColor>
#include <QIcon>
#include <QTreeWidget>

#include <string>
#include <vector>

class QStyledItemDelegate;

// One row of a StripedListCtrl. Rows compare by the text of the list's sort column without regard to
// case; subclasses may take their texts from a record instead of storing them.
class ListRow : public QTreeWidgetItem {
public:
    ListRow() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}
    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;
};

struct ListColours {
    QColor back1;
    QColor back2;
    QColor text;
};
// The colours in effect: the application object's, or the defaults when there is none.
ListColours CurrentListColours();

class StripedListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width = 100;
        Qt::Alignment align = Qt::AlignRight;
    };
    enum class HeaderClick { Left, RightAscending, RightDescending, Other };

    explicit StripedListCtrl(QWidget* parent = nullptr);

    // Replaces the columns; a column of width 0 is hidden, any other grows to its title and its texts. The
    // first column is always left-aligned.
    void SetColumns(const std::vector<Column>& columns);
    Qt::Alignment ColumnAlignment(int column) const;
    // The small-image list: a row's image is an index into it.
    void SetImageList(std::vector<QIcon> icons) { m_images = std::move(icons); }
    QIcon Image(int index) const;

    // Inserts a row at `at` (-1 or past the end: appended) with its column texts; returns its index.
    int InsertRow(int at, const std::vector<std::string>& texts, int image = -1);
    int RowCount() const { return topLevelItemCount(); }
    std::string ItemText(int row, int column) const;
    void SetItemText(int row, int column, const std::string& text);
    int RowImage(int row) const;
    void DeleteRow(int row);
    // Removes every row.
    virtual void DeleteAllRows() { clear(); }

    // The row the user marked last (the current row while it is selected), or -1.
    int SelectionMark() const;
    void SetSelectionMark(int row);
    // Selects and focuses one row, leaving the others as they are.
    void SelectRow(int row);
    void SelectAllRows();
    std::vector<int> SelectedRows() const;
    int SelectedCount() const { return static_cast<int>(SelectedRows().size()); }
    bool IsRowSelected(int row) const;

    // Moves a row by inserting a copy of its texts at the target and deleting the source; item state and
    // item data do not travel. False for equal or negative rows.
    bool MoveItem(int source, int target, int image);

    // Sorting by a column: the rule of a header click (the header's menu reports a right click with
    // its own direction); clicks with any other button do nothing.
    void OnHeaderClicked(int column, HeaderClick click = HeaderClick::Left);
    void SortRows(int column, bool ascending);
    int SortColumnIndex() const { return m_sortColumn; }
    bool SortAscending() const { return m_ascending; }

    // Whether the column shows this text whole: the column is wide enough, and on the screen the part of
    // it inside the view is as well.
    bool Fits(int column, const QString& text) const;

    // The shown columns share the view's width: while they are wider together than the view, columns wider
    // than their titles and texts give up their spare room, the last column first, until all fit (none goes
    // below its title and texts; on a view too narrow for them the cut texts are their cells' tooltips).
    void SetColumnsShareTheView(bool share);

signals:
    // A double click on a row.
    void RowDoubleClicked(int row);

protected:
    // Makes an empty row of the list's kind.
    virtual ListRow* MakeRow() const { return new ListRow; }
    // Widens the shown columns that the row's texts (or the titles, without a row) do not fit.
    void FitColumns(const QTreeWidgetItem* row = nullptr);
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void ShowHeaderMenu(const QPoint& pos);
    // The width the row's text in the column takes, with the room beside it.
    int CellWidth(const QTreeWidgetItem* row, int column) const;
    // The width of the column's title and of its widest text.
    int WantedWidth(int column) const;
    void ShareTheView();

    std::vector<QIcon> m_images;
    std::vector<Qt::Alignment> m_align;
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_shareTheView = false;
};
