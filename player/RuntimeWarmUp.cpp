#include "RuntimeWarmUp.h"

#include <QByteArray>
#include <QtGlobal>

namespace warmup {

void PrepareWebEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site")) {
        flags += flags.isEmpty() ? "" : " ";
        flags += "--process-per-site";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

} // namespace warmup
