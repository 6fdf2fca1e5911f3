#include "FlashProcessWatch.h"

#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "FlashMovieFile.h"
#include "MainThreadStat.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>
#include <QWebEnginePage>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

Q_LOGGING_CATEGORY(lcFlashProcess, "sorvik.flashprocess", QtInfoMsg)

namespace {
// The resident memory of a process in kB (0: it is gone).
qint64 ResidentKb(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    return 0;
}

// What a process's resident memory is made of, for the debug lines: its own (anonymous), mapped files (the
// engine's code among them) and shared memory, in kB.
std::string ResidentParts(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string parts;
    for (std::string line; std::getline(status, line);)
        for (const char* key : {"RssAnon:", "RssFile:", "RssShmem:"})
            if (line.rfind(key, 0) == 0)
                parts += (parts.empty() ? "" : ", ") + std::string(key + 3, std::strlen(key) - 4) + " " +
                         std::to_string(std::strtoll(line.c_str() + std::strlen(key), nullptr, 10)) + " kB";
    return parts;
}

QString Megabytes(qint64 kb) { return QString::number(kb / 1024) + " MB"; }
QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1) + " s"; }
} // namespace

FlashProcessWatch::FlashProcessWatch(CShockwaveFlash* view, FlashCollections* collections)
    : QObject(view), m_page(view->page()), m_collections(collections), m_look(new QTimer(this))
{
    m_look->setInterval(kLook_ms);
    connect(m_look, &QTimer::timeout, this, &FlashProcessWatch::Look);
    // What the view holds when ready: once its runtime has loaded (a process still starting holds little).
    connect(view, &CShockwaveFlash::Primed, this, &FlashProcessWatch::ReadReady);
    // What the movie has done, for the line that may name it.
    connect(view, &CShockwaveFlash::MovieStarted, this, [this] {
        if (m_phase != Phase::Playing)
            return;
        m_started = true;
        m_plays = m_failed = false;
    });
    connect(view, &CShockwaveFlash::MoviePlays, this, [this] {
        if (m_phase != Phase::Idle)
            m_plays = true;
    });
    connect(view, &CShockwaveFlash::MovieFailed, this, [this](const QString& why) {
        if (m_phase == Phase::Idle)
            return;
        if (why != QLatin1String(flashruntime::kScriptTimedOut)) {
            m_failed = true;
            return;
        }
        // The runtime stopped the movie's script and said so: the page's processor time counts anew from
        // now (the script is over), and the movie is not named for it again.
        m_scriptNamed = true;
        m_questions.Reset();
        if (m_page && m_pid > 0 && !m_gone && !m_ending)
            Ask();
    });
    // A movie that asked for more than a play may (its loads, or addresses other than its own) is ended.
    connect(view, &CShockwaveFlash::MovieOverBound, this, [this](const QString& why) {
        if (m_page && m_page->renderProcessPid() > 0)
            m_pid = m_page->renderProcessPid();
        End(why);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                OnTerminated(int(status), exitCode);
            });
}

FlashProcessWatch* FlashProcessWatch::Of(const CShockwaveFlash* view)
{
    return view ? view->findChild<FlashProcessWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FlashProcessWatch::ReadReady()
{
    // Once, when the view is first ready: what its page and the runtime's compiled code take.
    if (m_readyKb > 0 || !m_page)
        return;
    m_pid = m_page->renderProcessPid();
    m_readyKb = m_pid > 0 ? ResidentKb(m_pid) : 0;
    // A movie that waited for the view starts from here.
    if (m_phase != Phase::Idle && m_startKb == 0)
        m_startKb = m_readyKb;
    if (m_phase == Phase::Idle && !m_gone)
        m_look->start(kIdleLook_ms);
    QPointer<FlashProcessWatch> self(this);
    m_page->runJavaScript(QString::fromLatin1(flashruntime::kRuntimeMemoryCall), [self](const QVariant& bytes) {
        if (!self)
            return;
        // None yet (read again at the next answer).
        if (const qint64 kb = qint64(bytes.toDouble() / 1024); kb > 0 && self->m_runtimeReadyKb == 0) {
            self->m_runtimeReadyKb = kb;
            if (self->m_runtimeKb == 0)
                self->m_runtimeKb = kb;
            if (self->m_phase != Phase::Idle && self->m_runtimeStartKb == 0)
                self->m_runtimeStartKb = kb;
        }
        qCDebug(lcFlashProcess) << "Flash view's page process" << self->m_pid << "holds" << self->m_readyKb
                                << "kB when ready (" << ResidentParts(self->m_pid).c_str() << "), its runtime"
                                << self->m_runtimeReadyKb << "kB";
    });
}

qint64 FlashProcessWatch::HeldKb() const
{
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    return pid > 0 ? ResidentKb(pid) : 0;
}

QString FlashProcessWatch::Named() const
{
    // The path came from a schedule: printable, one line.
    if (m_zone < 0)
        return QStringLiteral("a Flash view waiting for its first movie");
    return QStringLiteral("zone %1: the Flash movie %2")
        .arg(m_zone)
        .arg(QString::fromStdString(PrintableText(m_movie.toStdString())));
}

QString FlashProcessWatch::MovieKey(const QString& movie)
{
    const QFileInfo file(movie);
    return movie + QLatin1Char('\n') + QString::number(file.size()) + QLatin1Char('\n') +
           QString::number(file.lastModified().toMSecsSinceEpoch());
}

void FlashProcessWatch::Start(int zone, const QString& movie)
{
    m_phase = Phase::Playing;
    m_zone = zone;
    m_movie = movie;
    m_movieKey = MovieKey(movie);
    m_replay = m_played.count(m_movieKey) > 0;
    m_heldKb = 0;
    m_scriptNamed = m_started = m_plays = m_failed = false;
    ++m_movies;
    m_questions.Reset();
    // From what the view holds now, when it is ready; else from when it is.
    m_startKb = m_readyKb > 0 ? HeldKb() : 0;
    m_runtimeStartKb = m_runtimeKb;
    qCDebug(lcFlashProcess).noquote().nospace()
        << "zone " << zone << ": page process " << (m_page ? m_page->renderProcessPid() : 0) << " plays "
        << PrintableText(movie.toStdString()).c_str();
    if (!m_gone)
        m_look->start(kLook_ms);
}

void FlashProcessWatch::Look()
{
    if (!m_page || m_ending || m_gone)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    m_pid = pid;
    // A process that has just gone reads as none: its last figure stays for the line that names it.
    if (const qint64 held = ResidentKb(pid); held > 0)
        m_heldKb = held;
    if (m_heldKb > kMemoryBound_kB) {
        End(QStringLiteral("its page process held %1, more than the %2 a movie may hold")
                .arg(Megabytes(m_heldKb), Megabytes(kMemoryBound_kB)));
        return;
    }
    if (m_phase == Phase::Settling) {
        LookSettling();
        return;
    }
    // A view still getting ready runs its runtime's start, not the movie: it is asked once it is ready.
    const auto* view = qobject_cast<const CShockwaveFlash*>(parent());
    if (m_phase != Phase::Idle && m_questions.Due() && !(view && view->IsPriming()))
        Ask();
    // A view waiting for its next movie collects what it owes once its turn comes.
    if (m_phase == Phase::Idle && m_collectionOwed && m_questions.Waited_ms() == 0 && view && view->IsPrimed())
        Collect();
}

bool FlashProcessWatch::Collect()
{
    if (m_collections && !m_collections->Take(this)) {
        m_collectionOwed = true;
        return false;
    }
    m_collectionOwed = false;
    Ask(true);
    return true;
}

void FlashProcessWatch::Ask(bool collect)
{
    m_questions.Asked(m_pid);
    QPointer<FlashProcessWatch> self(this);
    const unsigned movie = m_movies, asked = ++m_asked;
    // Answered as soon as the page's main thread is free (any answer says no script holds it), with what
    // the runtime holds.
    const QString call =
        collect ? flashruntime::CollectAndRuntimeMemoryCall() : QString::fromLatin1(flashruntime::kRuntimeMemoryCall);
    if (collect)
        qCDebug(lcFlashProcess).nospace() << "zone " << m_zone << ": Flash view's page process " << m_pid
                                          << " collects its garbage";
    m_page->runJavaScript(call, [self, movie, asked, collect](const QVariant& bytes) {
        if (self && collect && self->m_collections)
            self->m_collections->Done(self);
        if (!self || self->m_movies != movie)
            return;
        self->m_questions.Answered();
        if (self->m_phase == Phase::Settling && asked >= self->m_settleAsked)
            self->m_settleAnswered = true;
        if (const qint64 kb = qint64(bytes.toDouble() / 1024); kb > 0) {
            self->m_runtimeKb = kb;
            // A runtime not read when the view was ready (or at the movie's start) is read now.
            if (self->m_runtimeReadyKb == 0)
                self->m_runtimeReadyKb = kb;
            if (self->m_runtimeStartKb == 0)
                self->m_runtimeStartKb = kb;
        }
    });
}

bool FlashProcessWatch::HeldByScript() const
{
    if (m_gone || m_ending || m_pid <= 0 || m_questions.Waited_ms() == 0)
        return false;
    // A page only starved of the processor on a busy machine answers late, but hardly runs meanwhile.
    return m_questions.Busy_ms(m_pid) >= kLeaveBusy_ms;
}

QString FlashProcessWatch::HeldWhy(Held what, qint64 busy_ms, qint64 waited_ms, const char* when)
{
    const QString busy = Seconds(busy_ms), waited = Seconds(waited_ms);
    QString did;
    switch (what) {
    case Held::Script:
        return QStringLiteral("its frame script ran %1 of processor time without answering (for %2) %3")
            .arg(busy, waited, QLatin1String(when));
    case Held::Loading: did = QStringLiteral(", still loading the movie (it had not come to play),"); break;
    case Held::RuntimeStarting:
        did = QStringLiteral(", its Flash runtime still starting (the movie had not started loading),");
        break;
    case Held::Frames: did = QStringLiteral(", reading or drawing its frames (it has no script),"); break;
    case Held::Unknown: break;
    }
    return QStringLiteral("its page ran %1 of processor time without answering (for %2)%3 %4")
        .arg(busy, waited, did, QLatin1String(when));
}

void FlashProcessWatch::EndHeld(const char* when)
{
    const qint64 busy = m_questions.Busy_ms(m_pid), waited = m_questions.Waited_ms();
    if (m_scriptNamed) {
        End(HeldWhy(Held::Script, busy, waited, when), true);
        return;
    }
    // A movie that has not come to play has run none of its scripts: its page was starting its runtime, or
    // loading it (fetching, decompressing and reading its file).
    if (!m_started || (!m_plays && !m_failed)) {
        End(HeldWhy(m_started ? Held::Loading : Held::RuntimeStarting, busy, waited, when));
        return;
    }
    if (!m_plays) {
        End(HeldWhy(Held::Unknown, busy, waited, when));
        return;
    }
    // It played: what held its page is told by whether it has a script at all, read from its file. A large
    // compressed movie takes a while to walk (up to some 2 s at the walk's bounds), so it is read off the GUI
    // thread; the process is ended at once, and the line written once the file has been read.
    const QString named = Named(), movie = m_movie;
    if (!Kill())
        return;
    QThreadPool::globalInstance()->start([named, movie, busy, waited, when] {
        const flashruntime::Scripts scripts = flashruntime::MovieScripts(movie);
        const QString why = HeldWhy(scripts == flashruntime::Scripts::Some   ? Held::Script
                                    : scripts == flashruntime::Scripts::None ? Held::Frames
                                                                             : Held::Unknown,
                                    busy, waited, when);
        const auto write = [named, why] {
            qCWarning(lcFlashProcess).noquote().nospace() << named << " was ended: " << why;
        };
        // Written on the GUI thread, as the player's other lines are.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, write, Qt::QueuedConnection);
        else
            write();
    });
}

void FlashProcessWatch::Stop()
{
    if (m_phase != Phase::Playing)
        return;
    m_phase = Phase::Stopped;
    // A script that holds the page (looping, until the runtime's limit) would hold up the next movie in it.
    if (HeldByScript())
        EndHeld("when its zone left it");
}

void FlashProcessWatch::Rest()
{
    if (m_phase == Phase::Idle)
        return;
    m_phase = Phase::Idle;
    if (!m_gone && !m_ending)
        m_look->start(kIdleLook_ms);
}

bool FlashProcessWatch::Settle()
{
    if (m_phase != Phase::Stopped || m_gone || m_ending || !m_page)
        return false;
    m_phase = Phase::Settling;
    m_settling.start();
    m_settleAnswered = false;
    m_settleAsked = m_asked + 1;
    m_pid = m_page->renderProcessPid();
    // A question asked now is answered once the page has run what came before it: the movie's script, and
    // the dropping of the movie's player. It collects the garbage they left first, when its turn allows: a
    // page's engine collects in its own time, and a view's process read before that grows by a megabyte or
    // so a movie (its level would let the view go after a few dozen). A view that cannot collect now is read
    // with its last movie's garbage, and collects once it waits and its turn comes.
    if (m_pid > 0 && !Collect())
        Ask();
    m_quiet.start();
    m_quietBusy_ms = procstat::ReadMainThread(m_pid).busy_ms;
    m_look->start(kSettleLook_ms);
    return true;
}

void FlashProcessWatch::LookSettling()
{
    if (HeldByScript()) {
        EndHeld("after its item ended");
        return;
    }
    const qint64 busy = procstat::ReadMainThread(m_pid).busy_ms;
    if (busy - m_quietBusy_ms > kSettleQuietBusy_ms) {
        m_quietBusy_ms = busy;
        m_quiet.start();
    }
    if (m_settleAnswered && m_quiet.elapsed() >= kSettleQuiet_ms) {
        Judge();
        return;
    }
    if (m_settling.elapsed() >= kSettleBound_ms) {
        qCDebug(lcFlashProcess).noquote().nospace()
            << "zone " << m_zone << ": a Flash view did not settle within " << Seconds(kSettleBound_ms) << " ("
            << (m_settleAnswered ? "its page answered, its main thread still busy" : "its page did not answer")
            << ") after its movie " << PrintableText(m_movie.toStdString()).c_str() << ": it goes";
        m_grown = true;
        EndSettling();
        return;
    }
    if (m_questions.Due())
        Ask();
}

void FlashProcessWatch::Judge()
{
    const qint64 held = HeldKb();
    const auto growth = [](qint64 now, qint64 from) { return now > 0 && from > 0 ? now - from : 0; };
    const qint64 runtimeMovie = growth(m_runtimeKb, m_runtimeStartKb),
                 runtimeAll = growth(m_runtimeKb, m_runtimeReadyKb);
    const qint64 processMovie = growth(held, m_startKb), processAll = growth(held, m_readyKb);
    // Beyond its level (FlashViewLevel).
    const qint64 beyond = m_level.Beyond(held);
    qCDebug(lcFlashProcess).nospace() << "zone " << m_zone << ": Flash view's page process " << m_pid << " holds "
                                      << held << " kB (" << ResidentParts(m_pid).c_str() << ") after its movie ("
                                      << (m_replay ? "played before" : "its first play") << "), " << processMovie
                                      << " kB more than at its start, " << processAll << " kB more than when ready, "
                                      << beyond << " kB beyond its level (" << m_level.NeededKb()
                                      << " kB needed by its movies' first plays before); its runtime " << m_runtimeKb
                                      << " kB, " << runtimeMovie << " kB more than at its start, " << runtimeAll
                                      << " kB more than when ready; settled in " << m_settling.elapsed() << " ms";
    if (runtimeMovie > kKeptGrowth_kB) {
        m_grown = true;
        qCWarning(lcFlashProcess).noquote().nospace()
            << Named() << " left the Flash runtime holding " << Megabytes(m_runtimeKb) << ", "
            << Megabytes(runtimeMovie) << " more than before it, more than the " << Megabytes(kKeptGrowth_kB)
            << " a movie may leave behind: the next movie plays in a fresh view";
    } else if (processMovie > kKeptProcessGrowth_kB) {
        m_grown = true;
        qCWarning(lcFlashProcess).noquote().nospace()
            << Named() << " left its page process holding " << Megabytes(held) << ", " << Megabytes(processMovie)
            << " more than before it, more than the " << Megabytes(kKeptProcessGrowth_kB)
            << " a movie may leave behind: the next movie plays in a fresh view";
    } else if (runtimeAll > kKeptGrowth_kB || processAll > kKeptProcessGrowth_kB) {
        // What many movies left together, none of them too much: no movie is named.
        m_grown = true;
        qCDebug(lcFlashProcess).noquote().nospace()
            << "zone " << m_zone << ": a Flash view goes, its movies having left its runtime holding "
            << Megabytes(runtimeAll) << " and its process " << Megabytes(processAll) << " more than when it was ready";
    } else if (m_level.LevelKb() > 0 && held > 0 && m_replay && runtimeMovie > kMovieGrowth_kB) {
        // A movie new to the view grows the runtime by what it needs, which it reuses when it plays again: a
        // movie that grows it again is held to what one movie may add. (The runtime's memory never shrinks,
        // so it tells what a movie left where the process's other memory would hide it.)
        m_grown = true;
        qCDebug(lcFlashProcess).noquote().nospace()
            << "zone " << m_zone << ": a Flash view goes, a movie it had played before having grown its runtime "
            << "again by " << Megabytes(runtimeMovie) << " (its process " << Megabytes(beyond) << " beyond its level)";
    } else if (const FlashViewLevel::Verdict verdict = m_level.Judge(held, runtimeMovie, m_replay);
               verdict != FlashViewLevel::Verdict::Kept) {
        m_grown = verdict == FlashViewLevel::Verdict::Goes;
        qCDebug(lcFlashProcess).noquote().nospace()
            << "zone " << m_zone << ": a Flash view " << (m_grown ? "goes" : "takes its level anew")
            << ", its process holding " << Megabytes(beyond) << " beyond its level (" << Megabytes(processMovie)
            << " of it, and " << Megabytes(runtimeMovie) << " of its runtime, left by its last movie)";
    }
    // A movie that came to play has had what it needs: its later plays here are held to what one may add.
    if (!m_grown && m_plays)
        m_played.insert(m_movieKey);
    EndSettling();
}

void FlashProcessWatch::EndSettling()
{
    m_phase = Phase::Idle;
    if (!m_gone && !m_ending)
        m_look->start(kIdleLook_ms);
    emit Settled();
}

void FlashProcessWatch::End(const QString& why, bool named)
{
    if (m_ending || m_pid <= 0)
        return;
    // A movie named already for what it did is not named again.
    if (named)
        qCDebug(lcFlashProcess).noquote().nospace() << Named() << " was ended (again): " << why;
    else
        qCWarning(lcFlashProcess).noquote().nospace() << Named() << " was ended: " << why;
    Kill();
}

bool FlashProcessWatch::Kill()
{
    if (m_ending || m_pid <= 0)
        return false;
    emit EndingSoon();
    m_ending = true;
    if (m_collections)
        m_collections->Done(this);
    m_endedHere = true;
    ::kill(pid_t(m_pid), SIGKILL);
    return true;
}

void FlashProcessWatch::OnTerminated(int status, int exitCode)
{
    m_look->stop();
    if (m_collections)
        m_collections->Done(this);
    const auto kind = QWebEnginePage::RenderProcessTerminationStatus(status);
    if (!m_endedHere && m_phase != Phase::Idle && kind != QWebEnginePage::NormalTerminationStatus) {
        const char* how = kind == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                          : kind == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                            : "ended abnormally";
        qCWarning(lcFlashProcess).noquote().nospace() << Named() << " ended: its page process " << how << " (exit code "
                                                      << exitCode << ") holding " << Megabytes(m_heldKb);
    }
    m_ending = false;
    m_gone = true;
    const bool settling = m_phase == Phase::Settling;
    m_phase = Phase::Idle;
    emit Ended();
    if (settling)
        emit Settled();
}
