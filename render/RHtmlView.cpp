/*
 * Wraps a web view whose host flags, silent mode and outside-content mode decide scroll bars, the
 * context menu, error pages and which requests its page may make. Every navigation goes through
 * NavigateUrl or NavigateAgain, and both count it. NavigateUrl also tells the outside-content
 * guard the page address and, once RecoverFromHungPages has run, tells the hung-page rescue too. A
 * finished load first reaches OnDocumentComplete and then the DocumentComplete signal.
 */
#include "RHtmlView.h"

#include "HungPageRescue.h"
#include "OutsidePageGuard.h"
#include "PageAddress.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QWebEngineHttpRequest>
#include <QWebEngineSettings>

RHtmlView::RHtmlView(QWidget* parent, QWebEngineProfile* profile)
    : QWebEngineView(parent), m_page(new LegacyWebPage(profile, this)), m_guard(new OutsidePageGuard(this))
{
    setPage(m_page);
    // The subclass hook runs before the signal, so receivers see the state the hook leaves.
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        OnDocumentComplete(ok);
        emit DocumentComplete(ok);
    });
}

bool RHtmlView::Create(QWidget* parent, const QRect& rect)
{
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

void RHtmlView::SetHostFlags(int flags)
{
    // Flags take effect on the page by loading it again, so only a change does: a zone that sets the same
    // flags before every item it shows would otherwise load its old page once per flag before the new one.
    if (flags == m_hostFlags)
        return;
    m_hostFlags = flags;
    // Only the context menu and scroll bar bits change a setting here. Any other changed bit is
    // only stored, but it still causes the reload below.
    setContextMenuPolicy((flags & kNoContextMenu) ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, (flags & kNoScrollBars) == 0);
    NavigateAgain();
}

void RHtmlView::SetOutsideContent(bool on)
{
    m_outside = on;
    m_guard->Apply(m_page, on);
}

void RHtmlView::RecoverFromHungPages()
{
    // Repeated calls keep the first rescue object.
    if (!m_rescue)
        m_rescue = new HungPageRescue(m_page);
}

int RHtmlView::RefusedRequests() const { return m_guard->Refused(); }

void RHtmlView::SetNo3DBorder(int on) { SetHostFlags(on ? (m_hostFlags | kNo3DBorder) : (m_hostFlags & ~kNo3DBorder)); }

void RHtmlView::SetNoScrollBars(int on)
{
    SetHostFlags(on ? (m_hostFlags | kNoScrollBars) : (m_hostFlags & ~kNoScrollBars));
}

void RHtmlView::SetOpenNewWindow(int on)
{
    SetHostFlags(on ? (m_hostFlags | kOpenNewWindow) : (m_hostFlags & ~kOpenNewWindow));
}

void RHtmlView::NavigateSilent(int on)
{
    // Compared as a bool, so 1 and 2 count as the same mode and cause no reload.
    if ((on != 0) == m_silent)
        return;
    m_silent = on != 0;
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, !m_silent);
    NavigateAgain();
}

std::string RHtmlView::GetLocationUrl() const { return url().toString().toStdString(); }

void RHtmlView::NavigateAgain()
{
    const QUrl current = url();
    // Before the first navigation the address is empty and nothing reloads, so flags set on a new
    // view cost no load.
    if (current.isEmpty())
        return;
    ++m_navigations;
    m_page->load(current);
}

void RHtmlView::NavigateUrl(const std::string& address, int /*flags*/, const std::string& /*targetFrame*/,
                            const std::string& headers, const QByteArray& postData)
{
    const QUrl target = pageaddress::ToUrl(address);
    m_guard->SetPage(target);
    ++m_navigations;
    if (m_rescue)
        m_rescue->Loading(target);
    // Without headers or post data a plain load is used. Otherwise a request is built, as a POST
    // when post data is present and as a GET when it is not.
    if (headers.empty() && postData.isEmpty()) {
        m_page->load(target);
        return;
    }
    QWebEngineHttpRequest request(target,
                                  postData.isEmpty() ? QWebEngineHttpRequest::Get : QWebEngineHttpRequest::Post);
    for (const QString& line : QString::fromStdString(headers).split(QStringLiteral("\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line without a colon, or one starting with a colon, is skipped. "Accept: text/xml\r"
        // gives the name "Accept" and the value "text/xml", because trimming removes the carriage
        // return.
        if (colon <= 0)
            continue;
        request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    if (!postData.isEmpty())
        request.setPostData(postData);
    m_page->load(request);
}

void RHtmlView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event keeps it from the base view, so no menu opens.
    if (m_hostFlags & kNoContextMenu) {
        event->accept();
        return;
    }
    QWebEngineView::contextMenuEvent(event);
}
