// Brivane, the digital-signage manager.
#include "CHarbeckApp.h"
#include "Prompt.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The profile lives under these names (QSettings).
    QCoreApplication::setOrganizationName(QStringLiteral("Xtreme Toolkit AppWizard-Generated Applications"));
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));

    // Every path of the manager is built from the folder it was started in.
    const std::string base = QDir::currentPath().toStdString();
    QtPrompt prompt(nullptr, "Brivane");
    CHarbeckApp app(base, prompt);
    if (!app.InitInstance())
        return 1;
    const int rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
