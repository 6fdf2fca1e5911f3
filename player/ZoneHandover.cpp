#include "ZoneHandover.h"

#include "CZoneDlg.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHandover, "sorvik.handover", QtInfoMsg)

ZoneStill::ZoneStill(QWidget* playerWindow, int zone, const QPixmap& picture)
    : QWidget(playerWindow), m_zone(zone), m_picture(picture)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ZoneStill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawPixmap(rect(), m_picture);
}

ZoneHandover::ZoneHandover(QWidget* playerWindow)
    : QObject(playerWindow), m_player(playerWindow), m_timer(new QTimer(this))
{
    m_timer->setInterval(kCheck_ms);
    connect(m_timer, &QTimer::timeout, this, &ZoneHandover::Check);
}

ZoneHandover::~ZoneHandover()
{
    for (Held& h : m_held)
        delete h.still.data();
}

void ZoneHandover::Retire(CZoneDlg* window)
{
    if (m_closing || !window || !window->isVisible() || !window->IsRevealed() || window->size().isEmpty())
        return;
    QElapsedTimer taken;
    taken.start();
    auto* still = new ZoneStill(m_player, window->Settings().zone, window->grab());
    still->setGeometry(window->geometry());
    // In the window's own place among the zone windows: what was above it stays above.
    still->stackUnder(window);
    still->show();
    if (!m_timer->isActive()) {
        m_lastCheck.start();
        m_timer->start();
    }
    m_held.push_back({still, WaitFromNow()});
    qCDebug(lcHandover) << "zone" << still->Zone() << "keeps its last picture (taken in" << taken.elapsed() << "ms)";
}

qint64 ZoneHandover::WaitFromNow() const
{
    // The next look counts the time since the last one: the part of it gone by already is not waited.
    return m_lastCheck.isValid() ? -m_lastCheck.elapsed() : 0;
}

void ZoneHandover::Preparing(int zone, const CZoneDlg* window)
{
    Preparation& p = m_preparing[window];
    p.zone = zone;
    p.since.start();
    m_expected.erase(zone);
}

void ZoneHandover::Prepared(const CZoneDlg* window)
{
    const auto it = m_preparing.find(window);
    if (it == m_preparing.end())
        return;
    const int zone = it->second.zone;
    m_preparing.erase(it);
    // A window that goes without having shown anything (its item's time was over first) is a stop like
    // any other: the zone's picture waits for a next item from now, not from when it was taken.
    for (Held& h : m_held)
        if (h.still && h.still->Zone() == zone)
            h.waited_ms = WaitFromNow();
    if (m_preparing.empty())
        emit Quiet();
}

void ZoneHandover::Expect(int zone)
{
    QElapsedTimer since;
    since.start();
    m_expected[zone] = since;
}

void ZoneHandover::Shown(int zone)
{
    m_expected.erase(zone);
    for (Held& h : m_held)
        if (h.still && h.still->Zone() == zone) {
            // Hidden now, so the very paint that shows the new content no longer shows the still.
            h.still->hide();
            h.still->deleteLater();
            h.still = nullptr;
        }
    std::erase_if(m_held, [](const Held& h) { return !h.still; });
}

void ZoneHandover::HoldSender(bool held)
{
    m_senderHeld = std::max(0, m_senderHeld + (held ? 1 : -1));
    if (!held)
        for (Held& h : m_held)
            h.waited_ms = WaitFromNow();
}

bool ZoneHandover::Preparing(int zone) const
{
    return std::any_of(m_preparing.begin(), m_preparing.end(), [zone](const auto& p) { return p.second.zone == zone; });
}

bool ZoneHandover::PreparingBegunWithin(qint64 ms) const
{
    return std::any_of(m_preparing.begin(), m_preparing.end(), [ms](const auto& p) { return p.second.since.elapsed() < ms; });
}

bool ZoneHandover::Expected(int zone) const
{
    const auto it = m_expected.find(zone);
    return it != m_expected.end() && it->second.elapsed() < kStillLimit_ms;
}

void ZoneHandover::Check()
{
    // A look that comes late found the player busy: what it could not take meanwhile (the zone's next
    // item among it) is no later for that.
    const qint64 step = std::min<qint64>(m_lastCheck.restart(), kCheckStep_ms);
    for (Held& h : m_held) {
        if (!h.still)
            continue;
        if (m_senderHeld == 0)
            h.waited_ms += step;
        // A window of the zone preparing its content keeps the still however long that takes (each
        // window's own limits bound its wait); an item only announced keeps it up to kStillLimit_ms.
        const qint64 age = h.waited_ms;
        if (m_senderHeld > 0 || age < kStopGrace_ms || Preparing(h.still->Zone()) || (age < kStillLimit_ms && Expected(h.still->Zone())))
            continue;
        qCDebug(lcHandover) << "zone" << h.still->Zone() << "cleared: nothing followed";
        h.still->hide();
        h.still->deleteLater();
        h.still = nullptr;
    }
    std::erase_if(m_held, [](const Held& h) { return !h.still; });
    if (m_held.empty())
        m_timer->stop();
}

std::vector<const ZoneStill*> ZoneHandover::Stills() const
{
    std::vector<const ZoneStill*> stills;
    for (const Held& h : m_held)
        if (h.still)
            stills.push_back(h.still);
    return stills;
}
