#include "CDlgRssText.h"

#include "CBannerPreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "HistoryComboBox.h"
#include "Prompt.h"
#include "RssFeedLoader.h"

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

CDlgRssText::CDlgRssText(QWidget* parent, int /*templateId*/) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::RssText);
    m_strBgPic.clear();
    m_crBgColor = Rgb{0, 0, 255};
    m_iDuration = 300;
    m_iDelay = 100;
    m_loader = new RssFeedLoader(this);
    SetupEditor(this, "RSS Text", "CDlgRssText");

    auto* top = new QGridLayout(this);
    m_editName = NameEdit(this);
    m_editDesc = DescEdit(this, "1011");
    top->addWidget(new QLabel(QStringLiteral("Content Name"), this), 0, 0);
    top->addWidget(m_editName, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    top->addWidget(m_editDesc, 1, 1);

    auto* feed = new QGroupBox(QStringLiteral("RSS"), this);
    auto* fdl = new QGridLayout(feed);
    m_address = new HistoryComboBox(feed);
    m_address->setObjectName(QStringLiteral("1118"));
    m_address->setMinimumWidth(300);
    auto* showGroup = new QButtonGroup(this);
    const char* showIds[3] = {"1030", "1167", "1168"};
    const char* showTexts[3] = {"Show Title && Description", "Show Title Only", "Show Description Only"};
    for (int i = 0; i < 3; ++i) {
        m_radioShow[i] = new QRadioButton(QString::fromLatin1(showTexts[i]), feed);
        m_radioShow[i]->setObjectName(QString::fromLatin1(showIds[i]));
        showGroup->addButton(m_radioShow[i], i);
    }
    m_spinItems = Spin(feed, "1046", 0, 100);
    m_editPrefix = new QLineEdit(feed);
    m_editPrefix->setObjectName(QStringLiteral("1028"));
    m_editSuffix = new QLineEdit(feed);
    m_editSuffix->setObjectName(QStringLiteral("1029"));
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

    const BackgroundGroup background = MakeBackgroundGroup(this);
    m_radioColor = background.color;
    m_radioPicture = background.picture;
    m_bgPicker = background.picker;
    m_picturePath = background.path;
    m_btnBrowse = background.browse;

    auto* font = new QGroupBox(QStringLiteral("Font"), this);
    auto* fl = new QGridLayout(font);
    m_fgPicker = new ColorPickerButton(font);
    m_fgPicker->setObjectName(QStringLiteral("1053"));
    m_cboFont = Combo(font, "1054");
    m_cboFont->setMinimumWidth(150);
    m_cboSize = Combo(font, "1055");
    const StyleButtons style = MakeStyleButtons(font);
    m_chkBold = style.bold;
    m_chkItalic = style.italic;
    m_chkUnderline = style.underline;
    fl->addWidget(new QLabel(QStringLiteral("Foreground Color"), font), 0, 0);
    fl->addWidget(m_fgPicker, 0, 1, Qt::AlignLeft);
    fl->addWidget(new QLabel(QStringLiteral("Font"), font), 1, 0);
    fl->addWidget(m_cboFont, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Size"), font), 1, 2);
    fl->addWidget(m_cboSize, 1, 3);
    fl->addLayout(style.row, 2, 1, 1, 3);

    auto* effect = new QGroupBox(QStringLiteral("Effect"), this);
    auto* el = new QGridLayout(effect);
    m_cboBehavior = Combo(effect, "1057");
    m_cboFadeEdge = Combo(effect, "1032");
    m_cboDirection = Combo(effect, "1031");
    m_spinLeft = Spin(effect, "1069", 1, 1000);
    m_spinTop = Spin(effect, "1067", 1, 1000);
    m_spinSpeed = Spin(effect, "1068", 1, 10);
    m_spinDuration = Spin(effect, "1024", 0, 9999);
    m_spinDelay = Spin(effect, "1059", 0, 9999);
    m_spinDelay->hide();
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), effect);
    m_chkRepeat->setObjectName(QStringLiteral("1066"));
    m_chkRepeat->hide();
    const std::pair<const char*, QWidget*> rows[] = {
        {"Behavior", m_cboBehavior},           {"Fade Edge", m_cboFadeEdge},        {"Direction", m_cboDirection},
        {"Left Position (pixel)", m_spinLeft}, {"Top Position (pixel)", m_spinTop}, {"Scrolls Speed ", m_spinSpeed},
        {"Duration", m_spinDuration},
    };
    int r = 0;
    for (const auto& [label, control] : rows) {
        el->addWidget(new QLabel(QString::fromLatin1(label), effect), r, 0);
        el->addWidget(control, r++, 1);
    }

    m_wndPreview = new CBannerPreviewWnd(this);
    m_wndPreview->setObjectName(QStringLiteral("1157"));
    m_wndPreview->setMinimumSize(320, 180);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);

    top->addWidget(feed, 2, 0, 1, 2);
    top->addWidget(font, 3, 0, 1, 2);
    top->addWidget(background.box, 4, 0, 1, 2);
    top->addWidget(effect, 0, 2, 4, 1);
    top->addWidget(m_wndPreview, 4, 2, 1, 1);
    top->addLayout(buttons.row, 5, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(buttons.apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(m_radioColor, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_radioPicture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
}

CDlgRssText::~CDlgRssText() = default;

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

void CDlgRssText::UpdateData(bool save)
{
    if (save) {
        m_nBgMode = m_radioPicture->isChecked() ? 1 : 0;
        m_nBehavior = m_cboBehavior->currentIndex();
        m_iScrollSpeed = m_spinSpeed->value();
        m_iTopPos = m_spinTop->value();
        m_iLeftPos = m_spinLeft->value();
        m_nFeedItems = m_spinItems->value();
        m_iDuration = m_spinDuration->value();
        m_bBold = m_chkBold->isChecked();
        m_bItalic = m_chkItalic->isChecked();
        m_bUnderline = m_chkUnderline->isChecked();
        m_strTitlePrefix = m_editPrefix->text().toStdString();
        m_strTitleSuffix = m_editSuffix->text().toStdString();
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_strBgPic = m_picturePath->text().toStdString();
        m_strFontSize = m_cboSize->currentText().toStdString();
        for (int i = 0; i < 3; ++i)
            if (m_radioShow[i]->isChecked())
                m_nShowMode = i;
        return;
    }
    (m_nBgMode == 1 ? m_radioPicture : m_radioColor)->setChecked(true);
    if (m_nBehavior >= 0 && m_nBehavior < m_cboBehavior->count())
        m_cboBehavior->setCurrentIndex(m_nBehavior);
    // The stored positions are shown as they are, also below the spins' lower bound of 1.
    m_spinLeft->setMinimum(std::min(1, m_iLeftPos));
    m_spinTop->setMinimum(std::min(1, m_iTopPos));
    m_spinSpeed->setValue(m_iScrollSpeed);
    m_spinTop->setValue(m_iTopPos);
    m_spinLeft->setValue(m_iLeftPos);
    m_spinItems->setValue(m_nFeedItems);
    m_spinDuration->setValue(m_iDuration);
    m_chkBold->setChecked(m_bBold);
    m_chkItalic->setChecked(m_bItalic);
    m_chkUnderline->setChecked(m_bUnderline);
    m_editPrefix->setText(QString::fromStdString(m_strTitlePrefix));
    m_editSuffix->setText(QString::fromStdString(m_strTitleSuffix));
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    m_picturePath->setText(QString::fromStdString(m_strBgPic));
    if (m_nShowMode >= 0 && m_nShowMode < 3)
        m_radioShow[m_nShowMode]->setChecked(true);
}

void CDlgRssText::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The RSS addresses are read from their own history list, which no editor writes.
    m_address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    m_cboBehavior->addItem(QString::fromStdString(Res(61695)));
    CDialogHelper().SetupColorPicker(m_bgPicker, ToQColor(m_crBgColor));
    CDialogHelper().SetupColorPicker(m_fgPicker, ToQColor(m_crFgColor));
    UpdateData(false);
    editorcontrols::FillFontList(m_cboFont, m_strFontName);
    CDialogHelper().FillScrollDirectionCombo(m_cboDirection);
    CDialogHelper().FillTextStyleCombo(m_cboFadeEdge);
    m_cboDirection->setCurrentIndex(m_nDirection);
    m_cboFadeEdge->setCurrentIndex(m_nTextStyle);
    editorcontrols::SelectPrefix(m_cboFont, m_strFontName);
    UpdateData(false);
    editorcontrols::FillFontSizes(m_cboSize, FontSizes(true), m_strFontSize);
    m_picturePath->setText(QString::fromStdString(m_strBgPic));
    m_btnBrowse->setEnabled(m_nBgMode == 1);
    // The hidden repeat box keeps the item's value, so a save does not lose it.
    m_chkRepeat->setChecked(m_bAutoCycle != 0);
    if (!m_strAddress.empty())
        m_address->setEditText(QString::fromStdString(m_strAddress));
    if (m_bNewContent == 0)
        Preview();
}

int CDlgRssText::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgRssText::OnColorChoice()
{
    m_btnBrowse->setEnabled(false);
    m_picturePath->clear();
}

void CDlgRssText::OnPictureChoice() { m_btnBrowse->setEnabled(true); }

void CDlgRssText::OnBrowsePicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (!path.empty())
        m_picturePath->setText(QString::fromStdString(path));
}

void CDlgRssText::Preview()
{
    UpdateData(true);
    const std::string address = m_address->currentText().toStdString();
    if (address.empty()) {
        Ask().Notice(Res(kIdsNoRssAddress));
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
    m_nBehavior = s.behaviour;
    m_nTextStyle = s.fade;
    m_nDirection = s.direction;
    if (!s.fontFace.empty())
        m_strFontName = s.fontFace;
    s.picture = m_strBgPic; // whatever the background mode; choosing Color empties it
    RssTextContent item = Item();
    QPointer<CDlgRssText> self(this);
    m_loader->Load(address, [self, item, s](const RssFeedLoader::Result& loaded) mutable {
        if (!self)
            return;
        std::string text;
        if (!loaded.ok || !BuildRssText(loaded.document, item, text)) {
            ++self->m_previewsFailed;
            self->Ask().Notice(kFeedFailed);
            emit self->PreviewDone(false);
            return;
        }
        s.text = text;
        self->m_lastPreview = s;
        ++self->m_previewsShown;
        editorcontrols::ShowBanner(*self->m_wndPreview, s);
        emit self->PreviewDone(true);
    });
}

bool CDlgRssText::SaveContent(bool writeDatabase)
{
    UpdateData(true);
    const Refusal refusal = RssTextSaveCheck(m_strContentName, m_address->currentText().toStdString(),
                                             m_radioColor->isChecked(), m_strBgPic);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    Preview(); // the save goes on whether the feed can be read or not
    if (m_spinDelay->isVisibleTo(this) && !m_spinDelay->text().isEmpty())
        m_iDelay = m_spinDelay->value();
    m_strFontName = m_cboFont->currentText().toStdString();
    m_strFontSize = m_cboSize->currentText().toStdString();
    m_crBgColor = ToRgb(m_bgPicker->Color());
    m_crFgColor = ToRgb(m_fgPicker->Color());
    m_strBgPic = m_picturePath->text().toStdString();
    m_bAutoCycle = m_chkRepeat->isChecked() ? 1 : 0;
    m_nTextStyle = m_cboFadeEdge->currentIndex();
    m_nDirection = m_cboDirection->currentIndex();
    // The save asks before overwriting an existing name.
    return !writeDatabase || Guarded([this] { CDatabaseHelper().SaveRssTextContent(Item()); });
}

void CDlgRssText::OnOkButton()
{
    if (SaveContent(true))
        accept();
}

void CDlgRssText::OnApply() { SaveContent(true); }
