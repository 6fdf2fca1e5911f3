#pragma once
// One row of the content table in memory, passed around by the content pickers and the schedule
// building. Members carry the names of the columns they hold; colours are colours (the columns hold
// them as ColorText). A new record has every text empty and every number, flag and colour 0.
#include "ColorText.h"

#include <cstdint>
#include <string>
#include <vector>

struct ContentRecord {
    std::string strContentName;
    std::string strDesc;
    std::string strWebSite;
    int32_t iScrollType = 0;
    std::string strVideoFile;
    int32_t bMute = 0;
    int32_t bAspectRatio = 0;
    std::string strTypeCode;
    std::string strTypeName;
    std::string strFgPic;
    std::string strBgPic;
    int32_t bSelectBgColor = 0;
    int32_t bSelectBgPic = 0;
    Rgb strBgColor;
    Rgb strFgColor;
    int32_t iImageEffect = 0;
    int32_t iImageEffect1 = 0;
    int32_t iImageEffect2 = 0;
    int32_t iImageEffect3 = 0;
    int32_t iLang = 0;
    int32_t iDelay = 0;
    int32_t iDuration = 0; // seconds
    int32_t bAutoCycle = 0;
    std::string strText;
    std::string strFontName;
    std::string strFontSize;
    int32_t bFontBold = 0;
    int32_t bFontItalic = 0;
    int32_t bFontUnderLine = 0;
    int32_t iTextBehavior = 0;
    int32_t iTextDirection = 0;
    int32_t iTextTopPos = 0;
    int32_t iQueX = 0;
    int32_t iTextScrollPixel = 0;
    int32_t iRoundStyle = 0;
    int32_t iHandStyle = 0;
    int32_t iNumberalStyle = 0;
    std::string strNumberalFont;
    Rgb strNumberalColor;
    int32_t bShowSecHand = 0;
    int32_t iSecHandStyle = 0;
    Rgb strHoursHandColor;
    Rgb strMintuesHandColor;
    Rgb strSecondsHandColor;
    int32_t iDigLeftPos = 0;
    int32_t iDigTopPos = 0;
    int32_t bDigClockTime = 0;
    int32_t bDigClockWeek = 0;
    int32_t bDigClockYMD = 0;
    std::string strSelectChannel;
    int32_t iTVCountryCode = 0;
    std::string strdevicesource;
    Rgb strPreColor;
    Rgb strCurrColor;
    std::string strCounterText;
    std::string strTicketText;
    int32_t iSpare = 0; // a value with no column; copies carry it, nothing reads it
    int32_t iQueY = 0;
    int32_t iLineSpace = 0;
    int32_t iNoLine = 0;
    int32_t bShowIcon = 0;
    int32_t iVideoInput = 0;
    int32_t iVideoStand = 0;

    virtual ~ContentRecord() = default;
    ContentRecord() = default;
    ContentRecord(const ContentRecord&) = default;
    ContentRecord& operator=(const ContentRecord&) = default;
    // Member-by-member copy; returns the record assigned to.
    ContentRecord& Assign(const ContentRecord& other) { return *this = other; }

    friend bool operator==(const ContentRecord&, const ContentRecord&) = default;
};

// A growable array of content records by value; Add appends a copy and returns its index.
class ContentRecordArray {
public:
    int Add(const ContentRecord& record)
    {
        m_items.push_back(record);
        return static_cast<int>(m_items.size()) - 1;
    }
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const ContentRecord& operator[](int i) const { return m_items.at(static_cast<size_t>(i)); }
    ContentRecord& operator[](int i) { return m_items.at(static_cast<size_t>(i)); }
    void RemoveAll() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<ContentRecord> m_items;
};
