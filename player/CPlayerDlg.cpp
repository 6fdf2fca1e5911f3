#include "CPlayerDlg.h"

#include "CFlashZoneDlg.h"
#include "CPageZoneDlg.h"
#include "CPlayerRssPages.h"
#include "CTextZoneDlg.h"
#include "CloseWatchdog.h"
#include "CTvZoneDlg.h"
#include "CVideoZoneDlg.h"
#include "CWebZoneDlg.h"
#include "CommandCodes.h"
#include "Leftovers.h"
#include "LocalFileInterceptor.h"
#include "MediaInput.h"
#include "MessageSender.h"
#include "PlayerOptions.h"
#include "RssFeed.h"
#include "RuntimeFolder.h"
#include "SiteProfiles.h"
#include "TerminationSignal.h"
#include "TextRules.h"
#include "WindowClasses.h"
#include "WebViewSpare.h"
#include "ZoneHandover.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <vector>

// Debug lines (one per record) only when asked for: QT_LOGGING_RULES="sorvik.*.debug=true".
Q_LOGGING_CATEGORY(lcPlayer, "sorvik.player", QtInfoMsg)
// Stop records come a dozen at a time while no slot runs: apart so the other lines can be read.
Q_LOGGING_CATEGORY(lcPlayerStops, "sorvik.player.stops", QtInfoMsg)

namespace {
// The window messages that carry a record or a zone number.
constexpr uint32_t kPlayVideoRecord = 0x6A;
constexpr uint32_t kShowImageRecord = 0x6B;
constexpr uint32_t kQuitZoneThread = 0x6F;
constexpr uint32_t kQuitAllZones = 0x72;
constexpr uint32_t kOverlayTextDone = 0x74;

// The player's private temporary folder is named after its process, so that the folders of players
// that were killed are known and go when the next one starts.
QString PrivateTempTemplate()
{
    const std::string temp = QDir::tempPath().toStdString();
    if (const int swept = leftovers::Sweep(temp, playeroptions::kTempPrefix))
        qCInfo(lcPlayer) << swept << "temporary folder(s) of players no longer running removed";
    return QString::fromStdString(leftovers::OwnTemplate(temp, playeroptions::kTempPrefix));
}
} // namespace

CPlayerDlg::CPlayerDlg(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), m_temp(PrivateTempTemplate())
{
    setWindowTitle(QStringLiteral("Sorvik"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (const QScreen* screen = QApplication::primaryScreen())
        setGeometry(screen->geometry());

    m_queueLog = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/queue.log";
    m_factory = std::make_unique<ZoneDialogFactory>(this);
    m_handover = new ZoneHandover(this);
    m_factory->SetHandover(m_handover);
    m_viewSpare = new WebViewSpare(this, m_handover);
    m_factory->SetViewSpare(m_viewSpare);
    m_siteProfiles = new SiteProfiles(this);
    m_factory->SetSiteProfiles(m_siteProfiles);
    m_viewSpare->SetSiteProfiles(m_siteProfiles);
    RegisterZoneWindows();
    m_rssPages = new CPlayerRssPages(TempFolder().toStdString(), this);
    m_rssPages->SetTimeout(kFeedTimeout_ms);
    m_dispatcher = std::make_unique<PlayerDispatcher>(*m_factory, *this);

    m_receiver = new CommandReceiver(kPlayerWindowClass, this);
    m_receiver->SetCommandHandler([this](uint32_t code, const CommandRecordView& r) { OnCommand(code, r); });
    m_receiver->SetUserMessageHandler(
        [this](uint32_t message, const CommandRecordView& r) { return OnUserMessage(message, r); });
    m_receiver->SetCloseHandler([this] { close(); });
    m_receiver->AcceptUserMessage(kPlayVideoRecord, RecordSizeOf(CMD_PLAY_VIDEO));
    m_receiver->AcceptUserMessage(kShowImageRecord, RecordSizeOf(CMD_SHOW_IMAGE));
    m_receiver->AcceptUserMessage(kQuitZoneThread, 0, CommandReceiver::MagicCheck::None);
    m_receiver->AcceptUserMessage(kQuitAllZones, 0, CommandReceiver::MagicCheck::None);
    m_receiver->AcceptUserMessage(kOverlayTextDone, 4, CommandReceiver::MagicCheck::None);

    // SIGTERM and SIGINT close the player as its own close does: the zones end, the private
    // temporary folder and the endpoint go.
    termination::Watch(this, [this] { close(); });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::ApplicationShortcut);
    connect(escape, &QShortcut::activated, this, &CPlayerDlg::OnHotKey);
}

CPlayerDlg::~CPlayerDlg()
{
    if (m_pointerHidden)
        QGuiApplication::restoreOverrideCursor();
    // Feeds still being read are dropped before the items that wait for them go.
    delete m_rssPages;
    m_rssPages = nullptr;
    m_handover->Close();
    m_viewSpare->Close();
    m_dispatcher->OnQuitAllZones();
    // Every zone window goes now, while the hand-over and the spare views it tells on its way are still
    // there. Left to this window's own end, the zone windows would go among its children in stacking
    // order, a topmost one after the hand-over: those still waiting for their deletion (no event loop
    // runs any more), and those of general items started after a quit-all (while Escape waits for the
    // scheduler, or after the quit-all message), which no later quit-all ends.
    const QList<CZoneDlg*> zones = findChildren<CZoneDlg*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<CZoneDlg>& zone : std::vector<QPointer<CZoneDlg>>(zones.begin(), zones.end()))
        delete zone.data();
    m_receiver->Close();
}

void CPlayerDlg::RegisterZoneWindows()
{
    auto make = [](auto tag) {
        using Dialog = typename decltype(tag)::type;
        return [](const ZoneItemSettings& s, QWidget* player) -> CZoneDlg* { return new Dialog(s, player); };
    };
    m_factory->SetMaker(ZoneKind::Video, make(std::type_identity<CVideoZoneDlg>{}));
    m_factory->SetMaker(ZoneKind::Web, make(std::type_identity<CWebZoneDlg>{}));
    m_factory->SetMaker(ZoneKind::Tv, make(std::type_identity<CTvZoneDlg>{}));
    // An overlay's display time ends it through the dispatcher, after the timer's own handler.
    auto text = [this](const ZoneItemSettings& s, QWidget* player) -> CZoneDlg* {
        return new CTextZoneDlg(s, player, [this](int zone) {
            QMetaObject::invokeMethod(
                this, [this, zone] { m_dispatcher->OnOverlayTextDone(zone); }, Qt::QueuedConnection);
        });
    };
    m_factory->SetMaker(ZoneKind::Text, text);
    m_factory->SetMaker(ZoneKind::Overlay, text);
    const QString temp = TempFolder();
    m_factory->SetMaker(ZoneKind::Image, [temp](const ZoneItemSettings& s, QWidget* player) -> CZoneDlg* {
        return new CImageZoneDlg(s, player, temp);
    });
    m_factory->SetMaker(ZoneKind::Clock, [temp](const ZoneItemSettings& s, QWidget* player) -> CZoneDlg* {
        return new CClockZoneDlg(s, player, temp);
    });
    m_factory->SetMaker(ZoneKind::Flash, [](const ZoneItemSettings& s, QWidget* player) -> CZoneDlg* {
        if (s.htmlMode == 1)
            return new CHtmlZoneDlg(s, player);
        return new CFlashZoneDlg(s, player);
    });
}

void CPlayerDlg::LimitLocalFiles(const std::string& dataFolder)
{
    const LocalFileGate gate({dataFolder, TempFolder().toStdString()});
    m_dispatcher->SetFileGate(gate);
    auto* interceptor = new LocalFileInterceptor(gate, this);
    interceptor->Install();
    m_siteProfiles->SetInterceptor(interceptor);
    // What a media file opens in turn (a playlist's segments) passes the same gate.
    media::SetLocalFileRule([gate](const std::string& url) { return gate.File(url); });
    qCInfo(lcPlayer) << "local files only from" << dataFolder.c_str() << "and" << TempFolder();
}

bool CPlayerDlg::OpenEndpoint(std::string* error)
{
    if (!m_receiver->Open(error))
        return false;
    // A close that hangs still takes the endpoint and the temporary folder with it.
    closewatch::RemoveOnHang(ipc::EndpointPath(kPlayerWindowClass), TempFolder().toStdString());
    // The endpoint first: a sender that comes meanwhile waits for its answer rather than finding no player.
    m_viewSpare->Start();
    return true;
}

void CPlayerDlg::OnCommand(uint32_t code, const CommandRecordView& record)
{
    qCDebug(code == CMD_STOP_ZONE ? lcPlayerStops() : lcPlayer())
        << "command" << CommandName(code).c_str() << "zone" << record.PartitionId();
    m_viewSpare->EndWarmUp();
    m_dispatcher->OnCopyData(code, record);
}

int64_t CPlayerDlg::OnUserMessage(uint32_t message, const CommandRecordView& record)
{
    m_viewSpare->EndWarmUp();
    // The receiver hands on the window message itself, WM_USER + n.
    switch (message - ipc::kWmUser) {
    case kPlayVideoRecord: m_dispatcher->OnPlayVideoRecord(record); break;
    case kShowImageRecord: m_dispatcher->OnShowImageRecord(record); break;
    case kQuitZoneThread: m_dispatcher->OnQuitZoneThread(); break;
    case kQuitAllZones: m_dispatcher->OnQuitAllZones(); break;
    case kOverlayTextDone: m_dispatcher->OnOverlayTextDone(record.Int(IntField{0})); break;
    default: break;
    }
    return 0;
}

ScreenSize CPlayerDlg::Screen() const
{
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QSize s = screen ? screen->size() : size();
    return {s.width(), s.height()};
}

void CPlayerDlg::Pause(int ms)
{
    // The sender waits; the screen keeps painting. A zone stopped meanwhile keeps its last picture: its
    // next item may be held up in the sender by this very pause.
    if (m_handover)
        m_handover->HoldSender(true);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (m_handover)
        m_handover->HoldSender(false);
}

void CPlayerDlg::SetBackground(const std::string& path, int right, int bottom)
{
    m_backgroundRect = QRect(0, 0, right, bottom);
    m_background = QImage();
    m_hasBackground = !path.empty();
    if (m_hasBackground && !m_background.load(QString::fromStdString(path)))
        qCWarning(lcPlayer) << "background picture" << path.c_str() << "could not be loaded";
    update();
}

void CPlayerDlg::Deliver(FeedReady ready, std::string result)
{
    QMetaObject::invokeMethod(
        this, [ready = std::move(ready), result = std::move(result)] { ready(result); }, Qt::QueuedConnection);
}

namespace {

// One line for a feed whose page cannot be shown (its zone keeps what it showed), a debug line for one
// read. The feed's address and what its server said came from outside: printable, one line.
void SayWhatBecameOfFeed(const std::string& url, const std::string& page, const std::string& error)
{
    const std::string feed = PrintableText(url);
    if (page.empty() && error == rssfeed::kNoItems)
        qCWarning(lcPlayer) << "feed" << feed.c_str() << "was read without items; the zone keeps what it showed";
    else if (page.empty())
        qCWarning(lcPlayer) << "feed" << feed.c_str() << "could not be read:" << PrintableText(error).c_str()
                            << "- the zone keeps what it showed";
    else if (error.empty())
        qCDebug(lcPlayer) << "feed" << feed.c_str() << "read";
    else
        qCWarning(lcPlayer) << "the page of feed" << feed.c_str()
                            << "could not be written:" << PrintableText(error).c_str()
                            << "- the zone keeps what it showed";
}

} // namespace

std::string CPlayerDlg::BuildRssPage(const RssPageRequest& r, FeedReady ready)
{
    // The zone shows an empty page until the feed is there.
    const std::string path = CPlayerRssPages::RssPagePath(TempFolder().toStdString(), r.zone);
    QFile blank(QString::fromStdString(path));
    if (!blank.open(QIODevice::WriteOnly | QIODevice::Truncate) || blank.write("<html><body></body></html>") < 0)
        qCWarning(lcPlayer) << "feed page" << path.c_str() << "cannot be written";
    blank.close();
    const std::string url = r.feedUrl;
    m_rssPages->BuildRssPage(r.zone, r.feedUrl, r.headerHtml, r.textColor, r.linkColor, r.maxItems, r.fontFace,
                             r.fontSize,
                             [this, url, ready = std::move(ready)](const std::string& page, const std::string& error) {
                                 SayWhatBecameOfFeed(url, page, error);
                                 // A page not written is not shown: the file holds an empty page or an earlier feed's.
                                 Deliver(ready, error.empty() ? page : std::string());
                             });
    return path;
}

void CPlayerDlg::BuildRssText(const RssTextRequest& r, FeedReady ready)
{
    const std::string url = r.feedUrl;
    m_rssPages->BuildRssText(0, r.feedUrl, r.textMode, r.maxItems, r.titlePrefix, r.titleSuffix,
                             [this, url, ready = std::move(ready)](const std::string& text, const std::string& error) {
                                 if (!error.empty())
                                     qCWarning(lcPlayer) << "feed" << PrintableText(url).c_str()
                                                         << "could not be read:" << PrintableText(error).c_str();
                                 else if (text.empty())
                                     qCInfo(lcPlayer)
                                         << "feed" << PrintableText(url).c_str() << "was read and gave no text";
                                 Deliver(ready, text);
                             });
}

void CPlayerDlg::AppendQueueLog(const std::string& line)
{
    QDir().mkpath(QFileInfo(m_queueLog).absolutePath());
    QFile f(m_queueLog);
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    f.write(line.data(), static_cast<qint64>(line.size()));
}

void CPlayerDlg::TakeFocus() { setFocus(Qt::OtherFocusReason); }

void CPlayerDlg::OnHotKey()
{
    if (m_hotKeyRunning)
        return;
    m_hotKeyRunning = true;
    // The close has begun: it ends within its bound, the scheduler's answer (within its send's time-out)
    // on top.
    closewatch::Start(closewatch::kBound_ms + ipc::SendOptions{}.timeout_ms);
    m_handover->Close();
    m_viewSpare->Close();
    m_dispatcher->OnQuitAllZones();
    // The scheduler that started the player ends with it, and the player waits until the scheduler has
    // handled WM_CLOSE. The scheduler may be waiting at this moment for this window to handle one of its
    // records (between slots it sends stop records ten times a second), so the message goes out from a
    // thread of its own while this window goes on handling records: otherwise each program would wait
    // for the other until the send timed out.
    bool answered = false;
    QThread* sender = QThread::create([] { ipc::SendClose(kSchedulerWindowClass); });
    connect(sender, &QThread::finished, this, [&answered] { answered = true; });
    sender->start();
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    sender->wait();
    delete sender;
    close();
}

bool CPlayerDlg::event(QEvent* event)
{
    // Escape is the player's hot key, so the window keeps the keyboard: it asks for it when it appears and
    // again when its native window is made anew (the first web view in a zone does that), also where no
    // window manager would give it (a display computer's bare X session).
    const bool newWindow = event->type() == QEvent::WinIdChange && internalWinId() != 0;
    if (event->type() == QEvent::Show)
        HidePointer();
    if ((event->type() == QEvent::Show || newWindow) && isWindow() && isVisible()) {
        qCDebug(lcPlayer) << "taking the keyboard on"
                          << (event->type() == QEvent::Show ? "show" : "a new native window");
        activateWindow();
    }
    return QWidget::event(event);
}

void CPlayerDlg::HidePointer()
{
    // No pointer on the public screen, also over zone windows whose content sets a pointer of its own
    // (a web page sets the arrow or the hand): the application's override cursor wins over every
    // window's. A native window made anew gets it again.
    if (!m_pointerHidden) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        m_pointerHidden = true;
    } else {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

void CPlayerDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_hasBackground) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // A picture that failed to load draws nothing, and the window is not filled either.
    if (!m_background.isNull())
        p.drawImage(m_backgroundRect, m_background);
}

void CPlayerDlg::closeEvent(QCloseEvent* event)
{
    // From here on the player ends within closewatch::kBound_ms, whatever the web engine's processes do:
    // the zones' ends below, the window's, the engine's and the process's own.
    closewatch::Start();
    m_handover->Close();
    m_viewSpare->Close();
    m_dispatcher->OnQuitAllZones();
    QWidget::closeEvent(event);
}
