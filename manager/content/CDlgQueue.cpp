/*
 * Edits a queue-ticket display item and draws a live preview of it on a canvas. The constructor
 * builds the background, font, ticket, counter, colour and general groups beside a framed preview
 * area. Initialise runs once from exec: it pushes the members into the controls, pickers and font
 * lists, creates the canvas inside the preview area and starts the timers. Each timer tick draws a
 * frame from PreviewState, which reads the controls rather than the members, so edits show before
 * any save. SaveContent pulls the controls into the members, checks the name with QueueSaveCheck
 * and saves the record that Item builds.
 */
#include "CDlgQueue.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CQueueCanvas.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "MediaPath.h"
#include "Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

using namespace editorrules;

using namespace editorcontrols;

namespace {
// Turns a picker's QColor into the packed colour value that the preview state holds, going through
// Rgb.
uint32_t ColorRefOf(const QColor& c) { return ToColorRef(ToRgb(c)); }
} // namespace

CDlgQueue::CDlgQueue(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Queue);
    // A new queue item starts with a black background and a duration of 50400.
    m_crBgColor = Rgb{0, 0, 0};
    m_iDuration = 50400;

    SetupEditor(this, "Queue", "CDlgQueue");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1011", r);

    const BackgroundGroup background = MakeBackgroundGroup(this);
    m_radioPicture = background.picture;
    m_radioColor = background.color;
    m_picturePath = background.path;
    m_btnBrowse = background.browse;
    m_bgPicker = background.picker;

    auto* font = new QGroupBox(QStringLiteral("Font Name and Size"), this);
    auto* fl = new QGridLayout(font);
    m_cboFont = Combo(font, "1054");
    m_cboFont->setMinimumWidth(150);
    m_cboSize = Combo(font, "1055");
    const StyleButtons style = MakeStyleButtons(font);
    m_chkBold = style.bold;
    m_chkItalic = style.italic;
    m_chkUnderline = style.underline;
    fl->addWidget(new QLabel(QStringLiteral("Font"), font), 0, 0);
    fl->addWidget(m_cboFont, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Size"), font), 0, 2);
    fl->addWidget(m_cboSize, 0, 3);
    fl->addLayout(style.row, 1, 1, 1, 3);

    auto* ticket = new QGroupBox(QStringLiteral("Ticket (% = Service Type, # = Ticket No.)"), this);
    auto* tl = new QHBoxLayout(ticket);
    m_editTicket = new QLineEdit(ticket);
    m_editTicket->setObjectName(QStringLiteral("1028"));
    editorcontrols::HoldAtMost(m_editTicket, contentwidth::kLongTextWidth);
    tl->addWidget(m_editTicket);
    auto* counter = new QGroupBox(QStringLiteral("Counter (# = Counter No.)"), this);
    auto* cl = new QHBoxLayout(counter);
    m_editCounter = new QLineEdit(counter);
    m_editCounter->setObjectName(QStringLiteral("1030"));
    editorcontrols::HoldAtMost(m_editCounter, contentwidth::kLongTextWidth);
    cl->addWidget(m_editCounter);

    auto* colours = new QGroupBox(QStringLiteral("Color"), this);
    auto* col = new QGridLayout(colours);
    m_prevPicker = new ColorPickerButton(colours);
    m_prevPicker->setObjectName(QStringLiteral("1020"));
    m_currPicker = new ColorPickerButton(colours);
    m_currPicker->setObjectName(QStringLiteral("1022"));
    col->addWidget(new QLabel(QStringLiteral("Previous Color"), colours), 0, 0);
    col->addWidget(m_prevPicker, 0, 1);
    col->addWidget(new QLabel(QStringLiteral("Current Color"), colours), 1, 0);
    col->addWidget(m_currPicker, 1, 1);

    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* gl = new QGridLayout(general);
    m_spinLines = Spin(general, "1158", 1, 50);
    m_spinX = Spin(general, "1159", 0, 999);
    m_spinY = Spin(general, "1160", 0, 999);
    m_spinLineSpace = Spin(general, "1162", 0, 999);
    m_chkIcon = new QCheckBox(QStringLiteral("Show Icon"), general);
    m_chkIcon->setObjectName(QStringLiteral("1047"));
    // The duration uses an UpDownEdit with the range 0 to 20864 rather than the Spin helper used
    // for the other numbers.
    m_spinDuration = new UpDownEdit(0, 20864, general);
    m_spinDuration->setObjectName(QStringLiteral("1033"));
    gl->addWidget(new QLabel(QStringLiteral("No. of line"), general), 0, 0);
    gl->addWidget(m_spinLines, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("X Position"), general), 1, 0);
    gl->addWidget(m_spinX, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("Y Position"), general), 2, 0);
    gl->addWidget(m_spinY, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("Line Space"), general), 3, 0);
    gl->addWidget(m_spinLineSpace, 3, 1);
    gl->addWidget(m_chkIcon, 4, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Duration"), general), 5, 0);
    gl->addWidget(m_spinDuration, 5, 1);

    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1157"));
    m_previewArea->setFrameShape(QFrame::Box);
    m_previewArea->setMinimumSize(366, 268);

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "1121", "1027");

    top->addWidget(background.box, r++, 0, 1, 2);
    top->addWidget(font, r++, 0, 1, 2);
    top->addWidget(ticket, r++, 0, 1, 2);
    top->addWidget(counter, r++, 0, 1, 2);
    // The colour and general groups share column 2, and the preview area in column 3 spans every
    // row above the buttons, which span all four columns.
    top->addWidget(colours, 0, 2, 2, 1);
    top->addWidget(general, 2, 2, 4, 1);
    top->addWidget(m_previewArea, 0, 3, r, 1);
    top->addLayout(buttons.row, r, 0, 1, 4);

    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The radio buttons only switch which of browse and picker is enabled, and the mode itself is
    // read from m_radioColor at save time.
    connect(m_radioPicture, &QRadioButton::clicked, this,
            [this] { CDialogHelper().EnablePair(m_btnBrowse, m_bgPicker, true); });
    connect(m_radioColor, &QRadioButton::clicked, this,
            [this] { CDialogHelper().EnablePair(m_btnBrowse, m_bgPicker, false); });
    connect(m_chkIcon, &QCheckBox::clicked, this, [this] { OnShowIcon(); });
}

CDlgQueue::~CDlgQueue() = default;

QueueContent CDlgQueue::Item() const
{
    QueueContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = std::string(ContentTypeCode::Queue);
    item.ticketText = m_strTicketText;
    item.counterText = m_strCounterText;
    item.previousColor = m_crPrevious;
    item.currentColor = m_crCurrent;
    item.bgPic = m_strPicture;
    item.bgColor = m_crBgColor;
    item.fontName = m_strFontName;
    item.fontSize = m_strFontSize;
    // The int flags become bools by comparing with zero.
    item.bold = m_bBold != 0;
    item.italic = m_bItalic != 0;
    item.underline = m_bUnderline != 0;
    item.lineCount = m_nLines;
    item.x_px = m_nX;
    item.y_px = m_nY;
    item.lineSpace_px = m_nLineSpace;
    item.showIcon = m_bShowIcon != 0;
    item.duration_s = m_iDuration;
    // selectBgColor is true in colour mode, because SaveContent stores 0 for the colour radio and
    // 1 for the picture radio.
    item.selectBgColor = m_nBgMode == 0;
    return item;
}

// Moves the text, style, position, icon and picture path between controls and members; the font
// name, the three colours and the background mode are not handled here, as Initialise and
// SaveContent handle them.
void CDlgQueue::UpdateData(bool save)
{
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_strFontSize = m_cboSize->currentText().toStdString();
        m_strTicketText = m_editTicket->text().toStdString();
        m_strCounterText = m_editCounter->text().toStdString();
        m_nLines = m_spinLines->value();
        m_strPicture = m_picturePath->text().toStdString();
        m_bBold = m_chkBold->isChecked();
        m_bItalic = m_chkItalic->isChecked();
        m_bUnderline = m_chkUnderline->isChecked();
        m_nX = m_spinX->value();
        m_nY = m_spinY->value();
        m_nLineSpace = m_spinLineSpace->value();
        m_bShowIcon = m_chkIcon->isChecked();
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_editTicket->setText(QString::fromStdString(m_strTicketText));
    m_editCounter->setText(QString::fromStdString(m_strCounterText));
    m_spinLines->setValue(m_nLines);
    m_picturePath->setText(QString::fromStdString(m_strPicture));
    m_chkBold->setChecked(m_bBold);
    m_chkItalic->setChecked(m_bItalic);
    m_chkUnderline->setChecked(m_bUnderline);
    m_spinX->setValue(m_nX);
    m_spinY->setValue(m_nY);
    m_spinLineSpace->setValue(m_nLineSpace);
    m_chkIcon->setChecked(m_bShowIcon);
}

void CDlgQueue::Initialise()
{
    // The guard keeps a second exec from creating another canvas or starting the timers again.
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    const CDialogHelper helper;
    helper.SetupColorPicker(m_bgPicker, ToQColor(m_crBgColor));
    helper.SetupColorPicker(m_prevPicker, ToQColor(m_crPrevious));
    helper.SetupColorPicker(m_currPicker, ToQColor(m_crCurrent));
    editorcontrols::FillFontList(m_cboFont, m_strFontName);
    editorcontrols::SelectExact(m_cboFont, m_strFontName);
    editorcontrols::FillFontSizes(m_cboSize, FontSizes(false), m_strFontSize);
    editorcontrols::SelectExact(m_cboSize, m_strFontSize);
    // The canvas exists only from here on, which is why OnFrame checks for null.
    m_canvas = new CQueueCanvas;
    // As a child of the dialog, the canvas is destroyed along with it.
    m_canvas->setParent(this);
    m_canvas->Create(m_previewArea, CQueueCanvas::kWidth, CQueueCanvas::kHeight);
    // A non-zero m_nBgMode opens in Picture mode, and the stored picture reaches the canvas on the
    // first picture-timer tick, 400 ms later.
    if (m_nBgMode) {
        m_radioPicture->setChecked(true);
        helper.EnablePair(m_btnBrowse, m_bgPicker, true);
        m_pictureTimer = startTimer(kPictureTimer_ms);
    } else {
        m_radioColor->setChecked(true);
        helper.EnablePair(m_btnBrowse, m_bgPicker, false);
    }
    // This loads the icon at once when m_bShowIcon has already checked the box.
    OnShowIcon();
    // The frame timer repeats every 15 ms until the dialog is destroyed.
    m_frameTimer = startTimer(kFrameTimer_ms);
}

int CDlgQueue::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgQueue::OnBrowse()
{
    const std::string path = editorfiles::ChooseStoredFile(this, Res(kIdsPictureFilter));
    // An empty path means the chooser was cancelled, so the label and the canvas keep their
    // picture.
    if (path.empty())
        return;
    m_picturePath->setText(QString::fromStdString(path));
    // The canvas shows the new picture at once, but m_strPicture takes the label's path only on
    // save.
    m_canvas->LoadPictureStretched(queuepreview::kBackgroundSlot, path);
}

void CDlgQueue::OnShowIcon()
{
    // Unchecking loads nothing, and whether the icon is drawn follows showIcon in the preview
    // state.
    if (m_chkIcon->isChecked())
        m_canvas->LoadPicture(queuepreview::kIconSlot,
                              mediapath::Join(DataContext::Current().baseFolder, "queue/queueicon.bmp"));
}

queuepreview::State CDlgQueue::PreviewState() const
{
    queuepreview::State s;
    // Colours are read from the pickers, not the members, so an unsaved pick shows in the next
    // frame.
    s.backColor = ColorRefOf(m_bgPicker->Color());
    s.pictureMode = m_radioPicture->isChecked();
    s.fontName = m_cboFont->currentText().toStdString();
    s.fontSize = m_cboSize->currentText().toStdString();
    s.ticketText = m_editTicket->text().toStdString();
    s.counterText = m_editCounter->text().toStdString();
    s.previousColor = ColorRefOf(m_prevPicker->Color());
    s.currentColor = ColorRefOf(m_currPicker->Color());
    s.bold = m_chkBold->isChecked();
    s.italic = m_chkItalic->isChecked();
    s.underline = m_chkUnderline->isChecked();
    // The numeric values go to the preview as the spin boxes' text.
    s.lineSpace = m_spinLineSpace->text().toStdString();
    s.x = m_spinX->text().toStdString();
    s.y = m_spinY->text().toStdString();
    s.lineCount = m_spinLines->text().toStdString();
    s.showIcon = m_chkIcon->isChecked();
    return s;
}

void CDlgQueue::OnFrame()
{
    if (!m_canvas)
        return;
    // The lines that Draw returns are kept so that LastLines can report the latest frame.
    m_lastLines = queuepreview::Draw(*m_canvas, PreviewState());
    m_canvas->Present();
}

void CDlgQueue::timerEvent(QTimerEvent* event)
{
    // The picture timer fires once: it loads the stored m_strPicture, then kills itself and zeroes
    // its id so later ticks skip this step.
    if (event->timerId() == m_pictureTimer) {
        m_canvas->LoadPictureStretched(queuepreview::kBackgroundSlot, m_strPicture);
        killTimer(m_pictureTimer);
        m_pictureTimer = 0;
    }
    // Ticks from both timers reach OnFrame, so the picture tick also draws a frame.
    OnFrame(); // every tick draws the controls' state
    CDlgContentBase::timerEvent(event);
}

bool CDlgQueue::SaveContent()
{
    UpdateData(true);
    // The colour radio maps to 0 and the picture radio to 1, which matches how Initialise reads
    // m_nBgMode.
    m_nBgMode = m_radioColor->isChecked() ? 0 : 1;
    m_strFontName = m_cboFont->currentText().toStdString();
    m_crBgColor = ToRgb(m_bgPicker->Color());
    m_crPrevious = ToRgb(m_prevPicker->Color());
    m_crCurrent = ToRgb(m_currPicker->Color());
    // The check runs on the freshly copied name, and a refusal carries the resource id of the
    // notice shown.
    const Refusal refusal = QueueSaveCheck(m_strContentName);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    // The save asks before overwriting an existing name.
    return Guarded([this] { CDatabaseHelper().SaveQueueContent(Item()); });
}

void CDlgQueue::OnOkButton()
{
    if (SaveContent())
        accept();
}

void CDlgQueue::OnApply() { SaveContent(); }
