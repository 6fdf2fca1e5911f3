#pragma once
// What the dispatcher needs of the player window around it; tests stand in a fake.
#include "CommandRecord.h"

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
    virtual ~PlayerHost() = default;
    virtual ScreenSize Screen() const = 0;
    // Waits without freezing the screen; the sender of the record waits with it.
    virtual void Pause(int ms) = 0;
    // Replaces the background picture (an empty path: none) drawn into (0, 0, right, bottom).
    virtual void SetBackground(const std::string& path, int right, int bottom) = 0;
    // The page file of a feed (its path) and the one running text of a feed.
    virtual std::string BuildRssPage(const RssPageRequest& request) = 0;
    virtual std::string BuildRssText(const RssTextRequest& request) = 0;
    // A line of the queue call log.
    virtual void AppendQueueLog(const std::string& line) = 0;
    virtual void TakeFocus() = 0;
};
