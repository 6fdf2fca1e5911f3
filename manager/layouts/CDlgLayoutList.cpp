/*
 * Runs the layout list. The constructor lays out a framed thumbnail grid with a row of buttons and
 * wires them up. Initialise shows OK and Cancel only in picker mode and fills the grid from the
 * database. The handlers open the screen-area and zone-editor dialogs, or delete the selected
 * layouts, each inside RunGuarded. After an accepted Add the grid is reloaded and the layout tab
 * is refreshed; an accepted Edit reloads only the grid, and Delete refreshes only the tab. In
 * picker mode, OK or Enter stores the pressed thumbnail's caption and item data before accepting.
 */
#include "CDlgLayoutList.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgLayout.h"
#include "CHarbeckApp.h"
#include "CPreviewGrid.h"
#include "DataContext.h"
#include "StringTable.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace {
constexpr unsigned kIdsSelectLayout = 61446;  // "Please select Layout!"
constexpr unsigned kIdsDeleteLayouts = 61645; // "Are you sure you want to delete these layouts?"
constexpr unsigned kIdsDeleteLayout = 61483;  // "Are you sure delete this layout?"

// Every notice and question of this dialog goes through the current data context's prompt, which
// is dereferenced without a check, so it must be set before any handler runs.
Prompt& Ask() { return *DataContext::Current().prompt; }

} // namespace

CDlgLayoutList::CDlgLayoutList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Layout List"));
    setObjectName(QStringLiteral("CDlgLayoutList"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(630, 406);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("1004"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(8, 8, 614, 390);
    m_frame = frame;
    m_grid = new CPreviewGrid(this);
    m_grid->setObjectName(QStringLiteral("ClipArea"));
    // The grid's thumbnails stand for layout rows: dropped pictures would be layouts without a row.
    m_grid->SetAcceptFiles(false);

    auto* add = CDialogHelper::IconButton(QStringLiteral("Add"), 156, "1005", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1013", this);
    auto* edit = CDialogHelper::IconButton(QStringLiteral("Edit"), 149, "1035", this);
    m_btnOk = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1038", this);
    m_btnCancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "1039", this);
    auto* exitButton = CDialogHelper::IconButton(QStringLiteral("Exit"), 194, "1122", this);
    // The Exit button is also left out of the repositioning in resizeEvent, which matches it by
    // its object name.
    exitButton->hide(); // never shown; closes like Cancel
    // The five visible buttons are 90 pixels wide and 98 apart from x 16 (16, 114, 212, 310, 408),
    // at y 362 in the 406-pixel dialog; resizeEvent later places them 38 pixels above the bottom.
    int x = 16;
    for (QPushButton* b : {add, edit, del, m_btnOk, m_btnCancel}) {
        b->setGeometry(x, 406 - 44, 90, 26);
        x += 98;
    }

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    // A grid edit request takes the same path as the Edit button, selection check and reload
    // included.
    connect(m_grid, &CPreviewGrid::LayoutEditRequested, this, [this] { OnEdit(); });

    // Ctrl+A selects every thumbnail so that Delete can remove several at once; the Delete key
    // goes through OnDelete and its confirmation.
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(selectAll, &QShortcut::activated, this, [this] { m_grid->SelectAll(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] { OnDelete(); });
}

void CDlgLayoutList::Initialise()
{
    // Runs only once, so a direct call before exec, or a second exec, does not fill the grid
    // twice.
    if (m_initialised)
        return;
    m_initialised = true;
    // Any non-zero pick mode shows OK and Cancel; otherwise both stay hidden and no layout is
    // returned.
    m_btnOk->setVisible(m_bPickMode != 0);
    m_btnCancel->setVisible(m_bPickMode != 0);
    PlaceGrid();
    setFocus();
    RunGuarded([this] { CDatabaseHelper().LoadLayoutList(*m_grid); });
}

int CDlgLayoutList::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgLayoutList::PlaceGrid()
{
    // The frame reaches 4 pixels short of the right edge; the grid sits inside it.
    QRect frame = m_frame->geometry();
    frame.setRight(rect().right() - 4);
    frame.setBottom(rect().bottom() - 4);
    m_frame->setGeometry(frame);
    // At 630 × 406 the frame spans x 8 to 625 and y 8 to 401, so the grid covers x 16 to 617 and y
    // 31 to 357, leaving the strip where the buttons sit at y 368 free.
    m_grid->setGeometry(frame.adjusted(8, 23, -8, -44));
    // Keeps the frame, a sibling over the same area, from covering the thumbnails.
    m_grid->raise();
}

void CDlgLayoutList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceGrid();
    // Each button keeps its x and moves to 38 pixels above the bottom, hidden OK and Cancel
    // included.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName() != QLatin1String("1122"))
            b->move(b->x(), height() - 38);
}

void CDlgLayoutList::RefreshLayoutTab()
{
    // Does nothing when there is no current application object.
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->RefreshLayoutTab();
}

void CDlgLayoutList::OnEdit()
{
    // A negative pressed index means no thumbnail has been pressed, so there is no layout to open.
    if (m_grid->PressedIndex() < 0) {
        Ask().Notice(LoadResString(kIdsSelectLayout));
        return;
    }
    RunGuarded([this] {
        CDlgLayout editor;
        // The preset has to be filled before exec, because Initialise builds the canvas from it;
        // the pressed thumbnail's caption is the layout name.
        CDatabaseHelper().LoadLayout(m_grid->GetItemCaption(m_grid->PressedIndex()), editor.m_preset);
        if (editor.exec() == QDialog::Accepted) {
            // The grid is emptied before reloading so the rows are not listed twice.
            m_grid->RemoveAllItems();
            CDatabaseHelper().LoadLayoutList(*m_grid);
        }
    });
}

void CDlgLayoutList::OnAdd()
{
    RunGuarded([this] {
        // 800 × 600 replaces the screen-area dialog's own defaults and stays the editor's screen
        // size if that dialog is cancelled.
        int width = 800, height = 600;
        {
            CDlgScreenArea area;
            area.m_nWidth = width;
            area.m_nHeight = height;
            if (area.exec() == QDialog::Accepted) {
                width = area.m_nWidth;
                height = area.m_nHeight;
            }
        }
        // The zone editor opens also when the screen area was cancelled.
        CDlgLayout editor;
        editor.m_preset.iScreenWidth = width;
        editor.m_preset.iScreenHeight = height;
        if (editor.exec() == QDialog::Accepted) {
            CDatabaseHelper().LoadLayoutList(*m_grid);
            RefreshLayoutTab();
        }
    });
}

void CDlgLayoutList::OnDelete()
{
    if (m_grid->PressedIndex() < 0) {
        Ask().Notice(LoadResString(kIdsSelectLayout));
        return;
    }
    // Two or more selected thumbnails get the plural question and one gets the singular; only Yes
    // deletes, while No, Cancel or closing the prompt leave everything as it is.
    const unsigned question = m_grid->GetSelectedCount() > 1 ? kIdsDeleteLayouts : kIdsDeleteLayout;
    if (Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    RunGuarded([this] {
        // The grid removes the selected layouts itself, so only the layout tab needs refreshing
        // here.
        m_grid->DeleteSelectedLayouts();
        RefreshLayoutTab();
    });
}

void CDlgLayoutList::OnOkButton()
{
    const int pressed = m_grid->PressedIndex();
    if (pressed < 0) {
        Ask().Notice(LoadResString(kIdsSelectLayout));
        return;
    }
    // The result is the pressed thumbnail, not the whole selection: its caption is the name and
    // its item data is the zone count.
    m_strLayoutName = m_grid->GetItemCaption(pressed);
    m_nZoneCount = m_grid->GetItemData(pressed);
    accept();
}

void CDlgLayoutList::keyPressEvent(QKeyEvent* event)
{
    // Enter acts as the OK button of a picker, so a caller never sees OK without a layout.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_bPickMode)
            OnOkButton();
        // Accepting the event keeps Enter away from QDialog's default-button handling, outside
        // picker mode too.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
