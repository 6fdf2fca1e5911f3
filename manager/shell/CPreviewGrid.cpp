/*
 * A scrolling grid of CThumbnailStatic items on the viewport, laid out in as many fixed-size
 * columns as the width allows. AddFile creates and loads an item, and RecalcLayout sets the
 * scrollable content height and moves each item to the cell GetItemRect gives; resizing runs it
 * again. The grid, not the items, takes the mouse. A press and release over the same item update
 * the selection through OnItemClicked and emit SelectionChanged, while a double-click queues
 * LayoutEditRequested. The items live in m_items and are deleted by hand, which also removes files
 * flagged for deletion.
 */
#include "CPreviewGrid.h"

#include "CDatabaseHelper.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

CPreviewGrid::CPreviewGrid(QWidget* parent) : ScrollPanel(parent)
{
    setObjectName(QStringLiteral("ClipArea"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // The background colour is taken once from the button colour and used for both the viewport
    // palette and the paint in viewportEvent.
    m_clrBackground = palette().color(QPalette::Button);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, m_clrBackground);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    SetLineSteps(114, 114);
    setFocusPolicy(Qt::StrongFocus);
    // Drops stay off until SetAcceptFiles turns them on.
    setAcceptDrops(false);
}

CPreviewGrid::~CPreviewGrid() { ClearAll(); }

CThumbnailStatic* CPreviewGrid::Item(int index) const
{
    // Out-of-range indexes give null, which the caption and data getters turn into empty values.
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return m_items[index];
}

CThumbnailStatic* CPreviewGrid::FindItem(const std::string& path) const
{
    // Paths compare case-insensitively, so two spellings of one path find the same item.
    const QString wanted = QString::fromStdString(path);
    for (CThumbnailStatic* item : m_items)
        if (QString::fromStdString(item->GetFilePath()).compare(wanted, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

int CPreviewGrid::AddFile(const std::string& path, const std::string&, bool deleteFile)
{
    // A file already shown is reloaded in place and only its delete flag is updated; the call
    // still returns 1.
    if (CThumbnailStatic* existing = FindItem(path)) {
        existing->SetDeleteOnDestroy(deleteFile);
        existing->LoadImage(path);
        return 1;
    }
    auto* item = new CThumbnailStatic(viewport());
    item->setObjectName(QStringLiteral("VIDEO"));
    item->SetBoxSize(80, 60);
    item->setGeometry(0, 0, m_nItemWidth, m_nItemHeight);
    item->setAttribute(Qt::WA_TransparentForMouseEvents); // the grid takes the clicks
    item->SetItemData(m_nNextItemData);
    // A file that does not load as BMP is discarded. Its delete flag has not been set yet, so
    // deleting the item leaves the file alone.
    if (item->LoadImage(path) != CThumbnailStatic::kLoaded) {
        delete item;
        return 0;
    }
    m_items.push_back(item);
    // The item is placed at the next cell before RecalcLayout, which then extends the content
    // height if a new row began.
    item->setGeometry(GetItemRect(ItemCount() - 1));
    item->show();
    RecalcLayout();
    item->SetDeleteOnDestroy(deleteFile);
    return 1;
}

QRect CPreviewGrid::GetItemRect(int index) const
{
    QRect area = ContentRect();
    if (area.isEmpty())
        area = ClientRect();
    // Each cell takes the spacing plus the item width. For example, if the spacing is 4 and the
    // width 110, a 500-pixel area gives 4 columns, and index 5 lands in column 1, row 1.
    const int columns = std::max(1, area.width() / (m_nSpacing + m_nItemWidth));
    const int left = area.left() + m_nSpacing + (index % columns) * (m_nSpacing + m_nItemWidth);
    const int top = area.top() + m_nSpacing + (index / columns) * (m_nSpacing + m_nItemHeight);
    // The scroll positions are subtracted so the rectangle follows the current scroll.
    return QRect(left - HorizontalPos(), top - VerticalPos(), m_nItemWidth, m_nItemHeight);
}

void CPreviewGrid::RecalcLayout()
{
    const QRect client = ClientRect();
    if (client.isEmpty())
        return;
    // A grid narrower than one cell shows one column, and its content still reaches down to the last
    // row, so that every thumbnail can be scrolled to.
    const int columns = std::max(1, client.width() / (m_nSpacing + m_nItemWidth));
    // For example, 9 items in 4 columns need 8 / 4 + 1 = 3 rows.
    const int rows = (ItemCount() - 1) / columns + 1;
    QRect content = client;
    content.setBottom(client.top() + m_nSpacing + (m_nSpacing + m_nItemHeight) * rows - 1);
    SetContentRect(content);
    for (int i = 0; i < ItemCount(); ++i) {
        const QRect cell = GetItemRect(i);
        // Only items whose cell changed are moved and repainted.
        if (m_items[i]->geometry() != cell) {
            m_items[i]->setGeometry(cell);
            m_items[i]->update();
        }
    }
}

int CPreviewGrid::DeleteSelectedLayouts()
{
    int deleted = 0;
    // i advances only past kept items, because erase shifts the next item into slot i.
    for (size_t i = 0; i < m_items.size();) {
        CThumbnailStatic* item = m_items[i];
        if (!item->IsSelected()) {
            ++i;
            continue;
        }
        // The row goes first: should the database refuse, the thumbnail stays as it was.
        CDatabaseHelper().DeleteLayout(item->GetCaption());
        m_items.erase(m_items.begin() + static_cast<long>(i));
        // Deleting the widget runs its destructor, which removes the file if it was flagged.
        delete item;
        ++deleted;
    }
    if (deleted > 0)
        RecalcLayout();
    return deleted;
}

int CPreviewGrid::RemoveAllItems()
{
    const int removed = ItemCount();
    for (CThumbnailStatic* item : m_items)
        delete item;
    m_items.clear();
    // An empty grid skips the relayout.
    if (removed > 0)
        RecalcLayout();
    return removed;
}

void CPreviewGrid::ClearAll()
{
    for (CThumbnailStatic* item : m_items)
        delete item; // an item with its delete-file flag removes its file
    m_items.clear();
    RecalcLayout();
}

bool CPreviewGrid::SelectAll()
{
    bool changed = false;
    for (CThumbnailStatic* item : m_items) {
        // changed is evaluated before SetSelected, so it reports whether any item was unselected
        // beforehand.
        changed = changed || !item->IsSelected();
        item->SetSelected(true);
    }
    return changed;
}

int CPreviewGrid::GetSelectedCount() const
{
    int n = 0;
    for (const CThumbnailStatic* item : m_items)
        n += item->IsSelected() ? 1 : 0;
    return n;
}

std::string CPreviewGrid::GetItemCaption(int index) const
{
    const CThumbnailStatic* item = Item(index);
    return item ? item->GetCaption() : std::string();
}

int CPreviewGrid::GetItemData(int index) const
{
    const CThumbnailStatic* item = Item(index);
    return item ? item->GetItemData() : 0;
}

int CPreviewGrid::ItemAt(const QPoint& point) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (m_items[i]->isVisible() && m_items[i]->isEnabled() && m_items[i]->geometry().contains(point))
            return i;
    return -1;
}

bool CPreviewGrid::OnItemClicked(int k, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Shift with an anchor selects the whole range between the anchor and the clicked item and
    // keeps the anchor; nothing is deselected.
    if (shift && m_nAnchor >= 0) {
        bool changed = false;
        const int from = std::min(m_nAnchor, k);
        const int to = std::max(m_nAnchor, k);
        for (int i = from; i <= to && i < ItemCount(); ++i) {
            changed = changed || !m_items[i]->IsSelected();
            m_items[i]->SetSelected(true);
        }
        return changed;
    }
    // Any other click moves the anchor, and Shift without an earlier anchor just selects the
    // clicked item.
    m_nAnchor = k;
    if (shift) {
        const bool changed = !m_items[k]->IsSelected();
        m_items[k]->SetSelected(true);
        return changed;
    }
    // A plain click toggles the item and deselects all others, while Ctrl toggles it alone.
    m_items[k]->SetSelected(!m_items[k]->IsSelected());
    if (!ctrl)
        for (int i = 0; i < ItemCount(); ++i)
            if (i != k)
                m_items[i]->SetSelected(false);
    return true;
}

void CPreviewGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    m_pressPoint = event->position().toPoint();
    m_nPressed = ItemAt(m_pressPoint);
    // A press on empty space grabs the mouse on the viewport so the release still arrives here;
    // mouseReleaseEvent then releases the grab.
    if (m_nPressed == -1)
        viewport()->grabMouse();
    ScrollPanel::mousePressEvent(event);
}

void CPreviewGrid::mouseReleaseEvent(QMouseEvent* event)
{
    bool changed = false;
    const int under = ItemAt(event->position().toPoint());
    // A click counts only when the press and release hit the same item, so dragging off an item
    // changes nothing.
    if (under != -1 && under == ItemAt(m_pressPoint))
        changed = OnItemClicked(under, event->modifiers());
    viewport()->update();
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    ScrollPanel::mouseReleaseEvent(event);
    // Emitted last, after the grab is released and the base class has handled the event.
    if (changed)
        emit SelectionChanged();
}

void CPreviewGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ItemAt(event->position().toPoint()) != -1)
        QMetaObject::invokeMethod(this, &CPreviewGrid::LayoutEditRequested, Qt::QueuedConnection);
    ScrollPanel::mouseDoubleClickEvent(event);
}

// Move events are accepted here and not passed on to ScrollPanel.
void CPreviewGrid::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void CPreviewGrid::resizeEvent(QResizeEvent* event)
{
    ScrollPanel::resizeEvent(event);
    RecalcLayout();
    UpdateScrollBars();
}

bool CPreviewGrid::viewportEvent(QEvent* event)
{
    // Paint is handled here: only the background is filled, and the event is not passed on.
    if (event->type() == QEvent::Paint) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), m_clrBackground);
        return true;
    }
    return ScrollPanel::viewportEvent(event);
}

void CPreviewGrid::SetAcceptFiles(bool on)
{
    m_bAcceptFiles = on;
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

void CPreviewGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_bAcceptFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CPreviewGrid::dropEvent(QDropEvent* event)
{
    if (!m_bAcceptFiles)
        return;
    // Each local file is added with its delete flag off; non-local URLs and files that fail to
    // load are skipped.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            AddFile(url.toLocalFile().toStdString(), std::string(), false);
    QApplication::restoreOverrideCursor();
    event->acceptProposedAction();
}
