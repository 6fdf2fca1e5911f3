#pragma once
// One zone item of the player and its window. The old design gave every item a user-interface thread;
// here the window lives on the GUI thread (blocking work of its content runs on workers of its own),
// and this object keeps the item's life cycle: start, update, hide, end.
#include "CZoneDlg.h"
#include "ZoneItem.h"

#include <QPointer>

#include <functional>
#include <map>

class CDlgThread : public ZoneItem {
public:
    explicit CDlgThread(const ZoneItemSettings& settings) : m_settings(settings) {}
    ~CDlgThread() override;

    // Creates the window (a kind without one, such as the queue display, shows nothing).
    void InitInstance(CZoneDlg* dialog);

    const ZoneItemSettings& Settings() const override { return m_settings; }
    bool IsShown() const override { return m_shown; }
    void Update(const ZoneItemSettings& settings) override;
    void Hide() override;
    bool EndOverlayText() override;
    void Quit() override;
    void SetQueueValues(const int32_t* values, int first, int count) override;

    CZoneDlg* Dialog() const { return m_dialog; }

private:
    ZoneItemSettings m_settings;
    QPointer<CZoneDlg> m_dialog;
    bool m_shown = false;
};

// Makes the zone windows of each kind; a kind without a maker gets no window (and a log line).
class ZoneDialogFactory : public ZoneItemFactory {
public:
    using Maker = std::function<CZoneDlg*(const ZoneItemSettings&, QWidget* playerWindow)>;

    explicit ZoneDialogFactory(QWidget* playerWindow) : m_playerWindow(playerWindow) {}
    void SetMaker(ZoneKind kind, Maker maker) { m_makers[kind] = std::move(maker); }
    // What the zones show between items (none: a window that goes leaves the background at once).
    void SetHandover(ZoneHandover* handover) { m_handover = handover; }
    // Where picture, clock and web windows take their web view (none: each makes its own).
    void SetViewSpare(WebViewSpare* spare) { m_viewSpare = spare; }
    // Where the operator's pages take their web profile (none: the default one, beside the player's own).
    void SetSiteProfiles(SiteProfiles* profiles) { m_siteProfiles = profiles; }
    std::unique_ptr<ZoneItem> Start(const ZoneItemSettings& settings) override;
    void Expect(int zone) override;

private:
    QWidget* m_playerWindow;
    ZoneHandover* m_handover = nullptr;
    WebViewSpare* m_viewSpare = nullptr;
    SiteProfiles* m_siteProfiles = nullptr;
    std::map<ZoneKind, Maker> m_makers;
};
