/*
 * Edits a Flash or PowerPoint schedule item. The constructor lays out the file row, the time group
 * and a shared preview panel, and Initialise copies m_values into those controls once. For stored
 * content, Initialise starts a one-second timer; its first tick stops the timer and previews the
 * stored file, while Browse previews a newly chosen file at once. ReadControls copies the controls
 * back into m_values for both Apply and OK; only OK also takes the panel's background colour and
 * accepts.
 */
#include "CDlgSchedFlash.h"

#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "EditorFiles.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

using namespace editorcontrols;

// m_preview is built here with the dialog as its parent, so its picker, aspect check, placeholder
// and presentation area exist when the layout below places them.
CDlgSchedFlash::CDlgSchedFlash(QWidget* parent) : ItemEditorDialog(parent), m_preview(this, "1182")
{
    SetupEditor(this, "Flash", "CDlgSchedFlash");
    auto* top = new QGridLayout(this);

    auto* file = new QGroupBox(QStringLiteral("File"), this);
    auto* fl = new QGridLayout(file);
    m_filePath = PathStatic(file, "1155", 300);
    m_btnBrowse = Button(file, "1156");
    m_btnBrowse->setFixedWidth(32);
    CDialogHelper().SetupIconButton(m_btnBrowse, 146);
    fl->addWidget(m_filePath, 0, 0, 1, 3);
    fl->addWidget(m_btnBrowse, 0, 3);
    fl->addWidget(m_preview.ColourLabel(), 1, 0);
    fl->addWidget(m_preview.Picker(), 1, 1, Qt::AlignLeft);
    fl->addWidget(m_preview.AspectLabel(), 2, 0);
    fl->addWidget(m_preview.AspectCheck(), 2, 1, Qt::AlignLeft);

    m_spinDuration = Spin(this, "1033", 0, 9999);
    QGroupBox* time = ItemTimeGroup(this, m_times, m_spinDuration);

    // The movie and the presentation take the same place.
    m_preview.Placeholder()->setFixedSize(480, 360);
    m_preview.PresentationArea()->setFixedSize(480, 360);

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "1121", "1027");
    // With the button hidden, OnApply runs only when it is called directly.
    buttons.apply->hide();

    top->addWidget(file, 0, 0);
    top->addWidget(time, 1, 0);
    top->setRowStretch(2, 1);
    // The placeholder and the presentation area share one cell spanning three rows; Initialise
    // passes the item kind to ShowPresentationArea to choose between them.
    top->addWidget(m_preview.Placeholder(), 0, 1, 3, 1, Qt::AlignTop);
    top->addWidget(m_preview.PresentationArea(), 0, 1, 3, 1, Qt::AlignTop);
    top->addLayout(buttons.row, 3, 0, 1, 2);

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgSchedFlash::Initialise()
{
    // A second call returns here, so it neither overwrites edits nor starts a second timer.
    if (m_initialised)
        return;
    m_initialised = true;
    const bool powerPoint = m_values.powerPoint != 0;
    if (powerPoint)
        setWindowTitle(QStringLiteral("Power point"));
    const ScheduleEntry& item = m_values.item;
    m_filePath->setText(QString::fromStdString(item.strWebSite));
    m_spinDuration->setValue(m_values.duration);
    m_times.Show(m_values);
    m_preview.Setup(powerPoint, item.strBgColor, item.bAspectRatio != 0);
    m_preview.ShowPresentationArea(powerPoint);
    // Only stored content (newContent == 0) is previewed automatically; a new item is previewed
    // only after Browse.
    if (m_values.newContent == 0)
        m_timerId = startTimer(1000);
}


void CDlgSchedFlash::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        OnTimer();
    // The base class still receives every timer event, including the preview timer's.
    CDlgContentBase::timerEvent(event);
}

void CDlgSchedFlash::OnTimer()
{
    // The timer is killed and zeroed first, so the preview runs once; an event already queued then
    // fails the id check in timerEvent. A direct call with no timer running still previews.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_preview.PreviewStored(m_values.item.strWebSite);
}

void CDlgSchedFlash::OnBrowse()
{
    const bool powerPoint = m_values.powerPoint != 0;
    const std::string path = editorfiles::ChooseStoredFile(
        this, Res(powerPoint ? editorrules::kIdsPowerPointFilter : editorrules::kIdsFlashFilter));
    // An empty result from the chooser leaves the path and the preview as they were.
    if (path.empty())
        return;
    m_filePath->setText(QString::fromStdString(path));
    m_preview.PreviewChosen(path);
}

void CDlgSchedFlash::ReadControls()
{
    ScheduleEntry& item = m_values.item;
    item.strWebSite = m_filePath->text().toStdString();
    // Stored as 1 or 0, the form Initialise tests with != 0.
    item.bAspectRatio = m_preview.KeepAspect() ? 1 : 0;
    m_values.duration = m_spinDuration->value();
    m_times.ReadStart(m_values);
}

void CDlgSchedFlash::OnApply() { ReadControls(); }

void CDlgSchedFlash::OnOkButton()
{
    ReadControls();
    // The background is taken only on OK, so Apply leaves the stored colour unchanged.
    m_values.item.strBgColor = m_preview.Background();
    accept();
}
