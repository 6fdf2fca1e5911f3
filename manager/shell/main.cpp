// Brivane, the digital-signage manager.
#include "CHarbeckApp.h"
#include "ContentDialogs.h"
#include "HandoverDialogs.h"
#include "LayoutDialogs.h"
#include "ScheduleDialogs.h"
#include "ScheduleWizardDialogs.h"
#include "SessionBus.h"
#include "SequenceDialogs.h"
#include "Prompt.h"
#include "RuntimeFolder.h"
#include "TextRules.h"
#include "PptxWizardDialogs.h"
#include "UnitDialogs.h"
#include "WebEngineSandbox.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // Without a session bus, one of the manager's own that ends with it.
    const auto bus = sessionbus::StartIfNone();
    // The editors' previews are web views: as root the web engine runs without its sandbox.
    webengine::PrepareSandbox();
    QApplication qapp(argc, argv);
    // The profile lives under these names (QSettings).
    QCoreApplication::setOrganizationName(QStringLiteral("Xtreme Toolkit AppWizard-Generated Applications"));
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));

    // Every path of the manager is built from the folder it was started in.
    const std::string base = QDir::currentPath().toStdString();
    // The manager's windows (and its preview player's) are its base folder's own.
    ipc::UseEndpointsOf(base);
    QtPrompt prompt(nullptr, "Brivane");
    CHarbeckApp app(base, prompt);
    // The dialogs of the other parts of the manager, which the shell's commands open.
    RegisterContentDialogs(app.Dialogs());
    RegisterLayoutDialogs(app.Dialogs());
    RegisterScheduleDialogs(app.Dialogs());
    RegisterSequenceDialogs(app.Dialogs());
    RegisterScheduleWizard(app);
    // The display units' ports and where units' registrations come in: the profile's "DisplayUnits".
    UnitDialogs units(app, UnitRoadFromSettings());
    RegisterPptxWizard(app.Dialogs());
    RegisterHandoverDialogs(app.Dialogs());
    // A second manager of the base folder says so and ends here (CHarbeckApp::ClaimBaseFolder); so does a
    // manager asked to end (SIGTERM, SIGINT) during its start-up, as a normal end.
    if (!app.InitInstance()) {
        const bool asked = app.EndRequested();
        app.ExitInstance();
        return asked ? 0 : 1;
    }
    std::string channelError;
    if (!units.ConnectFrame(&channelError)) {
        // The frame's channel cannot be opened (this manager holds its base folder, so it is no other
        // manager of it): this one takes no registrations, and says so.
        const std::string text = "Display units cannot register with this Brivane (base folder " + PrintableText(base) +
                                 "): " + PrintableText(channelError) + ".";
        qWarning("%s", text.c_str());
        prompt.OpenNotice(text, PromptIcon::Warning);
    }
    const int rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
