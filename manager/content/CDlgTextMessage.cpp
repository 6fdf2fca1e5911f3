/*
 * Edits one Text Message content row. SetItem copies a stored row into the fields, Initialise
 * (from exec) fills the lists and colour pickers and pushes the fields into the controls, and
 * UpdateData moves values in either direction. OnPreview builds the banner settings from the
 * controls and the typed text and shows them in the preview window at once, with no feed or
 * background work. SaveContent checks the name, text and background picture, previews, collects
 * font and colours and writes the row through CDatabaseHelper; Apply and OK then remove the
 * temporary preview page whose path Initialise sets.
 */
#include "CDlgTextMessage.h"

#include "CBannerPreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "EditorControls.h"
#include "DataContext.h"
#include "MediaPath.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

namespace {
constexpr unsigned kIdsNoText = 61698;        // "Please input the text"
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsNoBgPicture = 61637;   // "Please input background image file!"

} // namespace

using namespace editorcontrols;

// Only the type code and the delay are set before the controls; the other defaults are member
// initialisers, and SetItem overwrites them, the type code included, for an existing item.
CDlgTextMessage::CDlgTextMessage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Text);
    m_iDelay = 100;

    SetupEditor(this, "Text Message", "CDlgTextMessage");

    auto* top = new QGridLayout(this);
    int row = 0;
    m_names = AddNameRows(top, this, "1011", row);

    auto* content = new QGroupBox(QStringLiteral("Content"), this);
    auto* cl = new QGridLayout(content);
    m_editText = new QPlainTextEdit(content);
    m_editText->setObjectName(QStringLiteral("1060"));
    // The text box is held to 56 pixels high and at most the long-text width.
    m_editText->setFixedHeight(56);
    HoldAtMost(m_editText, contentwidth::kLongTextWidth);
    cl->addWidget(new QLabel(QStringLiteral("Text"), content), 0, 0);
    cl->addWidget(m_editText, 0, 1, 1, 5);
    m_banner.font = MakeBannerFont(content);
    // The font controls start at row 1 of the content grid, below the text box.
    PlaceBannerFont(cl, content, m_banner.font, 1);

    m_bg = MakeBackgroundGroup(this);
    m_banner.back = m_bg.picker;

    m_banner.effect = MakeBannerEffect(this, 0, "Scrolls Speed ");
    m_spinDuration = Spin(m_banner.effect.box, "1024", 0, 9999);
    AddEffectRow(m_banner.effect, "Duration", m_spinDuration);

    m_banner.window = MakeBannerPreview(this);

    m_btnPreview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", m_btnPreview);
    // The pickers get the colours the fields hold at construction; Initialise sets them again
    // after SetItem has run, so the stored colours are the ones shown.
    CDialogHelper().SetTextEditorButtons(m_bg.picker, ToQColor(m_crBgColor), m_banner.font.fgPicker,
                                         ToQColor(m_crFgColor), m_bg.browse, m_btnPreview, buttons.ok, buttons.cancel,
                                         buttons.apply);

    // Content fills row 2 and the background row 3 of the first two columns; the effect box spans
    // rows 0 to 2 of column 2 with the preview window in row 3, and the buttons run across row 4.
    top->addWidget(content, 2, 0, 1, 2);
    top->addWidget(m_bg.box, 3, 0, 1, 2);
    top->addWidget(m_banner.effect.box, 0, 2, 3, 1);
    top->addWidget(m_banner.window, 3, 2, 1, 1);
    top->addLayout(buttons.row, 4, 0, 1, 3);

    connect(m_btnPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    // Choosing a face refills the size list while keeping the size on show.
    connect(m_banner.font.face, &QComboBox::activated, this, [this](int) { OnFontChange(); });
}

CDlgTextMessage::~CDlgTextMessage() = default;

// Static, so every instance and caller gets the same list from editorrules::FontSizes(true).
std::vector<std::string> CDlgTextMessage::FontSizes() { return editorrules::FontSizes(true); }

// m_nBgChoice becomes 0 for colour and 1 for picture; selectBgPic is not read, since Item writes
// it as the opposite of the colour flag.
void CDlgTextMessage::SetItem(const TextContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strTypeCode = item.typeCode;
    m_strText = item.text;
    m_strFontName = item.fontName;
    m_strFontSize = item.fontSize;
    m_bBold = item.bold;
    m_bItalic = item.italic;
    m_bUnderline = item.underline;
    m_nBgChoice = item.selectBgColor ? 0 : 1;
    m_nFadeEdge = item.fadeEdge;
    m_nDirection = item.direction;
    m_iLeftPos = item.left_px;
    m_iTopPos = item.top_px;
    m_iScrollSpeed = item.scrollSpeed;
    m_strPicture = item.bgPic;
    m_strFgPic = item.fgPic;
    m_crBgColor = item.bgColor;
    m_crFgColor = item.fgColor;
    m_iDelay = item.delay;
    m_iDuration = item.duration_s;
    m_bAutoCycle = item.repeat;
    m_nBehavior = item.behaviour;
}

// Packs the fields only, reading no control, so UpdateData(true) and the updates in SaveContent
// must run first for the row to match the screen.
TextContent CDlgTextMessage::Item() const
{
    TextContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    item.text = m_strText;
    item.fontName = m_strFontName;
    item.fontSize = m_strFontSize;
    item.bold = m_bBold != 0;
    item.italic = m_bItalic != 0;
    item.underline = m_bUnderline != 0;
    item.selectBgColor = m_nBgChoice == 0;
    item.selectBgPic = m_nBgChoice != 0;
    item.fadeEdge = m_nFadeEdge;
    item.direction = m_nDirection;
    item.left_px = m_iLeftPos;
    item.top_px = m_iTopPos;
    item.scrollSpeed = m_iScrollSpeed;
    item.bgPic = m_strPicture;
    item.fgPic = m_strFgPic;
    item.bgColor = m_crBgColor;
    item.fgColor = m_crFgColor;
    item.delay = m_iDelay;
    item.duration_s = m_iDuration;
    item.repeat = m_bAutoCycle != 0;
    item.behaviour = m_nBehavior;
    return item;
}

// Unlike the RSS editor, delay and repeat are exchanged here. Colours, direction and fade are left
// to Initialise and SaveContent, and on load the face, size and behaviour index are set by
// Initialise.
void CDlgTextMessage::UpdateData(bool save)
{
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_strText = m_editText->toPlainText().toStdString();
        m_nBgChoice = m_bg.picture->isChecked() ? 1 : 0;
        m_bBold = m_banner.font.style.bold->isChecked();
        m_bItalic = m_banner.font.style.italic->isChecked();
        m_bUnderline = m_banner.font.style.underline->isChecked();
        m_strFontSize = m_banner.font.size->currentText().toStdString();
        m_iTopPos = m_banner.effect.top->value();
        m_iScrollSpeed = m_banner.effect.speed->value();
        m_strPicture = m_bg.path->text().toStdString();
        m_nBehavior = editorrules::KeptListIndex(m_banner.effect.behaviour->currentIndex(), m_nBehavior);
        m_iLeftPos = m_banner.effect.left->value();
        m_iDelay = m_banner.effect.delay->value();
        m_bAutoCycle = m_banner.effect.repeat->isChecked();
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_editText->setPlainText(QString::fromStdString(m_strText));
    (m_nBgChoice == 1 ? m_bg.picture : m_bg.color)->setChecked(true);
    m_banner.font.style.bold->setChecked(m_bBold);
    m_banner.font.style.italic->setChecked(m_bItalic);
    m_banner.font.style.underline->setChecked(m_bUnderline);
    m_banner.effect.top->setValue(m_iTopPos);
    m_banner.effect.speed->setValue(m_iScrollSpeed);
    m_bg.path->setText(QString::fromStdString(m_strPicture));
    m_banner.effect.left->setValue(m_iLeftPos);
    m_banner.effect.delay->setValue(m_iDelay);
    m_banner.effect.repeat->setChecked(m_bAutoCycle);
}

// Runs once per dialog. Two behaviour entries are added before anything selects one, the pickers
// take the stored colours, and the preview page path is fixed to temp.htm in the data context's
// base folder.
void CDlgTextMessage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_banner.effect.behaviour->addItem(QString::fromStdString(Res(61695)));
    m_banner.effect.behaviour->addItem(QString::fromStdString(Res(61696)));
    m_bg.picker->SetColor(QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));
    m_banner.font.fgPicker->SetColor(QColor(m_crFgColor.red, m_crFgColor.green, m_crFgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    UpdateData(false);
    FillFontList();
    CDialogHelper().FillScrollDirectionCombo(m_banner.effect.direction);
    CDialogHelper().FillTextStyleCombo(m_banner.effect.fade);
    m_banner.effect.direction->setCurrentIndex(m_nDirection);
    m_banner.effect.fade->setCurrentIndex(m_nFadeEdge);
    SelectPrefix(m_banner.font.face, m_strFontName);
    // The exchange runs again after the font, direction and style lists are filled; both passes
    // push the same fields.
    UpdateData(false);
    // The behaviour index is set here because UpdateData does not push it.
    m_banner.effect.behaviour->setCurrentIndex(m_nBehavior);
    // While the size list is empty FillFontSizes offers m_strFontSize; SelectPrefix then selects
    // the stored size.
    FillFontSizes();
    SelectPrefix(m_banner.font.size, m_strFontSize);
    m_bg.path->setText(QString::fromStdString(m_strPicture));
    // Browse is enabled only in picture mode (1).
    m_bg.browse->setEnabled(m_nBgChoice == 1);
    // Only an existing item (m_bNewContent 0) is previewed at once.
    if (m_bNewContent == 0)
        OnPreview();
}

int CDlgTextMessage::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgTextMessage::FillFontList() { editorcontrols::FillFontList(m_banner.font.face, m_strFontName); }

void CDlgTextMessage::FillFontSizes()
{
    // The size shown stays; the stored one when the list is filled the first time.
    QComboBox* sizes = m_banner.font.size;
    // On the first fill the count is 0, so the stored or default "40" is offered; later, with "60"
    // on show, a face change keeps "60".
    editorcontrols::FillFontSizes(sizes, FontSizes(),
                                  sizes->count() > 0 ? sizes->currentText().toStdString() : m_strFontSize);
}

void CDlgTextMessage::OnFontChange() { FillFontSizes(); }

void CDlgTextMessage::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::No); }

void CDlgTextMessage::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::No); }

void CDlgTextMessage::OnBrowsePicture() { BrowsePicture(this, m_bg.path); }

// Pulls the controls into the fields, refuses empty text with a notice, then copies the banner
// snapshot with the text into m_lastPreview, counts the preview and shows it, all in one call.
// Combo indexes and a non-empty face are folded back into the fields.
void CDlgTextMessage::OnPreview()
{
    UpdateData(true);
    if (m_strText.empty()) {
        Ask().Notice(Res(kIdsNoText));
        return;
    }
    BannerPreviewSettings s = ReadBanner(m_banner);
    s.text = m_strText;
    m_nBehavior = editorrules::KeptListIndex(s.behaviour, m_nBehavior);
    m_nFadeEdge = editorrules::KeptListIndex(s.fade, m_nFadeEdge);
    m_nDirection = editorrules::KeptListIndex(s.direction, m_nDirection);
    if (!s.fontFace.empty())
        m_strFontName = s.fontFace;
    // The picture path is set whatever the background mode.
    s.picture = m_strPicture;
    m_lastPreview = s;
    ++m_previewCount;

    editorcontrols::ShowBanner(*m_banner.window, s);
}

// Returns 0 at the first failing check, in the order name, text, then picture (checked only when
// Color is not selected), each with its own notice. The last line parses as (!write ||
// Guarded(...)) ? 1 : 0, since || binds tighter than ?:, so with write false it returns 1 without
// writing.
int CDlgTextMessage::SaveContent(bool write)
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return 0;
    }
    if (m_strText.empty()) {
        Ask().Notice(Res(kIdsNoText));
        return 0;
    }
    if (!m_bg.color->isChecked() && m_strPicture.empty()) {
        Ask().Notice(Res(kIdsNoBgPicture));
        return 0;
    }
    // The text is known to be non-empty here, so this preview reaches the banner.
    OnPreview();
    m_strFontName = m_banner.font.face->currentText().toStdString();
    m_strFontSize = m_banner.font.size->currentText().toStdString();
    m_crFgColor = ToRgb(m_banner.font.fgPicker->Color());
    m_crBgColor = ToRgb(m_bg.picker->Color());
    // The background choice is read again from the Color button, matching the check above.
    m_nBgChoice = m_bg.color->isChecked() ? 0 : 1;
    m_nFadeEdge = editorrules::KeptListIndex(m_banner.effect.fade->currentIndex(), m_nFadeEdge);
    m_nDirection = editorrules::KeptListIndex(m_banner.effect.direction->currentIndex(), m_nDirection);
    // The save asks before overwriting an existing name.
    return !write || Guarded([this] { CDatabaseHelper().SaveTextContent(Item()); }) ? 1 : 0;
}

// An empty path, as before Initialise sets it, skips the removal.
void CDlgTextMessage::DeleteTempPage()
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

// Apply removes the temporary page even when the save was refused.
void CDlgTextMessage::OnApply()
{
    SaveContent(true);
    DeleteTempPage();
}

// OK removes the page and closes only after a successful save.
void CDlgTextMessage::OnOkButton()
{
    if (SaveContent(true)) {
        DeleteTempPage();
        accept();
    }
}
