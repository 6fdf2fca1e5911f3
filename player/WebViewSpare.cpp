#include "WebViewSpare.h"

#include "CShockwaveFlash.h"
#include "CTestHtmlView.h"
#include "FlashContentServer.h"
#include "ZoneHandover.h"

#include <QTimer>
#include <QWebEnginePage>

WebViewSpare::WebViewSpare(QWidget* playerWindow, ZoneHandover* handover)
    : QObject(playerWindow), m_player(playerWindow), m_handover(handover), m_flashQuiet(new QTimer(this))
{
    m_flashQuiet->setSingleShot(true);
    m_flashQuiet->setInterval(kFlashQuiet_ms);
    connect(m_flashQuiet, &QTimer::timeout, this, &WebViewSpare::MakeFlashWhenQuiet);
    if (m_handover)
        connect(m_handover, &ZoneHandover::Quiet, this, [this] {
            if (m_flashDue && !m_flashSpare)
                m_flashQuiet->start();
        });
}

void WebViewSpare::Start()
{
    Make();
    QTimer::singleShot(kFlashStart_ms, this, [this] {
        m_flashDue = true;
        MakeFlashWhenQuiet();
    });
    // The first spare waits inside the window, a small black square on the black window the player
    // starts with, until the first command (or kWarm_ms): the window's first composition of a web view's
    // picture is then done before any item needs it.
    if (m_spare) {
        m_warming = m_spare;
        m_warming->page()->setBackgroundColor(Qt::black);
        m_warming->setGeometry(0, 0, kWarmSize, kWarmSize);
        m_warming->lower();
        QTimer::singleShot(kWarm_ms, this, &WebViewSpare::EndWarmUp);
    }
}

void WebViewSpare::EndWarmUp()
{
    if (!m_warming)
        return;
    // A web page without a background of its own is white, as in any browser.
    m_warming->page()->setBackgroundColor(Qt::white);
    if (m_warming == m_spare)
        Stage(m_warming);
    m_warming = nullptr;
}

void WebViewSpare::Refill() { Make(); }

void WebViewSpare::ItemShown()
{
    m_flashDue = true;
    if (!m_flashSpare)
        m_flashQuiet->start();
}

void WebViewSpare::MakeFlashWhenQuiet()
{
    if (m_flashDue && !(m_handover && m_handover->AnyPreparing()))
        MakeFlash();
}

void WebViewSpare::Stage(QWidget* view) const
{
    // Shown, so the engine draws it, but beyond the player window's right edge.
    view->setGeometry(m_player->width() + 64, 0, 64, 64);
    view->lower();
    view->show();
}

void WebViewSpare::Make()
{
    if (m_spare)
        return;
    m_spare = new CTestHtmlView(m_player);
    Stage(m_spare);
    m_spare->NavigateUrl("about:blank");
}

void WebViewSpare::MakeFlash()
{
    if (m_flashSpare || !flashruntime::RuffleInstalled())
        return;
    m_flashSpare = new CShockwaveFlash(m_player);
    Stage(m_flashSpare);
    // Once its player is ready the spare is hidden and its page frozen: a shown page's player draws frames
    // all the time and a running one keeps its timers and sound going, which would cost the display
    // computer a good part of a processor while it waits.
    connect(m_flashSpare, &CShockwaveFlash::Primed, m_flashSpare, [view = m_flashSpare.data()] {
        view->hide();
        view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    });
    m_flashSpare->Prime();
}

bool WebViewSpare::FlashReady() const { return m_flashSpare && m_flashSpare->IsPrimed(); }

template <class View>
View* WebViewSpare::TakeSpare(QPointer<View>& spare, void (WebViewSpare::*remake)(), QWidget* parent)
{
    View* view = spare;
    spare = nullptr;
    QTimer::singleShot(kRemake_ms, this, remake);
    if (!view)
        return new View(parent);
    view->setParent(parent);
    return view;
}

CTestHtmlView* WebViewSpare::Take(QWidget* parent)
{
    EndWarmUp();
    return TakeSpare(m_spare, &WebViewSpare::Make, parent);
}

CShockwaveFlash* WebViewSpare::TakeFlash(QWidget* parent)
{
    CShockwaveFlash* view = TakeSpare(m_flashSpare, &WebViewSpare::MakeFlashWhenQuiet, parent);
    view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    return view;
}
