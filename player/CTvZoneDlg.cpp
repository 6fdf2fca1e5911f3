/*
 * Shows a capture device's live picture in a preview child that fills the zone window and follows
 * its size. Initialisation stacks the preview, sets aspect, country and channel, then starts
 * capture, and the zone comes in once the capture graph's first frame is ready.
 */
#include "CTvZoneDlg.h"

#include "FirstFrame.h"

CTvZoneDlg::CTvZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : CZoneDlg(settings, playerWindow), m_capture(new sorvik::CCapturePreviewWnd(this))
{
    m_capture->setGeometry(rect());
}

CTvZoneDlg::~CTvZoneDlg() { m_capture->StopCapture(); }

bool CTvZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_capture->setGeometry(rect());
    m_capture->show();
    if (m_settings.topMost)
        m_capture->raise();
    else
        m_capture->lower();
    m_capture->keepAspect = m_settings.tvKeepAspect;
    // The record's country chooses the channel table; 0 keeps the capture window's own country.
    if (m_settings.countryCode > 0)
        m_capture->countryCode = m_settings.countryCode;
    m_capture->channel = m_settings.channel;
    // Mute, video standard and channel are applied only once capture has started; a zero standard
    // keeps the device's own.
    if (m_capture->StartCapture(m_settings.captureDevice, "", -1, m_settings.videoInput)) {
        m_capture->SetAudioMute(m_settings.tvMute != 0);
        if (m_settings.videoStandard != 0)
            m_capture->SetVideoStandard(m_settings.videoStandard);
        m_capture->SetChannel(m_settings.channel);
    }
    // False when no capture graph could be built, so the window stays empty in its zone.
    return m_capture->HasGraph();
}

void CTvZoneDlg::resizeEvent(QResizeEvent*) { m_capture->setGeometry(rect()); }

bool CTvZoneDlg::ContentPainted() const { return firstframe::Ready(m_capture->Graph()); }
