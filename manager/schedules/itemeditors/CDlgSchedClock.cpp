/*
 * Edits a digital clock item and previews it as a page. Initialise loads the controls once, sets
 * the path of temp.htm in the base folder and places an internet view in the preview area; for an
 * existing item it previews at once. Each preview reads the controls, writes the clock page from
 * them and shows it. OK stores colours, font and start parts and closes, and closing by any route
 * deletes the page file.
 */
#include "CDlgSchedClock.h"

#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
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

CDlgSchedClock::CDlgSchedClock(QWidget* parent) : ItemEditorDialog(parent)
{
    SetupEditor(this, "Digital Clock", "CDlgSchedClock");
    auto* top = new QGridLayout(this);

    m_spinDuration = Spin(this, "1033", 0, 9999);
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

    m_bg = MakeBackgroundGroup(this);

    m_clock = MakeClockGroups(this);

    auto* preview = Button(this, "1051", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);
    buttons.apply->hide();

    top->addWidget(time, 0, 0);
    top->addWidget(m_bg.box, 1, 0);
    top->addWidget(m_clock.font, 2, 0);
    top->addWidget(m_clock.style, 3, 0);
    top->addWidget(m_clock.previewArea, 0, 1, 4, 1, Qt::AlignTop);
    top->addLayout(buttons.row, 4, 0, 1, 2);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Unlike the banner editors, these pass PickerFollows::Yes to the shared choice handlers.
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { ShowColorChoice(m_bg, PickerFollows::Yes); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { ShowPictureChoice(m_bg, PickerFollows::Yes); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { BrowsePicture(this, m_bg.path); });
}

void CDlgSchedClock::Initialise()
{
    // The guard stops a second call from replacing the view or rewriting controls the operator has
    // changed.
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_clock.top->setValue(item.iDigTopPos);
    m_clock.left->setValue(item.iDigLeftPos);
    m_spinDuration->setValue(m_values.duration);
    m_clock.date->setChecked(item.bDigClockYMD != 0);
    m_clock.time->setChecked(item.bDigClockTime != 0);
    m_clock.week->setChecked(item.bDigClockWeek != 0);
    m_bg.path->setText(QString::fromStdString(item.strBgPic));
    (m_values.bgChoice == 0 ? m_bg.color : m_bg.picture)->setChecked(true);
    CDialogHelper().SetupColorPicker(m_bg.picker, ToQColor(item.strBgColor));
    CDialogHelper().SetupColorPicker(m_clock.fgPicker, ToQColor(item.strFgColor));
    FillFontList(m_clock.face, item.strFontName);
    // The helper receives true for a picture background, meaning any nonzero bgChoice.
    CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, m_values.bgChoice != 0);
    SelectPrefix(m_clock.face, item.strFontName);
    m_times.Show(m_values);
    // The path is set here, not in the constructor. A dialog closed before Initialise has an empty
    // path, and done removes nothing.
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    // The view exists only from here on, and OnPreview needs it and the page path, so Initialise
    // must run before any preview.
    m_view = FillWithView<CInternetView>(m_clock.previewArea, "9999");
    FillFontSizes(m_clock.size, editorrules::FontSizes(false), item.strFontSize);
    // Only an existing item (newContent 0) is previewed on opening; a new one waits for Preview.
    if (m_values.newContent == 0)
        OnPreview();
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
    item.iDigTopPos = m_clock.top->value();
    item.iDigLeftPos = m_clock.left->value();
    m_values.duration = m_spinDuration->value();
    item.bDigClockYMD = m_clock.date->isChecked();
    item.bDigClockTime = m_clock.time->isChecked();
    item.bDigClockWeek = m_clock.week->isChecked();
    item.strBgPic = m_bg.path->text().toStdString();
    // The choice is read from the colour radio here: if neither radio is checked, this gives 1,
    // where the banner editors give 0.
    m_values.bgChoice = m_bg.color->isChecked() ? 0 : 1;
}

void CDlgSchedClock::OnPreview()
{
    ReadControls();
    const ScheduleEntry& item = m_values.item;
    ClockContent clock;
    clock.fontName = m_clock.face->currentText().toStdString();
    clock.fontSize = m_clock.size->currentText().toStdString();
    // Colours, font and size come straight from the controls, so the preview shows unsaved choices
    // without changing the item's stored colours.
    clock.selectBgColor = m_bg.color->isChecked();
    clock.bgPic = item.strBgPic;
    clock.bgColor = ToRgb(m_bg.picker->Color());
    clock.fgColor = ToRgb(m_clock.fgPicker->Color());
    clock.showDate = item.bDigClockYMD != 0;
    clock.showTime = item.bDigClockTime != 0;
    clock.showWeekday = item.bDigClockWeek != 0;
    clock.leftPercent = item.iDigLeftPos;
    clock.topPercent = item.iDigTopPos;
    // m_pageWrites counts only successful writes. The view is still told to show the page when the
    // write fails.
    if (editorrules::WriteClockPage(m_strPagePath, clock, true))
        ++m_pageWrites;
    ShowPreviewPage(m_view, m_strPagePath);
}

void CDlgSchedClock::OnOkButton()
{
    ReadControls();
    ScheduleEntry& item = m_values.item;
    // Colours, font and size are stored only here on OK. A preview alone leaves the item's values
    // as they were.
    item.strBgColor = ToRgb(m_bg.picker->Color());
    item.strFgColor = ToRgb(m_clock.fgPicker->Color());
    item.strFontName = m_clock.face->currentText().toStdString();
    item.strFontSize = m_clock.size->currentText().toStdString();
    m_times.ReadStart(m_values);
    accept();
}
