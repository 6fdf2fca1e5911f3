// TV channel plans by country code. V4L2 tunes by frequency only, so the channel numbers an operator
// sees (and that content rows store) are turned into picture-carrier frequencies here. Country codes
// are the international dialling codes the configuration stores (852 by default).
//
// | plan            | country codes                                   | channels and picture carriers        |
// |-----------------|-------------------------------------------------|--------------------------------------|
// | Western Europe  | 852 (default), 31, 34, 41, 43, 45, 46, 47, 49   | 2-4: 48.25 MHz + 7 MHz steps         |
// | (PAL B/G, I)    | and every code not listed here                  | 5-12: 175.25 + 7; 21-69: 471.25 + 8  |
// | United Kingdom  | 44, 33 (France: its UHF band)                   | 21-69: 471.25 + 8                    |
// | North America   | 1 (broadcast, NTSC M)                           | 2-4: 55.25 + 6; 5-6: 77.25 + 6;      |
// |                 |                                                 | 7-13: 175.25 + 6; 14-69: 471.25 + 6  |
// | Japan           | 81                                              | 1-3: 91.25 + 6; 4-7: 171.25 + 6;     |
// |                 |                                                 | 8-12: 193.25 + 6; 13-62: 471.25 + 6  |
// | China (PAL D/K) | 86                                              | 1-3: 49.75 + 8; 4-5: 77.25 + 8;      |
// |                 |                                                 | 6-12: 168.25 + 8; 13-24: 471.25 + 8; |
// |                 |                                                 | 25-57: 607.25 + 8                    |
//
// Channels between the bands (13 to 20 in Western Europe) have no frequency: a scan passes them over
// and tuning them does nothing.
#include "CaptureDevice.h"

#include <algorithm>
#include <initializer_list>

namespace capture {

namespace {

struct Band {
    int first;
    int last;
    uint32_t firstHz;
    uint32_t stepHz;
};

struct Plan {
    std::initializer_list<int> countries;
    std::initializer_list<Band> bands;
};

constexpr uint32_t MHz(double mhz) { return uint32_t(mhz * 1'000'000.0 + 0.5); }

const Plan kWesternEurope{{852, 31, 34, 41, 43, 45, 46, 47, 49},
                          {{2, 4, MHz(48.25), MHz(7)}, {5, 12, MHz(175.25), MHz(7)}, {21, 69, MHz(471.25), MHz(8)}}};
const Plan kUnitedKingdom{{44, 33}, {{21, 69, MHz(471.25), MHz(8)}}};
const Plan kNorthAmerica{{1},
                         {{2, 4, MHz(55.25), MHz(6)},
                          {5, 6, MHz(77.25), MHz(6)},
                          {7, 13, MHz(175.25), MHz(6)},
                          {14, 69, MHz(471.25), MHz(6)}}};
const Plan kJapan{{81},
                  {{1, 3, MHz(91.25), MHz(6)},
                   {4, 7, MHz(171.25), MHz(6)},
                   {8, 12, MHz(193.25), MHz(6)},
                   {13, 62, MHz(471.25), MHz(6)}}};
const Plan kChina{{86},
                  {{1, 3, MHz(49.75), MHz(8)},
                   {4, 5, MHz(77.25), MHz(8)},
                   {6, 12, MHz(168.25), MHz(8)},
                   {13, 24, MHz(471.25), MHz(8)},
                   {25, 57, MHz(607.25), MHz(8)}}};

const Plan& PlanOf(int countryCode)
{
    for (const Plan* plan : {&kUnitedKingdom, &kNorthAmerica, &kJapan, &kChina})
        if (std::find(plan->countries.begin(), plan->countries.end(), countryCode) != plan->countries.end())
            return *plan;
    return kWesternEurope;
}

} // namespace

std::optional<uint32_t> ChannelFrequencyHz(int countryCode, int channel)
{
    for (const Band& b : PlanOf(countryCode).bands)
        if (channel >= b.first && channel <= b.last)
            return b.firstHz + b.stepHz * uint32_t(channel - b.first);
    return std::nullopt;
}

ChannelRange ChannelRangeOf(int countryCode)
{
    const Plan& plan = PlanOf(countryCode);
    ChannelRange range{plan.bands.begin()->first, plan.bands.begin()->last};
    for (const Band& b : plan.bands) {
        range.first = std::min(range.first, b.first);
        range.last = std::max(range.last, b.last);
    }
    return range;
}

} // namespace capture
