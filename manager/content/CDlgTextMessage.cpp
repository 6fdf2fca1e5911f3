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

QColor ToQColor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }
Rgb ToRgb(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

QSpinBox* Spin(const char* id, int low, int high, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(id));
    s->setRange(low, high);
    return s;
}

QComboBox* Combo(const char* id, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(id));
    return c;
}

using editorcontrols::SelectPrefix;
} // namespace

CDlgTextMessage::CDlgTextMessage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Text);
    m_iDelay = 100;

    setWindowTitle(QStringLiteral("Text Message"));
    setObjectName(QStringLiteral("CDlgTextMessage"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* top = new QGridLayout(this);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1010"));
    m_editName->setMaxLength(kNameWidth);
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    m_editDesc->setMaxLength(kDescWidth);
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
    m_cboFont = Combo("1054", content);
    m_cboFont->setMinimumWidth(150);
    m_cboSize = Combo("1055", content);
    m_chkBold = new QPushButton(QStringLiteral("B"), content);
    m_chkBold->setObjectName(QStringLiteral("1062"));
    m_chkItalic = new QPushButton(QStringLiteral("I"), content);
    m_chkItalic->setObjectName(QStringLiteral("1063"));
    m_chkUnderline = new QPushButton(QStringLiteral("U"), content);
    m_chkUnderline->setObjectName(QStringLiteral("1064"));
    for (QPushButton* b : {m_chkBold, m_chkItalic, m_chkUnderline}) {
        b->setCheckable(true);
        b->setFixedWidth(26);
    }
    cl->addWidget(new QLabel(QStringLiteral("Foreground Color"), content), 1, 0);
    cl->addWidget(m_fgPicker, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("Font"), content), 2, 0);
    cl->addWidget(m_cboFont, 2, 1, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("Size"), content), 2, 3);
    cl->addWidget(m_cboSize, 2, 4);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_chkBold);
    styles->addWidget(m_chkItalic);
    styles->addWidget(m_chkUnderline);
    styles->addStretch();
    cl->addLayout(styles, 3, 1, 1, 4);

    auto* background = new QGroupBox(QStringLiteral("Background"), this);
    auto* bl = new QGridLayout(background);
    m_radioColor = new QRadioButton(QStringLiteral("Color"), background);
    m_radioColor->setObjectName(QStringLiteral("1015"));
    m_radioPicture = new QRadioButton(QStringLiteral("Picture"), background);
    m_radioPicture->setObjectName(QStringLiteral("1014"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_radioColor, 0);
    group->addButton(m_radioPicture, 1);
    m_bgPicker = new ColorPickerButton(background);
    m_bgPicker->setObjectName(QStringLiteral("1019"));
    m_picturePath = new QLabel(background);
    m_picturePath->setObjectName(QStringLiteral("1016"));
    m_picturePath->setFrameShape(QFrame::Panel);
    m_picturePath->setFrameShadow(QFrame::Sunken);
    m_picturePath->setMinimumWidth(220);
    m_btnBrowse = new QPushButton(background);
    m_btnBrowse->setObjectName(QStringLiteral("1017"));
    m_btnBrowse->setEnabled(false);
    bl->addWidget(m_radioColor, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Background Color"), background), 0, 1);
    bl->addWidget(m_bgPicker, 0, 2);
    bl->addWidget(m_radioPicture, 1, 0);
    bl->addWidget(m_picturePath, 1, 1, 1, 2);
    bl->addWidget(m_btnBrowse, 1, 3);

    auto* effect = new QGroupBox(QStringLiteral("Effect"), this);
    auto* el = new QGridLayout(effect);
    m_cboBehavior = Combo("1057", effect);
    m_cboFadeEdge = Combo("1032", effect);
    m_cboDirection = Combo("1031", effect);
    m_spinLeft = Spin("1069", 0, 1000, effect);
    m_spinTop = Spin("1067", 0, 1000, effect);
    m_spinSpeed = Spin("1068", 1, 10, effect);
    m_spinDuration = Spin("1024", 0, 9999, effect);
    m_spinDelay = Spin("1059", 0, 999, effect);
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
    top->addWidget(background, 3, 0, 1, 2);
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
    BannerPreviewSettings s;
    s.width = m_wndPreview->width();
    s.height = m_wndPreview->height();
    s.text = m_strText;
    s.speed = m_iScrollSpeed;
    m_nBehavior = m_cboBehavior->currentIndex();
    s.behaviour = m_nBehavior;
    m_nFadeEdge = m_cboFadeEdge->currentIndex();
    s.fade = m_nFadeEdge;
    s.left = m_iLeftPos;
    s.top = m_iTopPos;
    const QColor fg = m_fgPicker->Color();
    const QColor bg = m_bgPicker->Color();
    s.textRed = fg.red();
    s.textGreen = fg.green();
    s.textBlue = fg.blue();
    s.backRed = bg.red();
    s.backGreen = bg.green();
    s.backBlue = bg.blue();
    m_nDirection = m_cboDirection->currentIndex();
    s.direction = m_nDirection;
    const std::string face = m_cboFont->currentText().toStdString();
    if (!face.empty()) {
        m_strFontName = face;
        s.fontFace = face;
    }
    s.fontSize = std::atoi(m_cboSize->currentText().toStdString().c_str());
    s.fontStyle = editorrules::BannerFontStyle(m_bBold, m_bItalic, m_bUnderline);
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
    if (write) {
        try {
            CDatabaseHelper().SaveTextContent(Item()); // asks before overwriting an existing name
        } catch (const ado::Error& e) {
            Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
            return 0;
        }
    }
    return 1;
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
