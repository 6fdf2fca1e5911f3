#include "CDlgDigitalClock.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "EditorFiles.h"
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
    m_strTypeCode = std::string(ContentTypeCode::Clock);
    m_crBgColor = Rgb{0, 0, 0};
    m_crFgColor = Rgb{255, 255, 255};
    m_iDuration = 90;

    SetupEditor(this, "Digital Clock", "CDlgDigitalClock");

    auto* top = new QGridLayout(this);
    m_editName = NameEdit(this);
    m_editDesc = DescEdit(this, "1011");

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
    m_spinLeft = Spin(font, "1009", 1, 99);
    m_spinTop = Spin(font, "1067", 1, 99);
    fl->addWidget(new QLabel(QStringLiteral("Foreground Color"), font), 0, 0);
    fl->addWidget(m_fgPicker, 0, 1, Qt::AlignLeft);
    fl->addWidget(new QLabel(QStringLiteral("Font"), font), 1, 0);
    fl->addWidget(m_cboFont, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Size"), font), 2, 0);
    fl->addWidget(m_cboSize, 2, 1);
    fl->addWidget(new QLabel(QStringLiteral("Left Position%"), font), 3, 0);
    fl->addWidget(m_spinLeft, 3, 1);
    fl->addWidget(new QLabel(QStringLiteral("Top Position%"), font), 4, 0);
    fl->addWidget(m_spinTop, 4, 1);

    auto* style = new QGroupBox(QStringLiteral("Display Style"), this);
    auto* sl = new QHBoxLayout(style);
    m_chkDate = new QCheckBox(QStringLiteral("YMD"), style);
    m_chkDate->setObjectName(QStringLiteral("1047"));
    m_chkTime = new QCheckBox(QStringLiteral("Time"), style);
    m_chkTime->setObjectName(QStringLiteral("1048"));
    m_chkWeek = new QCheckBox(QStringLiteral("Week"), style);
    m_chkWeek->setObjectName(QStringLiteral("1050"));
    sl->addWidget(m_chkDate);
    sl->addWidget(m_chkTime);
    sl->addWidget(m_chkWeek);
    m_spinDuration = Spin(this, "1033", 0, 9999);

    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1061"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setFixedSize(340, 250);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);

    int r = 0;
    top->addWidget(new QLabel(QStringLiteral("Content Name"), this), r, 0);
    top->addWidget(m_editName, r++, 1);
    top->addWidget(new QLabel(QStringLiteral("Description"), this), r, 0);
    top->addWidget(m_editDesc, r++, 1);
    top->addWidget(background.box, r++, 0, 1, 2);
    top->addWidget(font, r++, 0, 1, 2);
    top->addWidget(style, r++, 0, 1, 2);
    auto* duration = new QHBoxLayout;
    duration->addWidget(new QLabel(QStringLiteral("Duration"), this));
    duration->addWidget(m_spinDuration);
    duration->addStretch();
    top->addLayout(duration, r++, 0, 1, 2);
    top->addWidget(m_previewArea, 0, 2, r, 1, Qt::AlignTop);
    top->addLayout(buttons.row, r, 0, 1, 3);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_radioColor, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_radioPicture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
}

CDlgDigitalClock::~CDlgDigitalClock()
{
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
}

void CDlgDigitalClock::SetItem(const ClockContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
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
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_nBgMode = m_radioPicture->isChecked() ? 1 : 0;
        m_strPicture = m_picturePath->text().toStdString();
        m_iLeftPos = m_spinLeft->value();
        m_iTopPos = m_spinTop->value();
        m_iDuration = m_spinDuration->value();
        m_bShowDate = m_chkDate->isChecked();
        m_bShowTime = m_chkTime->isChecked();
        m_bShowWeekday = m_chkWeek->isChecked();
        m_strFontName = m_cboFont->currentText().toStdString();
        m_strFontSize = m_cboSize->currentText().toStdString();
        m_crBgColor = ToRgb(m_bgPicker->Color());
        m_crFgColor = ToRgb(m_fgPicker->Color());
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    (m_nBgMode == 1 ? m_radioPicture : m_radioColor)->setChecked(true);
    m_picturePath->setText(QString::fromStdString(m_strPicture));
    // The stored positions are shown as they are, also below the spins' lower bound of 1.
    m_spinLeft->setMinimum(std::min(1, m_iLeftPos));
    m_spinTop->setMinimum(std::min(1, m_iTopPos));
    m_spinLeft->setValue(m_iLeftPos);
    m_spinTop->setValue(m_iTopPos);
    m_spinDuration->setValue(m_iDuration);
    m_chkDate->setChecked(m_bShowDate);
    m_chkTime->setChecked(m_bShowTime);
    m_chkWeek->setChecked(m_bShowWeekday);
}

void CDlgDigitalClock::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    CDialogHelper().SetupColorPicker(m_bgPicker, ToQColor(m_crBgColor));
    CDialogHelper().SetupColorPicker(m_fgPicker, ToQColor(m_crFgColor));
    editorcontrols::FillFontList(m_cboFont, m_strFontName);
    UpdateData(false);
    editorcontrols::SelectExact(m_cboFont, m_strFontName);
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    m_view = FillWithView<CInternetView>(m_previewArea, "9999");
    editorcontrols::FillFontSizes(m_cboSize, FontSizes(false), std::string());
    editorcontrols::SelectExact(m_cboSize, m_strFontSize);
    CDialogHelper().EnablePair(m_btnBrowse, m_bgPicker, m_nBgMode == 1);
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

void CDlgDigitalClock::OnPictureChoice() { CDialogHelper().EnablePair(m_btnBrowse, m_bgPicker, true); }

void CDlgDigitalClock::OnColorChoice()
{
    CDialogHelper().EnablePair(m_btnBrowse, m_bgPicker, false);
    m_picturePath->clear();
}

void CDlgDigitalClock::OnBrowse()
{
    const std::string path = editorfiles::ChooseOpenFile(this, Res(kIdsPictureFilter));
    if (!path.empty())
        m_picturePath->setText(QString::fromStdString(path));
}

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
    WritePage();
    if (!m_view)
        return;
    m_view->SetUrl(m_strPagePath);
    m_view->SetScrollMode(0);
    m_view->OnInitialUpdate();
}

bool CDlgDigitalClock::SaveContent()
{
    UpdateData(true);
    const Refusal refusal = ClockSaveCheck(m_strContentName);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    WritePage();
    // The save asks before overwriting an existing name.
    return Guarded([this] { CDatabaseHelper().SaveClockContent(Item()); });
}

void CDlgDigitalClock::OnOkButton()
{
    if (SaveContent())
        accept();
}

void CDlgDigitalClock::OnApply() { SaveContent(); }
