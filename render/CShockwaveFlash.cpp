#include "CShockwaveFlash.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcShockwave, "render.flash")

using namespace flashruntime;

CShockwaveFlash::CShockwaveFlash(QWidget* parent)
    : QWebEngineView(parent), m_token(QUuid::createUuid().toString(QUuid::Id128))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    page()->setBackgroundColor(Qt::black);
    // Nobody clicks a display: a movie's sound plays without a gesture (otherwise the runtime starts
    // muted and holds every new movie hidden a moment while it waits for one).
    page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_primed != PrimeState::Loading)
            return;
        if (ok)
            AwaitPrimed();
        else
            m_primed = PrimeState::No;
    });
}

void CShockwaveFlash::AwaitPrimed()
{
    // Ready once the page's player has loaded the empty movie (its code is then compiled and running).
    QPointer<CShockwaveFlash> self(this);
    page()->runJavaScript(QStringLiteral("window.movieReady===true"), [self](const QVariant& ready) {
        if (!self || self->m_primed != PrimeState::Loading)
            return;
        if (ready.toBool()) {
            self->m_primed = PrimeState::Ready;
            emit self->Primed();
        } else
            QTimer::singleShot(kPrimePoll_ms, self, [self] {
                if (self && self->m_primed == PrimeState::Loading)
                    self->AwaitPrimed();
            });
    });
}

void CShockwaveFlash::Prime()
{
    FlashContentServer& server = FlashContentServer::Instance();
    if (!RuffleInstalled() || !server.Listening())
        return;
    const QString base = server.Base();
    // The page plays the empty movie, so the player's code is loaded and compiled and the next movie
    // only replaces it.
    m_page = PageHtml(base, base + "/movie/" + m_token + ".swf?primed", m_settings);
    server.Add(m_token, {}, m_page.toUtf8());
    m_primed = PrimeState::Loading;
    setUrl(QUrl(base + "/page/" + m_token + ".html?primed"));
}

CShockwaveFlash::~CShockwaveFlash() { FlashContentServer::Instance().Remove(m_token); }

void CShockwaveFlash::SetQuality(int quality)
{
    if (m_settings.quality == quality)
        return;
    m_settings.quality = quality;
    if (!m_movie.empty() && m_primed == PrimeState::No)
        ShowPage();
}

void CShockwaveFlash::SetScaleMode(int mode)
{
    const auto scale = mode >= 0 && mode <= 3 ? flashruntime::ScaleMode(mode) : flashruntime::ScaleMode::ShowAll;
    if (m_settings.scale == scale)
        return;
    m_settings.scale = scale;
    if (!m_movie.empty() && m_primed == PrimeState::No)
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
    if (m_primed == PrimeState::No)
        ShowPage();
}

void CShockwaveFlash::LoadMovie(int layer, const std::string& path)
{
    if (layer != 0)
        return;
    m_movie = path;
    m_inPlace = false;
    const bool primed = m_primed == PrimeState::Ready;
    m_primed = PrimeState::No;
    const QString movie = QString::fromStdString(m_movie);
    FlashContentServer& server = FlashContentServer::Instance();
    if (primed && IsFlashMovie(movie) && server.Listening()) {
        const QString base = server.Base();
        // The page stays; the movie is served under the view's token and played by the page's player.
        server.Add(m_token, movie, m_page.toUtf8());
        static unsigned serial = 0;
        const QString address = base + "/movie/" + m_token + ".swf?" + QString::number(++serial);
        page()->runJavaScript(PlayCall(address, m_settings));
        m_inPlace = true;
        return;
    }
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
