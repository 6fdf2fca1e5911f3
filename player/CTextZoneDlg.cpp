#include "CTextZoneDlg.h"

#include "FirstFrame.h"

CTextZoneDlg::CTextZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow,
                           std::function<void(int)> overlayDone)
    : CZoneDlg(settings, playerWindow), m_overlayDone(std::move(overlayDone))
{
    m_overlayTimer.setSingleShot(true);
    // A coarse timer may end up to a twentieth early; the overlay stays its whole display time.
    m_overlayTimer.setTimerType(Qt::PreciseTimer);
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
    CBannerPreviewWnd& b = m_banner;
    b.m_pVideoOwner = this;
    b.m_nWidth = ZoneWidth();
    b.m_nHeight = ZoneHeight();
    b.m_strText = s.text;
    b.m_nStatic = s.stay;
    b.m_nSpeed = s.scrollSpeed;
    b.m_nFade = s.behaviour;
    b.m_nY = s.topPos;
    b.m_nX = s.leftPos;
    // The records hold colours as 0x00BBGGRR.
    b.m_nTextRed = int32_t(s.textColor & 0xFF);
    b.m_nTextGreen = int32_t((s.textColor >> 8) & 0xFF);
    b.m_nTextBlue = int32_t((s.textColor >> 16) & 0xFF);
    b.m_nTextAlpha = 255;
    b.m_nBackRed = int32_t(s.textBgColor & 0xFF);
    b.m_nBackGreen = int32_t((s.textBgColor >> 8) & 0xFF);
    b.m_nBackBlue = int32_t((s.textBgColor >> 16) & 0xFF);
    b.m_nBackAlpha = 255;
    b.m_nDirection = s.direction;
    b.m_strFontName = s.fontFace;
    b.m_nFontSize = s.fontSize;
    b.m_nFontStyle = FontStyle(s.bold, s.italic, s.underline);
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

bool CTextZoneDlg::ContentPainted() const { return firstframe::Ready(m_banner.Graph()); }
