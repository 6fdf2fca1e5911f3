#include "CDlgTextMessage.h"

#include "CBannerPreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "DataContext.h"
#include "EditorFiles.h"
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
constexpr unsigned kIdsPictureFilter = 61452;

} // namespace

using namespace editorcontrols;

CDlgTextMessage::CDlgTextMessage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Text);
    m_iDelay = 100;

    SetupEditor(this, "Text Message", "CDlgTextMessage");

    auto* top = new QGridLayout(this);
    m_editName = NameEdit(this);
    m_editDesc = DescEdit(this, "1011");
    top->addWidget(new QLabel(QStringLiteral("Content Name"), this), 0, 0);
    top->addWidget(m_editName, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    top->addWidget(m_editDesc, 1, 1);

    auto* content = new QGroupBox(QStringLiteral("Content"), this);
    auto* cl = new QGridLayout(content);
    m_editText = new QPlainTextEdit(content);
    m_editText->setObjectName(QStringLiteral("1060"));
    m_editText->setFixedHeight(56);
    cl->addWidget(new QLabel(QStringLiteral("Text"), content), 0, 0);
    cl->addWidget(m_editText, 0, 1, 1, 5);
    m_fgPicker = new ColorPickerButton(content);
    m_fgPicker->setObjectName(QStringLiteral("1053"));
    m_cboFont = Combo(content, "1054");
    m_cboFont->setMinimumWidth(150);
    m_cboSize = Combo(content, "1055");
    const StyleButtons style = MakeStyleButtons(content);
    m_chkBold = style.bold;
    m_chkItalic = style.italic;
    m_chkUnderline = style.underline;
    cl->addWidget(new QLabel(QStringLiteral("Foreground Color"), content), 1, 0);
    cl->addWidget(m_fgPicker, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("Font"), content), 2, 0);
    cl->addWidget(m_cboFont, 2, 1, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("Size"), content), 2, 3);
    cl->addWidget(m_cboSize, 2, 4);
    cl->addLayout(style.row, 3, 1, 1, 4);

    const BackgroundGroup background = MakeBackgroundGroup(this);
    m_radioColor = background.color;
    m_radioPicture = background.picture;
    m_bgPicker = background.picker;
    m_picturePath = background.path;
    m_btnBrowse = background.browse;

    auto* effect = new QGroupBox(QStringLiteral("Effect"), this);
    auto* el = new QGridLayout(effect);
    m_cboBehavior = Combo(effect, "1057");
    m_cboFadeEdge = Combo(effect, "1032");
    m_cboDirection = Combo(effect, "1031");
    m_spinLeft = Spin(effect, "1069", 0, 1000);
    m_spinTop = Spin(effect, "1067", 0, 1000);
    m_spinSpeed = Spin(effect, "1068", 1, 10);
    m_spinDuration = Spin(effect, "1024", 0, 9999);
    m_spinDelay = Spin(effect, "1059", 0, 999);
    m_spinDelay->hide(); // kept, as the form keeps it, but not shown
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), effect);
    m_chkRepeat->setObjectName(QStringLiteral("1066"));
    m_chkRepeat->hide();
    int r = 0;
    el->addWidget(new QLabel(QStringLiteral("Behavior"), effect), r, 0);
    el->addWidget(m_cboBehavior, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Fade Edge"), effect), r, 0);
    el->addWidget(m_cboFadeEdge, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Direction"), effect), r, 0);
    el->addWidget(m_cboDirection, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Left Position (pixel)"), effect), r, 0);
    el->addWidget(m_spinLeft, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Top Position (pixel)"), effect), r, 0);
    el->addWidget(m_spinTop, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Scrolls Speed "), effect), r, 0);
    el->addWidget(m_spinSpeed, r++, 1);
    el->addWidget(new QLabel(QStringLiteral("Duration"), effect), r, 0);
    el->addWidget(m_spinDuration, r++, 1);

    m_wndPreview = new CBannerPreviewWnd(this);
    m_wndPreview->setObjectName(QStringLiteral("1157"));
    m_wndPreview->setMinimumSize(320, 180);

    m_btnPreview = new QPushButton(QStringLiteral("Preview"), this);
    m_btnPreview->setObjectName(QStringLiteral("1051"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("1027"));
    CDialogHelper().SetTextEditorButtons(m_bgPicker, ToQColor(m_crBgColor), m_fgPicker, ToQColor(m_crFgColor),
                                         m_btnBrowse, m_btnPreview, ok, cancel, apply);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnPreview);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);

    top->addWidget(content, 2, 0, 1, 2);
    top->addWidget(background.box, 3, 0, 1, 2);
    top->addWidget(effect, 0, 2, 3, 1);
    top->addWidget(m_wndPreview, 3, 2, 1, 1);
    top->addLayout(buttons, 4, 0, 1, 3);

    connect(m_btnPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(m_radioColor, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_radioPicture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    connect(m_cboFont, &QComboBox::activated, this, [this](int) { OnFontChange(); });
}

CDlgTextMessage::~CDlgTextMessage() = default;

std::vector<std::string> CDlgTextMessage::FontSizes() { return editorrules::FontSizes(true); }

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

void CDlgTextMessage::UpdateData(bool save)
{
    if (save) {
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_strText = m_editText->toPlainText().toStdString();
        m_nBgChoice = m_radioPicture->isChecked() ? 1 : 0;
        m_bBold = m_chkBold->isChecked();
        m_bItalic = m_chkItalic->isChecked();
        m_bUnderline = m_chkUnderline->isChecked();
        m_strFontSize = m_cboSize->currentText().toStdString();
        m_iTopPos = m_spinTop->value();
        m_iScrollSpeed = m_spinSpeed->value();
        m_strPicture = m_picturePath->text().toStdString();
        m_nBehavior = m_cboBehavior->currentIndex();
        m_iLeftPos = m_spinLeft->value();
        m_iDuration = m_spinDuration->value();
        m_iDelay = m_spinDelay->value();
        m_bAutoCycle = m_chkRepeat->isChecked();
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    m_editText->setPlainText(QString::fromStdString(m_strText));
    (m_nBgChoice == 1 ? m_radioPicture : m_radioColor)->setChecked(true);
    m_chkBold->setChecked(m_bBold);
    m_chkItalic->setChecked(m_bItalic);
    m_chkUnderline->setChecked(m_bUnderline);
    m_spinTop->setValue(m_iTopPos);
    m_spinSpeed->setValue(m_iScrollSpeed);
    m_picturePath->setText(QString::fromStdString(m_strPicture));
    m_spinLeft->setValue(m_iLeftPos);
    m_spinDuration->setValue(m_iDuration);
    m_spinDelay->setValue(m_iDelay);
    m_chkRepeat->setChecked(m_bAutoCycle);
}

void CDlgTextMessage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_cboBehavior->addItem(QString::fromStdString(Res(61695)));
    m_cboBehavior->addItem(QString::fromStdString(Res(61696)));
    m_bgPicker->SetColor(QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));
    m_fgPicker->SetColor(QColor(m_crFgColor.red, m_crFgColor.green, m_crFgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    UpdateData(false);
    FillFontList();
    CDialogHelper().FillScrollDirectionCombo(m_cboDirection);
    CDialogHelper().FillTextStyleCombo(m_cboFadeEdge);
    m_cboDirection->setCurrentIndex(m_nDirection);
    m_cboFadeEdge->setCurrentIndex(m_nFadeEdge);
    SelectPrefix(m_cboFont, m_strFontName);
    UpdateData(false);
    m_cboBehavior->setCurrentIndex(m_nBehavior);
    FillFontSizes();
    SelectPrefix(m_cboSize, m_strFontSize);
    m_picturePath->setText(QString::fromStdString(m_strPicture));
    m_btnBrowse->setEnabled(m_nBgChoice == 1);
    if (m_bNewContent == 0)
        OnPreview();
}

int CDlgTextMessage::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgTextMessage::FillFontList() { editorcontrols::FillFontList(m_cboFont, m_strFontName); }

void CDlgTextMessage::FillFontSizes()
{
    const QString remembered = m_cboSize->currentText();
    m_cboSize->clear();
    for (const std::string& s : FontSizes())
        m_cboSize->addItem(QString::fromStdString(s));
    const int at = m_cboSize->findText(remembered, Qt::MatchStartsWith);
    m_cboSize->setCurrentIndex(remembered.isEmpty() || at < 0 ? 0 : at);
}

void CDlgTextMessage::OnFontChange() { FillFontSizes(); }

void CDlgTextMessage::OnColorChoice()
{
    m_btnBrowse->setEnabled(false);
    m_picturePath->clear();
}

void CDlgTextMessage::OnPictureChoice() { m_btnBrowse->setEnabled(true); }

void CDlgTextMessage::OnBrowsePicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (!path.empty())
        m_picturePath->setText(QString::fromStdString(path));
}

void CDlgTextMessage::OnPreview()
{
    UpdateData(true);
    if (m_strText.empty()) {
        Ask().Notice(Res(kIdsNoText));
        return;
    }
    BannerPreviewSettings s = ReadBanner(BannerControls{m_wndPreview,
                                                        m_spinSpeed,
                                                        m_cboBehavior,
                                                        m_cboFadeEdge,
                                                        m_spinLeft,
                                                        m_spinTop,
                                                        m_fgPicker,
                                                        m_bgPicker,
                                                        m_cboDirection,
                                                        m_cboFont,
                                                        m_cboSize,
                                                        {m_chkBold, m_chkItalic, m_chkUnderline, nullptr}});
    s.text = m_strText;
    m_nBehavior = s.behaviour;
    m_nFadeEdge = s.fade;
    m_nDirection = s.direction;
    if (!s.fontFace.empty())
        m_strFontName = s.fontFace;
    s.picture = m_strPicture;
    m_lastPreview = s;
    ++m_previewCount;

    editorcontrols::ShowBanner(*m_wndPreview, s);
}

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
    if (!m_radioColor->isChecked() && m_strPicture.empty()) {
        Ask().Notice(Res(kIdsNoBgPicture));
        return 0;
    }
    OnPreview();
    m_strFontName = m_cboFont->currentText().toStdString();
    m_strFontSize = m_cboSize->currentText().toStdString();
    m_crFgColor = ToRgb(m_fgPicker->Color());
    m_crBgColor = ToRgb(m_bgPicker->Color());
    m_nBgChoice = m_radioColor->isChecked() ? 0 : 1;
    m_nFadeEdge = m_cboFadeEdge->currentIndex();
    m_nDirection = m_cboDirection->currentIndex();
    // The save asks before overwriting an existing name.
    return !write || Guarded([this] { CDatabaseHelper().SaveTextContent(Item()); }) ? 1 : 0;
}

void CDlgTextMessage::DeleteTempPage()
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

void CDlgTextMessage::OnApply()
{
    SaveContent(true);
    DeleteTempPage();
}

void CDlgTextMessage::OnOkButton()
{
    if (SaveContent(true)) {
        DeleteTempPage();
        accept();
    }
}
