#pragma once
// The thumbnail grid of the saved layouts: one thumbnail per layout picture, in rows of equal cells
// inside a scrollable panel. Plain, Shift and Ctrl clicks select; a double click asks the host to open
// the pressed layout (LayoutEditRequested, delivered after the click's own handling). The pressed
// index is the thumbnail under the last mouse press (-1 when the press hit none).
#include "CPictureStatic.h"
#include "LayoutRows.h"
#include "ScrollPanel.h"

#include <QColor>

#include <string>
#include <vector>

class CPreviewGrid : public ScrollPanel, public LayoutThumbnailSink {
    Q_OBJECT
public:
    static constexpr int kControlId = 123;

    explicit CPreviewGrid(QWidget* parent = nullptr);
    ~CPreviewGrid() override;

    // LayoutThumbnailSink: adds a thumbnail of the picture (box 80 × 60) or reloads the one whose path
    // equals it without regard to case (its item data stays); 0 when the file does not load.
    void SetNextItemData(int data) override { m_nNextItemData = data; }
    int AddFile(const std::string& path, const std::string& unused, bool deleteFile) override;

    CThumbnailStatic* FindItem(const std::string& path) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    CThumbnailStatic* Item(int index) const;
    // Deletes the selected thumbnails and the layout rows of their captions (the pictures stay); returns
    // how many.
    int DeleteSelectedLayouts();
    int RemoveAllItems();
    // Selects every thumbnail; whether any changed.
    bool SelectAll();
    int GetSelectedCount() const;
    std::string GetItemCaption(int index) const;
    int GetItemData(int index) const;
    int PressedIndex() const { return m_nPressed; }

    // The cell of thumbnail i in client coordinates, the scroll position taken off.
    virtual QRect GetItemRect(int index) const;
    virtual void RecalcLayout();
    virtual void ClearAll();

    // Whether files dropped on the grid become thumbnails; off for the layout grids, whose thumbnails
    // stand for layout rows.
    void SetAcceptFiles(bool on);

signals:
    void LayoutEditRequested();
    // A click changed the selection.
    void SelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int ItemAt(const QPoint& point) const;
    bool OnItemClicked(int index, Qt::KeyboardModifiers modifiers);

    int m_nPressed = -1;
    int m_nNextItemData = 0;
    QColor m_clrBackground;
    int m_nSpacing = 4;
    int m_nItemWidth = 110;
    int m_nItemHeight = 110;
    std::vector<CThumbnailStatic*> m_items;
    int m_nAnchor = -1;
    QPoint m_pressPoint;
    bool m_bAcceptFiles = false;
};
