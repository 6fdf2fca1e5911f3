#include "CShockwaveFlash.h"

#include <QLoggingCategory>
#include <QUuid>
#include <QWebEnginePage>

Q_LOGGING_CATEGORY(lcShockwave, "render.flash")

using namespace flashruntime;

CShockwaveFlash::CShockwaveFlash(QWidget* parent)
    : QWebEngineView(parent), m_token(QUuid::createUuid().toString(QUuid::Id128))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    page()->setBackgroundColor(Qt::black);
}

CShockwaveFlash::~CShockwaveFlash() { FlashContentServer::Instance().Remove(m_token); }

void CShockwaveFlash::SetQuality(int quality)
{
    if (m_settings.quality == quality)
        return;
    m_settings.quality = quality;
    if (!m_movie.empty())
        ShowPage();
}

void CShockwaveFlash::SetScaleMode(int mode)
{
    const auto scale = mode >= 0 && mode <= 3 ? flashruntime::ScaleMode(mode) : flashruntime::ScaleMode::ShowAll;
    if (m_settings.scale == scale)
        return;
    m_settings.scale = scale;
    if (!m_movie.empty())
        ShowPage();
}

void CShockwaveFlash::SetBackgroundColor(uint32_t flashColor)
{
    flashColor &= 0xFFFFFF;
    const QColor colour(int(flashColor >> 16), int((flashColor >> 8) & 0xFF), int(flashColor & 0xFF));
    page()->setBackgroundColor(colour);
    if (m_settings.backColor == flashColor && !m_page.isEmpty())
        return;
    m_settings.backColor = flashColor;
    ShowPage();
}

void CShockwaveFlash::LoadMovie(int layer, const std::string& path)
{
    if (layer != 0)
        return;
    m_movie = path;
    ShowPage();
}

void CShockwaveFlash::ShowPage()
{
    FlashContentServer& server = FlashContentServer::Instance();
    if (!server.Listening()) {
        qCWarning(lcShockwave) << "the Flash player cannot serve its page";
        return;
    }
    const QString movie = QString::fromStdString(m_movie);
    PageSettings settings = m_settings;
    settings.playMovie = !m_movie.empty() && IsFlashMovie(movie);
    if (!m_movie.empty() && !settings.playMovie)
        qCWarning(lcShockwave) << "not a Flash movie that can be read:" << movie;
    if (settings.playMovie && !RuffleInstalled())
        qCWarning(lcShockwave) << "the Flash player (ruffle.js) is missing from" << RuffleFolder();
    const QString base = server.Base();
    m_page = PageHtml(base, base + "/movie/" + m_token + ".swf", settings);
    server.Add(m_token, movie, m_page.toUtf8());
    // A fresh address per page, so the engine never shows a cached one.
    static unsigned serial = 0;
    setUrl(QUrl(base + "/page/" + m_token + ".html?" + QString::number(++serial)));
}
