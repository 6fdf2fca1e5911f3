#include "CDlgSchedImage.h"

#include "CDialogHelper.h"
#include "CDlgImage.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "MediaPath.h"
#include "Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

namespace {
constexpr unsigned kIdsNoBgPicture = 61637; // "Please input background image file!"
constexpr unsigned kIdsPictureFilter = 61452;

QLabel* PathStatic(const char* id, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(id));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(260);
    return l;
}
} // namespace

CDlgSchedImage::CDlgSchedImage(QWidget* parent) : CDlgContentBase(parent), m_times(this)
{
    setWindowTitle(QStringLiteral("Image"));
    setObjectName(QStringLiteral("CDlgSchedImage"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* top = new QGridLayout(this);
    m_spinDuration = DurationSpin(this, "1024", 1, 9999);
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), this);
    m_chkRepeat->setObjectName(QStringLiteral("1025"));
    m_chkRepeat->hide();
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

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

    auto* effect = new QGroupBox(QStringLiteral("Effect"), this);
    auto* el = new QGridLayout(effect);
    m_cboEffect = new QComboBox(effect);
    m_cboEffect->setObjectName(QStringLiteral("1020"));
    el->addWidget(new QLabel(QStringLiteral("Effect"), effect), 0, 0);
    el->addWidget(m_cboEffect, 0, 1, 1, 3);
    const char* labelIds[4] = {"1096", "1097", "1094", "1095"};
    const char* listIds[4] = {"1030", "1031", "1033", "1032"};
    for (int i = 0; i < 4; ++i) {
        m_label[i] = new QLabel(effect);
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

    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("1051"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("1027"));
    apply->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    CDialogHelper().SetImageEditorButtons(ok, cancel, apply, m_btnFgBrowse, m_btnBgBrowse, m_picker, preview,
                                          QColor(m_crBgColor.red, m_crBgColor.green, m_crBgColor.blue));

    top->addWidget(time, 0, 0);
    top->addWidget(fg, 1, 0);
    top->addWidget(bg, 2, 0);
    top->addWidget(effect, 3, 0);
    top->addWidget(m_previewArea, 0, 1, 4, 1);
    top->addLayout(buttons, 4, 0, 1, 2);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnFgBrowse, &QPushButton::clicked, this, [this] { OnBrowseFgPicture(); });
    connect(m_btnBgBrowse, &QPushButton::clicked, this, [this] { OnBrowseBgPicture(); });
    connect(m_radioPicture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    connect(m_radioColor, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_cboEffect, &QComboBox::activated, this, [this](int) { OnEffectChange(); });
    connect(m_picker, &ColorPickerButton::ColorChanged, this, [this](const QColor&) {
        if (m_ready)
            WritePreviewPage();
    });
}

CDlgSchedImage::~CDlgSchedImage()
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

void CDlgSchedImage::SetValues(const ZoneItemEditorValues& values)
{
    m_values = values;
    m_crBgColor = values.item.strBgColor;
}

void CDlgSchedImage::UpdateData(bool save)
{
    // The members follow the lists 1030, 1031 and 1032 (first, second, direction).
    ScheduleEntry& item = m_values.item;
    int* params[3] = {&item.iImageEffect1, &item.iImageEffect2, &item.iImageEffect3};
    QComboBox* lists[3] = {m_param[0], m_param[1], m_param[3]};
    if (save) {
        m_values.duration = m_spinDuration->value();
        item.iImageEffect = m_cboEffect->currentIndex();
        m_values.bgChoice = m_radioPicture->isChecked() ? 0 : (m_radioColor->isChecked() ? 1 : -1);
        for (int i = 0; i < 3; ++i)
            *params[i] = lists[i]->currentIndex();
        return;
    }
    m_spinDuration->setValue(m_values.duration);
    m_cboEffect->setCurrentIndex(item.iImageEffect < m_cboEffect->count() ? item.iImageEffect : -1);
    if (m_values.bgChoice == 0)
        m_radioPicture->setChecked(true);
    else if (m_values.bgChoice == 1)
        m_radioColor->setChecked(true);
    for (int i = 0; i < 3; ++i)
        lists[i]->setCurrentIndex(*params[i] < lists[i]->count() ? *params[i] : -1);
}

void CDlgSchedImage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_picker->SetColor(QColor(item.strBgColor.red, item.strBgColor.green, item.strBgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    QFile::remove(QString::fromStdString(m_strPreviewPage));
    // The view fills the preview area, takes no input and starts empty; the picture shows on Preview.
    m_pPreview = editorcontrols::FillWithView<CInternetView>(m_previewArea, "9999");
    CDialogHelper().FillEffectCombo(m_cboEffect);
    CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, m_values.bgChoice == 0);
    m_times.Show(m_values);
    m_fgPath->setText(QString::fromStdString(item.strFgPic));
    m_bgPath->setText(QString::fromStdString(item.strBgPic));
    UpdateData(false);
    const ScheduleEntry stored = m_values.item;
    OnEffectChange();
    m_values.item = stored;
    UpdateData(false); // the stored parameters in the refilled lists
    WritePreviewPage();
    m_ready = true;
}

int CDlgSchedImage::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgSchedImage::done(int result)
{
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
    CDlgContentBase::done(result);
}

void CDlgSchedImage::OnEffectChange() { ApplyImageEffectControls(m_cboEffect, m_label, m_param); }

void CDlgSchedImage::OnColorChoice()
{
    CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, false);
    m_bgPath->clear();
}

void CDlgSchedImage::OnPictureChoice() { CDialogHelper().EnablePair(m_btnBgBrowse, m_picker, true); }

void CDlgSchedImage::OnBrowseBgPicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (path.empty())
        return;
    m_bgPath->setText(QString::fromStdString(path));
    WritePreviewPage();
}

void CDlgSchedImage::OnBrowseFgPicture()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (path.empty())
        return;
    m_fgPath->setText(QString::fromStdString(path));
    WritePreviewPage();
}

void CDlgSchedImage::WritePreviewPage()
{
    UpdateData(true);
    CDialogHelper().WriteImagePreviewPage(m_strPreviewPage, m_bgPath, m_fgPath, m_radioColor, m_picker, m_cboEffect,
                                          m_param[0], m_param[1], m_param[3], m_param[2]);
    ++m_pageWrites;
}

void CDlgSchedImage::OnPreview()
{
    WritePreviewPage();
    if (!m_pPreview)
        return;
    m_pPreview->SetUrl(m_strPreviewPage);
    m_pPreview->SetScrollMode(0);
    m_pPreview->OnInitialUpdate();
}

void CDlgSchedImage::OnOkButton()
{
    UpdateData(true);
    if (m_values.bgChoice == 0 && m_bgPath->text().isEmpty()) {
        Ask().Notice(Res(kIdsNoBgPicture));
        return;
    }
    ScheduleEntry& item = m_values.item;
    const QColor c = m_picker->Color();
    item.strBgColor = Rgb{c.red(), c.green(), c.blue()};
    item.iDelay = m_param[2]->isVisibleTo(this) ? std::atoi(m_param[2]->currentText().toStdString().c_str()) : 0;
    item.strBgPic = m_bgPath->text().toStdString();
    item.strFgPic = m_fgPath->text().toStdString();
    m_times.ReadStart(m_values);
    accept();
}
