#include "CDlgImage.h"

#include "CDatabaseHelper.h"
#include "CHtmlPageBuilder.h"
#include "CInternetView.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "DataContext.h"
#include "EditorFiles.h"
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
constexpr unsigned kIdsNoFgPicture = 61617;   // "Please input the foreground picture file."
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsNoBgPicture = 61637;   // "Please input background image file!"
constexpr unsigned kIdsPictureFilter = 61452;

Rgb ToRgbColour(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

QLabel* PathStatic(const char* id, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(id));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(260);
    return l;
}

// The label string of each parameter pair by effect (0: the pair is hidden).
struct PairLabels {
    unsigned pair[4];
};
constexpr PairLabels kLabels[8] = {
    {{0, 0, 0, 0}},                 // No Effect
    {{61541, 61542, 0, 0}},         // Iris: Iris Style, Motion
    {{61543, 61544, 0, 0}},         // Blinds: Barn, Direction
    {{61545, 61546, 61547, 61544}}, // CheckerBoard: SquaresX, SquaresY, Duration, Direction
    {{0, 0, 0, 0}},                 // RandomDissolve
    {{61548, 61542, 0, 0}},         // Barn: Orientation, Motion
    {{61547, 61542, 0, 0}},         // Strips: Duration, Motion
    {{61548, 0, 0, 0}},             // RandomBars: Orientation
};
} // namespace

CDlgImage::CDlgImage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Picture);
    m_iDelay = 4;
    m_bAutoCycle = 0;

    setWindowTitle(QStringLiteral("Image"));
    setObjectName(QStringLiteral("CDlgImage"));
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

    auto* fg = new QGroupBox(QStringLiteral("Foreground"), this);
    auto* fl = new QGridLayout(fg);
    m_fgPath = PathStatic("1013", fg);
    m_btnFgBrowse = new QPushButton(fg);
    m_btnFgBrowse->setObjectName(QStringLiteral("1005"));
    fl->addWidget(new QLabel(QStringLiteral("Picture"), fg), 0, 0);
    fl->addWidget(m_fgPath, 0, 1);
    fl->addWidget(m_btnFgBrowse, 0, 2);

    auto* bg = new QGroupBox(QStringLiteral("Background"), this);
    auto* bl = new QGridLayout(bg);
    m_radioPicture = new QRadioButton(QStringLiteral("Picture"), bg);
    m_radioPicture->setObjectName(QStringLiteral("1014"));
    m_radioColor = new QRadioButton(QStringLiteral("Color"), bg);
    m_radioColor->setObjectName(QStringLiteral("1015"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_radioPicture, 0);
    group->addButton(m_radioColor, 1);
    m_bgPath = PathStatic("1016", bg);
    m_btnBgBrowse = new QPushButton(bg);
    m_btnBgBrowse->setObjectName(QStringLiteral("1017"));
    m_picker = new ColorPickerButton(bg);
    m_picker->setObjectName(QStringLiteral("1019"));
    bl->addWidget(m_radioPicture, 0, 0);
    bl->addWidget(m_bgPath, 0, 1);
    bl->addWidget(m_btnBgBrowse, 0, 2);
    bl->addWidget(m_radioColor, 1, 0);
    bl->addWidget(m_picker, 1, 1, Qt::AlignLeft);

    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* tl = new QHBoxLayout(time);
    m_spinDuration = new QSpinBox(time);
    m_spinDuration->setObjectName(QStringLiteral("1024"));
    m_spinDuration->setRange(0, 9999);
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), time);
    m_chkRepeat->setObjectName(QStringLiteral("1025"));
    m_chkRepeat->hide();
    tl->addWidget(new QLabel(QStringLiteral("Duration"), time));
    tl->addWidget(m_spinDuration);
    tl->addStretch();

    auto* effect = new QGroupBox(QStringLiteral("Effect"), this);
    auto* el = new QGridLayout(effect);
    m_cboEffect = new QComboBox(effect);
    m_cboEffect->setObjectName(QStringLiteral("1020"));
    el->addWidget(new QLabel(QStringLiteral("Effect"), effect), 0, 0);
    el->addWidget(m_cboEffect, 0, 1, 1, 3);
    const char* labelIds[4] = {"1096", "1097", "1094", "1095"};
    const char* labelTexts[4] = {"", "Motion", "Delay", "Direction"};
    const char* listIds[4] = {"1030", "1031", "1033", "1032"};
    for (int i = 0; i < 4; ++i) {
        m_label[i] = new QLabel(QString::fromLatin1(labelTexts[i]), effect);
        m_label[i]->setObjectName(QString::fromLatin1(labelIds[i]));
        m_param[i] = new QComboBox(effect);
        m_param[i]->setObjectName(QString::fromLatin1(listIds[i]));
        m_param[i]->setMinimumWidth(110);
        el->addWidget(m_label[i], 1 + i / 2, (i % 2) * 2);
        el->addWidget(m_param[i], 1 + i / 2, (i % 2) * 2 + 1);
    }

    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1061"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setFrameShadow(QFrame::Sunken);
    m_previewArea->setMinimumSize(320, 240);
    m_previewArea->setStyleSheet(QStringLiteral("QFrame#1061 { background: white; }"));

    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("1051"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("1027"));
    CDialogHelper().SetImageEditorButtons(ok, cancel, apply, m_btnBgBrowse, m_btnFgBrowse, m_picker, preview,
                                          QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);

    top->addWidget(fg, 2, 0, 1, 2);
    top->addWidget(bg, 3, 0, 1, 2);
    top->addWidget(time, 4, 0, 1, 2);
    top->addWidget(effect, 5, 0, 1, 2);
    top->addWidget(m_previewArea, 0, 2, 6, 1);
    top->addLayout(buttons, 6, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnFgBrowse, &QPushButton::clicked, this, [this] { OnBrowseFgPicture(); });
    connect(m_btnBgBrowse, &QPushButton::clicked, this, [this] { OnBrowseBgPicture(); });
    connect(m_radioPicture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    connect(m_radioColor, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_cboEffect, &QComboBox::activated, this, [this](int) { OnEffectChange(); });
    // The operator's colour choice rewrites the page (the start colour set while opening does not).
    connect(m_picker, &ColorPickerButton::ColorChanged, this, [this](const QColor&) {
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
    m_nBgChoice = item.selectBgColor ? 1 : 0;
    m_crBgColor = item.bgColor;
    m_nEffect = item.effect;
    m_nParam1 = item.effectParam1;
    m_nParam2 = item.effectParam2;
    m_nParam3 = item.effectParam3;
    m_iDuration = item.duration_s;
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
    QComboBox* byParam[4] = {m_param[0], m_param[1], m_param[3], m_param[2]};
    int* params[4] = {&m_nParam1, &m_nParam2, &m_nParam3, &m_nParam4};
    if (save) {
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_iDuration = m_spinDuration->value();
        m_bAutoCycle = m_chkRepeat->isChecked();
        m_nEffect = m_cboEffect->currentIndex();
        m_nBgChoice = m_radioPicture->isChecked() ? 0 : (m_radioColor->isChecked() ? 1 : -1);
        for (int i = 0; i < 4; ++i)
            *params[i] = byParam[i]->currentIndex();
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    m_spinDuration->setValue(m_iDuration);
    m_chkRepeat->setChecked(m_bAutoCycle);
    m_cboEffect->setCurrentIndex(m_nEffect);
    if (m_nBgChoice == 0)
        m_radioPicture->setChecked(true);
    else if (m_nBgChoice == 1)
        m_radioColor->setChecked(true);
    for (int i = 0; i < 4; ++i)
        byParam[i]->setCurrentIndex(*params[i] < byParam[i]->count() ? *params[i] : -1);
}

void CDlgImage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_picker->SetColor(QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    CreatePreviewView();
    CDialogHelper().FillEffectCombo(m_cboEffect);
    if (m_bNewContent == 1) {
        m_nEffect = 0;
        m_nBgChoice = 1;
        m_iDelay = 10;
        m_iDuration = 60;
    }
    CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, m_nBgChoice == 0);
    m_fgPath->setText(QString::fromStdString(m_strFgPic));
    m_bgPath->setText(QString::fromStdString(m_strBgPic));
    UpdateData(false);
    const int p1 = m_nParam1, p2 = m_nParam2, p3 = m_nParam3, p4 = m_nParam4;
    OnEffectChange();
    m_nParam1 = p1;
    m_nParam2 = p2;
    m_nParam3 = p3;
    m_nParam4 = p4;
    UpdateData(false); // the stored parameters in the filled lists
    WritePreviewPage();
    ShowPreviewPage();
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
        labels.push_back(m_label[i]->isVisibleTo(this) ? m_label[i]->text().toStdString() : std::string());
    return labels;
}

void ApplyImageEffectControls(const QComboBox* effectList, QLabel* const (&label)[4], QComboBox* const (&param)[4])
{
    const int effect = effectList->currentIndex();
    const PairLabels labels = effect >= 0 && effect < 8 ? kLabels[effect] : PairLabels{{0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        if (labels.pair[i])
            label[i]->setText(QString::fromStdString(LoadResString(labels.pair[i])));
    // Labels 1096, 1097, 1095, 1094; lists 1033, 1030, 1031, 1032.
    CDialogHelper().ShowEffectParamControls(label[0], label[1], label[3], label[2], param[2], param[0], param[1],
                                            param[3], labels.pair[0] != 0, labels.pair[1] != 0, labels.pair[2] != 0,
                                            labels.pair[3] != 0);
    if (effect == 3) {
        param[2]->clear();
        CDialogHelper().FillNumberCombo(param[2]);
        param[3]->clear();
        CDialogHelper().FillDirectionCombo(param[3]);
    }
    param[0]->clear();
    CDialogHelper().FillEffectParam1Combo(effectList, param[0]);
    param[1]->clear();
    CDialogHelper().FillEffectParam2Combo(effectList, param[1]);
}

void CDlgImage::OnEffectChange() { ApplyImageEffectControls(m_cboEffect, m_label, m_param); }

void CDlgImage::OnPictureChoice() { CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, true); }

void CDlgImage::OnColorChoice()
{
    CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, false);
    m_bgPath->clear();
}

void CDlgImage::OnBrowseFgPicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (path.empty())
        return;
    m_fgPath->setText(QString::fromStdString(path));
    WritePreviewPage();
}

void CDlgImage::OnBrowseBgPicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (path.empty())
        return;
    m_bgPath->setText(QString::fromStdString(path));
    WritePreviewPage();
}

void CDlgImage::CreatePreviewView()
{
    // The view covers the preview area and takes no input.
    m_pPreview = new CInternetView(this);
    m_pPreview->setObjectName(QStringLiteral("9999"));
    m_pPreview->setGeometry(m_previewArea->geometry());
    m_pPreview->setEnabled(false);
    m_pPreview->show();
}

void CDlgImage::resizeEvent(QResizeEvent* event)
{
    CDlgContentBase::resizeEvent(event);
    if (m_pPreview)
        m_pPreview->setGeometry(m_previewArea->geometry());
}

void CDlgImage::ShowPreviewPage()
{
    if (!m_pPreview)
        return;
    m_pPreview->SetUrl(m_strPreviewPage);
    m_pPreview->SetScrollMode(0);
    m_pPreview->OnInitialUpdate();
}

void CDlgImage::WritePreviewPage()
{
    UpdateData(true);
    // Paths are written with "/" in place of "\".
    const auto slashed = [](QString path) { return path.replace('\\', '/').toStdString(); };
    CHtmlPageBuilder page;
    if (!page.OpenPage(m_strPreviewPage, "iso-8859-1"))
        return;
    page.SetFirstImage(slashed(m_fgPath->text()));
    if (m_radioColor->isChecked())
        page.SetImagePageBackColor(ToColorRef(ToRgbColour(m_picker->Color())));
    else
        page.SetSecondImage(slashed(m_bgPath->text()));
    const int p1 = m_param[0]->currentIndex();
    const int p2 = m_param[1]->currentIndex();
    switch (m_cboEffect->currentIndex()) {
    case 1: page.SetIris(p1, p2); break;
    case 2: page.SetBlinds(p1, p2); break;
    case 3: page.SetCheckerboard(p1, p2, m_param[2]->currentText().toInt(), m_param[3]->currentIndex()); break;
    case 4: page.SetRandomDissolve(); break;
    case 5: page.SetBarn(p1, p2); break;
    case 6: page.SetStrips(p1, p2); break;
    case 7: page.SetRandomBars(p1); break;
    default: page.SetTransition(std::string()); break;
    }
    page.WriteImagePage();
    page.ClosePage();
    m_pageWrites++;
}

void CDlgImage::DeletePreviewPage()
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

void CDlgImage::OnPreview()
{
    if (m_fgPath->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    WritePreviewPage();
    ShowPreviewPage();
}

int CDlgImage::SaveContent(bool write)
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return 0;
    }
    if (m_radioPicture->isChecked()) {
        m_strBgPic = m_bgPath->text().toStdString();
        if (m_strBgPic.empty()) {
            Ask().Notice(Res(kIdsNoBgPicture));
            return 0;
        }
    }
    m_bAutoCycle = m_chkRepeat->isChecked();
    m_nEffect = m_cboEffect->currentIndex();
    m_iDuration = m_spinDuration->value();
    m_strFgPic = m_fgPath->text().toStdString();
    m_strBgPic = m_bgPath->text().toStdString();
    const QColor c = m_picker->Color();
    m_crBgColor = Rgb{c.red(), c.green(), c.blue()};
    if (write) {
        try {
            CDatabaseHelper().SaveImageContent(Item()); // asks before overwriting an existing name
        } catch (const ado::Error& e) {
            Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
            return 0;
        }
    }
    return 1;
}

void CDlgImage::OnApply()
{
    if (m_fgPath->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    SaveContent(true);
}

void CDlgImage::OnOkButton()
{
    if (m_fgPath->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoFgPicture));
        return;
    }
    if (SaveContent(true))
        accept();
}
