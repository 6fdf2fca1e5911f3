#include "WebPaintWatch.h"

#include <QLoggingCategory>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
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
// Puts the mark (its colour: transparent, until the place is known) in the bottom-right corner of what
// the view shows of the page (inside its scroll bars), and answers where its middle is in the view's
// pixels ([x, y]), or null when no place in sight takes it. In an HTML page the mark is a modal dialog:
// the engine draws the top layer above the root and outside it, so nothing the page's styles do to its
// root or body (a filter, opacity, a transform, a blend, a clip, its own corner boxes) touches it. Its own
// style is set with !important and undoes the root's zoom. A page that has no such dialog (an SVG or XML
// document) gets the root's last child at the highest z-index; a root that is moved or scaled is then
// measured and made up for once, and anything else that keeps it out of sight gives no place.
const QString kMarkPlace = QStringLiteral(
    "(function(){var d=document,r=d.documentElement;if(!r)return null;"
    "var m=d.getElementById('__zoneMark');if(m)m.remove();"
    "m=d.createElement('dialog');if(typeof m.showModal!=='function')m=d.createElement('div');m.id='__zoneMark';"
    "var k='!important;',z=parseFloat(getComputedStyle(r).zoom)||1;"
    "m.style.cssText='all:initial'+k+'display:block'+k+'position:fixed'+k+'right:0'+k+'bottom:0'+k+"
    "'left:auto'+k+'top:auto'+k+'margin:0'+k+'padding:0'+k+'border:0'+k+"
    "'width:6px'+k+'height:6px'+k+'z-index:2147483647'+k+'pointer-events:none'+k+"
    "'zoom:'+(1/z)+k+'background:%1'+k;r.appendChild(m);"
    "if(m.showModal){try{m.showModal();}catch(e){}}"
    "var s=d.scrollingElement||r,v=window.visualViewport,w=v?v.width:s.clientWidth,h=v?v.height:s.clientHeight;"
    "var inSight=function(b){return b.width>=2&&b.height>=2&&b.left>=0&&b.top>=0&&b.right<=w&&b.bottom<=h;};"
    "var b=m.getBoundingClientRect();"
    "if(!inSight(b)){var q=b.width/6||1;"
    "m.style.setProperty('right','auto','important');m.style.setProperty('bottom','auto','important');"
    "m.style.setProperty('left','0px','important');m.style.setProperty('top','0px','important');"
    "b=m.getBoundingClientRect();"
    "m.style.setProperty('left',((w-b.width-b.left)/q)+'px','important');"
    "m.style.setProperty('top',((h-b.height-b.top)/q)+'px','important');b=m.getBoundingClientRect();}"
    "if(!inSight(b)){m.remove();return null;}"
    "var p=window.devicePixelRatio||1;return [Math.floor((b.left+b.width/2)*p),Math.floor((b.top+b.height/2)*p)];"
    "})()");
// Gives the mark its colour (false: it has gone meanwhile).
const QString kMarkColour = QStringLiteral(
    "(function(){var m=document.getElementById('__zoneMark');if(!m)return false;"
    "m.style.setProperty('background','%1','important');return true;})()");
const QString kMarkOff =
    QStringLiteral("(function(){var m=document.getElementById('__zoneMark');if(m)m.remove();return true;})()");
int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
// Where the page is, how far it has loaded and whether the engine has painted its content (asked in the
// view's own world; the engine's own paint timing, which no style of the page changes).
const QString kWhere = QStringLiteral("location.href+'\\n'+document.readyState+'\\n'+"
                                      "performance.getEntriesByName('first-contentful-paint').length");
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
    m_contentPainted = false;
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
    // and the movie asked for comes into it only later. Once the page has painted its content, its load
    // adds nothing (the frames and the mark are under way).
    if (m_painted || !m_expecting || m_contentPainted)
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
    const unsigned question = ++m_loadQuestion;
    QPointer<WebPaintWatch> self(this);
    // A question asked of a view whose page process has just been ended, or as its document is replaced,
    // gets no answer: without this the page would count as drawn only once the engine reports its whole
    // load (never, for a page with a resource that never comes).
    QTimer::singleShot(kLostAnswer_ms, this, [self, generation, question] {
        if (self && self->m_loadQuestion == question)
            self->AskLoaded(generation);
    });
    page->runJavaScript(
        kWhere, QWebEngineScript::ApplicationWorld, [self, generation, question](const QVariant& where) {
            if (!self || !self->Page(generation))
                return;
            const QStringList parts = where.toString().split('\n');
            if (parts.size() == 3 &&
                QUrl(parts[0]).matches(self->m_target, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)) {
                if (parts[1] == QLatin1String("complete")) {
                    self->Loaded(self->m_target);
                    return;
                }
                if (self->m_from == DrawnFrom::FirstContent && parts[2].toInt() > 0) {
                    qCDebug(lcPaintWatch) << "page" << self->m_target.toString() << "painted its content"
                                          << self->m_since.elapsed() << "ms after it was asked for";
                    self->m_contentPainted = true;
                    self->Loaded(self->m_target);
                    return;
                }
            }
            // A late answer to a question asked again: the later question goes on asking.
            if (question != self->m_loadQuestion)
                return;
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
                self->Later(g, [self, g] { self->AwaitRender(g); });
        };
        if (started.toBool())
            self->AskUntil(generation, kFramesDone, QWebEngineScript::ApplicationWorld, 0, kFrameWait_ms, render,
                           render);
        else
            self->Later(generation, [self, generation] { self->AwaitRender(generation); }); // no frames here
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

void WebPaintWatch::Later(unsigned generation, const std::function<void()>& next)
{
    // Never from inside the callback: a page that goes answers its pending scripts on its way out, and is
    // asked nothing more once it has gone (the watch, a child of its view, goes with it).
    QPointer<WebPaintWatch> self(this);
    QTimer::singleShot(0, this, [self, generation, next] {
        if (self && self->Page(generation))
            next();
    });
}

QQuickWidget* WebPaintWatch::Scene() const
{
    auto* scene = m_view ? qobject_cast<QQuickWidget*>(m_view->focusProxy()) : nullptr;
    return scene && scene->quickWindow() ? scene : nullptr;
}

void WebPaintWatch::AwaitRender(unsigned generation)
{
    qCDebug(lcPaintWatch) << "frames drawn" << m_since.elapsed() << "ms after the page was asked for";
    // A mark in the corner of what the view shows of the page, which the view must show, and then no
    // longer show, before the page counts as drawn: the picture the view has then is a frame of this page,
    // not one from before it (a busy engine's frame may not have reached the view yet when the page has
    // drawn its own frames). The page says where the mark is: inside its scroll bars, whatever its size.
    PlaceMark(generation, false);
}

void WebPaintWatch::PlaceMark(unsigned generation, bool again)
{
    QWebEnginePage* page = Page(generation);
    if (!page)
        return;
    m_rendering.start();
    // Placed again, the mark keeps its colour: a view whose frames come late may show it yet.
    const QString colour = again ? m_markColour.name() : QStringLiteral("transparent");
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(kMarkPlace.arg(colour), QWebEngineScript::ApplicationWorld,
                        [self, generation, again](const QVariant& place) {
                            if (!self || !self->Page(generation))
                                return;
                            const QVariantList at = place.toList();
                            if (at.size() != 2) {
                                // No script runs here, or nothing of the page in sight takes the mark.
                                qCDebug(lcPaintWatch) << "no place for a mark in the page";
                                self->m_mark = Mark::None;
                                self->NextRender(generation);
                                return;
                            }
                            self->m_markAt = QPoint(at[0].toInt(), at[1].toInt());
                            if (again)
                                self->NextRender(generation);
                            else
                                self->Later(generation, [self, generation] { self->ColourMark(generation); });
                        });
}

void WebPaintWatch::ColourMark(unsigned generation)
{
    QWebEnginePage* page = Page(generation);
    if (!page)
        return;
    const QColor now = Seen();
    m_markColour = QColor(*std::max_element(std::begin(kMarkColours), std::end(kMarkColours), [&](QRgb a, QRgb b) {
        return Distance(QColor(a), now) < Distance(QColor(b), now);
    }));
    QPointer<WebPaintWatch> self(this);
    page->runJavaScript(kMarkColour.arg(m_markColour.name()), QWebEngineScript::ApplicationWorld,
                        [self, generation](const QVariant& on) {
                            if (!self || !self->Page(generation))
                                return;
                            self->m_mark = Mark::Shown;
                            // Taken away by the page meanwhile (it went on building itself): placed again.
                            if (on.toBool())
                                self->NextRender(generation);
                            else
                                self->Later(generation, [self, generation] { self->PlaceMark(generation, true); });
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

QColor WebPaintWatch::Seen() const
{
    QQuickWidget* scene = Scene();
    if (!scene)
        return {};
    // Drawn in software, the view's picture is the one it draws for the screen: asking its scene for a
    // picture of its own would draw the scene's latest changes into that picture and take them from the
    // view's next one, which would then go without them (a page came in with the mark still in its corner,
    // a clock without the time it had just written). A view not shown draws no picture: its scene is asked.
    const QSGRendererInterface* drawing = scene->quickWindow()->rendererInterface();
    if (scene->isVisible() && drawing && drawing->graphicsApi() == QSGRendererInterface::Software) {
        const qreal ratio = scene->devicePixelRatioF();
        const QPoint at(std::clamp(int(m_markAt.x() / ratio), 0, std::max(scene->width() - 1, 0)),
                        std::clamp(int(m_markAt.y() / ratio), 0, std::max(scene->height() - 1, 0)));
        const QImage picture = scene->grab(QRect(at, QSize(1, 1))).toImage();
        return picture.isNull() ? QColor() : picture.pixelColor(0, 0);
    }
    const QImage picture = scene->grabFramebuffer();
    if (picture.isNull())
        return {};
    return picture.pixelColor(std::clamp(m_markAt.x(), 0, picture.width() - 1),
                              std::clamp(m_markAt.y(), 0, picture.height() - 1));
}

bool WebPaintWatch::ShowsMark() const { return Distance(Seen(), m_markColour) <= 6; }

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
        if (m_mark == Mark::Shown) {
            // The page may have moved it meanwhile (its scroll bars came later, it rebuilt itself): the
            // mark is placed again where the page now has its corner.
            PlaceMark(generation, true);
            return;
        }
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
