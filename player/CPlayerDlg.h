#pragma once
// Sorvik's one window: it covers the screen behind every zone window, owns the "VantrelClass"
// endpoint through which command records arrive, paints black or a background picture, and closes the
// player (and the scheduler with it) on Escape.
#include "CDlgThread.h"
#include "CommandReceiver.h"
#include "PlayerDispatcher.h"
#include "PlayerHost.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class CPlayerDlg : public QWidget, public PlayerHost {
    Q_OBJECT
public:
    // A feed may take PlayerHost::kFeedTimeout_ms before its zone keeps an empty page or text. The feed
    // is read in the background: the sender of the record does not wait for it.

    explicit CPlayerDlg(QWidget* parent = nullptr);
    ~CPlayerDlg() override;

    // Opens the endpoint (and then makes the web view the first web zone takes); false when another
    // player already owns it. Called before the window is shown.
    bool OpenEndpoint(std::string* error = nullptr);

    PlayerDispatcher& Dispatcher() { return *m_dispatcher; }
    ZoneDialogFactory& Factory() { return *m_factory; }
    // The player's private temporary folder (generated pages), removed when the player ends.
    QString TempFolder() const { return m_temp.path(); }
    // Where the queue call log goes.
    void SetQueueLogPath(const QString& path) { m_queueLog = path; }
    // A player started for a scheduler folder: its records' files, and every file its web views load,
    // only from `dataFolder` and its own temporary folder. Called before the endpoint opens.
    void LimitLocalFiles(const std::string& dataFolder);

    // PlayerHost
    ScreenSize Screen() const override;
    void Pause(int ms) override;
    void SetBackground(const std::string& path, int right, int bottom) override;
    std::string BuildRssPage(const RssPageRequest& request, FeedReady ready) override;
    void BuildRssText(const RssTextRequest& request, FeedReady ready) override;
    void AppendQueueLog(const std::string& line) override;
    void TakeFocus() override;

    // Escape: every zone ends, the scheduler's window gets WM_CLOSE (records go on being handled until it
    // has answered), and the window closes.
    void OnHotKey();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RegisterZoneWindows();
    // Gives a feed's result to `ready` on a later turn of the event loop, while the player lives.
    void Deliver(FeedReady ready, std::string result);
    void OnCommand(uint32_t code, const CommandRecordView& record);
    void HidePointer();
    int64_t OnUserMessage(uint32_t message, const CommandRecordView& record);

    QTemporaryDir m_temp;
    class ZoneHandover* m_handover = nullptr;
    class WebViewSpare* m_viewSpare = nullptr;
    // The operator's pages' web profiles: after the zone windows in the window's end, with their pages.
    class SiteProfiles* m_siteProfiles = nullptr;
    std::unique_ptr<ZoneDialogFactory> m_factory;
    std::unique_ptr<PlayerDispatcher> m_dispatcher;
    CommandReceiver* m_receiver;
    QImage m_background;
    bool m_hasBackground = false;
    QRect m_backgroundRect{0, 0, 1024, 768};
    QString m_queueLog;
    class CPlayerRssPages* m_rssPages = nullptr;
    bool m_hotKeyRunning = false;
    bool m_pointerHidden = false;
};
