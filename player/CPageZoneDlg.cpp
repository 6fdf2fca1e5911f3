/*
 * Turns zone settings into a generated page file and shows it in a web view that covers the zone.
 * OnInitDialog and Refresh both run Build and then Navigate: Build takes the next file name from
 * m_pages and has the subclass write the page there, and Navigate loads m_pages.Current() after
 * telling the paint watch what to wait for. ContentPainted counts the zone as drawn once the watch
 * says so. The image and clock zones supply the page, its colour and any ready script.
 */
#include "CPageZoneDlg.h"

#include "CHtmlPageBuilder.h"
#include "CTestHtmlView.h"
#include "PageAddress.h"
#include "PageScroll.h"
#include "WebPaintWatch.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPageZone, "sorvik.page", QtInfoMsg)

CPageZoneDlg::CPageZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow, const QString& tempFolder,
                           const QString& filePrefix)
    : CZoneDlg(settings, playerWindow), m_pages(tempFolder, filePrefix, settings.zone)
{}

void CPageZoneDlg::PlaceView()
{
    if (!m_view)
        return;
    m_view->setGeometry(-1, -1, width() + 1, height() + 1);
    // Kept at the bottom of the zone's children, so anything else in the zone is drawn over the
    // page.
    m_view->lower();
    m_view->show();
}

bool CPageZoneDlg::Build()
{
    const QString path = m_pages.Next();
    if (!BuildPage(path.toStdString())) {
        qCWarning(lcPageZone) << "page" << path << "could not be written";
        return false;
    }
    return true;
}

void CPageZoneDlg::Navigate()
{
    // Never white under the page while it loads: the page's own colour.
    const uint32_t c = PageColour();
    // PageColour holds 0x00BBGGRR: for example, 0x00336699 gives red 0x99, green 0x66 and blue
    // 0x33.
    m_view->page()->setBackgroundColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    const std::string path = m_pages.Current().toStdString();
    // The watch learns the page's address and ready script before SetUrl starts the load.
    m_watch->Expect(pageaddress::ToUrl(path), ReadyScript());
    m_view->SetUrl(path);
    m_view->SetScrollMode(kScrollNone);
    m_view->OnInitialUpdate();
}

bool CPageZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = TakeWebView();
    m_watch = WatchPaint(m_view);
    PlaceView();
    // Build must come before Navigate: Navigate loads m_pages.Current(), which Build has just
    // moved on with Next().
    Build();
    Navigate();
    return true;
}

void CPageZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    // The settings are kept even before the view exists, so OnInitDialog builds from them later.
    m_settings = settings;
    if (!m_view)
        return;
    Build();
    Navigate();
    Place(PlacementStacking());
    PlaceView();
}

// A zone with no view has nothing to wait for, so it counts as painted.
bool CPageZoneDlg::ContentPainted() const { return !m_view || m_watch->Painted(); }

void CPageZoneDlg::resizeEvent(QResizeEvent*) { PlaceView(); }

// The script answers false while any picture is still loading, so it is asked again. Once every
// picture is complete, those with a natural width of 0 are hidden and their parent's background is
// cleared.
QString CImageZoneDlg::ReadyScript() const
{
    // Once every picture has loaded or failed: a failed one goes, and so does the black of its layer.
    return QStringLiteral("(function(){var p=document.images;for(var i=0;i<p.length;++i)if(!p[i].complete)"
                          "return false;for(var i=0;i<p.length;++i)if(p[i].naturalWidth===0){"
                          "p[i].style.visibility='hidden';if(p[i].parentNode)p[i].parentNode.style.background="
                          "'transparent';}return true;})()");
}

bool CImageZoneDlg::BuildPage(const std::string& path)
{
    const ZoneItemSettings& s = m_settings;
    CHtmlPageBuilder page;
    if (!page.OpenPage(path, "iso-8859-1"))
        return false;
    if (!s.imageBgPicture.empty())
        page.SetSecondImage(s.imageBgPicture);
    else
        page.SetImagePageBackColor(s.imageBgColor);
    page.SetFirstImage(s.picturePath);
    const int p1 = s.imageEffect1, p2 = s.imageEffect2, p3 = s.imageEffect3;
    switch (s.imageEffect) {
    // Effect 0 clears the transition. Effects 1 to 7 pass their parameters on to the builder.
    case 0: page.SetTransition(""); break;
    case 1: page.SetIris(p1, p2); break;
    case 2: page.SetBlinds(p1, p2); break;
    case 3: page.SetCheckerboard(p1, p2, s.delay_s, p3); break;
    case 4: page.SetRandomDissolve(); break;
    case 5: page.SetBarn(p1, p2); break;
    case 6: page.SetStrips(p1, p2); break;
    case 7: page.SetRandomBars(p1); break;
    default: break; // the builder's own transition
    }
    page.WriteImagePage();
    return page.ClosePage();
}

bool CClockZoneDlg::BuildPage(const std::string& path)
{
    const ZoneItemSettings& s = m_settings;
    CHtmlPageBuilder page;
    if (!page.OpenPage(path, "iso-8859-1"))
        return false;
    page.m_clockLeft_percent = s.clockLeft;
    page.m_clockTop_percent = s.clockTop;
    if (!s.clockBgPicture.empty())
        page.SetClockBackPicture(s.clockBgPicture);
    else
        page.SetClockBackColor(s.clockBgColor);
    page.SetClockColor(s.clockTextColor);
    page.m_showDate = s.dateFlag;
    page.m_showTime = s.timeFlag;
    page.m_showWeekday = s.weekdayFlag;
    page.SetClockFont(s.clockFont);
    page.m_clockFontSize = s.clockFontSize;
    page.WriteClockPage(0);
    return page.ClosePage();
}
