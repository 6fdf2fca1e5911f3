#include "CTextZoneDlg.h"

CTextZoneDlg::CTextZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow, std::function<void(int)> overlayDone)
    : CZoneDlg(settings, playerWindow), m_overlayDone(std::move(overlayDone))
{
    m_overlayTimer.setSingleShot(true);
    connect(&m_overlayTimer, &QTimer::timeout, this, &CTextZoneDlg::OnTimer);
}

CTextZoneDlg::~CTextZoneDlg() { m_banner.CloseGraph(); }

int32_t CTextZoneDlg::FontStyle(int32_t bold, int32_t italic, int32_t underline)
{
    if (underline)
        return 4;
    return (bold ? 1 : 0) | (italic ? 2 : 0);
}

bool CTextZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    if (m_settings.overlay)
        m_overlayTimer.start(std::max(0, m_settings.displayTime_s) * 1000);
    const ZoneItemSettings& s = m_settings;
    m_banner.owner = this;
    m_banner.width = ZoneWidth();
    m_banner.height = ZoneHeight();
    m_banner.text = s.text;
    m_banner.staticText = s.stay;
    m_banner.speed = s.scrollSpeed;
    m_banner.fadeMode = s.behaviour;
    m_banner.y = s.topPos;
    m_banner.x = s.leftPos;
    auto rgb = [](uint32_t c, int32_t out[4]) {
        out[0] = int32_t(c & 0xFF);
        out[1] = int32_t((c >> 8) & 0xFF);
        out[2] = int32_t((c >> 16) & 0xFF);
        out[3] = 255;
    };
    rgb(s.textColor, m_banner.textColor);
    rgb(s.textBgColor, m_banner.backColor);
    m_banner.direction = s.direction;
    m_banner.fontName = s.fontFace;
    m_banner.fontSize = s.fontSize;
    m_banner.fontStyle = FontStyle(s.bold, s.italic, s.underline);
    m_banner.OpenImage(s.textBgPicture);
    m_banner.Run();
    return true;
}

void CTextZoneDlg::AfterShow()
{
    // An overlay text is on top whatever its record's topmost flag says (an ad-hoc text carries 0):
    // under the zones it could not be seen.
    if (IsOverlay())
        KeepOverlaysOnTop();
}

void CTextZoneDlg::OnTimer()
{
    m_overlayTimer.stop();
    if (m_overlayDone)
        m_overlayDone(m_settings.zone);
}
