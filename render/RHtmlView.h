#pragma once
// RHtmlView: a web view whose owner decides per view whether the page has scroll bars, a context menu
// and new windows; script message boxes never appear. The base of the auto-scrolling web page view
// (CTestHtmlView).
//
// The host flags keep their values: 0x2 no context menu, 0x4 no 3-D border (a web view has none),
// 0x8 no scroll bars, 0x20 open new windows. Every change of the flags or of the silent mode navigates
// again to the current address, as the page reads them when it loads.
#include "LegacyWebPage.h"

#include <QWebEngineView>

#include <string>

class HungPageRescue;
class OutsidePageGuard;
class QWebEngineProfile;

class RHtmlView : public QWebEngineView {
    Q_OBJECT
public:
    enum HostFlag : int {
        kNoContextMenu = 0x2,
        kNo3DBorder = 0x4,
        kNoScrollBars = 0x8,
        kOpenNewWindow = 0x20,
    };

    // A view whose page belongs to `profile` (the default one when null).
    explicit RHtmlView(QWidget* parent = nullptr, QWebEngineProfile* profile = nullptr);

    // Places the view as a child of `parent` at `rect` and shows it. Always succeeds.
    bool Create(QWidget* parent, const QRect& rect);

    int GetHostFlags() const { return m_hostFlags; }
    void SetHostFlags(int flags);
    void SetNo3DBorder(int on);
    void SetNoScrollBars(int on);
    void SetOpenNewWindow(int on);
    // A silent view shows no error pages of its own.
    void NavigateSilent(int on);
    bool Silent() const { return m_silent; }

    std::string GetLocationUrl() const;
    // Loads the address (a URL or a file path). With headers ("Name: value" lines) or post data the
    // request carries them (post data makes it a POST). The target frame is not used: the page itself
    // navigates.
    void NavigateUrl(const std::string& address, int flags = 0, const std::string& targetFrame = {},
                     const std::string& headers = {}, const QByteArray& postData = {});

    // A page built from outside content (a feed page) loads with its own script off: scripts of its
    // own, inline or in handlers, never run, while the view's probes (scrolling) run in an isolated
    // world as before. It reaches no file address but its own and the pictures and media it shows.
    // Takes effect with the next navigation; web page items, shown as the sites are, stay off.
    void SetOutsideContent(bool on);
    bool OutsideContent() const { return m_outside; }
    // Requests the guard refused while the view showed outside content.
    int RefusedRequests() const;

    // An editor's preview: a page that stops answering is not left holding the view (HungPageRescue).
    void RecoverFromHungPages();
    HungPageRescue* Rescue() const { return m_rescue; }

    LegacyWebPage* Page() const { return m_page; }
    // Navigations started by the view (initial ones and the repeats after a flag change).
    int Navigations() const { return m_navigations; }

signals:
    void DocumentComplete(bool ok);

protected:
    // Runs when a page has finished loading, before DocumentComplete is emitted.
    virtual void OnDocumentComplete(bool ok) {}
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void NavigateAgain();

    LegacyWebPage* m_page;
    OutsidePageGuard* m_guard;
    HungPageRescue* m_rescue = nullptr;
    bool m_outside = false;
    int m_hostFlags = 0;
    bool m_silent = false;
    int m_navigations = 0;
};
