/*
 * Builds the zone layout editor and the screen-area dialog. CDlgLayout owns a LayoutEditModel,
 * created on the first exec from m_preset's screen size. The CZoneFrameStatic canvas hands its
 * paint and mouse events back to the dialog. A press starts tracking a frame, moves reshape a copy
 * of it, and a release commits it to the front zone and shows its edges in screen coordinates.
 * Change only sets a request in the model; the typed edges are applied during the next canvas
 * paint. Saving validates the name and the zone count, renders a picture, stores the record and
 * then writes the picture file.
 */
#include "CDlgLayout.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CWindowBitmap.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "LayoutCanvasPainter.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kIdsDeleteZone = 61447;   // "Are you sure you want to delete one layout?"
constexpr unsigned kIdsNoLayoutName = 61479; // "Please input Layout Name!"
constexpr unsigned kIdsNoZone = 61616;       // "Please create the zone first!"
constexpr const char* kSelectZoneFirst = "Please double click select the zone first!";
constexpr unsigned kIdsBadLayoutName = 62001; // a name that cannot be a file name
constexpr unsigned kIdsBadScreenSize = 62003; // "Please enter a width and a height from 1 to 2000."
constexpr unsigned kIdsPictureNotWritten = 62004;

// Every notice and question in this file goes through the current data context's prompt.
Prompt& Ask() { return *DataContext::Current().prompt; }

// A leading decimal integer of a text; 0 when there is none.
int LeadingInt(const QString& text) { return std::atoi(text.toStdString().c_str()); }

} // namespace

// ---- CKeyStateEdit, CZoneFrameStatic ----

void CKeyStateEdit::keyPressEvent(QKeyEvent* event)
{
    // The flag stays true from a key press until its release, so it tells whether a key is held in
    // this edit.
    m_keyDown = true;
    QLineEdit::keyPressEvent(event);
}

void CKeyStateEdit::keyReleaseEvent(QKeyEvent* event)
{
    m_keyDown = false;
    QLineEdit::keyReleaseEvent(event);
}

CZoneFrameStatic::CZoneFrameStatic(CDlgLayout& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("1004"));
    // The canvas takes the model's fixed size, so the positions of mouse events are canvas
    // coordinates; CanvasMove clamps to the same bounds.
    setFixedSize(LayoutEditModel::kCanvasWidth, LayoutEditModel::kCanvasHeight);
    // Qt skips erasing the background before paintEvent, so whatever PaintCanvas does not draw
    // keeps its old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CZoneFrameStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_owner.PaintCanvas(painter);
}

void CZoneFrameStatic::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts or ends a drag; moves are forwarded for any button, and
    // CanvasMove ignores them unless tracking.
    if (event->button() == Qt::LeftButton)
        m_owner.CanvasPress(event->position().toPoint());
}

void CZoneFrameStatic::mouseMoveEvent(QMouseEvent* event) { m_owner.CanvasMove(event->position().toPoint()); }

void CZoneFrameStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_owner.CanvasRelease(event->position().toPoint());
}

// ---- CDlgLayout ----

CDlgLayout::CDlgLayout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Layout"));
    setObjectName(QStringLiteral("CDlgLayout"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);

    m_canvas = new CZoneFrameStatic(*this, this);
    m_canvas->move(0, 0);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("1006"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    // The panel sits 4 pixels right of the canvas and is 236 wide; the dialog's fixed width of
    // kCanvasWidth + 244 leaves a 4-pixel margin after it.
    panel->setGeometry(LayoutEditModel::kCanvasWidth + 4, 0, 236, 300);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);

    m_editName = new QLineEdit(panel);
    m_editName->setObjectName(QStringLiteral("1007"));
    m_editName->setMaxLength(static_cast<int>(LayoutRecord::kNameWidth));
    m_editWidth = new QLineEdit(panel);
    m_editWidth->setObjectName(QStringLiteral("1014"));
    // The screen size is shown but not editable here; Initialise fills it from the model.
    m_editWidth->setEnabled(false);
    m_editHeight = new QLineEdit(panel);
    m_editHeight->setObjectName(QStringLiteral("1015"));
    m_editHeight->setEnabled(false);
    m_zoneId = new QLabel(panel);
    m_zoneId->setObjectName(QStringLiteral("1008"));
    m_zoneId->setFrameShape(QFrame::Panel);
    m_zoneId->setFrameShadow(QFrame::Sunken);
    m_zoneId->setMinimumHeight(20);
    // These parallel arrays fix the edge order left, top, right, bottom, which ShowEdges and
    // PaintCanvas rely on when indexing m_edges.
    const char* edgeIds[4] = {"1009", "1010", "1011", "1012"};
    const char* edgeLabels[4] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        m_edges[i] = new CKeyStateEdit(panel);
        m_edges[i]->setObjectName(QString::fromLatin1(edgeIds[i]));
    }
    m_btnChange = new QPushButton(QStringLiteral("Change"), panel);
    m_btnChange->setObjectName(QStringLiteral("1038"));
    m_btnChange->setAutoDefault(false);
    auto* update = new QPushButton(QStringLiteral("Update"), panel); // kept hidden, as the form has it
    update->setObjectName(QStringLiteral("1033"));
    update->hide();
    m_btnCreate = CDialogHelper::IconButton(QStringLiteral("Create"), 156, "1005", panel);
    m_btnDelete = CDialogHelper::IconButton(QStringLiteral("Delete"), 154, "1013", panel);
    m_onTop = new QCheckBox(QStringLiteral("On Top"), panel);
    m_onTop->setObjectName(QStringLiteral("1047"));
    CDialogHelper().SetupIconButton(m_onTop, 273);
    m_btnOk = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1112", panel);
    m_btnCancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "2", panel);

    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Layout Name"), panel), row, 0);
    grid->addWidget(m_editName, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Screen Width"), panel), row, 0);
    grid->addWidget(m_editWidth, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Screen Height"), panel), row, 2);
    grid->addWidget(m_editHeight, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Zone ID"), panel), row, 0);
    grid->addWidget(m_zoneId, row++, 1);
    for (int i = 0; i < 4; ++i) {
        // i / 2 picks the row and (i % 2) * 2 the column pair: Left and Top share the first row,
        // Right and Bottom the next.
        grid->addWidget(new QLabel(QString::fromLatin1(edgeLabels[i]), panel), row + i / 2, (i % 2) * 2);
        grid->addWidget(m_edges[i], row + i / 2, (i % 2) * 2 + 1);
    }
    row += 2;
    grid->addWidget(m_btnChange, row, 2, 1, 2);
    grid->addWidget(m_onTop, row++, 0, 1, 2);
    grid->addWidget(m_btnCreate, row, 0, 1, 2);
    grid->addWidget(m_btnDelete, row++, 2, 1, 2);
    // The stretch row pushes OK and Cancel to the bottom of the panel.
    grid->setRowStretch(row++, 1);
    grid->addWidget(m_btnOk, row, 0, 1, 2);
    grid->addWidget(m_btnCancel, row, 2, 1, 2);

    setFixedSize(LayoutEditModel::kCanvasWidth + 244, 300);

    connect(m_btnCreate, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnChange, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(m_onTop, &QCheckBox::clicked, this, [this](bool on) { OnTopMost(on); });
    // One OK, one save: a second click while the save runs (its overwrite question open) or after it
    // closed the editor does nothing.
    editorcontrols::ConnectSave(m_btnOk, this, [this] { OnSave(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgLayout::~CDlgLayout() = default;

void CDlgLayout::Initialise()
{
    // The guard keeps a second exec from rebuilding the model and dropping its zones; m_preset
    // must be set before the first exec.
    if (m_initialised)
        return;
    m_initialised = true;
    m_model = std::make_unique<LayoutEditModel>(m_preset.iScreenWidth, m_preset.iScreenHeight);
    m_editWidth->setText(QString::number(m_model->ScreenWidth()));
    m_editHeight->setText(QString::number(m_model->ScreenHeight()));
    if (!m_preset.strLayoutName.empty()) {
        // An existing layout keeps its name.
        m_editName->setText(QString::fromStdString(m_preset.strLayoutName));
        m_editName->setEnabled(false);
        m_model->LoadPreset(m_preset);
    } else {
        // A new layout has no zone yet, so the edge edits stay disabled until OnCreate enables
        // them.
        SetEditsEnabled(false);
    }
    m_canvas->update();
}

int CDlgLayout::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgLayout::SetEditsEnabled(bool on)
{
    for (auto* e : m_edges)
        e->setEnabled(on);
}

void CDlgLayout::ShowEdges(const CRectBlock& zone)
{
    // The canvas rectangle is converted to screen coordinates with the zone's number, and the Zone
    // ID label then names the shown zone for Delete and On Top.
    const LayoutZoneEdges s = m_model->CanvasToScreen(zone.m_rect, LayoutEditModel::NumberOf(zone));
    m_edges[0]->setText(QString::number(s.left));
    m_edges[1]->setText(QString::number(s.top));
    m_edges[2]->setText(QString::number(s.right));
    m_edges[3]->setText(QString::number(s.bottom));
    m_zoneId->setText(QString::fromStdString(zone.m_strLabel));
}

void CDlgLayout::ShowZone(const CRectBlock& zone, bool withMark)
{
    ShowEdges(zone);
    if (withMark) {
        // With the mark, the checkbox and the model's marked number follow this zone, and the
        // marked number is the one a later Change applies to.
        m_onTop->setChecked(zone.m_bTopMost != 0);
        m_model->SetMarkedNumber(LayoutEditModel::NumberOf(zone));
    }
}

void CDlgLayout::OnCreate()
{
    CRectBlock* zone = m_model->CreateZone();
    if (!zone)
        return; // twelve zones: nothing happens
    ShowZone(*zone, true);
    SetEditsEnabled(true);
    m_canvas->update();
}

// Deletes the zone named in the Zone ID label, asking first only when the model finds a zone with
// that label; an unmatched label is passed to DeleteZone without a question.
void CDlgLayout::OnDelete()
{
    const std::string label = m_zoneId->text().toStdString();
    if (label.empty()) {
        Ask().Notice(kSelectZoneFirst);
        return;
    }
    if (m_model->ZoneByLabel(label)) {
        if (Ask().Show(LoadResString(kIdsDeleteZone), PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
            return;
    }
    m_model->DeleteZone(label);
    m_canvas->update();
}

void CDlgLayout::OnChange()
{
    // A failed request means there is nothing to change. Otherwise both repaints are queued so
    // that PaintCanvas runs and applies the request.
    if (!m_model->RequestChange()) {
        Ask().Notice(kSelectZoneFirst);
        return;
    }
    update();
    m_canvas->update();
}

void CDlgLayout::OnTopMost(bool checked)
{
    // With no zone shown, the click only toggles the box and the model is left as it is.
    const std::string label = m_zoneId->text().toStdString();
    if (!label.empty())
        m_model->SetTopMost(label, checked);
}

void CDlgLayout::OnSave()
{
    // The checks run in order (empty name, name unfit as a file name, no zones); each failure
    // leaves the dialog open.
    const std::string name = m_editName->text().toStdString();
    if (name.empty()) {
        Ask().Notice(LoadResString(kIdsNoLayoutName));
        m_editName->setFocus();
        return;
    }
    if (!LayoutEditModel::IsValidLayoutName(name)) {
        Ask().Notice(LoadResString(kIdsBadLayoutName));
        m_editName->setFocus();
        return;
    }
    if (m_model->ZoneCount() == 0) {
        Ask().Notice(LoadResString(kIdsNoZone));
        return;
    }
    const LayoutRecord record = m_model->BuildRecord(name);
    CWindowBitmap picture;
    // The picture is rendered from the model before the database call, and m_lastPicture keeps it
    // even when the save then fails.
    picture.Capture(layoutcanvas::Render(*m_model));
    m_lastPicture = picture.Image();
    try {
        CDatabaseHelper db;
        // The picture file is written only when SaveLayout reports true, and a failure to write it
        // only warns and does not stop the dialog from closing.
        if (db.SaveLayout(record)) {
            std::string error;
            if (!picture.SaveBitmapFile(db.LayoutPicturePath(name), &error))
                Ask().Show(LoadResString(kIdsPictureNotWritten) + error, PromptButtons::Ok, PromptIcon::Warning);
        }
    } catch (const ado::Error& e) {
        // A database error keeps the dialog open with everything typed.
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    accept(); // also when the operator declined to overwrite
}

void CDlgLayout::keyPressEvent(QKeyEvent* event)
{
    // Escape during a drag throws away the tracked rectangle; the model is untouched because only
    // a release commits. Outside a drag, Escape goes on to QDialog.
    if (m_tracking && event->key() == Qt::Key_Escape) {
        CancelTracking();
        return;
    }
    // Enter neither saves nor closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgLayout::mousePressEvent(QMouseEvent* event)
{
    // A press beside the canvas puts the frame back on the front zone.
    if (event->button() == Qt::LeftButton && m_model && !m_model->Zones().empty())
        CanvasPress(m_canvas->mapFrom(this, event->position().toPoint()));
    QDialog::mousePressEvent(event);
}

void CDlgLayout::PaintCanvas(QPainter& painter)
{
    if (!m_model)
        return;
    // Change takes effect here: the typed edges become the marked zone's rectangle (the request waits
    // while no zone has the marked number).
    if (m_model->ChangePending())
        m_model->ApplyPendingChange(LeadingInt(m_edges[0]->text()), LeadingInt(m_edges[1]->text()),
                                    LeadingInt(m_edges[2]->text()), LeadingInt(m_edges[3]->text()));
    std::optional<BlockRect> frame = m_model->Frame();
    // While dragging, the tracked copy is drawn as the frame and the zone keeps its place until
    // the release.
    if (m_tracking)
        frame = m_trackRect;
    layoutcanvas::Paint(painter, *m_model, frame);
}

void CDlgLayout::CanvasPress(const QPoint& p)
{
    if (!m_model)
        return;
    LayoutEditModel& m = *m_model;
    const std::optional<BlockRect> frame = m.Frame();
    // A press on any part of the frame re-selects the front zone, refreshing the edges, the
    // checkbox and the mark.
    const bool onFrame = frame && layoutcanvas::HitFrame(*frame, p.x(), p.y()) != layoutcanvas::FramePart::None;
    if (onFrame && m.FrontZone()) {
        ShowZone(*m.FrontZone(), true);
        m_canvas->update();
    }
    if (m.Zones().empty())
        return;
    if (onFrame) {
        // The drag starts from the frame's current rectangle, with the part that was hit deciding
        // how DragFrame reshapes it.
        m_tracking = true;
        m_trackPart = static_cast<int>(layoutcanvas::HitFrame(*frame, p.x(), p.y()));
        m_trackStart = p;
        m_trackOrigin = *frame;
        m_trackRect = *frame;
        return;
    }
    const int hit = m.HitZone(p.x(), p.y());
    if (hit >= 0) {
        // The hit zone is raised and framed, then repainted at once, so it is drawn in front
        // before the drag begins.
        m.BringToFront(hit);
        m.SetFrame(m.FrontZone()->m_rect);
        m_canvas->repaint();
        m_tracking = true;
        m_trackPart = static_cast<int>(layoutcanvas::HitFrame(m.FrontZone()->m_rect, p.x(), p.y()));
        // A press inside the zone but off its frame parts counts as Inside, so dragging moves the
        // whole zone.
        if (m_trackPart < 0)
            m_trackPart = static_cast<int>(layoutcanvas::FramePart::Inside);
        m_trackStart = p;
        m_trackOrigin = m.FrontZone()->m_rect;
        m_trackRect = m_trackOrigin;
        return;
    }
    // A press on empty canvas puts the frame back on the front zone without starting a drag.
    m.SetFrame(m.FrontZone()->m_rect);
    m_canvas->update();
}

void CDlgLayout::CanvasMove(const QPoint& p)
{
    if (!m_tracking)
        return;
    // The pointer is held to the canvas while the frame is dragged.
    const QPoint q(std::clamp(p.x(), 0, LayoutEditModel::kCanvasWidth),
                   std::clamp(p.y(), 0, LayoutEditModel::kCanvasHeight));
    // Each move reshapes the original rectangle by the total offset since the press; from a start
    // at (60,60), the pointer at (80,70) gives dx 20 and dy 10.
    m_trackRect = layoutcanvas::DragFrame(m_trackOrigin, static_cast<layoutcanvas::FramePart>(m_trackPart),
                                          q.x() - m_trackStart.x(), q.y() - m_trackStart.y());
    m_canvas->update();
}

void CDlgLayout::CanvasRelease(const QPoint& p)
{
    if (!m_tracking)
        return;
    // The release position is applied as a last move before tracking ends.
    CanvasMove(p);
    m_tracking = false;
    // A click without movement leaves the zone and the edge edits as they are.
    if (m_trackRect == m_trackOrigin) {
        m_canvas->update();
        return;
    }
    // The new rectangle goes to the front zone, and its edges are shown again in screen
    // coordinates.
    m_model->SetFrontRect(m_trackRect);
    ShowEdges(*m_model->FrontZone());
    m_canvas->update();
}

void CDlgLayout::CancelTracking()
{
    m_tracking = false;
    // The repaint draws the model's frame again in place of the tracked copy.
    m_canvas->update();
}

// ---- CDlgScreenArea ----

CDlgScreenArea::CDlgScreenArea(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Define the Screen Area"));
    setObjectName(QStringLiteral("CDlgScreenArea"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Please select your screen area"), this), 0, 0, 1, 3);
    // Each edit has an up-down control as its buddy (the arrow keys step it too).
    auto makeEdit = [this, grid](const char* editId, const char* upDownId, const char* label, int row) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editId));
        // The filter lets the Up and Down keys step this edit, like the arrow buttons.
        edit->installEventFilter(this);
        auto* upDown = new QWidget(this);
        upDown->setObjectName(QString::fromLatin1(upDownId));
        auto* column = new QVBoxLayout(upDown);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int delta : {1, -1}) {
            auto* arrow = new QToolButton(upDown);
            arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setFixedSize(16, 11);
            // The arrows repeat while held and take no focus, so the typing cursor stays in the
            // edit.
            arrow->setAutoRepeat(true);
            arrow->setFocusPolicy(Qt::NoFocus);
            connect(arrow, &QToolButton::clicked, this, [this, edit, delta] { Step(edit, delta); });
            column->addWidget(arrow);
        }
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(upDown, row, 2);
        return edit;
    };
    m_width = makeEdit("1011", "1120", "Width", 1);
    m_height = makeEdit("1012", "1024", "Screen", 2);
    auto* ok = CDialogHelper::IconButton(QStringLiteral("OK"), 147, "1112", this);
    // As default button, OK is what Enter triggers, which runs the validation in OnOK.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = CDialogHelper::IconButton(QStringLiteral("Cancel"), 155, "1121", this);
    grid->addWidget(ok, 3, 0, 1, 2);
    grid->addWidget(cancel, 3, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

int CDlgScreenArea::exec()
{
    // The caller sets m_nWidth and m_nHeight before exec, and the edits start from them.
    m_width->setText(QString::number(m_nWidth));
    m_height->setText(QString::number(m_nHeight));
    return QDialog::exec();
}

void CDlgScreenArea::Step(QLineEdit* edit, int delta)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // Text that is not a number restarts at kMinScreen; otherwise the value moves by one and is
    // held within kMinScreen..kMaxScreen, so stepping up at kMaxScreen stays there.
    const int next = std::clamp(ok ? value + delta : LayoutEditModel::kMinScreen, LayoutEditModel::kMinScreen,
                                LayoutEditModel::kMaxScreen);
    edit->setText(QString::number(next));
}

bool CDlgScreenArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_width || watched == m_height)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(static_cast<QLineEdit*>(watched), key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the line edit never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgScreenArea::OnOK()
{
    // A size of 0 would make the zone editor divide by zero: text that is not a number from 1 to 2000
    // is refused, and the dialog stays open with what was typed.
    bool okW = false, okH = false;
    const int w = m_width->text().trimmed().toInt(&okW);
    const int h = m_height->text().trimmed().toInt(&okH);
    if (!okW || !okH || !LayoutEditModel::IsValidScreenSize(w, h)) {
        Ask().Notice(LoadResString(kIdsBadScreenSize));
        (okW && w >= 1 && w <= 2000 ? m_height : m_width)->setFocus();
        return;
    }
    // The stored values change only once both sizes pass validation.
    m_nWidth = w;
    m_nHeight = h;
    accept();
}
