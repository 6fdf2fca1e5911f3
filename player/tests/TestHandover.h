#pragma once
// The zone windows a test leaves when it ends early (an assertion that returned: its items' windows wait
// for their deletion, children of the test's player window, which outlives the test body) tell the
// hand-over and the spare views when they go. As the player does at its own end, they go before those do:
// a fixture that holds spare views ends its zone windows first (EndZoneWindows), and a hand-over of the
// test's own is a TestHandover.
#include "CZoneDlg.h"
#include "ZoneHandover.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace zonetest {

// Deletes the zone windows of the test's player window now.
inline void EndZoneWindows(QWidget& playerWindow)
{
    const QList<CZoneDlg*> zones = playerWindow.findChildren<CZoneDlg*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<CZoneDlg>& zone : std::vector<QPointer<CZoneDlg>>(zones.begin(), zones.end()))
        delete zone.data();
}

// A hand-over whose player's zone windows go before it does.
class TestHandover : public ZoneHandover {
public:
    explicit TestHandover(QWidget* playerWindow) : ZoneHandover(playerWindow), m_playerWindow(playerWindow) {}
    ~TestHandover() override
    {
        Close();
        EndZoneWindows(*m_playerWindow);
    }
    TestHandover(const TestHandover&) = delete;
    TestHandover& operator=(const TestHandover&) = delete;

private:
    QWidget* m_playerWindow;
};

} // namespace zonetest
