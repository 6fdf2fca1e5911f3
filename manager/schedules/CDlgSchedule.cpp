/*
 * Dialog for editing a schedule: its name, its time slots each tied to a layout, and the items
 * each zone plays inside a slot. The rules live in the model, which holds either the
 * ScheduleDialogData passed in or a ScheduleDialogDatabase the dialog owns. Operator actions are
 * passed to the model, and the Refresh methods then rebuild the controls from it. While a refresh
 * refills a list, m_syncing is set, so the selection signals the rebuild fires are not sent back
 * to the model. Initialise must run before the dialog shows; exec calls it, and it only does its
 * work once.
 */
#include "CDlgSchedule.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDTPicker.h"
#include "CDlgContentList.h"
#include "CDlgLayoutList.h"
#include "CHarbeckApp.h"
#include "CPictureStatic.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "PlayerLauncher.h"
#include "ResourceIcons.h"
#include "SchedulePreview.h"
#include "ScheduleDialogDatabase.h"
#include "StringTable.h"
#include "StripedListCtrl.h"
#include "ZoneItemEdit.h"
#include "ZoneItemEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Every message and question in this file goes through the prompt of the current DataContext.
Prompt& Ask() { return *DataContext::Current().prompt; }

QDateTime ToQDateTime(const DateTime& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// Milliseconds are dropped, so a slot time is kept to the second.
DateTime FromQDateTime(const QDateTime& q)
{
    const QDate d = q.date();
    const QTime t = q.time();
    return DateTime::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void SetupList(StripedListCtrl* list, const std::vector<StripedListCtrl::Column>& columns)
{
    list->SetColumns(columns);
    // The dates, names and times show whole beside one another, not pushed past the list's edge.
    list->SetColumnsShareTheView(true);
    // The rows stand in the order of the rules (slots by start, items by time): no header sorting.
    list->header()->setSectionsClickable(false);
    // The list font is applied only when there is a current app object.
    if (CHarbeckApp* app = CHarbeckApp::Current())
        app->SetListFont(list);
}

} // namespace

// With no data given, the dialog makes and owns a ScheduleDialogDatabase and the model uses it;
// given data must outlive the dialog. m_ownData has to be built before m_model binds to it, so its
// declaration must stay ahead of m_model's.
CDlgSchedule::CDlgSchedule(QWidget* parent, ScheduleDialogData* data)
    : QDialog(parent), m_ownData(data ? nullptr : std::make_unique<ScheduleDialogDatabase>()),
      m_model(data ? *data : *m_ownData), m_editors(ZoneItemEditors())
{
    setWindowTitle(QStringLiteral("Schedule"));
    setObjectName(QStringLiteral("CDlgSchedule"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    // Column headers are loaded from string resources by id.
    const auto t = [](unsigned id) { return QString::fromStdString(LoadResString(id)); };

    auto* top = new QGridLayout(this);
    // ---- The schedule ----
    auto* head = new QGridLayout;
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1028"));
    // Typed names are cut at the model's kNameWidth, so the field cannot hold a longer name than
    // the model accepts.
    m_editName->setMaxLength(static_cast<int>(ScheduleDialogModel::kNameWidth));
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    m_chkDaily = new QCheckBox(QStringLiteral("Daily Schedule"), this);
    m_chkDaily->setObjectName(QStringLiteral("1047"));
    head->addWidget(new QLabel(QStringLiteral("Schedule Name"), this), 0, 0);
    head->addWidget(m_editName, 0, 1);
    head->addWidget(m_chkDaily, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    head->addWidget(m_editDesc, 1, 1, 1, 2);
    top->addLayout(head, 0, 0, 1, 2);

    // ---- Time slots ----
    m_slotList = new StripedListCtrl(this);
    m_slotList->setObjectName(QStringLiteral("1070"));
    // The columns follow the fields RefreshSlotList inserts: start text, end text, layout name.
    SetupList(m_slotList, {{t(61669), 150}, {t(61670), 150}, {t(61654), 251}});
    m_slotList->setMinimumHeight(150);
    top->addWidget(m_slotList, 1, 0);

    auto* slotSide = new QGridLayout;
    m_pickStart = new CDTPicker(this);
    m_pickStart->setObjectName(QStringLiteral("1071"));
    m_pickEnd = new CDTPicker(this);
    m_pickEnd->setObjectName(QStringLiteral("1072"));
    slotSide->addWidget(new QLabel(QStringLiteral("yyyy/mm/dd  hh:mm:ss"), this), 0, 1);
    slotSide->addWidget(new QLabel(QStringLiteral("Start Time"), this), 1, 0);
    slotSide->addWidget(m_pickStart, 1, 1);
    slotSide->addWidget(new QLabel(QStringLiteral("yyyy/mm/dd  hh:mm:ss"), this), 2, 1);
    slotSide->addWidget(new QLabel(QStringLiteral("End Time"), this), 3, 0);
    slotSide->addWidget(m_pickEnd, 3, 1);
    m_layoutName = new QLabel(this);
    m_layoutName->setObjectName(QStringLiteral("1081"));
    m_layoutName->setFrameShape(QFrame::Panel);
    m_layoutName->setFrameShadow(QFrame::Sunken);
    slotSide->addWidget(new QLabel(QStringLiteral("Layout Name"), this), 4, 0);
    slotSide->addWidget(m_layoutName, 4, 1);
    auto* slotButtons = new QHBoxLayout;
    auto* addSlot = CDialogHelper::IconButton(QStringLiteral("Add"), 156, "1033", this);
    auto* deleteSlot = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1035", this);
    m_btnEditSlot = CDialogHelper::IconButton(QStringLiteral("Edit"), 149, "1038", this);
    // A changed slot time hides Edit; its place stays, so Add and Delete never move under the pointer.
    QSizePolicy keepPlace = m_btnEditSlot->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_btnEditSlot->setSizePolicy(keepPlace);
    // Stays hidden: the layout picker opens through Add and Edit, which call ChooseLayout
    // directly.
    auto* chooseLayout = CDialogHelper::IconButton(QString(), 146, "1005", this);
    chooseLayout->hide();
    slotButtons->addWidget(addSlot);
    slotButtons->addWidget(deleteSlot);
    slotButtons->addWidget(m_btnEditSlot);
    slotSide->addLayout(slotButtons, 5, 0, 1, 2);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("1169"));
    placeholder->hide();
    m_layoutPicture = new CThumbnailStatic(this);
    m_layoutPicture->setObjectName(QStringLiteral("LayoutPicture"));
    m_layoutPicture->SetBoxSize(170, 160);
    m_layoutPicture->SetFramed(false);
    m_layoutPicture->SetShowCaption(false);
    m_layoutPicture->setFixedSize(200, 200);
    auto* side = new QHBoxLayout;
    side->addLayout(slotSide);
    side->addWidget(m_layoutPicture, 0, Qt::AlignTop);
    top->addLayout(side, 1, 1);

    // ---- Zone items ----
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("1074"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* itemsLayout = new QGridLayout(frame);
    m_cboZone = new QComboBox(frame);
    m_cboZone->setObjectName(QStringLiteral("1031"));
    m_cboZone->setMinimumWidth(60);
    m_radioSequence = new QRadioButton(QStringLiteral("Sequence"), frame);
    m_radioSequence->setObjectName(QStringLiteral("1029"));
    m_radioContent = new QRadioButton(QStringLiteral("Content"), frame);
    m_radioContent->setObjectName(QStringLiteral("1030"));
    auto* addItem = CDialogHelper::IconButton(QStringLiteral("Add"), 156, "1077", frame);
    auto* deleteItem = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1078", frame);
    auto* editItem = CDialogHelper::IconButton(QStringLiteral("Edit"), 149, "1079", frame);
    // Hidden for the same reason: OnAddItem calls ChooseItemSource itself when nothing has been
    // picked yet.
    auto* chooseSource = CDialogHelper::IconButton(QString(), 146, "1039", frame);
    chooseSource->hide();
    m_pickedName = new QLabel(frame);
    m_pickedName->setObjectName(QStringLiteral("1082"));
    // The label is never shown; ChooseItemSource still sets its text, and OnAddItem clears it
    // after each add.
    m_pickedName->hide();
    m_itemList = new StripedListCtrl(frame);
    m_itemList->setObjectName(QStringLiteral("1069"));
    // The columns follow ZoneItemRowData as RefreshItemList inserts it: start, end, name,
    // description, duration.
    SetupList(m_itemList, {{t(61669), 150}, {t(61670), 150}, {t(61664), 100}, {t(61658), 200}, {t(61665), 100}});
    // Image 0 marks an unselected row and image 1 a selected one; see UpdateItemIcons.
    m_itemList->SetImageList({ResourceIcon(249), ResourceIcon(246)});
    m_itemList->setMinimumHeight(150);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(new QLabel(QStringLiteral("Zone ID"), frame));
    zoneRow->addWidget(m_cboZone);
    zoneRow->addSpacing(16);
    zoneRow->addWidget(new QLabel(QStringLiteral("Type"), frame));
    zoneRow->addWidget(m_radioSequence);
    zoneRow->addWidget(m_radioContent);
    zoneRow->addStretch();
    zoneRow->addWidget(addItem);
    zoneRow->addWidget(deleteItem);
    zoneRow->addWidget(editItem);
    itemsLayout->addLayout(zoneRow, 0, 0);
    itemsLayout->addWidget(m_itemList, 1, 0);
    top->addWidget(frame, 2, 0, 1, 2);

    // ---- Buttons ----
    auto* preview = CDialogHelper::IconButton(QStringLiteral("Preview"), 244, "1051", this);
    auto* ok = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1112", this);
    auto* cancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "1121", this);
    auto* apply = CDialogHelper::IconButton(QStringLiteral("Apply"), 151, "1068", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    top->addLayout(buttons, 3, 0, 1, 2);

    connect(addSlot, &QPushButton::clicked, this, [this] { OnAddSlot(); });
    connect(deleteSlot, &QPushButton::clicked, this, [this] { OnDeleteSlot(); });
    connect(m_btnEditSlot, &QPushButton::clicked, this, [this] { OnEditSlot(); });
    connect(chooseLayout, &QPushButton::clicked, this, [this] { ChooseLayout(); });
    connect(chooseSource, &QPushButton::clicked, this, [this] { ChooseItemSource(); });
    connect(addItem, &QPushButton::clicked, this, [this] { OnAddItem(); });
    connect(deleteItem, &QPushButton::clicked, this, [this] { OnDeleteItem(); });
    connect(editItem, &QPushButton::clicked, this, [this] { OnEditItem(); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    editorcontrols::ConnectSave(ok, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    editorcontrols::ConnectSave(apply, this, [this] { OnApply(); });
    // A refresh sets the current row itself; m_syncing keeps that from reloading the slot it is
    // already showing.
    connect(m_slotList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_syncing)
            ShowSlotRow(m_slotList->indexOfTopLevelItem(m_slotList->currentItem()));
    });
    connect(m_slotList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_syncing)
            return;
        const std::vector<int> rows = m_slotList->SelectedRows();
        m_model.SetSlotSelection(std::set<int>(rows.begin(), rows.end()));
    });
    // Every change of a row's state makes that row the zone's preview item: the row deselected first,
    // then the row selected, then the row that takes the focus, so the row the operator picked wins.
    connect(m_itemList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_syncing)
            return;
        const std::vector<int> rows = m_itemList->SelectedRows();
        const std::set<int> now(rows.begin(), rows.end());
        const std::set<int> before = m_model.SelectedItems();
        // The current row is passed along so the model knows which row has the focus. Example:
        // before {1,2}, now {2,3}: row 1 is marked, then row 3; a move of focus marks the focused
        // row after that.
        m_model.SetItemSelection(now, m_itemList->indexOfTopLevelItem(m_itemList->currentItem()));
        for (int r : before)
            if (!now.count(r))
                m_model.MarkPreviewItem(r);
        for (int r : now)
            if (!before.count(r))
                m_model.MarkPreviewItem(r);
        UpdateItemIcons();
    });
    // current can be null, for example while the list is being emptied, and null is skipped.
    connect(m_itemList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!m_syncing && current)
            m_model.MarkPreviewItem(m_itemList->indexOfTopLevelItem(current));
    });
    connect(m_itemList, &StripedListCtrl::RowDoubleClicked, this, [this](int row) { EditItem(row); });
    // activated fires only on an operator's choice, not on the setCurrentIndex in
    // RefreshZoneCombo.
    connect(m_cboZone, &QComboBox::activated, this, [this](int) {
        m_model.SelectZone(m_cboZone->currentText().toStdString());
        RefreshItemList();
    });
    // SetPickers blocks these signals, so only operator edits and SetSlotRangeByOperator reach the
    // model; RefreshLayout may then hide Edit.
    for (QDateTimeEdit* p : {m_pickStart, m_pickEnd})
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [this] {
            m_model.OnSlotTimeChange();
            RefreshLayout();
        });
    // Only Sequence is watched: checking Content turns Sequence off, and that false maps to
    // Content.
    connect(m_radioSequence, &QRadioButton::toggled, this, [this](bool on) {
        m_model.SetItemSource(on ? ScheduleDialogModel::ItemSource::Sequence
                                 : ScheduleDialogModel::ItemSource::Content);
    });
    // The shortcuts belong to the whole dialog; the handlers decide by focus which list they act
    // on.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] { OnDeleteKey(); });
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(selectAll, &QShortcut::activated, this, [this] { OnSelectAll(); });
    resize(1040, 660);
}

CDlgSchedule::~CDlgSchedule() = default;

void CDlgSchedule::Initialise()
{
    // Guards against a second exec building the preview and loading the slots again.
    if (m_initialised)
        return;
    m_initialised = true;
    if (!m_preview) {
        // The launcher is made first because the preview is given a reference to it; both are
        // built only when m_preview is not already set.
        m_launcher = std::make_unique<ProcessPlayerLauncher>();
        m_ownPreview = std::make_unique<PlayerSchedulePreview>(DataContext::Current().baseFolder, Ask(), *m_launcher);
        m_preview = m_ownPreview.get();
    }
    // m_strDescription, m_strScheduleName, m_bNewSchedule and m_pendingSlots must be set before
    // exec.
    m_editDesc->setText(QString::fromStdString(m_strDescription));
    const DateTime now = DataContext::Current().clock->Now();
    const DateTime today = DateTime::FromParts(now.year, now.month, now.day);
    // Both pickers start at today's midnight; an existing schedule's marked slot overrides this
    // below.
    SetPickers(today, today);
    // The sequence picker comes from the sequence part of the manager when it has one.
    CHarbeckApp* app = CHarbeckApp::Current();
    m_radioSequence->setEnabled(app && app->Dialogs().pickSequence);
    if (m_bNewSchedule == 0) {
        m_editName->setText(QString::fromStdString(m_strScheduleName));
        // The pending slots are moved into the model, so they are used up; LoadSlots's result sets
        // the Daily box.
        m_chkDaily->setChecked(m_model.LoadSlots(std::move(m_pendingSlots)));
        RefreshSlotList();
        // SlotOfRow can give null when no slot is marked, and then the pickers keep today.
        if (const ScheduleTimeSlot* slot = m_model.SlotOfRow(m_model.MarkedSlot()))
            SetPickers(slot->StartFromParts(), slot->EndFromParts());
        RefreshZoneCombo();
        RefreshItemList();
        RefreshLayout();
        if (const ScheduleTimeSlot* slot = m_model.SlotOfRow(m_model.MarkedSlot()))
            m_layoutPicture->LoadImage(CDatabaseHelper().LayoutPicturePath(slot->strLayoutName));
        m_slotList->setFocus();
    }
    m_radioContent->setChecked(true);
    m_editName->setFocus();
}

int CDlgSchedule::exec()
{
    Initialise();
    return QDialog::exec();
}

// 0 means there is nothing to say. A bad name shows a fixed string, and no play time shows the
// model's own refusal text as a warning.
void CDlgSchedule::ShowMessage(unsigned id)
{
    if (id == ScheduleDialogModel::kMsgBadScheduleName)
        Ask().Notice(LoadResString(ScheduleDialogModel::kIdsBadScheduleName));
    else if (id == ScheduleDialogModel::kMsgNoPlayTime)
        Ask().Show(m_model.RefusalText(), PromptButtons::Ok, PromptIcon::Warning);
    else if (id != 0)
        Ask().Notice(LoadResString(id));
}

// ---- Mirroring the rules into the controls ----

void CDlgSchedule::SetPickers(const DateTime& start, const DateTime& end)
{
    // The dialog's own setting of the pickers is not an operator's change.
    const QSignalBlocker a(m_pickStart);
    const QSignalBlocker b(m_pickEnd);
    m_pickStart->setDateTime(ToQDateTime(start));
    m_pickEnd->setDateTime(ToQDateTime(end));
}

// Unlike SetPickers, the signals are not blocked, so the model and the Edit button react as if the
// operator had typed the range.
void CDlgSchedule::SetSlotRangeByOperator(const DateTime& start, const DateTime& end)
{
    m_pickStart->setDateTime(ToQDateTime(start));
    m_pickEnd->setDateTime(ToQDateTime(end));
}

DateTime CDlgSchedule::GetSlotStart() const { return FromQDateTime(m_pickStart->dateTime()); }
DateTime CDlgSchedule::GetSlotEnd() const { return FromQDateTime(m_pickEnd->dateTime()); }

void CDlgSchedule::RefreshSlotList()
{
    // m_syncing is set for the whole rebuild, because clearing, inserting and reselecting rows all
    // fire the handlers set up in the constructor.
    m_syncing = true;
    m_slotList->DeleteAllRows();
    for (const SlotListRow& row : m_model.SlotRows())
        m_slotList->InsertRow(-1, {row.startText, row.endText, row.layoutName});
    m_slotList->clearSelection();
    for (int r : m_model.SelectedSlots())
        if (QTreeWidgetItem* item = m_slotList->topLevelItem(r))
            item->setSelected(true);
    // MarkedSlot may be out of range (for example -1); topLevelItem then gives null and no row is
    // made current. NoUpdate moves the focus row without changing the selection restored above.
    if (QTreeWidgetItem* mark = m_slotList->topLevelItem(m_model.MarkedSlot())) {
        m_slotList->setCurrentItem(mark, 0, QItemSelectionModel::NoUpdate);
        m_slotList->scrollToItem(mark);
    }
    m_syncing = false;
}

void CDlgSchedule::RefreshZoneCombo()
{
    m_syncing = true;
    m_cboZone->clear();
    for (const std::string& id : m_model.ZoneEntries())
        m_cboZone->addItem(QString::fromStdString(id));
    // If the model's zone is not in the list, findText gives -1 and the combo shows no zone.
    m_cboZone->setCurrentIndex(m_cboZone->findText(QString::fromStdString(m_model.ZoneSelection())));
    m_syncing = false;
}

void CDlgSchedule::RefreshItemList()
{
    // Same pattern as RefreshSlotList: rebuild the rows, restore the model's selection and mark,
    // then put the icons in line with the selection.
    m_syncing = true;
    m_itemList->DeleteAllRows();
    for (const ZoneItemRowData& row : m_model.ItemRows())
        m_itemList->InsertRow(
            -1, {row.strStartText, row.strEndText, row.strNameText, row.strDescText, row.strDurationText}, 0);
    for (int r : m_model.SelectedItems())
        if (QTreeWidgetItem* item = m_itemList->topLevelItem(r))
            item->setSelected(true);
    if (QTreeWidgetItem* mark = m_itemList->topLevelItem(m_model.MarkedItem())) {
        m_itemList->setCurrentItem(mark, 0, QItemSelectionModel::NoUpdate);
        m_itemList->scrollToItem(mark);
    }
    UpdateItemIcons();
    m_syncing = false;
}

void CDlgSchedule::UpdateItemIcons()
{
    // A selected row shows image 1, the others image 0.
    for (int r = 0; r < m_itemList->RowCount(); ++r) {
        QTreeWidgetItem* item = m_itemList->topLevelItem(r);
        item->setIcon(0, m_itemList->Image(item->isSelected() ? 1 : 0));
    }
}

void CDlgSchedule::RefreshLayout()
{
    m_layoutName->setText(QString::fromStdString(m_model.LayoutName()));
    // Edit is hidden while the slot times differ from the shown slot, per the model's EditVisible.
    m_btnEditSlot->setVisible(m_model.EditVisible());
}

void CDlgSchedule::ShowSlotRow(int row)
{
    // The pickers and picture change only when the model accepts the row; the layout label, zones
    // and items are refreshed either way.
    if (m_model.ShowSlot(row)) {
        const ScheduleTimeSlot* slot = m_model.SlotOfRow(row);
        m_layoutPicture->LoadImage(CDatabaseHelper().LayoutPicturePath(slot->strLayoutName));
        SetPickers(slot->StartFromParts(), slot->EndFromParts());
    }
    RefreshLayout();
    RefreshZoneCombo();
    RefreshItemList();
}

// ---- Time slots ----

int CDlgSchedule::ChooseLayout()
{
    // Returns 1 when a layout was chosen and 2 when the picker was cancelled; callers test for
    // these two values.
    CDlgLayoutList picker;
    picker.m_bPickMode = 1;
    if (picker.exec() != QDialog::Accepted)
        return 2;
    m_model.ChooseLayout(picker.m_strLayoutName, picker.m_nZoneCount);
    m_layoutName->setText(QString::fromStdString(picker.m_strLayoutName));
    RunGuarded([&] { m_layoutPicture->LoadImage(CDatabaseHelper().LayoutPicturePath(picker.m_strLayoutName)); });
    return 1;
}

void CDlgSchedule::OnAddSlot()
{
    const DateTime start = GetSlotStart();
    const DateTime end = GetSlotEnd();
    // The range is checked before any layout picker opens, so a bad range never asks for a layout.
    if (!ScheduleDialogModel::IsSlotRangeValid(start, end)) {
        ShowMessage(ScheduleDialogModel::kIdsRangeNotValid);
        return;
    }
    // A layout is asked for only when the model has none yet; cancelling adds nothing.
    if (m_model.LayoutName().empty() && ChooseLayout() != 1)
        return;
    unsigned message = 0;
    // The pickers are read again here; a nonzero result is a message id meaning the slot was
    // refused.
    if (!RunGuarded([&] { message = m_model.AddSlot(GetSlotStart(), GetSlotEnd()); }))
        return;
    if (message) {
        ShowMessage(message);
        return;
    }
    RefreshSlotList();
    m_slotList->setFocus();
    // Shows the new marked slot so its picture, zones and items load.
    ShowSlotRow(m_model.MarkedSlot());
}

void CDlgSchedule::OnDeleteSlot()
{
    const std::vector<int> rows = m_slotList->SelectedRows();
    // Zero or one selected row gets the singular question; only Yes deletes, No and Cancel both
    // leave the slots unchanged.
    const unsigned question =
        rows.size() < 2 ? ScheduleDialogModel::kIdsDeleteOneItem : ScheduleDialogModel::kIdsDeleteItems;
    if (Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    m_model.DeleteSlotRows(rows);
    RefreshSlotList();
    RefreshItemList();
    // After a delete no slot is shown, so the layout label is emptied.
    m_layoutName->clear();
}

void CDlgSchedule::OnEditSlot()
{
    // Cancelling the picker leaves the slot's layout as it was.
    if (ChooseLayout() == 2)
        return;
    if (!RunGuarded([&] { m_model.ChangeMarkedSlotLayout(); }))
        return;
    RefreshSlotList();
    RefreshZoneCombo();
    RefreshItemList();
}

// ---- Zone items ----

int CDlgSchedule::ChooseItemSource()
{
    // For Sequence, both a missing app and a missing pickSequence callback count as cancelled (2),
    // just like an operator who picks nothing.
    if (m_radioSequence->isChecked()) {
        CHarbeckApp* app = CHarbeckApp::Current();
        if (!app || !app->Dialogs().pickSequence)
            return 2;
        const std::optional<std::string> sequence = app->Dialogs().pickSequence();
        if (!sequence)
            return 2;
        m_model.PickSequence(*sequence);
        m_pickedName->setText(QString::fromStdString(*sequence));
        return 1;
    }
    CDlgContentList picker;
    picker.m_bPickMode = 1;
    // The content picker opens with the sort it last had, and its final sort is kept for next
    // time.
    picker.m_nSortColumn = m_nPickerSortColumn;
    picker.m_bSortAscending = m_bPickerSortAscending;
    if (picker.exec() != QDialog::Accepted)
        return 2;
    m_model.PickContent(picker.m_strSelName, picker.m_iSelDuration, picker.m_strSelTypeCode, picker.m_strSelDesc);
    m_pickedName->setText(QString::fromStdString(picker.m_strSelName));
    m_nPickerSortColumn = picker.m_nSortColumn;
    m_bPickerSortAscending = picker.m_bSortAscending;
    return 1;
}

void CDlgSchedule::OnAddItem()
{
    // A nonzero result is the message id of why no item can be added now.
    if (const unsigned refused = m_model.CheckCanAddItem()) {
        ShowMessage(refused);
        return;
    }
    if (!m_model.HasPick() && ChooseItemSource() != 1)
        return;
    unsigned message = 0;
    // The list is refreshed and the picked name cleared even when the add failed or was refused,
    // so the controls match the model.
    RunGuarded([&] { message = m_model.AddItem(GetSlotEnd()); });
    m_pickedName->clear();
    RefreshItemList();
    if (message)
        ShowMessage(message);
    else
        m_itemList->setFocus();
}

void CDlgSchedule::OnDeleteItem()
{
    const std::vector<int> rows = m_itemList->SelectedRows();
    // Same question and answer rules as OnDeleteSlot.
    const unsigned question =
        rows.size() < 2 ? ScheduleDialogModel::kIdsDeleteOneItem : ScheduleDialogModel::kIdsDeleteItems;
    if (Ask().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    m_model.DeleteItemRows(rows);
    RefreshItemList();
}

void CDlgSchedule::OnEditItem()
{
    // A negative selection mark means no row is marked, so there is nothing to edit.
    if (m_itemList->SelectionMark() < 0) {
        ShowMessage(ScheduleDialogModel::kIdsSelectContentFirst);
        return;
    }
    EditItem(m_itemList->SelectionMark());
    m_itemList->setFocus();
}

void CDlgSchedule::EditItem(int row)
{
    ZoneItemEditResult result;
    // A refused range is shown and the editor opens again with what was typed.
    const auto refuse = [this](unsigned message) { ShowMessage(message); };
    // The slot's current picker range is passed as the bounds the edited item must fit.
    if (!RunGuarded([&] { result = EditZoneItem(m_model, row, m_editors, GetSlotStart(), GetSlotEnd(), refuse); }))
        return;
    if (!result.changed)
        return;
    RefreshItemList();
    // selectRow may be out of range, and then the focus is not moved.
    if (QTreeWidgetItem* item = m_itemList->topLevelItem(result.selectRow)) {
        m_itemList->setFocus();
        m_itemList->scrollToItem(item, QAbstractItemView::EnsureVisible);
    }
}

// ---- Keys ----

void CDlgSchedule::OnDeleteKey()
{
    // With neither list focused, Delete does nothing.
    if (m_itemList->hasFocus())
        OnDeleteItem();
    else if (m_slotList->hasFocus())
        OnDeleteSlot();
}

void CDlgSchedule::OnSelectAll()
{
    // Selecting all items goes through the normal selection handler, so each newly selected row is
    // marked as a preview item.
    if (m_itemList->hasFocus()) {
        m_itemList->SelectAllRows();
    } else if (m_slotList->hasFocus()) {
        m_syncing = true; // marking every row shows no other slot
        m_slotList->SelectAllRows();
        m_syncing = false;
        const std::vector<int> rows = m_slotList->SelectedRows();
        m_model.SetSlotSelection(std::set<int>(rows.begin(), rows.end()));
    }
}

void CDlgSchedule::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do nothing: the dialog closes only through OK, Cancel and the close box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Preview and saving ----

void CDlgSchedule::OnPreview()
{
    // With no valid marked slot the key is empty, for example when the mark is -1.
    const int mark = m_model.MarkedSlot();
    const std::string key = mark >= 0 && mark < static_cast<int>(m_model.SlotRows().size())
                                ? m_model.SlotRows()[static_cast<size_t>(mark)].Key()
                                : std::string();
    // The wait cursor covers the preview; it is put back only after Preview returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_preview->Preview(m_model.SlotMap(), key);
    QApplication::restoreOverrideCursor();
}

// Shared by OK and Apply. The message is shown even when the save fails, and 0 shows nothing. The
// result is true only if the save ran through and the model allows the dialog to close.
bool CDlgSchedule::Save()
{
    unsigned message = 0;
    bool mayClose = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ran = RunGuarded([&] {
        mayClose = m_model.Save(m_editName->text().toStdString(), m_editDesc->text().toStdString(),
                                m_chkDaily->isChecked(), &message);
    });
    QApplication::restoreOverrideCursor();
    ShowMessage(message);
    return ran && mayClose;
}

// Apply saves and leaves the dialog open whatever the result.
void CDlgSchedule::OnApply() { Save(); }

void CDlgSchedule::OnOK()
{
    // OK closes the dialog only after a save that allows closing.
    if (Save())
        accept();
}
