#pragma once
// A message bus of the test's own (Debian's dbus-daemon), for a test that stands in for a desktop's
// services: started with the arguments the test gives (a session bus, or a configuration of its own),
// ended with the object. What the daemon says is not kept.
#include "ScreenChecks.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

class TestBus {
public:
    TestBus() = default;
    TestBus(const TestBus&) = delete;
    TestBus& operator=(const TestBus&) = delete;
    ~TestBus()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        // Asked to end, the daemon takes its socket with it.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    // Starts the daemon with `arguments` (it stays in the foreground and prints its address) and waits
    // for its address; false, with the reason, when it did not come up.
    bool Start(const QStringList& arguments, std::string* error)
    {
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start("dbus-daemon", QStringList{"--nofork", "--print-address=1"} + arguments);
        if (!m_daemon.waitForStarted(30000) ||
            !screentest::waitUntil([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
                                   60000) ||
            !m_daemon.canReadLine()) {
            *error = "dbus-daemon did not start";
            return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return true;
    }

    // The address to connect to (DBUS_SESSION_BUS_ADDRESS of the programs under test).
    const QString& Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
