/*
 * Edits a digital clock item: date, time and weekday drawn in a chosen font, size and colour over
 * a background colour or picture. The constructor builds the controls and wires the buttons.
 * SetItem copies a stored record into the members. Initialise runs once from exec: it fills the
 * font lists and colour pickers, pushes the members into the controls, and for an existing item
 * writes and shows the preview page. UpdateData(true) pulls the controls back into the members,
 * and Item() packs them into the ClockContent that both the page writer and the database save
 * take.
 */
#include "CDlgDigitalClock.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "MediaPath.h"
#include "Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace editorrules;

using namespace editorcontrols;

CDlgDigitalClock::CDlgDigitalClock(QWidget* parent) : CDlgContentBase(parent)
{
    // New items start with a black background, white text and a 90-second duration until SetItem
    // replaces them.
    m_strTypeCode = std::string(ContentTypeCode::Clock);
    m_crBgColor = Rgb{0, 0, 0};
    m_crFgColor = Rgb{255, 255, 255};
    m_iDuration = 90;

    SetupEditor(this, "Digital Clock", "CDlgDigitalClock");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1011", r);

    m_bg = MakeBackgroundGroup(this);
    m_clock = MakeClockGroups(this);
    m_spinDuration = Spin(this, "1033", 0, 9999);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);

    top->addWidget(m_bg.box, r++, 0, 1, 2);
    top->addWidget(m_clock.font, r++, 0, 1, 2);
    top->addWidget(m_clock.style, r++, 0, 1, 2);
    auto* duration = new QHBoxLayout;
    duration->addWidget(new QLabel(QStringLiteral("Duration"), this));
    duration->addWidget(m_spinDuration);
    duration->addStretch();
    top->addLayout(duration, r++, 0, 1, 2);
    // The preview area sits in column 2 and spans every form row above the buttons, so it runs
    // beside the whole form; the button row spans all three columns.
    top->addWidget(m_clock.previewArea, 0, 2, r, 1, Qt::AlignTop);
    top->addLayout(buttons.row, r, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
}

CDlgDigitalClock::~CDlgDigitalClock()
{
    // m_strPagePath is only set in Initialise, so a dialog that was never executed has no page to
    // remove.
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
}

void CDlgDigitalClock::SetItem(const ClockContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    // Mode 0 means colour and 1 means picture, so a record with selectBgColor false is treated as
    // a picture background; selectBgPic is not read.
    m_nBgMode = item.selectBgColor ? 0 : 1;
    m_crBgColor = item.bgColor;
    m_crFgColor = item.fgColor;
    m_strFontName = item.fontName;
    m_strFontSize = item.fontSize;
    m_iLeftPos = item.leftPercent;
    m_iTopPos = item.topPercent;
    m_bShowDate = item.showDate;
    m_bShowTime = item.showTime;
    m_bShowWeekday = item.showWeekday;
    m_iDuration = item.duration_s;
    m_strPicture = item.bgPic;
}

ClockContent CDlgDigitalClock::Item() const
{
    ClockContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    item.fontName = m_strFontName;
    item.fontSize = m_strFontSize;
    // Both flags come from the one mode, so the saved record always has exactly one of them set.
    item.selectBgColor = m_nBgMode == 0;
    item.selectBgPic = m_nBgMode != 0;
    item.bgPic = m_strPicture;
    item.bgColor = m_crBgColor;
    item.fgColor = m_crFgColor;
    item.showDate = m_bShowDate != 0;
    item.showTime = m_bShowTime != 0;
    item.showWeekday = m_bShowWeekday != 0;
    item.leftPercent = m_iLeftPos;
    item.topPercent = m_iTopPos;
    item.duration_s = m_iDuration;
    return item;
}

void CDlgDigitalClock::UpdateData(bool save)
{
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        // If the picture radio is unchecked the mode becomes colour, even when neither radio is
        // checked.
        m_nBgMode = m_bg.picture->isChecked() ? 1 : 0;
        m_strPicture = m_bg.path->text().toStdString();
        m_iLeftPos = m_clock.left->value();
        m_iTopPos = m_clock.top->value();
        m_bShowDate = m_clock.date->isChecked();
        m_bShowTime = m_clock.time->isChecked();
        m_bShowWeekday = m_clock.week->isChecked();
        m_strFontName = m_clock.face->currentText().toStdString();
        m_strFontSize = m_clock.size->currentText().toStdString();
        // The colours come from the pickers rather than the members, so they only change on the
        // save pass.
        m_crBgColor = ToRgb(m_bg.picker->Color());
        m_crFgColor = ToRgb(m_clock.fgPicker->Color());
        return;
    }
    // The load direction does not touch the colour pickers or the font lists; Initialise sets
    // those separately.
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    (m_nBgMode == 1 ? m_bg.picture : m_bg.color)->setChecked(true);
    m_bg.path->setText(QString::fromStdString(m_strPicture));
    m_clock.left->setValue(m_iLeftPos);
    m_clock.top->setValue(m_iTopPos);
    m_clock.date->setChecked(m_bShowDate);
    m_clock.time->setChecked(m_bShowTime);
    m_clock.week->setChecked(m_bShowWeekday);
}

void CDlgDigitalClock::Initialise()
{
    // Guards against a second exec rebuilding the pickers, lists and web view.
    if (m_initialised)
        return;
    m_initialised = true;
    CDialogHelper().SetupColorPicker(m_bg.picker, ToQColor(m_crBgColor));
    CDialogHelper().SetupColorPicker(m_clock.fgPicker, ToQColor(m_crFgColor));
    // The font list is filled before the controls are loaded, and the stored name is selected
    // afterwards so the selection lands in the filled list.
    editorcontrols::FillFontList(m_clock.face, m_strFontName);
    UpdateData(false);
    editorcontrols::SelectExact(m_clock.face, m_strFontName);
    // The preview page is always temp.htm in the base folder.
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    m_view = FillWithView<CInternetView>(m_clock.previewArea, "9999");
    editorcontrols::FillFontSizes(m_clock.size, FontSizes(false), m_strFontSize);
    editorcontrols::SelectExact(m_clock.size, m_strFontSize);
    CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, m_nBgMode == 1);
    // A new item opens with an empty preview; an existing one writes and shows its page straight
    // away.
    if (m_bNewContent == 0)
        OnPreview();
}

int CDlgDigitalClock::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgDigitalClock::done(int result)
{
    // The page goes with the dialog, however it ends.
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
    CDlgContentBase::done(result);
}

void CDlgDigitalClock::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::Yes); }

void CDlgDigitalClock::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::Yes); }

void CDlgDigitalClock::OnBrowse() { BrowsePicture(this, m_bg.path); }

// Returns false without writing when Initialise has not run. m_pageWrites counts every attempt,
// even if the write then fails.
bool CDlgDigitalClock::WritePage()
{
    UpdateData(true);
    if (m_strPagePath.empty())
        return false;
    ++m_pageWrites;
    return WriteClockPage(m_strPagePath, Item(), true);
}

void CDlgDigitalClock::OnPreview()
{
    // The result of WritePage is ignored, so the view is pointed at the page even if writing it
    // failed.
    WritePage();
    ShowPreviewPage(m_view, m_strPagePath);
}

bool CDlgDigitalClock::SaveContent()
{
    UpdateData(true);
    // Only the content name is checked before saving.
    const Refusal refusal = ClockSaveCheck(m_strContentName);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    // The page is rewritten from the current controls before the save, and the result of that
    // write is ignored.
    WritePage();
    // The save asks before overwriting an existing name.
    return Guarded([this] { CDatabaseHelper().SaveClockContent(Item()); });
}

void CDlgDigitalClock::OnOkButton()
{
    // The dialog closes only after a successful save; Apply saves and stays open.
    if (SaveContent())
        accept();
}

void CDlgDigitalClock::OnApply() { SaveContent(); }
