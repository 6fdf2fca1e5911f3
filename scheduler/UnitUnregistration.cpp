#include "UnitUnregistration.h"

#include "ShortRecords.h"

#include <QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcUnregister, "quillot.unregister", QtInfoMsg)

UnregisterOutcome RunUnregistration(Prompt& prompt, const ScheduleHandover& folder, const UnregisterRequest& request)
{
    if (prompt.Show(kUnregisterQuestion, PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
        return UnregisterOutcome::Declined;

    UnitCommandClient client;
    if (!client.Connect(request.managerAddress, request.port)) {
        qCWarning(lcUnregister) << client.LastError().c_str();
        prompt.Show(kConnectFailure, PromptButtons::Ok);
        return UnregisterOutcome::ConnectFailed;
    }
    // The address the manager sees this unit by is the local end of this very connection.
    const CommandRecord record = BuildUnitUnregister(request.unitName, client.LocalAddress());
    if (!client.SendShortRecord(record))
        qCWarning(lcUnregister) << "the unregistration was not sent whole:" << client.LastError().c_str();
    client.Close();

    for (const std::string& file : {folder.SettingsFile(), folder.PlayerProgram()}) {
        if (std::remove(file.c_str()) != 0)
            qCInfo(lcUnregister) << "not removed:" << file.c_str();
    }
    return UnregisterOutcome::Sent;
}
