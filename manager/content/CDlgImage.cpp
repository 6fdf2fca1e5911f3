/*
 * Edits a picture item: a foreground picture over a background picture or colour, with a
 * transition effect, up to four effect parameters and a duration, previewed as an HTML page in a
 * web view. SetItem copies a record into the members, and Item() packs them back. Initialise runs
 * once from exec: it seeds the picker, fills the effect and parameter lists, pushes the members
 * into the controls, writes and shows the first page, and then sets m_ready so that later colour
 * changes rewrite the page. Browsing either picture also rewrites the page. Preview, Apply and OK
 * each require a foreground picture before they act. SaveContent validates the input, gathers it
 * and saves it. The page is removed in done and in the destructor.
 */
#include "CDlgImage.h"

#include "CDatabaseHelper.h"
#include "CInternetView.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "DataContext.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "MediaPath.h"
#include "StringTable.h"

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

namespace {
// Resource ids that are passed to Res for the notices below.
constexpr unsigned kIdsNoFgPicture = 61617;   // "Please input the foreground picture file."
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsNoBgPicture = 61637;   // "Please input background image file!"
} // namespace

using namespace editorcontrols;

CDlgImage::CDlgImage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Picture);
    // m_iDelay is not copied into Item(); the saved delay comes from m_nParam4.
    m_iDelay = 4;
    m_bAutoCycle = 0;

    SetupEditor(this, "Image", "CDlgImage");

    auto* top = new QGridLayout(this);
    int row = 0;
    m_names = AddNameRows(top, this, "1011", row);

    m_fg = MakeForegroundGroup(this);

    m_bg = MakePictureBackgroundGroup(this);

    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* tl = new QHBoxLayout(time);
    m_spinDuration = Spin(time, "1024", 0, 9999);
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), time);
    m_chkRepeat->setObjectName(QStringLiteral("1025"));
    // The Repeat box stays hidden but is still loaded, read and saved as the auto-cycle flag.
    m_chkRepeat->hide();
    tl->addWidget(new QLabel(QStringLiteral("Duration"), time));
    tl->addWidget(m_spinDuration);
    tl->addStretch();

    m_effect = MakeEffectGroup(this);

    m_previewArea = MakePicturePreviewArea(this);
    m_previewArea->setStyleSheet(QStringLiteral("QFrame#1061 { background: white; }"));

    QPushButton* preview = nullptr;
    const DialogButtons buttons = MakePictureEditorButtons(this, m_fg, m_bg, &preview);

    top->addWidget(m_fg.box, 2, 0, 1, 2);
    top->addWidget(m_bg.box, 3, 0, 1, 2);
    top->addWidget(time, 4, 0, 1, 2);
    top->addWidget(m_effect.box, 5, 0, 1, 2);
    // The preview spans all six form rows in column 2, beside the groups.
    top->addWidget(m_previewArea, 0, 2, 6, 1);
    top->addLayout(buttons.row, 6, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    // Cancel rejects directly; done still removes the preview page.
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_fg.browse, &QPushButton::clicked, this, [this] { OnBrowseFgPicture(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowseBgPicture(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_effect.effect, &QComboBox::activated, this, [this](int) { OnEffectChange(); });
    // The operator's colour choice rewrites the page (the start colour set while opening does not).
    connect(m_bg.picker, &ColorPickerButton::ColorChanged, this, [this](const QColor&) {
        if (m_ready)
            WritePreviewPage();
    });
}

CDlgImage::~CDlgImage() { DeletePreviewPage(); }

void CDlgImage::SetItem(const ImageContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strTypeCode = item.typeCode;
    m_strFgPic = item.fgPic;
    // Here 1 means a colour background and 0 a picture, the reverse of the clock editor's mode
    // numbering.
    m_nBgChoice = item.selectBgColor ? 1 : 0;
    m_crBgColor = item.bgColor;
    m_nEffect = item.effect;
    m_nParam1 = item.effectParam1;
    m_nParam2 = item.effectParam2;
    m_nParam3 = item.effectParam3;
    m_iDuration = item.duration_s;
    // The record's delay goes into the fourth effect parameter, not into m_iDelay.
    m_nParam4 = item.delay;
    m_bAutoCycle = item.repeat;
    m_strBgPic = item.bgPic;
}

ImageContent CDlgImage::Item() const
{
    ImageContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    item.effect = m_nEffect;
    item.effectParam1 = m_nParam1;
    item.effectParam2 = m_nParam2;
    item.effectParam3 = m_nParam3;
    item.delay = m_nParam4;
    item.fgPic = m_strFgPic;
    item.bgPic = m_strBgPic;
    item.selectBgColor = m_nBgChoice != 0;
    item.selectBgPic = m_nBgChoice == 0;
    item.bgColor = m_crBgColor;
    item.duration_s = m_iDuration;
    item.repeat = m_bAutoCycle != 0;
    return item;
}

void CDlgImage::UpdateData(bool save)
{
    // The parameter members follow the lists 1030, 1031, 1032 and 1033 in that order.
    QComboBox* byParam[4] = {m_effect.param[0], m_effect.param[1], m_effect.param[3], m_effect.param[2]};
    // Pairs by index, so m_nParam3 is exchanged with param[3] and m_nParam4 with param[2].
    int* params[4] = {&m_nParam1, &m_nParam2, &m_nParam3, &m_nParam4};
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_bAutoCycle = m_chkRepeat->isChecked();
        m_nEffect = editorrules::KeptListIndex(m_effect.effect->currentIndex(), m_nEffect);
        // The value is -1 when neither radio is checked; loading -1 then checks neither radio.
        m_nBgChoice = m_bg.picture->isChecked() ? 0 : (m_bg.color->isChecked() ? 1 : -1);
        for (int i = 0; i < 4; ++i)
            *params[i] = editorrules::KeptListIndex(byParam[i]->currentIndex(), *params[i]);
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_chkRepeat->setChecked(m_bAutoCycle);
    m_effect.effect->setCurrentIndex(m_nEffect);
    if (m_nBgChoice == 0)
        m_bg.picture->setChecked(true);
    else if (m_nBgChoice == 1)
        m_bg.color->setChecked(true);
    for (int i = 0; i < 4; ++i)
        byParam[i]->setCurrentIndex(*params[i] < byParam[i]->count() ? *params[i] : -1);
}

void CDlgImage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The picker is seeded from the stored colour before m_ready is set, so this does not write a
    // page.
    m_bg.picker->SetColor(QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    m_pPreview = FillWithView<CInternetView>(m_previewArea, "9999");
    CDialogHelper().FillEffectCombo(m_effect.effect);
    // New items start with effect 0, a colour background, a delay of 10 and a duration of 60.
    if (m_bNewContent == 1) {
        m_nEffect = 0;
        m_nBgChoice = 1;
        m_iDelay = 10;
        m_iDuration = 60;
    }
    CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, m_nBgChoice == 0);
    m_fg.path->setText(QString::fromStdString(m_strFgPic));
    m_bg.path->setText(QString::fromStdString(m_strBgPic));
    UpdateData(false);
    // The first load set the effect index, but the parameter lists may not yet hold the stored
    // indexes. The stored values are kept across OnEffectChange, which sets up the lists for that
    // effect, so the second load can select them.
    const int p1 = m_nParam1, p2 = m_nParam2, p3 = m_nParam3, p4 = m_nParam4;
    OnEffectChange();
    m_nParam1 = p1;
    m_nParam2 = p2;
    m_nParam3 = p3;
    m_nParam4 = p4;
    UpdateData(false); // the stored parameters in the filled lists
    // The opening page is written and shown before m_ready allows colour changes to rewrite it.
    WritePreviewPage();
    ShowPreviewPage(m_pPreview, m_strPreviewPage);
    m_ready = true;
}

int CDlgImage::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgImage::done(int result)
{
    DeletePreviewPage(); // also after Cancel
    CDlgContentBase::done(result);
}

std::vector<std::string> CDlgImage::VisibleParameterLabels() const
{
    std::vector<std::string> labels;
    for (int i = 0; i < 4; ++i)
        labels.push_back(m_effect.label[i]->isVisibleTo(this) ? m_effect.label[i]->text().toStdString()
                                                              : std::string());
    return labels;
}

void CDlgImage::OnEffectChange() { ShowEffectParameters(m_effect); }

void CDlgImage::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::Yes); }

void CDlgImage::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::Yes); }

void CDlgImage::OnBrowseFgPicture()
{
    // The page is rewritten only when a picture was chosen; this does not call ShowPreviewPage.
    if (BrowsePicture(this, m_fg.path))
        WritePreviewPage();
}

void CDlgImage::OnBrowseBgPicture()
{
    if (BrowsePicture(this, m_bg.path))
        WritePreviewPage();
}

void CDlgImage::WritePreviewPage()
{
    // The controls are read into the members first; the page itself is built from the control
    // groups.
    UpdateData(true);
    WritePicturePreviewPage(m_strPreviewPage, m_fg, m_bg, m_effect);
    m_pageWrites++;
}

void CDlgImage::DeletePreviewPage()
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

void CDlgImage::OnPreview()
{
    if (m_fg.path->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    WritePreviewPage();
    ShowPreviewPage(m_pPreview, m_strPreviewPage);
}

int CDlgImage::SaveContent(bool write)
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return 0;
    }
    // A background picture is required only when the picture background is chosen.
    if (m_bg.picture->isChecked()) {
        m_strBgPic = m_bg.path->text().toStdString();
        if (m_strBgPic.empty()) {
            Ask().Notice(Res(kIdsNoBgPicture));
            return 0;
        }
    }
    m_bAutoCycle = m_chkRepeat->isChecked();
    m_nEffect = editorrules::KeptListIndex(m_effect.effect->currentIndex(), m_nEffect);
    m_iDuration = m_spinDuration->value();
    // UpdateData does not read the path fields or the picker, so the paths and colour are taken
    // here before Item() is built.
    m_strFgPic = m_fg.path->text().toStdString();
    m_strBgPic = m_bg.path->text().toStdString();
    const QColor c = m_bg.picker->Color();
    m_crBgColor = Rgb{c.red(), c.green(), c.blue()};
    // With write false the input is only validated and gathered; every call shown here passes
    // true.
    if (write) {
        try {
            CDatabaseHelper().SaveImageContent(Item()); // asks before overwriting an existing name
        } catch (const ado::Error& e) {
            // A database error is shown as an error prompt and counts as a failed save.
            Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
            return 0;
        }
    }
    return 1;
}

void CDlgImage::OnApply()
{
    // Apply checks the foreground picture before saving and keeps the dialog open.
    if (m_fg.path->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    SaveContent(true);
}

void CDlgImage::OnOkButton()
{
    if (m_fg.path->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    // OK closes only after the foreground check and a successful save.
    if (SaveContent(true))
        accept();
}
