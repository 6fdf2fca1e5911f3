/*
 * Edits one RSS Text content row. The constructor builds the feed, font, background and effect
 * controls; SetItem copies a stored row into the member fields; Initialise (run by exec) fills the
 * lists and pushes the fields into the controls. UpdateData moves values between fields and
 * controls in either direction, and Item packs the fields into the row that SaveContent writes.
 * Preview starts an asynchronous feed read through the child reader and, when the answer arrives,
 * shows the built text in the banner window and emits PreviewDone. SaveContent checks the input,
 * starts a preview, gathers the remaining control values and writes through CDatabaseHelper, while
 * done cancels any read still running.
 */
#include "CDlgRssText.h"

#include "CBannerPreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CRssHtmlWriter.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "EditorControls.h"
#include "HistoryComboBox.h"
#include "Prompt.h"
#include "RssFeedReader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

using namespace editorrules;

using namespace editorcontrols;

// The defaults set here (blue background, duration 300, delay 100, no background picture) are what
// a new item starts with; SetItem overwrites each of them when an existing item is edited.
CDlgRssText::CDlgRssText(QWidget* parent, int /*templateId*/) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::RssText);
    m_strBgPic.clear();
    m_crBgColor = Rgb{0, 0, 255};
    m_iDuration = 300;
    m_iDelay = 100;
    // The reader is created with the dialog as owner before any control, so Preview and done can
    // call it from the first show on.
    m_reader = MakeFeedReader(this);
    SetupEditor(this, "RSS Text", "CDlgRssText");

    auto* top = new QGridLayout(this);
    int row = 0;
    m_names = AddNameRows(top, this, "1011", row);

    auto* feed = new QGroupBox(QStringLiteral("RSS"), this);
    auto* fdl = new QGridLayout(feed);
    m_address = new HistoryComboBox(feed);
    m_address->setObjectName(QStringLiteral("1118"));
    m_address->setMinimumWidth(300);
    HoldAtMost(m_address, contentwidth::kLongTextWidth);
    // The button group ids 0, 1 and 2 match m_nShowMode: 0 title and description, 1 title only, 2
    // description only. In the labels "&&" shows a single ampersand, because a lone "&" would mark
    // a Qt shortcut key.
    auto* showGroup = new QButtonGroup(this);
    const char* showIds[3] = {"1030", "1167", "1168"};
    const char* showTexts[3] = {"Show Title && Description", "Show Title Only", "Show Description Only"};
    for (int i = 0; i < 3; ++i) {
        m_radioShow[i] = new QRadioButton(QString::fromLatin1(showTexts[i]), feed);
        m_radioShow[i]->setObjectName(QString::fromLatin1(showIds[i]));
        showGroup->addButton(m_radioShow[i], i);
    }
    // Feed items range from 0 to 100; UpdateData copies the value to m_nFeedItems in both
    // directions.
    m_spinItems = Spin(feed, "1046", 0, 100);
    m_editPrefix = new QLineEdit(feed);
    m_editPrefix->setObjectName(QStringLiteral("1028"));
    m_editSuffix = new QLineEdit(feed);
    m_editSuffix->setObjectName(QStringLiteral("1029"));
    HoldAtMost(m_editPrefix, contentwidth::kTitleAffixWidth);
    HoldAtMost(m_editSuffix, contentwidth::kTitleAffixWidth);
    // In the feed grid the address spans columns 1 to 3 of row 0, the first show button takes two
    // columns of row 1, and prefix and suffix share row 3.
    fdl->addWidget(new QLabel(QStringLiteral("Address"), feed), 0, 0);
    fdl->addWidget(m_address, 0, 1, 1, 3);
    fdl->addWidget(m_radioShow[0], 1, 0, 1, 2);
    fdl->addWidget(m_radioShow[1], 1, 2);
    fdl->addWidget(m_radioShow[2], 1, 3);
    fdl->addWidget(new QLabel(QStringLiteral("Feed Items"), feed), 2, 0);
    fdl->addWidget(m_spinItems, 2, 1);
    fdl->addWidget(new QLabel(QStringLiteral("Title Prefix"), feed), 3, 0);
    fdl->addWidget(m_editPrefix, 3, 1);
    fdl->addWidget(new QLabel(QStringLiteral("Title Suffix "), feed), 3, 2);
    fdl->addWidget(m_editSuffix, 3, 3);

    m_bg = MakeBackgroundGroup(this);
    // The banner controls share the background group's colour picker, so the preview reads the
    // same colour the background group shows.
    m_banner.back = m_bg.picker;

    auto* font = new QGroupBox(QStringLiteral("Font"), this);
    auto* fl = new QGridLayout(font);
    m_banner.font = MakeBannerFont(font);
    fl->addWidget(new QLabel(QStringLiteral("Foreground Color"), font), 0, 0);
    fl->addWidget(m_banner.font.fgPicker, 0, 1, Qt::AlignLeft);
    fl->addWidget(new QLabel(QStringLiteral("Font"), font), 1, 0);
    fl->addWidget(m_banner.font.face, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Size"), font), 1, 2);
    fl->addWidget(m_banner.font.size, 1, 3);
    fl->addLayout(m_banner.font.style.row, 2, 1, 1, 3);

    m_banner.effect = MakeBannerEffect(this, 1, "Scrolls Speed ");
    // The delay keeps a 0 to 9999 range; SaveContent reads it only while it is visible to the
    // dialog and holds text, and UpdateData does not exchange it.
    m_banner.effect.delay->SetArrows(0, 9999);
    m_spinDuration = Spin(m_banner.effect.box, "1024", 0, 9999);
    // The duration box sits in the effect group but is exchanged by ExchangeNameFields together
    // with the name rows.
    AddEffectRow(m_banner.effect, "Duration", m_spinDuration);

    m_banner.window = MakeBannerPreview(this);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);

    // The groups fill rows 2 to 4 of the first two columns; the effect box spans rows 0 to 3 of
    // column 2 with the preview window below it in row 4, and the buttons run across all three
    // columns in row 5.
    top->addWidget(feed, 2, 0, 1, 2);
    top->addWidget(font, 3, 0, 1, 2);
    top->addWidget(m_bg.box, 4, 0, 1, 2);
    top->addWidget(m_banner.effect.box, 0, 2, 4, 1);
    top->addWidget(m_banner.window, 4, 2, 1, 1);
    top->addLayout(buttons.row, 5, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
}

CDlgRssText::~CDlgRssText() = default;

// Only the fields change here; the controls follow when Initialise runs. A stored selectBgColor of
// true maps to mode 0 (colour) and false to 1 (picture); selectBgPic is not read, and Item writes
// it as the opposite of the colour flag.
void CDlgRssText::SetItem(const RssTextContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strAddress = item.feedAddress;
    m_strTitlePrefix = item.titlePrefix;
    m_strTitleSuffix = item.titleSuffix;
    m_nBgMode = item.selectBgColor ? 0 : 1;
    m_crBgColor = item.bgColor;
    m_crFgColor = item.fgColor;
    m_strFontName = item.fontName;
    m_strFontSize = item.fontSize;
    m_bBold = item.bold;
    m_bItalic = item.italic;
    m_bUnderline = item.underline;
    m_nShowMode = item.showMode;
    m_nTextStyle = item.fadeEdge;
    m_nDirection = item.direction;
    m_iTopPos = item.top_px;
    m_nFeedItems = item.itemCount;
    m_iLeftPos = item.left_px;
    m_iScrollSpeed = item.scrollSpeed;
    m_iDuration = item.duration_s;
    m_iDelay = item.delay;
    m_bAutoCycle = item.repeat;
    m_strBgPic = item.bgPic;
    m_nBehavior = item.behaviour;
}

// Built from the fields, except the feed address, which comes straight from the combo's edit text,
// so the address is current even when UpdateData(true) has not run. The style flags become bools
// by comparing with 0, so any non-zero stored int counts as set.
RssTextContent CDlgRssText::Item() const
{
    RssTextContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    item.feedAddress = m_address->currentText().toStdString(); // stored as typed
    item.titlePrefix = m_strTitlePrefix;
    item.titleSuffix = m_strTitleSuffix;
    item.itemCount = m_nFeedItems;
    item.showMode = m_nShowMode;
    item.fontName = m_strFontName;
    item.fontSize = m_strFontSize;
    item.bold = m_bBold != 0;
    item.italic = m_bItalic != 0;
    item.underline = m_bUnderline != 0;
    item.selectBgColor = m_nBgMode == 0;
    item.selectBgPic = m_nBgMode != 0;
    item.fadeEdge = m_nTextStyle;
    item.direction = m_nDirection;
    item.left_px = m_iLeftPos;
    item.top_px = m_iTopPos;
    item.scrollSpeed = m_iScrollSpeed;
    item.bgPic = m_strBgPic;
    item.fgPic = m_strFgPic;
    item.bgColor = m_crBgColor;
    item.fgColor = m_crFgColor;
    item.delay = m_iDelay;
    item.duration_s = m_iDuration;
    item.repeat = m_bAutoCycle != 0;
    item.behaviour = m_nBehavior;
    return item;
}

// With save true, pulls control values into the fields and returns; with false, pushes the fields
// into the controls. Font face, colours, direction, fade style, delay and the repeat box are not
// exchanged in either direction, and the font size only on save; Initialise and SaveContent handle
// those.
void CDlgRssText::UpdateData(bool save)
{
    if (save) {
        m_nBgMode = m_bg.picture->isChecked() ? 1 : 0;
        m_nBehavior = editorrules::KeptListIndex(m_banner.effect.behaviour->currentIndex(), m_nBehavior);
        m_iScrollSpeed = m_banner.effect.speed->value();
        m_iTopPos = m_banner.effect.top->value();
        m_iLeftPos = m_banner.effect.left->value();
        m_nFeedItems = m_spinItems->value();
        m_bBold = m_banner.font.style.bold->isChecked();
        m_bItalic = m_banner.font.style.italic->isChecked();
        m_bUnderline = m_banner.font.style.underline->isChecked();
        m_strTitlePrefix = m_editPrefix->text().toStdString();
        m_strTitleSuffix = m_editSuffix->text().toStdString();
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_strBgPic = m_bg.path->text().toStdString();
        m_strFontSize = m_banner.font.size->currentText().toStdString();
        // If no show button is checked, the loop leaves m_nShowMode as it was: a stored 3 is not
        // shown on load (see the range check below) and survives a save unchanged.
        for (int i = 0; i < 3; ++i)
            if (m_radioShow[i]->isChecked())
                m_nShowMode = i;
        return;
    }
    (m_nBgMode == 1 ? m_bg.picture : m_bg.color)->setChecked(true);
    // The behaviour list holds only the entry Initialise adds, so a stored index outside 0 to
    // count-1, say 1 with one entry, leaves the combo's current index as it is.
    if (m_nBehavior >= 0 && m_nBehavior < m_banner.effect.behaviour->count())
        m_banner.effect.behaviour->setCurrentIndex(m_nBehavior);
    m_banner.effect.speed->setValue(m_iScrollSpeed);
    m_banner.effect.top->setValue(m_iTopPos);
    m_banner.effect.left->setValue(m_iLeftPos);
    m_spinItems->setValue(m_nFeedItems);
    m_banner.font.style.bold->setChecked(m_bBold);
    m_banner.font.style.italic->setChecked(m_bItalic);
    m_banner.font.style.underline->setChecked(m_bUnderline);
    m_editPrefix->setText(QString::fromStdString(m_strTitlePrefix));
    m_editSuffix->setText(QString::fromStdString(m_strTitleSuffix));
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_bg.path->setText(QString::fromStdString(m_strBgPic));
    if (m_nShowMode >= 0 && m_nShowMode < 3)
        m_radioShow[m_nShowMode]->setChecked(true);
}

// Runs once per dialog, guarded by m_initialised, so a second exec keeps what the controls show.
// The behaviour entry is added before the first exchange so its index can be set, and the
// direction and style lists are filled before their indexes are set.
void CDlgRssText::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The RSS addresses are read from their own history list, which no editor writes.
    m_address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    m_banner.effect.behaviour->addItem(QString::fromStdString(Res(61695)));
    // The pickers take the colours from the fields, which SetItem has already filled when an
    // existing item is edited.
    CDialogHelper().SetupColorPicker(m_bg.picker, ToQColor(m_crBgColor));
    CDialogHelper().SetupColorPicker(m_banner.font.fgPicker, ToQColor(m_crFgColor));
    UpdateData(false);
    editorcontrols::FillFontList(m_banner.font.face, m_strFontName);
    CDialogHelper().FillScrollDirectionCombo(m_banner.effect.direction);
    CDialogHelper().FillTextStyleCombo(m_banner.effect.fade);
    m_banner.effect.direction->setCurrentIndex(m_nDirection);
    m_banner.effect.fade->setCurrentIndex(m_nTextStyle);
    editorcontrols::SelectPrefix(m_banner.font.face, m_strFontName);
    // The exchange runs again after the font, direction and style lists are filled; both passes
    // push the same fields.
    UpdateData(false);
    // UpdateData never sets the size combo, so the stored m_strFontSize is offered here while the
    // list is filled.
    editorcontrols::FillFontSizes(m_banner.font.size, FontSizes(true), m_strFontSize);
    m_bg.path->setText(QString::fromStdString(m_strBgPic));
    // Browse is enabled only in picture mode (1).
    m_bg.browse->setEnabled(m_nBgMode == 1);
    // The hidden repeat box keeps the item's value, so a save does not lose it.
    m_banner.effect.repeat->setChecked(m_bAutoCycle != 0);
    // With an empty stored address the combo keeps whatever LoadEntries left in it.
    if (!m_strAddress.empty())
        m_address->setEditText(QString::fromStdString(m_strAddress));
    // Only an existing item (m_bNewContent 0) is previewed at once; a new one waits for the
    // Preview button.
    if (m_bNewContent == 0)
        Preview();
}

// Initialise runs before the modal loop so the controls hold the item when the dialog appears.
int CDlgRssText::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

// QDialog routes accept and reject through done, so the cancel below covers OK, Cancel and closing
// the window.
void CDlgRssText::done(int result)
{
    // A preview still being read is given up (the save's own preview too): nothing waits for it.
    m_reader->Cancel();
    CDlgContentBase::done(result);
}

void CDlgRssText::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::No); }

void CDlgRssText::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::No); }

void CDlgRssText::OnBrowsePicture() { BrowsePicture(this, m_bg.path); }

// Pulls the controls into the fields first, so the Item() handed to the writer carries the current
// prefix, suffix, item count and show mode. An empty address gives a notice and returns with no
// read and no PreviewDone.
void CDlgRssText::Preview()
{
    UpdateData(true);
    const std::string address = m_address->currentText().toStdString();
    if (address.empty()) {
        Ask().Notice(Res(kIdsNoRssAddress));
        return;
    }
    BannerPreviewSettings s = ReadBanner(m_banner);
    // The banner snapshot's combo indexes and font face are folded back into the fields; an empty
    // face keeps m_strFontName.
    m_nBehavior = editorrules::KeptListIndex(s.behaviour, m_nBehavior);
    m_nTextStyle = editorrules::KeptListIndex(s.fade, m_nTextStyle);
    m_nDirection = editorrules::KeptListIndex(s.direction, m_nDirection);
    if (!s.fontFace.empty())
        m_strFontName = s.fontFace;
    s.picture = m_strBgPic; // whatever the background mode; choosing Color empties it
    // The reader is this dialog's child: no answer comes once the dialog has gone.
    m_reader->Read(address, RssTextWriter(Item()), RssFeedReader::Make::Text,
                   [this, s](CRssHtmlWriter& writer, const std::string& error) mutable {
                       // A failed read counts in PreviewsFailed, shows the feed-failed notice and
                       // emits PreviewDone(false); ShowBanner is not called, so the banner keeps
                       // its earlier text.
                       if (!error.empty()) {
                           ++m_previewsFailed;
                           Ask().Notice(kFeedFailed);
                           emit PreviewDone(false);
                           return;
                       }
                       s.text = writer.GetText();
                       // m_lastPreview changes only on success, so LastPreview holds the last feed
                       // that was read, not the last attempt.
                       m_lastPreview = s;
                       ++m_previewsShown;
                       editorcontrols::ShowBanner(*m_banner.window, s);
                       emit PreviewDone(true);
                   });
}

// Returns false when RssTextSaveCheck refuses the input or when Guarded returns false for the
// database write; with writeDatabase false it returns true after the checks, the preview and the
// field updates, writing nothing.
bool CDlgRssText::SaveContent(bool writeDatabase)
{
    UpdateData(true);
    const Refusal refusal =
        RssTextSaveCheck(m_strContentName, m_address->currentText().toStdString(), m_bg.color->isChecked(), m_strBgPic);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    Preview(); // the save goes on whether the feed can be read or not
    // Without a visible, non-empty delay control, m_iDelay keeps the item's value or the default
    // 100.
    if (m_banner.effect.delay->isVisibleTo(this) && !m_banner.effect.delay->text().isEmpty())
        m_iDelay = m_banner.effect.delay->value();
    // Face, size, colours and background path are read straight from the controls, because
    // UpdateData carries neither face nor colours.
    m_strFontName = m_banner.font.face->currentText().toStdString();
    m_strFontSize = m_banner.font.size->currentText().toStdString();
    m_crBgColor = ToRgb(m_bg.picker->Color());
    m_crFgColor = ToRgb(m_banner.font.fgPicker->Color());
    m_strBgPic = m_bg.path->text().toStdString();
    // The repeat box was set from m_bAutoCycle in Initialise, so an untouched box gives back the
    // stored value.
    m_bAutoCycle = m_banner.effect.repeat->isChecked() ? 1 : 0;
    // Fade and direction are taken from the combos again, after Preview already folded them in
    // from the banner snapshot.
    m_nTextStyle = editorrules::KeptListIndex(m_banner.effect.fade->currentIndex(), m_nTextStyle);
    m_nDirection = editorrules::KeptListIndex(m_banner.effect.direction->currentIndex(), m_nDirection);
    // The save asks before overwriting an existing name.
    return !writeDatabase || Guarded([this] { CDatabaseHelper().SaveRssTextContent(Item()); });
}

// The dialog closes only after a successful save; a refusal keeps it open with the notice shown.
void CDlgRssText::OnOkButton()
{
    if (SaveContent(true))
        accept();
}

// Apply saves and stays open whatever the result.
void CDlgRssText::OnApply() { SaveContent(true); }
