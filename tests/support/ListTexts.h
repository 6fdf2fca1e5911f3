#pragma once
// What a person reads of a shown list: the titles and cell texts that the screen cuts. A title is cut when
// the room the header needs for it, placed as the column aligns it, is not all inside the column and the
// list's view; a cell text likewise (the room the style needs for it), unless the cell shows the whole text
// as its tooltip. A column scrolled or pushed past the view's edge cuts what lies outside.
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace listtexts {

// Whether `needed` pixels of text, placed in the column as `alignment` places them, lie inside the column
// and inside the list's view.
inline bool Shown(const QTreeWidget& list, int column, int needed, Qt::Alignment alignment)
{
    const int left = list.columnViewportPosition(column), width = list.columnWidth(column);
    if (needed > width)
        return false;
    int from = left;
    if (alignment & Qt::AlignRight)
        from = left + width - needed;
    else if (alignment & Qt::AlignHCenter)
        from = left + (width - needed) / 2;
    return from >= 0 && from + needed <= list.viewport()->width();
}

// One line for each cut title and each cut text without its tooltip, e.g. `column 2 title "Layout Name"`.
inline std::vector<std::string> CutTexts(const QTreeWidget& list)
{
    std::vector<std::string> cut;
    for (int c = 0; c < list.columnCount(); ++c) {
        if (list.isColumnHidden(c))
            continue;
        const QString title = list.headerItem()->text(c);
        const Qt::Alignment titleAlignment = Qt::Alignment(list.headerItem()->textAlignment(c));
        if (!list.isHeaderHidden() && !title.isEmpty() &&
            !Shown(list, c, list.header()->sectionSizeHint(c), titleAlignment))
            cut.push_back("column " + std::to_string(c) + " title \"" + title.toStdString() + "\"");
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            QTreeWidgetItem* row = list.topLevelItem(r);
            const QString text = row->text(c);
            if (text.isEmpty())
                continue;
            const QModelIndex index = list.model()->index(r, c);
            QStyleOptionViewItem option;
            option.initFrom(&list);
            option.font = list.font();
            const int needed = list.itemDelegateForIndex(index)->sizeHint(option, index).width();
            const Qt::Alignment alignment = Qt::Alignment(row->data(c, Qt::TextAlignmentRole).toInt());
            if (!Shown(list, c, needed, alignment) && row->data(c, Qt::ToolTipRole).toString() != text)
                cut.push_back("column " + std::to_string(c) + " row " + std::to_string(r) + " \"" + text.toStdString() +
                              "\" without its tooltip");
        }
    }
    return cut;
}

} // namespace listtexts
