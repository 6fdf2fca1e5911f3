#include "WebPaintWatch.h"

#include <QLoggingCategory>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcPaintWatch, "sorvik.paintwatch", QtInfoMsg)

namespace {
// Two animation frames after the page loaded: the first one may still be the frame in flight, the
// second is drawn from the loaded page.
const QString kCountFrames = QStringLiteral("window.__zoneFrames=0;requestAnimationFrame(function(){"
                                            "requestAnimationFrame(function(){window.__zoneFrames=2;});});"
                                            "true");
const QString kFramesDone = QStringLiteral("window.__zoneFrames===2");
// How long a rendered frame of the view is waited for once the page has drawn its frames.
constexpr int kRenderWait_ms = 50;
// The mark of the page's corner: of a few colours no page is likely to have there, the one farthest
// from what the view shows there when the mark is set.
const QColor kMarks[] = {QColor(37, 201, 119), QColor(201, 37, 163), QColor(119, 83, 227)};
const QString kMarkOn = QStringLiteral(
    "(function(){var m=document.createElement('div');m.id='__zoneMark';m.style.cssText='position:fixed;right:0;"
    "bottom:0;width:2px;height:2px;z-index:2147483647;pointer-events:none;background:%1';"
    "(document.body||document.documentElement).appendChild(m);return true;})()");
const QString kMarkOff =
    QStringLiteral("(function(){var m=document.getElementById('__zoneMark');if(m)m.remove();return true;})()");
int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
// Where the page is and how far it has loaded (asked in the view's own world).
const QString kWhere = QStringLiteral("location.href+'\\n'+document.readyState");
// How long the page is asked whether it has loaded.
constexpr qint64 kLoadedWait_ms = 60000;
} // namespace

WebPaintWatch::WebPaintWatch(QWebEngineView* view) : QObject(view), m_view(view), m_page(view->page())
{
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebPaintWatch::OnLoading);
}

void WebPaintWatch::Halt()
{
    m_expecting = false;
    ++m_generation;
}

QWebEnginePage* WebPaintWatch::Page(unsigned generation) const
{
    // The view's own page as it was when the watch was made: never asked of the view (a view being taken
    // apart would make itself a new one). A view being taken apart lets go of its page first, and the
    // page then runs its pending callbacks on its way out: nothing more is asked of it.
    if (!m_view || !m_page || !m_expecting || generation != m_generation ||
        QWebEngineView::forPage(m_page) != m_view)
        return nullptr;
    return m_page;
}

void WebPaintWatch::Expect(const QUrl& target, const QString& readyScript, int readyLimit_ms)
{
    m_target = target;
    m_readyScript = readyScript;
    m_readyLimit_ms = readyLimit_ms;
    m_started = false;
    m_painted = false;
    m_gaveUp = false;
    m_mark = Mark::None;
    m_expecting = true;
    m_since.start();
    const unsigned generation = ++m_generation;
    if (!m_target.isEmpty())
        AskLoaded(generation);
}

void WebPaintWatch::ExpectInPage(const QString& readyScript, int readyLimit_ms)
{
    Expect({}, readyScript, readyLimit_ms);
    m_started = true;
    const unsigned generation = ++m_generation;
    // After the script that changes the page: the engine runs the view's scripts in the order they came.
    QTimer::singleShot(0, this, [this, generation] { AskReady(generation); });
}

void WebPaintWatch::OnLoading(const QWebEngineLoadingInfo& info)
{
    // Before anything is expected, no load counts: a Flash view still getting ready loads its own page,
    // and the movie asked for comes into it only later.
    if (m_painted || !m_expecting)
        return;
    const bool target =
        !m_target.isEmpty() && info.url().matches(m_target, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // Loads that were under way before (the view leaving its old page) do not count.
        if (m_target.isEmpty() || target)
            m_started = true;
        return;
    }
    // A navigation that starts while the view is still loading (a view just made, still on its blank
    // page) is reported only by its end: the target's end counts all the same.
    if (!m_started && !target)
        return;
    // Loaded, failed or stopped: what the page has is what it shows.
    Loaded(info.url());
}

void WebPaintWatch::AskLoaded(unsigned generation)
{
    // The engine does not always report a navigation that starts while another one is under way (a
    // page asked for while the view still leaves its last one for a blank page) by its start or its
    // end: the page itself tells when it is the target and has loaded.
    QWebEnginePage* page = Page(generation);
    if (!page || m_painted || m_since.elapsed() > kLoadedWait_ms)
        return;
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(
        kWhere, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant& where) {
            if (!self || !self->Page(generation))
                return;
            const QStringList parts = where.toString().split('\n');
            if (parts.size() == 2 && parts[1] == QLatin1String("complete") &&
                QUrl(parts[0]).matches(self->m_target, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)) {
                self->Loaded(self->m_target);
                return;
            }
            QTimer::singleShot(kPoll_ms, self, [self, generation] {
                if (self)
                    self->AskLoaded(generation);
            });
        });
}

void WebPaintWatch::Loaded(const QUrl& url)
{
    qCDebug(lcPaintWatch) << "page" << url.toString() << "loaded" << m_since.elapsed() << "ms after it was asked for";
    const unsigned generation = ++m_generation;
    if (m_readyScript.isEmpty())
        CountFrames(generation);
    else
        AskReady(generation);
}

void WebPaintWatch::AskReady(unsigned generation)
{
    AskUntil(
        generation, m_readyScript, QWebEngineScript::MainWorld, 0, m_readyLimit_ms,
        [this](unsigned g) {
            qCDebug(lcPaintWatch) << "page ready" << m_since.elapsed() << "ms after it was asked for";
            CountFrames(g);
        },
        [this](unsigned) {
            // What the page shows is not what it was asked for (a player inside it that never got its
            // first picture): it does not count as drawn.
            qCDebug(lcPaintWatch) << "page not ready" << m_since.elapsed() << "ms after it was asked for";
            m_gaveUp = true;
        });
}

void WebPaintWatch::CountFrames(unsigned generation)
{
    QWebEnginePage* page = Page(generation);
    if (!page)
        return;
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(kCountFrames, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant& started) {
        if (!self || !self->Page(generation))
            return;
        // The frames are a first sign only: the mark decides (an engine too busy to report them is asked
        // for the mark all the same).
        const auto render = [self](unsigned g) {
            if (self)
                self->AwaitRender(g);
        };
        if (started.toBool())
            self->AskUntil(generation, kFramesDone, QWebEngineScript::ApplicationWorld, 0, kFrameWait_ms, render,
                           render);
        else
            self->AwaitRender(generation); // no script runs here: no frames to count
    });
}

void WebPaintWatch::AskUntil(unsigned generation, const QString& script, quint32 world, int waited_ms, int limit_ms,
                             const std::function<void(unsigned)>& then, const std::function<void(unsigned)>& late)
{
    QWebEnginePage* page = Page(generation);
    if (!page)
        return;
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(
        script, world, [self, generation, script, world, waited_ms, limit_ms, then, late](const QVariant& answer) {
            if (!self || !self->Page(generation))
                return;
            if (answer.toBool()) {
                then(generation);
                return;
            }
            if (waited_ms >= limit_ms) {
                late(generation);
                return;
            }
            QTimer::singleShot(kPoll_ms, self, [self, generation, script, world, waited_ms, limit_ms, then, late] {
                if (self)
                    self->AskUntil(generation, script, world, waited_ms + kPoll_ms, limit_ms, then, late);
            });
        });
}

QQuickWidget* WebPaintWatch::Scene() const
{
    auto* scene = m_view ? qobject_cast<QQuickWidget*>(m_view->focusProxy()) : nullptr;
    return scene && scene->quickWindow() ? scene : nullptr;
}

void WebPaintWatch::AwaitRender(unsigned generation)
{
    QWebEnginePage* page = Page(generation);
    if (!page)
        return;
    m_rendering.start();
    qCDebug(lcPaintWatch) << "frames drawn" << m_since.elapsed() << "ms after the page was asked for";
    // A mark in the page's corner, which the view must show, and then no longer show, before the page
    // counts as drawn: the picture the view has then is a frame of this page, not one from before it (a
    // busy engine's frame may not have reached the view yet when the page has drawn its own frames).
    const QColor now = Corner();
    m_markColour = *std::max_element(std::begin(kMarks), std::end(kMarks), [&](const QColor& a, const QColor& b) {
        return Distance(a, now) < Distance(b, now);
    });
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(
        kMarkOn.arg(m_markColour.name()), QWebEngineScript::ApplicationWorld, [self, generation](const QVariant& on) {
            if (!self || !self->Page(generation))
                return;
            self->m_mark = on.toBool() ? Mark::Shown : Mark::None; // no script runs here: no mark to see
            self->NextRender(generation);
        });
}

void WebPaintWatch::NextRender(unsigned generation)
{
    // The engine's frame reaches the view's own scene, which renders it; the next rendering (or a short
    // wait, when it had already been rendered) puts the page into the view.
    QPointer<WebPaintWatch> self(this);
    auto once = std::make_shared<bool>(false);
    auto rendered = [self, generation, once] {
        if (!self || std::exchange(*once, true) || !self->Page(generation))
            return;
        self->Rendered(generation);
    };
    if (QQuickWidget* scene = Scene()) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(
            scene->quickWindow(), &QQuickWindow::afterRendering, this,
            [rendered, connection] {
                QObject::disconnect(*connection);
                rendered();
            },
            Qt::QueuedConnection);
    }
    QTimer::singleShot(kRenderWait_ms, this, rendered);
}

QColor WebPaintWatch::Corner() const
{
    QQuickWidget* scene = Scene();
    const QImage picture = scene ? scene->grabFramebuffer() : QImage();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() - 1, picture.height() - 1);
}

bool WebPaintWatch::ShowsMark() const { return Distance(Corner(), m_markColour) <= 6; }

void WebPaintWatch::Rendered(unsigned generation)
{
    QWebEnginePage* page = Page(generation);
    if (!page || m_painted)
        return;
    if (m_mark == Mark::None) {
        Done(generation);
        return;
    }
    // However long the view takes: only the mark tells that what it shows is this page (a busy engine's
    // frames reach the view late, and until then it shows what it showed before).
    if (m_mark == Mark::Shown && ShowsMark()) {
        qCDebug(lcPaintWatch) << "mark seen" << m_since.elapsed() << "ms after the page was asked for";
        page->runJavaScript(kMarkOff, QWebEngineScript::ApplicationWorld);
        m_mark = Mark::Gone;
        m_rendering.start();
    } else if (m_mark == Mark::Gone && !ShowsMark()) {
        Done(generation);
        return;
    } else if (m_rendering.elapsed() >= kFrameWait_ms) {
        qCDebug(lcPaintWatch) << "the view is slow to show its page's frames";
        m_rendering.start();
    }
    NextRender(generation);
}

void WebPaintWatch::Done(unsigned generation)
{
    if (!Page(generation) || m_painted)
        return;
    m_painted = true;
    qCDebug(lcPaintWatch) << "page drawn" << m_since.elapsed() << "ms after it was asked for";
}
