#include "CDlgSchedClock.h"

#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "EditorFiles.h"
#include "MediaPath.h"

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

using namespace editorcontrols;

CDlgSchedClock::CDlgSchedClock(QWidget* parent) : CDlgContentBase(parent), m_times(this)
{
    SetupEditor(this, "Digital Clock", "CDlgSchedClock");
    auto* top = new QGridLayout(this);

    m_spinDuration = Spin(this, "1033", 0, 9999);
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

    m_bg = MakeBackgroundGroup(this);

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

    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1061"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setFixedSize(340, 250);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);
    buttons.apply->hide();

    top->addWidget(time, 0, 0);
    top->addWidget(m_bg.box, 1, 0);
    top->addWidget(font, 2, 0);
    top->addWidget(style, 3, 0);
    top->addWidget(m_previewArea, 0, 1, 4, 1, Qt::AlignTop);
    top->addLayout(buttons.row, 4, 0, 1, 2);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] {
        CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, false);
        m_bg.path->clear();
    });
    connect(m_bg.picture, &QRadioButton::clicked, this,
            [this] { CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, true); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] {
        const std::string path = editorfiles::ChooseOpenFile(this, Res(editorrules::kIdsPictureFilter));
        if (!path.empty())
            m_bg.path->setText(QString::fromStdString(path));
    });
}

void CDlgSchedClock::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_spinTop->setValue(item.iDigTopPos);
    m_spinLeft->setValue(item.iDigLeftPos);
    m_spinDuration->setValue(m_values.duration);
    m_chkDate->setChecked(item.bDigClockYMD != 0);
    m_chkTime->setChecked(item.bDigClockTime != 0);
    m_chkWeek->setChecked(item.bDigClockWeek != 0);
    m_bg.path->setText(QString::fromStdString(item.strBgPic));
    (m_values.bgChoice == 0 ? m_bg.color : m_bg.picture)->setChecked(true);
    CDialogHelper().SetupColorPicker(m_bg.picker, ToQColor(item.strBgColor));
    CDialogHelper().SetupColorPicker(m_fgPicker, ToQColor(item.strFgColor));
    FillFontList(m_cboFont, std::string());
    CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, m_values.bgChoice != 0);
    SelectPrefix(m_cboFont, item.strFontName);
    m_times.Show(m_values);
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    m_view = FillWithView<CInternetView>(m_previewArea, "9999");
    FillFontSizes(m_cboSize, editorrules::FontSizes(false), item.strFontSize);
    if (m_values.newContent == 0)
        OnPreview();
}

int CDlgSchedClock::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgSchedClock::done(int result)
{
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
    CDlgContentBase::done(result);
}

void CDlgSchedClock::ReadControls()
{
    ScheduleEntry& item = m_values.item;
    item.iDigTopPos = m_spinTop->value();
    item.iDigLeftPos = m_spinLeft->value();
    m_values.duration = m_spinDuration->value();
    item.bDigClockYMD = m_chkDate->isChecked();
    item.bDigClockTime = m_chkTime->isChecked();
    item.bDigClockWeek = m_chkWeek->isChecked();
    item.strBgPic = m_bg.path->text().toStdString();
    m_values.bgChoice = m_bg.color->isChecked() ? 0 : 1;
}

void CDlgSchedClock::OnPreview()
{
    ReadControls();
    const ScheduleEntry& item = m_values.item;
    ClockContent clock;
    clock.fontName = m_cboFont->currentText().toStdString();
    clock.fontSize = m_cboSize->currentText().toStdString();
    clock.selectBgColor = m_bg.color->isChecked();
    clock.bgPic = item.strBgPic;
    clock.bgColor = ToRgb(m_bg.picker->Color());
    clock.fgColor = ToRgb(m_fgPicker->Color());
    clock.showDate = item.bDigClockYMD != 0;
    clock.showTime = item.bDigClockTime != 0;
    clock.showWeekday = item.bDigClockWeek != 0;
    clock.leftPercent = item.iDigLeftPos;
    clock.topPercent = item.iDigTopPos;
    if (editorrules::WriteClockPage(m_strPagePath, clock, true))
        ++m_pageWrites;
    if (!m_view)
        return;
    m_view->SetUrl(m_strPagePath);
    m_view->SetScrollMode(0);
    m_view->OnInitialUpdate();
}

void CDlgSchedClock::OnOkButton()
{
    ReadControls();
    ScheduleEntry& item = m_values.item;
    item.strBgColor = ToRgb(m_bg.picker->Color());
    item.strFgColor = ToRgb(m_fgPicker->Color());
    item.strFontName = m_cboFont->currentText().toStdString();
    item.strFontSize = m_cboSize->currentText().toStdString();
    m_times.ReadStart(m_values);
    accept();
}
