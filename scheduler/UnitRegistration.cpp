/*
 * Connects to the manager and sends one record built from the unit's name and the connection's
 * local address.
 */
#include "UnitRegistration.h"

#include "ShortRecords.h"

bool SendToManager(const ManagerRequest& request, UnitRecordBuilder build, std::string* error)
{
    UnitCommandClient client;
    // Short-circuit: nothing is built or sent when Connect fails.
    const bool sent = client.Connect(request.managerAddress, request.port, request.localAddress) &&
                      client.SendShortRecord(build(request.unitName, client.LocalAddress()));
    if (!sent && error)
        *error = client.LastError();
    return sent;
}

bool SendRegistrationRequest(const ManagerRequest& request, std::string* error)
{
    return SendToManager(request, BuildUnitRegister, error);
}
