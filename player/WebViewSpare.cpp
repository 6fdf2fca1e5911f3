#include "WebViewSpare.h"

#include "CTestHtmlView.h"

#include <QTimer>

WebViewSpare::WebViewSpare(QWidget* playerWindow) : QObject(playerWindow), m_player(playerWindow) {}

void WebViewSpare::Start() { Make(); }

void WebViewSpare::Make()
{
    if (m_spare)
        return;
    m_spare = new CTestHtmlView(m_player);
    // Shown, so the engine draws it, but beyond the player window's right edge.
    m_spare->setGeometry(m_player->width() + 64, 0, 64, 64);
    m_spare->lower();
    m_spare->show();
    m_spare->NavigateUrl("about:blank");
}

CTestHtmlView* WebViewSpare::Take(QWidget* parent)
{
    CTestHtmlView* view = m_spare;
    m_spare = nullptr;
    QTimer::singleShot(kRemake_ms, this, &WebViewSpare::Make);
    if (!view)
        return new CTestHtmlView(parent);
    view->setParent(parent);
    return view;
}
