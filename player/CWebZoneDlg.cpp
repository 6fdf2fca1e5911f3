#include "CWebZoneDlg.h"

#include "CHtmlCtrl.h"
#include "CTestHtmlView.h"
#include "PageAddress.h"
#include "PageProcessWatch.h"
#include "PlayerHost.h"
#include "WebPaintWatch.h"

#include <utility>

namespace {
// A question to a page process that has waited this long for its answer when the zone's next item is
// asked for, while the page's main thread ran as long: the process was busy, not answering then (on a busy
// machine a page that only waits for the processor answers late but hardly runs meanwhile).
constexpr qint64 kStuck_ms = 250;
} // namespace

bool CWebZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    UseView();
    Navigate();
    return true;
}

void CWebZoneDlg::UseView()
{
    const bool sitePage = !m_settings.outsideContent;
    if (m_view && (m_process != nullptr) == sitePage)
        return;
    if (m_view) {
        // The window is off the screen (or hidden): the zone keeps its picture meanwhile. A page left
        // busy, or still loading its document, is ended rather than left running without a view.
        if (m_process)
            m_process->EndIfBusyOrLoading();
        DropWatch(m_watch);
        delete m_process;
        delete m_view;
        m_process = nullptr;
    }
    m_view = sitePage ? MakeSiteView() : TakeWebView();
    m_watch = WatchPaint(m_view);
    m_watch->SetDrawnFrom(WebPaintWatch::DrawnFrom::FirstContent);
    if (sitePage) {
        m_process = WatchProcess(m_view);
        connect(m_process, &PageProcessWatch::EndingSoon, this, &CWebZoneDlg::OnPageEnding);
        connect(m_process, &PageProcessWatch::Ended, this, &CWebZoneDlg::OnPageEnded);
        connect(this, &CZoneDlg::Revealed, m_process, [this] {
            if (m_process && m_view && m_view->isVisible())
                m_shownPicture = grab();
        });
    }
    m_view->setGeometry(rect());
    if (m_settings.topMost)
        m_view->raise();
    else
        m_view->lower();
    m_view->show();
}

void CWebZoneDlg::Navigate()
{
    // A reused zone may go from a feed page (built from outside content: no script of its own) to a web
    // page (shown as the site is) and back, so the setting follows every item.
    m_view->SetOutsideContent(m_settings.outsideContent);
    m_loading = !m_settings.url.empty();
    m_pageEnded = false;
    m_navigateWhenEnded = false;
    m_shownPicture = QPixmap();
    KeepPicture({});
    m_view->show();
    // A feed page is loaded once, when its feed has been read or could not be: a second load of the
    // same address while the first is under way would be one load to the engine, and the page's first
    // frame would go unnoticed. Meanwhile the zone keeps what it showed.
    if (m_settings.url.empty() || m_settings.feedPending || m_settings.feedFailed)
        return;
    // A page left busy (its script looping), or still loading its document (one without end would go on
    // growing until the next page's load replaced it, and tearing it down then holds that one up), would
    // hold up the next one in its process: it is ended first, and the next page loads in a new process
    // once the engine has seen the old one go.
    if (m_process && m_process->EndIfBusyOrLoading()) {
        m_navigateWhenEnded = true;
        return;
    }
    m_pidAtNavigate = m_process ? m_process->Pid() : 0;
    m_stuckAtNavigate =
        m_process && m_process->Unanswered_ms() >= kStuck_ms && m_process->BusyUnanswered_ms() >= kStuck_ms;
    const QUrl target = pageaddress::ToUrl(m_settings.url);
    m_watch->Expect(target);
    if (m_process)
        m_process->Loading(target);
    m_view->SetNoScrollBars(1);
    m_view->SetNo3DBorder(1);
    m_view->SetOpenNewWindow(0);
    m_view->NavigateSilent(1);
    m_view->SetUrl(m_settings.url);
    m_view->SetScrollSteps(m_settings.delay_s);
    m_view->SetLoop(m_settings.autoCycle);
    m_view->SetScrollMode(m_settings.scrollType);
    m_view->OnInitialUpdate();
}

void CWebZoneDlg::OnPageEnding()
{
    // The page on show keeps its last picture in the zone until the zone's next item.
    if (IsRevealed() && isVisible() && m_loading)
        m_shownPicture = grab();
}

void CWebZoneDlg::OnPageEnded(qint64 pid)
{
    if (std::exchange(m_navigateWhenEnded, false)) {
        Navigate();
        return;
    }
    if (!m_loading)
        return;
    if (IsRevealed()) {
        // The zone keeps the page's last picture (a view whose process has gone shows nothing).
        KeepPicture(m_shownPicture);
        m_view->hide();
        return;
    }
    // The process that ended was there, not answering, when this item was asked for (the page before it,
    // hung, held the item up): the item is asked for again, in a new process. Otherwise the item's own
    // page ended: it never comes in, and the zone keeps what it showed.
    if (HeldUpByPageBefore(pid)) {
        m_askedAgain = true;
        Navigate();
        return;
    }
    m_pageEnded = true;
}

void CWebZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
    if (!m_view)
        return;
    UseView();
    m_view->setGeometry(rect());
    m_askedAgain = false;
    if (m_settings.url.empty()) {
        m_loading = false;
        m_view->SetUrl({});
        if (!(m_process && m_process->EndIfBusyOrLoading()))
            LeavePage();
        return;
    }
    Navigate();
}

bool CWebZoneDlg::ContentPainted() const
{
    return !m_view || !m_loading ||
           (!m_settings.feedPending && !m_settings.feedFailed && !m_pageEnded && !m_navigateWhenEnded &&
            m_watch->Painted());
}

bool CWebZoneDlg::ContentFailed() const
{
    // A page being ended fails at once (its line is written), unless the process is that of the page
    // before it, after whose end the item is asked for again; so does one left still loading before its
    // process had started (named then).
    return m_settings.feedFailed || m_pageEnded || (m_process && m_process->LeftLoading()) ||
           (m_process && m_process->Ending() && !m_navigateWhenEnded && !HeldUpByPageBefore(m_process->Pid()));
}

bool CWebZoneDlg::HeldUpByPageBefore(qint64 pid) const
{
    return !m_askedAgain && pid != 0 && pid == m_pidAtNavigate && m_stuckAtNavigate;
}

void CWebZoneDlg::Leaving()
{
    if (m_process)
        m_process->EndIfBusyOrLoading();
}

void CWebZoneDlg::HideItem()
{
    // A page busy without answering is ended rather than asked to leave (it would not), and so is one still
    // loading its document (it would go on loading, and growing, until "about:blank" took its place); it is
    // ended before the window hides, so that its line is the one that names it.
    const bool ending = m_process && m_process->EndIfBusyOrLoading();
    hide();
    if (!m_view)
        return;
    m_view->SetUrl({});
    if (ending)
        return;
    LeavePage();
}

void CWebZoneDlg::LeavePage()
{
    if (m_process)
        m_process->Left();
    m_view->NavigateUrl("about:blank");
}

void CWebZoneDlg::ReloadWebPage(const std::string& url)
{
    m_settings.url = url;
    if (!m_view)
        return;
    m_askedAgain = false;
    show();
    Navigate();
}

void CWebZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}

bool CHtmlZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_control = new CHtmlCtrl(this, SiteProfile());
    m_watch = WatchPaint(m_control);
    m_watch->SetDrawnFrom(WebPaintWatch::DrawnFrom::FirstContent);
    m_process = WatchProcess(m_control);
    // A page whose process ends before it is drawn never comes in; one on show keeps its last picture.
    connect(m_process, &PageProcessWatch::EndingSoon, this, [this] {
        if (IsRevealed() && isVisible())
            KeepPicture(grab());
    });
    connect(m_process, &PageProcessWatch::Ended, this, [this] {
        if (IsRevealed()) {
            if (m_control)
                m_control->hide();
            return;
        }
        m_pageEnded = true;
    });
    m_control->setGeometry(rect());
    m_control->show();
    Navigate();
    PlaceControl();
    return true;
}

void CHtmlZoneDlg::Navigate()
{
    m_pageEnded = false;
    KeepPicture({});
    m_watch->Expect(pageaddress::ToUrl(m_settings.htmlPath));
    m_control->Navigate(m_settings.htmlPath);
}

bool CHtmlZoneDlg::ContentPainted() const
{
    return !m_control || m_settings.htmlPath.empty() || (!m_pageEnded && m_watch->Painted());
}

void CHtmlZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
    if (!m_control)
        return;
    Navigate();
    PlaceControl();
    show();
}

void CHtmlZoneDlg::PlaceControl()
{
    m_control->setGeometry(rect());
    if (m_settings.topMost)
        m_control->raise();
    else
        m_control->lower();
    m_control->show();
}

void CHtmlZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_control)
        m_control->setGeometry(rect());
}
