#pragma once
// Sending one wizard's record to the chosen display units, one after the other: each unit is pinged
// (same-address rule; where no ping can be sent, its command port is asked: UnitRoad::Reach), then the
// optional file transfer runs for it, then the record goes over a connection of its own. Failures become
// rows in the order they happen: "IP invalid" (the unit is skipped; where no ping could be sent, a row
// naming why and what the port said) and "Connect not success". Widget-free; the wizards run it on the road's worker thread.
#include "CDlgConnectFailures.h"
#include "UnitRoad.h"

#include <functional>
#include <string>
#include <vector>

class UnitSendLoop {
public:
    static constexpr const char* kIpInvalid = UnitReach::kIpInvalid;
    static constexpr const char* kConnectFailed = "Connect not success";

    // Called after a successful ping, before the record: the unit's address and whether it is the last
    // unit of the list.
    using Transfer = std::function<void(const std::string& address, bool lastUnit)>;
    // Called before each unit (its position in the list), for a progress line.
    using Progress = std::function<void(size_t index, const std::string& address)>;

    static std::vector<ConnectFailure> Run(const std::vector<std::string>& addresses, const CommandRecord& record,
                                           const UnitRoad& road, const Transfer& transfer = {},
                                           const Progress& progress = {});
};
