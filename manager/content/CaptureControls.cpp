/*
 * Builds and drives the capture controls of the TV capture editor. The constructor creates the
 * source, input and standard lists, the channel tree, the preview window and the mute and aspect
 * boxes, all parented to the dialog. Start puts the stored settings into the controls and starts
 * the preview. ListStoredChannels fills the channel list from the database, marks the stored
 * channel, then starts a single-shot timer that applies the input and tunes the marked row. Change
 * handlers reopen the device and then reapply the standard. Chosen reads back the choice, falling
 * back to the stored values; Stop ends the timer and the preview.
 */
#include "CaptureControls.h"

#include "CCapturePreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDlgTvCapture.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "Prompt.h"
#include "ResourceIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimerEvent>
#include <QTreeWidget>

#include <cstdlib>
#include <utility>

namespace {
constexpr int kChannelTimerPeriod_ms = 500;
constexpr int kChannelIcon = 362;
} // namespace

// The object is owned by the dialog, like every widget it creates; the caller lays them out.
CaptureControls::CaptureControls(QWidget* dialog) : QObject(dialog)
{
    sources = new QComboBox(dialog);
    sources->setObjectName(QStringLiteral("1031"));
    inputs = new QComboBox(dialog);
    inputs->setObjectName(QStringLiteral("1032"));
    standards = new QComboBox(dialog);
    standards->setObjectName(QStringLiteral("1033"));
    channels = new QTreeWidget(dialog);
    channels->setObjectName(QStringLiteral("1069"));
    CDlgTvCapture::SetupChannelList(channels);
    preview = new CCapturePreviewWnd(dialog);
    preview->setObjectName(QStringLiteral("1054"));
    preview->setMinimumSize(320, 240);
    mute = new QCheckBox(QStringLiteral("Mute"), dialog);
    mute->setObjectName(QStringLiteral("1057"));
    aspect = new QCheckBox(QStringLiteral("Aspect Ratio"), dialog);
    aspect->setObjectName(QStringLiteral("1058"));
}

void CaptureControls::Start(const Settings& s)
{
    aspect->setChecked(s.keepAspect);
    mute->setChecked(s.mute);
    preview->m_bKeepAspect = s.keepAspect ? 1 : 0;
    preview->SetAudioOff(s.mute);
    // The preview tunes with the configured country, the one the row stores and the player uses.
    preview->m_nCountryCode = CDlgTvCapture::ConfiguredCountryCode();
    // The sorting and count checks below work on what the preview left in both lists.
    preview->StartPreview(sources, inputs, s.deviceSource, s.videoInput);
    sources->model()->sort(0); // the source list is sorted
    // After sorting, no source is selected unless the stored name matches below.
    sources->setCurrentIndex(-1);
    CDlgTvCapture::FillVideoStandards(standards);
    // An out-of-range stored standard, for example 25 of 20, selects none.
    standards->setCurrentIndex(s.videoStandard >= 0 && s.videoStandard < standards->count() ? s.videoStandard : -1);
    // The stored standard reaches the preview only when the device offers inputs.
    if (inputs->count() > 0) {
        inputs->setCurrentIndex(s.videoInput >= 0 && s.videoInput < inputs->count() ? s.videoInput : -1);
        preview->SetVideoStandard(s.videoStandard);
    }
    if (!s.deviceSource.empty()) {
        // The stored name matches the first entry that begins with it.
        const int at = sources->findText(QString::fromStdString(s.deviceSource), Qt::MatchStartsWith);
        if (at >= 0)
            sources->setCurrentIndex(at);
    }
}

void CaptureControls::ListStoredChannels(const std::string& contentName, const std::string& channel)
{
    try {
        for (const ChannelEntry& c : CDatabaseHelper().LoadChannelList(contentName))
            channels->addTopLevelItem(
                new QTreeWidgetItem(QStringList{QString::fromStdString(c.number), QString::fromStdString(c.name)}));
    } catch (const ado::Error& e) {
        // After an error the list keeps any rows already added, and marking and the timer still go
        // ahead.
        DataContext::Current().prompt->Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
    }
    DecorateRows();
    // A stored channel that the list lacks marks no row, so that OK keeps it.
    int marked = channel.empty() ? 0 : -1;
    for (int i = 0; i < channels->topLevelItemCount(); ++i)
        if (channels->topLevelItem(i)->text(0).toStdString() == channel) {
            marked = i;
            break;
        }
    channels->setFocus();
    MarkRow(marked);
    // The timer fires once: timerEvent kills it on its first tick.
    m_channelTimer = startTimer(kChannelTimerPeriod_ms);
}

void CaptureControls::DecorateRows()
{
    const QIcon icon = ResourceIcon(kChannelIcon);
    for (int i = 0; i < channels->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = channels->topLevelItem(i);
        row->setIcon(0, icon);
        for (int column = 0; column < 2; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void CaptureControls::MarkRow(int index)
{
    // An index out of range, -1 included, gives no row and marks nothing.
    QTreeWidgetItem* row = channels->topLevelItem(index);
    if (!row)
        return;
    channels->setCurrentItem(row);
    row->setSelected(true);
}

CaptureControls::Choice CaptureControls::Chosen(const Choice& stored) const
{
    Choice c;
    // With no source selected, the stored source is kept.
    c.deviceSource = sources->currentIndex() >= 0 ? sources->currentText().toStdString() : stored.deviceSource;
    c.videoInput = editorrules::KeptListIndex(inputs->currentIndex(), stored.videoInput);
    c.videoStandard = editorrules::KeptListIndex(standards->currentIndex(), stored.videoStandard);
    // A marked row always wins. With none marked, a stored "12" is kept, while an empty stored
    // channel becomes "0".
    c.channel = HasMarkedChannel() || stored.channel.empty() ? MarkedChannel() : stored.channel;
    return c;
}

bool CaptureControls::HasMarkedChannel() const { return !channels->selectedItems().isEmpty(); }

std::string CaptureControls::MarkedChannel() const
{
    const QList<QTreeWidgetItem*> rows = channels->selectedItems();
    return rows.isEmpty() ? std::string("0") : rows.front()->text(0).toStdString();
}

void CaptureControls::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_channelTimer) {
        // Resetting the id to 0 tells Stop that no timer is left to kill.
        killTimer(std::exchange(m_channelTimer, 0));
        ApplyInput();
        if (HasMarkedChannel())
            TuneMarked();
    }
    QObject::timerEvent(event);
}

void CaptureControls::Stop()
{
    // An id of 0 means the timer has already fired or was never started.
    if (m_channelTimer)
        killTimer(std::exchange(m_channelTimer, 0));
    preview->TearDown(); // the device is free again once the editor ends
}

void CaptureControls::ChangeSource()
{
    const std::string source = sources->currentText().toStdString();
    channels->clear();
    inputs->clear();
    // The device is opened with input index -1; the input list then points at its first entry.
    preview->SelectDevice(source, inputs, -1);
    if (inputs->count() > 0)
        inputs->setCurrentIndex(0);
    ApplyStandard();
    // What the preview found decides, whatever the inputs list held before.
    if (preview->m_bTunerPresent)
        preview->ScanChannels(channels);
    DecorateRows();
}

void CaptureControls::ApplyInput()
{
    if (inputs->currentIndex() < 0)
        return;
    preview->SelectDevice(sources->currentText().toStdString(), inputs, inputs->currentIndex());
    ApplyStandard(); // the device opens afresh: the picture keeps the chosen standard
}

void CaptureControls::ApplyStandard()
{
    // With no standard selected, the preview keeps the one it has.
    if (standards->currentIndex() >= 0)
        preview->SetVideoStandard(standards->currentIndex());
}

void CaptureControls::ApplyAspect()
{
    preview->m_bKeepAspect = aspect->isChecked() ? 1 : 0;
    // Changing the aspect reopens the device with input index -1, so the standard is set again
    // afterwards.
    preview->SelectDevice(sources->currentText().toStdString(), inputs, -1);
    ApplyStandard();
}

void CaptureControls::ApplyMute() { preview->SetAudioOff(mute->isChecked()); }

void CaptureControls::Scan()
{
    channels->clear();
    preview->ScanChannels(channels);
    DecorateRows();
}

// atoi turns the row's number text into the channel; text that is not a number gives 0, as does
// "0" when nothing is marked.
void CaptureControls::TuneMarked() { preview->SetChannel(std::atoi(MarkedChannel().c_str())); }
