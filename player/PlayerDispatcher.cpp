/*
 * Turns each command record into zone items for the player window. Dispatch picks the work by
 * command code. Head fills in the kind, zone, screen-clipped rectangle and top-most flag, a
 * per-kind field reader adds the rest, and every file path or address goes through Admitted.
 * Image, clock and web items of zones 0 to 14 sit in per-zone lists and are found again and
 * updated in place. Other items go to the general list, where stops and replacements end them by
 * index. Feed results come back later through host callbacks carrying a number from
 * m_lastFeedRequest, and a callback whose number no longer matches its item changes nothing.
 */
#include "PlayerDispatcher.h"

#include "CommandCodes.h"

#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcDispatch, "sorvik.dispatch", QtInfoMsg)

namespace {

// Message codes posted to queue items by the four queue commands: calls and notices carry the
// record's two values, while update and configure messages carry zeros after the values are
// stored.
constexpr uint32_t TM_QUEUE_NOTIFY = 0x047B;
constexpr uint32_t TM_QUEUE_CALL = 0x047C;
constexpr uint32_t TM_QUEUE_UPDATE = 0x047D;
constexpr uint32_t TM_QUEUE_CONFIGURE = 0x047E;

// Negative zones and zones of 15 or more have no list of their own; callers either refuse them or
// fall back to the general list.
bool HasZoneList(int zone) { return zone >= 0 && zone < PlayerDispatcher::kZoneLists; }

// A zone never reaches beyond the screen: a window is never sized bigger than what can be seen, however
// large the record's rectangle (a zone window of 100000 x 100000 pixels would take all memory).
ZoneRect ClipToScreen(ZoneRect r, ScreenSize screen)
{
    // Each lower bound is clamped first, then the upper bound is held between it and the screen
    // edge, so right never falls below left and the clamp bounds stay ordered. On a 1920 x 1080
    // screen, (-50, 10, 3000, 500) becomes (0, 10, 1920, 500), and a screen of width 0 gives left
    // = right = 0.
    r.left = std::clamp(r.left, 0, std::max(screen.width, 0));
    r.right = std::clamp(r.right, r.left, std::max(screen.width, r.left));
    r.top = std::clamp(r.top, 0, std::max(screen.height, 0));
    r.bottom = std::clamp(r.bottom, r.top, std::max(screen.height, r.top));
    return r;
}

} // namespace

PlayerDispatcher::PlayerDispatcher(ZoneItemFactory& factory, PlayerHost& host) : m_factory(factory), m_host(host) {}

PlayerDispatcher::~PlayerDispatcher() = default;

std::string PlayerDispatcher::Admitted(const std::string& text, const char* what, Naming naming) const
{
    // Page naming asks the gate about a page address, file naming about a local file; a refusal is
    // logged with what it was for.
    const std::optional<std::string> admitted = naming == Naming::Page ? m_files.Page(text) : m_files.File(text);
    if (admitted)
        return *admitted;
    qCWarning(lcDispatch) << "refused" << what << text.c_str() << "- outside the folders this player may show";
    return {};
}

void PlayerDispatcher::ImageFields(const CommandRecordView& r, ZoneItemSettings& s) const
{
    s.delay_s = r.Int(field::Delay);
    s.imageEffect = r.Int(field::ImageEffect);
    s.imageEffect1 = r.Int(field::ImageEffect1);
    s.imageEffect2 = r.Int(field::ImageEffect2);
    s.imageEffect3 = r.Int(field::ImageEffect3);
    s.picturePath = Admitted(r.Text(field::Picture), "picture");
    // A usable picture wins over the colour. When it is empty, only the colour is written and
    // imageBgPicture keeps whatever it held, so a reused item keeps an earlier picture.
    const std::string bg = Admitted(r.Text(field::BgPic), "background picture");
    if (!bg.empty())
        s.imageBgPicture = bg;
    else
        s.imageBgColor = r.UInt(field::BgColor);
    s.autoCycle = r.Int(field::AutoCycle);
}

void PlayerDispatcher::ClockFields(const CommandRecordView& r, ZoneItemSettings& s) const
{
    s.clockLeft = r.Int(field::DigLeftPos);
    s.clockTop = r.Int(field::DigTopPos);
    s.dateFlag = r.Int(field::DigClockYMD);
    s.timeFlag = r.Int(field::DigClockTime);
    s.weekdayFlag = r.Int(field::DigClockWeek);
    s.clockFont = r.Text(field::FontName);
    s.clockFontSize = r.Int(field::FontSize);
    s.clockTextColor = r.UInt(field::FgColor);
    // Same rule as for images: an earlier clock background picture stays set when this record
    // brings none.
    const std::string bg = Admitted(r.Text(field::BgPic), "background picture");
    if (!bg.empty())
        s.clockBgPicture = bg;
    else
        s.clockBgColor = r.UInt(field::BgColor);
}

void PlayerDispatcher::TextFields(const CommandRecordView& r, ZoneItemSettings& s) const
{
    s.leftPos = r.Int(field::QueX);
    s.stay = r.Int(field::Lang);
    s.textBgColor = r.UInt(field::BgColor);
    s.textColor = r.UInt(field::FgColor);
    s.autoCycle = r.Int(field::AutoCycle);
    s.displayTime_s = r.Int(field::OverlayDuration);
    s.delay_s = r.Int(field::Delay);
    // Text items take both the colour and the picture, which is empty when absent or refused.
    s.textBgPicture = Admitted(r.Text(field::BgPic), "background picture");
    s.fontFace = r.Text(field::FontName);
    s.bold = r.Int(field::FontBold);
    s.underline = r.Int(field::FontUnderline);
    s.fontSize = r.Int(field::FontSize);
    s.italic = r.Int(field::FontItalic);
    s.topPos = r.Int(field::TextTopPos);
    s.direction = r.Int(field::TextDirection);
    s.behaviour = r.Int(field::TextBehavior);
    s.scrollSpeed = r.Int(field::TextScrollPixel);
}

void PlayerDispatcher::VideoFields(const CommandRecordView& r, ZoneItemSettings& s) const
{
    const std::string path = r.Text(field::VideoPath);
    // A stream address of four dotted numbers is kept as given; anything else is treated as a file
    // and checked by the gate.
    s.videoPath = IsNetworkAddress(path) ? path : Admitted(path, "video");
    s.autoCycle = r.Int(field::AutoCycle);
    s.mute = r.Int(field::Mute);
    s.keepAspect = r.Int(field::AspectRatio);
}

ZoneItemSettings PlayerDispatcher::Head(const CommandRecordView& r, ZoneKind kind) const
{
    ZoneItemSettings s;
    s.kind = kind;
    s.zone = r.PartitionId();
    const ZoneRect asked = r.Zone();
    s.rect = ClipToScreen(asked, m_host.Screen());
    // Logged only when clipping changed a coordinate.
    if (!(s.rect == asked))
        qCDebug(lcDispatch) << "zone" << s.zone << "rectangle" << asked.left << asked.top << asked.right << asked.bottom
                            << "clipped to the screen";
    // Any non-zero value becomes 1.
    s.topMost = r.Int(field::TopMost) != 0 ? 1 : 0;
    return s;
}

bool PlayerDispatcher::IsNetworkAddress(const std::string& path)
{
    int parts = 0;
    size_t i = 0;
    // Using <= lets the loop run once more after a trailing dot, where zero digits are found and
    // "1.2.3.4." is refused.
    while (i <= path.size()) {
        size_t digits = 0;
        int value = 0;
        // At most four digits are read, so value cannot overflow, and a fourth digit is caught
        // below as digits > 3.
        while (i < path.size() && path[i] >= '0' && path[i] <= '9' && digits < 4) {
            value = value * 10 + (path[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (i == path.size())
            break;
        if (path[i] != '.')
            return false;
        ++i;
    }
    return parts == 4;
}

ZoneItem* PlayerDispatcher::FindZoneThread(int zone, ZoneKind kind) const
{
    if (!HasZoneList(zone))
        return nullptr;
    for (const auto& item : m_zones[static_cast<size_t>(zone)])
        if (item && item->Settings().kind == kind)
            return item.get();
    return nullptr;
}

ZoneItem* PlayerDispatcher::Start(const ZoneItemSettings& settings, ItemList& list)
{
    // The factory may return null; nothing is then added and callers skip their pause.
    std::unique_ptr<ZoneItem> item = m_factory.Start(settings);
    if (!item) {
        qCWarning(lcDispatch) << "zone item of kind" << static_cast<int>(settings.kind) << "for zone" << settings.zone
                              << "could not be started";
        return nullptr;
    }
    // The list owns the item; the returned pointer is valid until the item is ended or replaced.
    list.push_back(std::move(item));
    return list.back().get();
}

void PlayerDispatcher::Pause(int ms)
{
    // Zero or negative waits are skipped.
    if (ms > 0)
        m_host.Pause(ms);
}

void PlayerDispatcher::OnCopyData(uint32_t code, const CommandRecordView& record)
{
    // Dispatch returns false only for a dropped overlay text, and that case skips the focus.
    if (Dispatch(code, record))
        m_host.TakeFocus();
}

bool PlayerDispatcher::Dispatch(uint32_t code, const CommandRecordView& r)
{
    switch (code) {
    case CMD_SET_BACKGROUND:
        m_host.SetBackground(Admitted(r.Text(field::BgPic), "background picture"), r.Int(field::ZoneRight),
                             r.Int(field::ZoneBottom));
        return true;
    case CMD_SHOW_TEXT: return ShowText(r);
    case CMD_STOP_ZONE: StopZone(r.PartitionId()); return true;
    case CMD_END_OVERLAY_TEXT:
        // The zone number is only range-checked; overlays of every zone in the general list are
        // asked to end.
        if (HasZoneList(r.PartitionId()))
            EndOverlays(std::nullopt);
        return true;
    case CMD_PLAY_VIDEO: {
        ZoneItemSettings s = Head(r, ZoneKind::Video);
        VideoFields(r, s);
        // Only a stream address gets a port.
        if (IsNetworkAddress(s.videoPath)) {
            s.network = 1;
            s.networkPort = r.Int(field::VideoPort);
        }
        // Play mode 1 turns on reconnecting at the record's interval.
        if (r.Int(field::VideoPlayMode) == 1) {
            s.reconnect = 1;
            s.reconnectInterval_s = r.Int(field::VideoPlayValue);
        }
        // The zone's running videos are ended before the new one starts.
        EndVideos(s.zone);
        if (Start(s, m_general))
            Pause(500);
        return true;
    }
    case CMD_SHOW_IMAGE: ShowZoneListItem(r, ZoneKind::Image); return true;
    case CMD_SHOW_CLOCK: ShowZoneListItem(r, ZoneKind::Clock); return true;
    case CMD_SHOW_WEB_PAGE: {
        ZoneItemSettings s = Head(r, ZoneKind::Web);
        s.delay_s = r.Int(field::Delay);
        s.autoCycle = r.Int(field::AutoCycle);
        s.url = Admitted(r.Text(field::WebSite), "web page", Naming::Page);
        s.scrollType = r.Int(field::ScrollType);
        ShowWebItem(s);
        return true;
    }
    case CMD_SHOW_RSS_FEED: {
        ZoneItemSettings s = Head(r, ZoneKind::Web);
        // An RSS page ignores the record's delay and cycling, using 60 and 1.
        s.delay_s = 60;
        s.autoCycle = 1;
        s.scrollType = r.Int(field::ScrollType);
        s.outsideContent = true;
        RssPageRequest req;
        req.zone = r.PartitionId();
        req.feedUrl = Admitted(r.Text(field::WebSite), "feed");
        req.headerHtml = r.Text(field::FeedHeader);
        req.textColor = r.UInt(field::FgColor);
        req.linkColor = r.UInt(field::BgColor);
        req.maxItems = r.Int(field::ImageEffect);
        req.fontFace = r.Text(field::FontName);
        req.fontSize = r.Int(field::FontSize);
        // The page shows empty at once and fills in when the feed has been read.
        const uint64_t request = s.feedRequest = ++m_lastFeedRequest;
        s.feedPending = true;
        const int zone = s.zone;
        // The path comes back at once, and the zone shows it while the feed is read.
        s.url = m_host.BuildRssPage(
            req, [this, zone, request](const std::string& page) { OnRssPageReady(zone, request, page); });
        ShowWebItem(s);
        return true;
    }
    case CMD_SHOW_RSS_TEXT: ShowRssText(r); return true;
    case CMD_SHOW_TV: {
        // Every TV item is ended; the index moves on only when nothing was erased.
        for (size_t i = 0; i < m_general.size();) {
            if (m_general[i] && m_general[i]->Settings().kind == ZoneKind::Tv)
                EndGeneral(i);
            else
                ++i;
        }
        ZoneItemSettings s = Head(r, ZoneKind::Tv);
        s.captureDevice = r.Text(field::DeviceSource);
        s.countryCode = r.Int(field::TvCountryCode);
        s.channel = r.Int(field::Channel);
        s.tvMute = r.Int(field::Mute);
        s.videoInput = r.Int(field::VideoInput);
        s.videoStandard = r.Int(field::VideoStand);
        s.tvKeepAspect = r.Int(field::AspectRatio);
        if (Start(s, m_general))
            Pause(500);
        return true;
    }
    case CMD_PLAY_FLASH: {
        ZoneItemSettings s = Head(r, ZoneKind::Flash);
        // FlashKind 7 selects a movie file with colour and aspect settings; any other value opens
        // a page checked with page naming.
        if (r.Int(field::FlashKind) == 7) {
            s.htmlMode = 0;
            s.flashPath = Admitted(r.Text(field::FlashSite), "Flash movie");
            s.flashBgColor = r.UInt(field::BgColor);
            s.flashKeepAspect = r.Int(field::AspectRatio);
        } else {
            s.htmlMode = 1;
            s.htmlPath = Admitted(r.Text(field::FlashSite), "page", Naming::Page);
        }
        if (Start(s, m_general))
            Pause(500);
        return true;
    }
    case CMD_QUEUE_CALL: {
        const int32_t w = r.PartitionId(), l = r.Int(field::QueueValue);
        m_host.AppendQueueLog({}); // the log exists once a call came, even with no queue display
        ForEachQueueItem([&](ZoneItem& item) {
            // One log line per queue item, so two queue displays log the same counter twice.
            m_host.AppendQueueLog("Counter " + std::to_string(w) + " \n");
            item.PostQueueMessage(TM_QUEUE_CALL, w, l);
        });
        return true;
    }
    case CMD_QUEUE_NOTIFY: {
        const int32_t w = r.PartitionId(), l = r.Int(field::QueueValue);
        ForEachQueueItem([&](ZoneItem& item) { item.PostQueueMessage(TM_QUEUE_NOTIFY, w, l); });
        return true;
    }
    case CMD_QUEUE_UPDATE: {
        const int32_t values[2] = {r.PartitionId(), r.Int(field::QueueValue)};
        ForEachQueueItem([&](ZoneItem& item) {
            // Values are stored into the item before the message is posted, so the message finds
            // them in place.
            item.SetQueueValues(values, 3, 2);
            item.PostQueueMessage(TM_QUEUE_UPDATE, 0, 0);
        });
        return true;
    }
    case CMD_QUEUE_CONFIGURE: {
        const int32_t values[3] = {r.PartitionId(), r.Int(field::QueueValue), r.Int(field::OverlayDuration)};
        ForEachQueueItem([&](ZoneItem& item) {
            item.SetQueueValues(values, 0, 3);
            item.PostQueueMessage(TM_QUEUE_CONFIGURE, 0, 0);
        });
        return true;
    }
    default: return true;
    }
}

bool PlayerDispatcher::ShowText(const CommandRecordView& r)
{
    // Only an OverlayFlag of exactly 1 makes an overlay.
    const bool overlay = r.Int(field::OverlayFlag) == 1;
    ZoneItemSettings s = Head(r, overlay ? ZoneKind::Overlay : ZoneKind::Text);
    if (overlay) {
        const ScreenSize screen = m_host.Screen();
        const int zone = s.zone;
        // Zone 0 covers the whole screen. Zone 13 covers a bottom band: 1920 x 1080 gives (0, 950,
        // 1920, 1080).
        if (zone == 0) {
            s.rect = {0, 0, screen.width, screen.height};
        } else if (zone == 13) {
            s.rect = {0, screen.height - kBottomBandHeight, screen.width, screen.height};
        } else {
            // Other zones borrow the rectangle of the zone list's first shown item, or else of any
            // general item of that zone.
            std::optional<ZoneRect> found;
            if (HasZoneList(zone)) {
                for (const auto& item : m_zones[static_cast<size_t>(zone)])
                    if (item && item->IsShown()) {
                        found = item->Settings().rect;
                        break;
                    }
            }
            if (!found) {
                for (const auto& item : m_general)
                    if (item && item->Settings().zone == zone) {
                        found = item->Settings().rect;
                        break;
                    }
            }
            if (!found) {
                qCInfo(lcDispatch) << "overlay text for zone" << zone << "dropped: nothing is shown there";
                return false;
            }
            s.rect = *found;
        }
    }
    TextFields(r, s);
    s.text = r.Text(field::Text);
    s.overlay = r.Int(field::OverlayFlag);
    // The pause runs whether or not the item started.
    Start(s, m_general);
    Pause(1000);
    return true;
}

void PlayerDispatcher::ShowZoneListItem(const CommandRecordView& r, ZoneKind kind)
{
    const int zone = r.PartitionId();
    if (!HasZoneList(zone)) {
        // Image and clock items live in the zone's own list; zones beyond 14 have none.
        qCWarning(lcDispatch) << "image or clock command for zone" << zone << "refused: zones run from 0 to 14";
        return;
    }
    ZoneItemSettings s = Head(r, kind);
    if (ZoneItem* reuse = FindZoneThread(zone, kind)) {
        // The settings not carried by this record (a background picture set earlier) stay in force.
        ZoneItemSettings updated = reuse->Settings();
        updated.kind = kind;
        updated.zone = s.zone;
        updated.rect = s.rect;
        updated.topMost = s.topMost;
        if (kind == ZoneKind::Image)
            ImageFields(r, updated);
        else
            ClockFields(r, updated);
        reuse->Update(updated);
        return;
    }
    if (kind == ZoneKind::Image)
        ImageFields(r, s);
    else
        ClockFields(r, s);
    // A new image or clock goes into the zone's own list, so later commands can find and reuse it.
    Start(s, m_zones[static_cast<size_t>(zone)]);
}

PlayerDispatcher::ItemList& PlayerDispatcher::WebList(int zone)
{
    // Zones without a list of their own (outside 0 to 14) keep their web item in the general list.
    return HasZoneList(zone) ? m_zones[static_cast<size_t>(zone)] : m_general;
}

ZoneItem* PlayerDispatcher::FindWebItem(int zone)
{
    // The zone is checked as well, since the general list holds web items of several zones.
    for (const auto& item : WebList(zone))
        if (item && item->Settings().kind == ZoneKind::Web && item->Settings().zone == zone)
            return item.get();
    return nullptr;
}

void PlayerDispatcher::ShowWebItem(const ZoneItemSettings& s)
{
    // One web view per zone, reused: a new page in the zone replaces the one shown (or hidden by a stop),
    // so pages never pile up under the zone's later items and the renderers stay as many as the zones.
    if (ZoneItem* reuse = FindWebItem(s.zone)) {
        // The existing view is updated in place with all the new settings.
        reuse->Update(s);
        return;
    }
    Start(s, WebList(s.zone));
}

void PlayerDispatcher::OnRssPageReady(int zone, uint64_t request, const std::string& page)
{
    ZoneItem* item = FindWebItem(zone);
    // A later page of the zone, or the end of the zone, makes this feed's page moot.
    if (!item || item->Settings().feedRequest != request || !item->IsShown())
        return;
    ZoneItemSettings s = item->Settings();
    // The zone loads its page now that it has been made; a page that could not be made (the host has
    // logged why) leaves the zone with what it showed, never the empty page or an earlier feed's.
    if (page.empty())
        s.feedFailed = true;
    else
        s.url = page;
    s.feedPending = false;
    item->Update(s);
}

void PlayerDispatcher::ShowRssText(const CommandRecordView& r)
{
    ZoneItemSettings s = Head(r, ZoneKind::Text);
    TextFields(r, s);
    RssTextRequest req;
    req.feedUrl = Admitted(r.Text(field::RssTextFeed), "feed");
    req.textMode = r.Int(field::RssTextMode);
    req.maxItems = r.Int(field::ImageEffect);
    req.titlePrefix = r.Text(field::CounterText);
    req.titleSuffix = r.Text(field::TicketText);
    // The feed is read while the usual pause runs. A feed that is there by then starts with its text;
    // a slower one starts the item empty and replaces it with the text once it has arrived.
    struct Arrival {
        bool done = false;
        std::string text;
        uint64_t request = 0; // set once the item has started without the text
    };
    // Shared because the callback may outlive this call; it learns through request whether the
    // item has started yet.
    auto arrival = std::make_shared<Arrival>();
    // The zone keeps what it showed before through the pause.
    m_factory.Expect(s.zone);
    // A result during the pause only fills arrival; a later one goes to OnRssTextReady with the
    // item's number.
    m_host.BuildRssText(req, [this, arrival](const std::string& text) {
        arrival->done = true;
        arrival->text = text;
        if (arrival->request)
            OnRssTextReady(arrival->request, text);
    });
    Pause(1000);
    if (arrival->done) {
        s.text = arrival->text;
    } else {
        s.text.clear();
        // The number is set before Start, and the callback comes after this call returns; if Start
        // fails, no item matches and the text is dropped.
        s.feedRequest = arrival->request = ++m_lastFeedRequest;
    }
    Start(s, m_general);
}

void PlayerDispatcher::OnRssTextReady(uint64_t request, const std::string& text)
{
    for (auto& slot : m_general) {
        if (!slot || slot->Settings().feedRequest != request)
            continue;
        if (text.empty())
            return; // the feed could not be read: the item stays empty
        ZoneItemSettings s = slot->Settings();
        s.text = text;
        // Cleared so the number matches no later callback.
        s.feedRequest = 0;
        // The text is the running text's own content, so the item starts again in its place in the list.
        std::unique_ptr<ZoneItem> replacement = m_factory.Start(s);
        // If the restart fails, the empty item stays.
        if (!replacement)
            return;
        slot->Quit();
        // The old item quits and the new one takes its slot, keeping list order.
        slot = std::move(replacement);
        return;
    }
}

void PlayerDispatcher::StopZone(int zone)
{
    // Zone-list items are only hidden, so the zone's next command of that kind shows them again.
    if (HasZoneList(zone))
        for (auto& item : m_zones[static_cast<size_t>(zone)])
            if (item)
                item->Hide();
    // A web item of a zone without a list of its own is hidden the same way.
    if (!HasZoneList(zone))
        if (ZoneItem* web = FindWebItem(zone))
            web->Hide();
    // Overlays and web items are left alone. With a text and then a video of zone 3 in the list, a
    // first stop ends the text and a second ends the video.
    for (size_t i = 0; i < m_general.size(); ++i) {
        const ZoneItem* item = m_general[i].get();
        if (item && item->Settings().zone == zone && item->Settings().overlay == 0 &&
            item->Settings().kind != ZoneKind::Web) {
            EndGeneral(i);
            return; // only the oldest one
        }
    }
}

void PlayerDispatcher::EndOverlays(std::optional<int> zone)
{
    for (size_t i = 0; i < m_general.size();) {
        ZoneItem* item = m_general[i].get();
        // An item is erased only when its EndOverlayText returns true; with nullopt, every zone
        // matches.
        if (item && (!zone || item->Settings().zone == *zone) && item->EndOverlayText())
            m_general.erase(m_general.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void PlayerDispatcher::EndGeneral(size_t index)
{
    // The item is told to quit before it is erased and destroyed.
    if (m_general[index])
        m_general[index]->Quit();
    m_general.erase(m_general.begin() + static_cast<std::ptrdiff_t>(index));
}

void PlayerDispatcher::EndVideos(int zone)
{
    for (size_t i = 0; i < m_general.size();) {
        const ZoneItem* item = m_general[i].get();
        if (item && item->Settings().kind == ZoneKind::Video && item->Settings().zone == zone)
            EndGeneral(i);
        else
            ++i;
    }
}

void PlayerDispatcher::ForEachQueueItem(const std::function<void(ZoneItem&)>& fn)
{
    // Only queue items in the general list receive fn.
    for (auto& item : m_general)
        if (item && item->Settings().kind == ZoneKind::Queue)
            fn(*item);
}

void PlayerDispatcher::OnPlayVideoRecord(const CommandRecordView& r)
{
    ZoneItemSettings s = Head(r, ZoneKind::Video);
    VideoFields(r, s);
    // Unlike the copy-data command, there is no port, no reconnecting and no pause, and the video
    // is never top-most.
    s.topMost = 0;
    EndVideos(s.zone);
    Start(s, m_general);
}

void PlayerDispatcher::OnShowImageRecord(const CommandRecordView& r)
{
    ZoneItemSettings s = Head(r, ZoneKind::Image);
    ImageFields(r, s);
    s.topMost = 0;
    // This image goes to the general list, not the zone's list, so it is never reused.
    Start(s, m_general);
}

void PlayerDispatcher::OnQuitZoneThread()
{
    // Ends the first non-null general item; null slots are passed over.
    for (size_t i = 0; i < m_general.size(); ++i)
        if (m_general[i]) {
            EndGeneral(i);
            return;
        }
}

void PlayerDispatcher::OnOverlayTextDone(int zone)
{
    if (HasZoneList(zone))
        EndOverlays(zone);
}

void PlayerDispatcher::OnQuitAllZones()
{
    for (auto& list : m_zones) {
        for (auto& item : list)
            if (item)
                item->Quit();
        list.clear();
    }
    // Zone lists are emptied on every call, but the general list only on the first, since
    // m_quitAll is never cleared here.
    if (!m_quitAll) {
        for (auto& item : m_general)
            if (item)
                item->Quit();
        m_general.clear();
        m_quitAll = true;
    }
}
