/*
 * Switches the web engine's sandbox off through its environment variable only when the effective
 * user is root, deciding once per process.
 */
#include "WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

bool webengine::PrepareSandbox()
{
    static const bool off = [] {
        if (!SandboxMustBeOff(::geteuid()))
            return false;
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
        qInfo("running as root: the web engine's sandbox is switched off");
        return true;
    }();
    return off;
}
