#include "CVideoZoneDlg.h"

#include "FirstFrame.h"

#include <algorithm>
#include <cctype>

CVideoZoneDlg::CVideoZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : CZoneDlg(settings, playerWindow), m_media(new sorvik::CMediaPreviewWnd(this))
{
    m_media->setGeometry(rect());
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &CVideoZoneDlg::OnTimer);
}

bool CVideoZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_media->setGeometry(rect());
    m_media->show();
    if (m_settings.topMost)
        m_media->raise();
    else
        m_media->lower();
    m_media->keepAspect = m_settings.keepAspect;
    const std::string& path = m_settings.videoPath;
    if (m_settings.network) {
        m_media->reconnectEnabled = m_settings.reconnect;
        m_media->reconnectInterval_s = m_settings.reconnectInterval_s;
        m_media->OpenNetworkSource(path, m_settings.networkPort);
    } else {
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "pptx") == 0)
            m_media->OpenPresentation(path);
        else
            m_media->OpenFile(path);
    }
    m_media->SetVolume(m_settings.mute ? -10000 : 0);
    m_media->Run();
    if (!m_settings.network)
        m_poll.start();
    return true;
}

void CVideoZoneDlg::AfterShow()
{
    if (m_settings.topMost) {
        raise();
        m_media->lower();
        KeepOverlaysOnTop();
    }
}

void CVideoZoneDlg::OnTimer()
{
    if (!m_media->HasGraph())
        return; // a presentation plays in its own graph; a file that failed shows nothing
    media::LONGLONG current = 0, stop = 0;
    m_media->GetPositions(&current, &stop);
    if (current < stop)
        return;
    // The clip has ended: back to its start, and on again when the item cycles.
    media::OAFilterState state = 0;
    if (com::SUCCEEDED(m_media->GetState(&state)))
        m_media->Pause();
    m_media->SetPosition(0);
    if (m_settings.autoCycle)
        m_media->Run();
}

void CVideoZoneDlg::resizeEvent(QResizeEvent*) { m_media->setGeometry(rect()); }

bool CVideoZoneDlg::ContentPainted() const
{
    // A presentation plays in a graph of its own; a file or presentation that cannot be shown never
    // comes in (ContentFailed).
    if (m_media->CannotShow())
        return false;
    if (m_media->HasPresentationGraph())
        return firstframe::Ready(m_media->PresentationGraph());
    return firstframe::Ready(m_media->Graph());
}
