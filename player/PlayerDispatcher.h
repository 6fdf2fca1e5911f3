#pragma once
// The player's command dispatcher: every command record starts, updates, hides or ends zone items.
// Image, clock and web items (web pages and RSS feed pages) live in one list per zone (0 to 14) and are
// reused: a stop hides them, the zone's next command of the kind shows them again. Every other item
// lives in the general list until it is ended. Zone rectangles are clipped to the screen. Runs on the
// GUI thread; the pauses after some commands hold the sender, as the old synchronous message did, but a
// feed is never waited for: its item starts at once and fills in when the feed has been read.
#include "LocalFileGate.h"
#include "PlayerHost.h"
#include "ZoneItem.h"

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class PlayerDispatcher {
public:
    static constexpr int kZoneLists = 15;
    static constexpr int kBottomBandHeight = 130;

    using ItemList = std::vector<std::unique_ptr<ZoneItem>>;

    PlayerDispatcher(ZoneItemFactory& factory, PlayerHost& host);
    ~PlayerDispatcher();

    // A copy-data record with its command code.
    void OnCopyData(uint32_t code, const CommandRecordView& record);
    // The window messages that carry a record or a zone number.
    void OnPlayVideoRecord(const CommandRecordView& record);
    void OnShowImageRecord(const CommandRecordView& record);
    void OnQuitZoneThread();
    void OnOverlayTextDone(int zone);
    void OnQuitAllZones();

    const ItemList& ZoneList(int zone) const { return m_zones.at(static_cast<size_t>(zone)); }
    const ItemList& GeneralList() const { return m_general; }
    // The first item of that kind in the zone's own list, or null (only zones 0 to 14 have lists).
    ZoneItem* FindZoneThread(int zone, ZoneKind kind) const;

    // Only four dotted decimal numbers (each 0 to 255) name a network stream.
    static bool IsNetworkAddress(const std::string& path);

    // The local files records may name (open unless the player runs for a scheduler folder). This is
    // the one place where the records' paths become the files and addresses the zones open: a refused
    // one is logged and becomes the empty text, so its item shows its background and nothing else.
    void SetFileGate(LocalFileGate gate) { m_files = std::move(gate); }

private:
    // Returns false when the command is dropped (the final step is then skipped too).
    bool Dispatch(uint32_t code, const CommandRecordView& record);
    enum class Naming { File, Page };
    // The text a zone opens for a record's path or address: the gate's, or empty when refused.
    std::string Admitted(const std::string& text, const char* what, Naming naming = Naming::File) const;
    void ImageFields(const CommandRecordView& record, ZoneItemSettings& s) const;
    void ClockFields(const CommandRecordView& record, ZoneItemSettings& s) const;
    void TextFields(const CommandRecordView& record, ZoneItemSettings& s) const;
    void VideoFields(const CommandRecordView& record, ZoneItemSettings& s) const;
    ZoneItemSettings Head(const CommandRecordView& record, ZoneKind kind) const;
    bool ShowText(const CommandRecordView& record);
    void ShowZoneListItem(const CommandRecordView& record, ZoneKind kind);
    // A web item: the zone's own one updated when there is one, else a new one.
    void ShowWebItem(const ZoneItemSettings& settings);
    ItemList& WebList(int zone);
    ZoneItem* FindWebItem(int zone);
    void ShowRssText(const CommandRecordView& record);
    void OnRssPageReady(int zone, uint64_t request, const std::string& page);
    void OnRssTextReady(uint64_t request, const std::string& text);
    void StopZone(int zone);
    void EndOverlays(std::optional<int> zone);
    void EndGeneral(size_t index);
    // A zone's next video, presentation or stream replaces the one it plays (which would otherwise stay
    // over the new one): the zone keeps the last picture of the old one until the new one is drawn.
    void EndVideos(int zone);
    void ForEachQueueItem(const std::function<void(ZoneItem&)>& fn);
    ZoneItem* Start(const ZoneItemSettings& settings, ItemList& list);
    void Pause(int ms);

    ZoneItemFactory& m_factory;
    PlayerHost& m_host;
    LocalFileGate m_files;
    std::array<ItemList, kZoneLists> m_zones;
    ItemList m_general;
    bool m_quitAll = false;
    uint64_t m_lastFeedRequest = 0;
};
