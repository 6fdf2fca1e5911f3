#pragma once
// What the dispatcher needs of the player window around it; tests stand in a fake.
#include "CommandRecord.h"

#include <functional>
#include <string>

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct RssPageRequest {
    int zone = 0;
    std::string feedUrl;
    std::string headerHtml;
    uint32_t textColor = 0;
    uint32_t linkColor = 0;
    int maxItems = 0;
    std::string fontFace;
    int fontSize = 0;
};

struct RssTextRequest {
    std::string feedUrl;
    int textMode = 0;
    int maxItems = 0;
    std::string titlePrefix;
    std::string titleSuffix;
};

class PlayerHost {
public:
    // How long a feed may take before its zone keeps an empty page or text.
    static constexpr int kFeedTimeout_ms = 10000;

    virtual ~PlayerHost() = default;
    virtual ScreenSize Screen() const = 0;
    // Waits without freezing the screen; the sender of the record waits with it.
    virtual void Pause(int ms) = 0;
    // Replaces the background picture (an empty path: none) drawn into (0, 0, right, bottom).
    virtual void SetBackground(const std::string& path, int right, int bottom) = 0;
    // Feeds never hold the sender: a feed is read in the background, within a time limit, and its
    // result comes later on the GUI thread through `ready` (never before the call has returned).
    using FeedReady = std::function<void(const std::string& result)>;
    // The path of the zone's feed page, at once. The page is empty until the feed has been read; then
    // `ready` gets the path, or an empty text when the feed could not be read (the page stays empty).
    virtual std::string BuildRssPage(const RssPageRequest& request, FeedReady ready) = 0;
    // The one running text of a feed, given to `ready` (empty when the feed could not be read).
    virtual void BuildRssText(const RssTextRequest& request, FeedReady ready) = 0;
    // A line of the queue call log.
    virtual void AppendQueueLog(const std::string& line) = 0;
    virtual void TakeFocus() = 0;
};
