/*
 * Edits a TV capture schedule item through a CaptureControls object that holds the device lists,
 * mute and aspect checks, channel tree and live preview. The constructor lays these out with the
 * time group and wires each list and check to the matching CaptureControls call. Initialise starts
 * the capture once from the stored device, input, standard, mute and aspect, and for stored
 * content lists its channels. done stops the capture before the base closes the dialog, and OK
 * copies the controls back into m_values.
 */
#include "CDlgSchedTvCapture.h"

#include "CCapturePreviewWnd.h"
#include "CDialogHelper.h"
#include "CaptureControls.h"
#include "EditorControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace editorcontrols;

CDlgSchedTvCapture::CDlgSchedTvCapture(QWidget* parent) : ItemEditorDialog(parent)
{
    SetupEditor(this, "TV Capture", "CDlgSchedTvCapture");
    m_spinDuration = editorcontrols::Spin(this, "1024", 1, 9999);
    m_capture = new CaptureControls(this);

    auto* top = new QGridLayout(this);
    auto* device = new QGridLayout;
    int row = 0;
    // Each call puts a label in column 0 and the widget in column 1, then advances row, so the
    // mute and aspect row lands below the last pair.
    const auto labelled = [&](const char* label, QWidget* w) {
        device->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        device->addWidget(w, row++, 1);
    };
    labelled("Video Sources", m_capture->sources);
    labelled("Video Inputs", m_capture->inputs);
    labelled("Video Standard", m_capture->standards);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_capture->mute);
    flags->addWidget(m_capture->aspect);
    flags->addStretch();
    device->addLayout(flags, row, 0, 1, 2);

    auto* scan = Button(this, "1151", "Scan TV");
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", scan);
    // With Apply hidden, only OK, Cancel and Scan are usable.
    buttons.apply->hide();
    // Scan keeps its own icon (the leading button is given Preview's).
    CDialogHelper().SetupIconButton(scan, 363);

    top->addWidget(ItemTimeGroup(this, m_times, m_spinDuration), 0, 0);
    top->addLayout(device, 1, 0);
    top->addWidget(m_capture->channels, 2, 0);
    top->addWidget(m_capture->preview, 0, 1, 3, 1);
    top->addLayout(buttons.row, 3, 0, 1, 2);
    // Column 1, the live preview, takes any extra width.
    top->setColumnStretch(1, 1);

    // activated is emitted only for a user's choice, so filling the lists in code does not trigger
    // a source change.
    connect(m_capture->sources, &QComboBox::activated, this, [this] { OnSourceChange(); });
    connect(m_capture->inputs, &QComboBox::activated, this, [this] { m_capture->ApplyInput(); });
    connect(m_capture->standards, &QComboBox::activated, this, [this] { m_capture->ApplyStandard(); });
    connect(m_capture->mute, &QCheckBox::clicked, this, [this] { m_capture->ApplyMute(); });
    connect(m_capture->aspect, &QCheckBox::clicked, this, [this] { m_capture->ApplyAspect(); });
    connect(m_capture->channels, &QTreeWidget::itemClicked, this, [this] { OnChannelClick(); });
    connect(scan, &QPushButton::clicked, this, [this] { OnScan(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgSchedTvCapture::~CDlgSchedTvCapture() = default;

CCapturePreviewWnd* CDlgSchedTvCapture::Preview() const { return m_capture->preview; }

QTreeWidget* CDlgSchedTvCapture::ChannelList() const { return m_capture->channels; }

bool CDlgSchedTvCapture::ChannelTimerRunning() const { return m_capture->ChannelTimerRunning(); }

void CDlgSchedTvCapture::Initialise()
{
    // A repeated call returns here, so the capture is not started a second time.
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_spinDuration->setValue(m_values.duration);
    m_capture->Start(
        {item.strDeviceSource, item.iVideoInput, item.iVideoStand, item.bMute != 0, item.bAspectRatio != 0});
    m_times.Show(m_values);
    // Channels are listed only for stored content, looked up by the item's content name, with the
    // item's channel passed along.
    if (m_values.newContent == 0)
        m_capture->ListStoredChannels(item.strContentName, item.strSelectChannel);
}

void CDlgSchedTvCapture::done(int result)
{
    // The capture is stopped for OK and Cancel alike, before the base class closes the dialog.
    m_capture->Stop();
    CDlgContentBase::done(result);
}

void CDlgSchedTvCapture::OnSourceChange()
{
    m_capture->ChangeSource();
    // The sound can be cut only on a tuner's input.
    m_capture->mute->setEnabled(m_capture->preview->m_bTunerPresent);
}

void CDlgSchedTvCapture::OnScan() { m_capture->Scan(); }

void CDlgSchedTvCapture::OnChannelClick()
{
    // A click does nothing unless a channel is marked.
    if (m_capture->HasMarkedChannel())
        m_capture->TuneMarked();
}

void CDlgSchedTvCapture::OnOkButton()
{
    ScheduleEntry& item = m_values.item;
    const CaptureControls& c = *m_capture;
    m_values.duration = m_spinDuration->value();
    // The check states are stored directly in bMute and bAspectRatio; Initialise reads them back
    // with != 0.
    item.bMute = c.mute->isChecked();
    item.bAspectRatio = c.aspect->isChecked();
    // The start is read before the device choice; both only change m_values, and accept follows.
    m_times.ReadStart(m_values);
    // A list without a selection keeps what the item had: editing on a computer without the item's
    // capture device (or without the content's channels) must not lose its device, input, standard or
    // channel.
    const CaptureControls::Choice chosen =
        c.Chosen({item.strDeviceSource, item.iVideoInput, item.iVideoStand, item.strSelectChannel});
    item.strDeviceSource = chosen.deviceSource;
    item.iVideoInput = chosen.videoInput;
    item.iVideoStand = chosen.videoStandard;
    item.strSelectChannel = chosen.channel;
    accept();
}
