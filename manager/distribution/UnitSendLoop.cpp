/*
 * Tries each address in order and returns a failure row for each unit that cannot be reached or
 * whose command connection fails, in the order these happen.
 */
#include "UnitSendLoop.h"

std::vector<ConnectFailure> UnitSendLoop::Run(const std::vector<std::string>& addresses, const CommandRecord& record,
                                              const UnitRoad& road, const Transfer& transfer, const Progress& progress)
{
    std::vector<ConnectFailure> failures;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        if (progress)
            progress(i, address);
        const UnitReach reach = road.Reach(address);
        if (!reach.reachable) {
            failures.push_back({reach.failure, address, {}});
            continue;
        }
        // lastUnit is true only for the final address; when that unit is unreachable, the transfer
        // never sees true.
        if (transfer)
            transfer(address, i + 1 == addresses.size());
        // Runs after the transfer, whatever the transfer did.
        if (!road.send(address, road.unitPort, record))
            failures.push_back({kConnectFailed, address, {}});
    }
    return failures;
}
