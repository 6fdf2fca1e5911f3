/*
 * Edits a video or DVD item through the shared video-editor base. SetValues copies the item's file
 * and its three flags into the base's members, and Initialise hands them to the controls with
 * ExchangeMedia(false), shows the times and starts the media. It runs once, from exec. OK calls
 * ExchangeMedia(true) before copying the members back into the values and reading the start. The
 * window's Apply button is hidden, so OK is the only way the edit is kept.
 */
#include "CDlgSchedVideo.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

CDlgSchedVideo::CDlgSchedVideo(QWidget* parent) : ItemEditorDialog(parent)
{
    setObjectName(QStringLiteral("CDlgSchedVideo"));
    MakeMediaControls();
    setTabOrder(m_times.Start(), m_spinDuration);
    auto* top = new QGridLayout(this);
    top->addWidget(ItemTimeGroup(this, m_times, m_spinDuration), 0, 0, 1, 3);
    LayOutMedia(top, 1, 3, DurationPlace::Elsewhere);
    m_btnApply->hide();
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOkButton(); });
}

void CDlgSchedVideo::SetValues(const ZoneItemEditorValues& values)
{
    // This hides the template's SetValues rather than overriding it, and
    // DialogZoneItemEditor<CDlgSchedVideo> calls it on the concrete type, so the base's members
    // are filled before exec.
    m_values = values;
    m_bNewContent = values.newContent;
    m_strTypeCode = values.typeCode;
    m_iDuration = values.duration;
    m_strVideoFile = values.item.strVideoFile;
    m_bAutoCycle = values.item.bAutoCycle;
    m_bMute = values.item.bMute;
    m_bAspectRatio = values.item.bAspectRatio;
}

void CDlgSchedVideo::Initialise()
{
    // The guard keeps a second exec from exchanging into the controls again or restarting the
    // media.
    if (m_initialised)
        return;
    m_initialised = true;
    ExchangeMedia(false);
    m_times.Show(m_values);
    StartMedia();
}


void CDlgSchedVideo::OnOkButton()
{
    ExchangeMedia(true);
    m_values.duration = m_iDuration;
    m_values.item.strVideoFile = m_strVideoFile;
    m_values.item.bAutoCycle = m_bAutoCycle;
    m_values.item.bMute = m_bMute;
    m_values.item.bAspectRatio = m_bAspectRatio;
    // Only the start goes back; StoreZoneItemEditor later sets the end to start + duration.
    m_times.ReadStart(m_values);
    accept();
}
