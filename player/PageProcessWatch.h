#pragma once
// Watches the page process of an operator's page (a web page item, from a file or the web): a process
// whose page has stopped answering while its script runs (a script that loops), or that holds more memory
// than a page may, is ended, with one line in the log that names the zone, the page and why; so is a
// process that ends by itself (a crash, or the script engine's heap bound) named with why. A page that
// goes on answering and stays under the bound is never touched.
//
// The page is asked a trivial question every kPing_ms, in the view's own world (whether its document is
// still loading: a document served without end keeps the process busy parsing it, and its memory grows,
// with no script at all); the process's memory is read from /proc every kLook_ms. A page counts as hung when a question has waited kHung_ms and the
// page's main thread has run at least kHungBusy_ms of processor time meanwhile: a page that is only
// starved of processor time on a busy machine, or waits on the network, is not ended. Each new page
// process also has its data segment bounded (RLIMIT_DATA, kReserve_kB above what it had when first seen),
// so a page that grows faster than the looks has its allocations fail there.
//
// The line names the page the process holds: a page its zone has left for "about:blank" is still named by
// its own address while its process lives on.
//
// The page's own window reacts: Ending() comes while the page's last frame is still in its view (the
// window keeps that picture), Ended() once the engine has seen the process go (the view may load again;
// the engine starts a new process for the next page).
#include "MainThreadStat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

class QWebEngineLoadingInfo;
class QWebEnginePage;
class QTimer;

class PageProcessWatch : public QObject {
    Q_OBJECT
public:
    // How often the process's memory is read, and how often the page is asked.
    static constexpr int kLook_ms = 200;
    static constexpr int kPing_ms = 1000;
    // How long a question waits, and how much processor time the page's main thread has run meanwhile,
    // before the page counts as hung.
    static constexpr int kHung_ms = 5000;
    static constexpr int kHungBusy_ms = 2000;
    // The most a page process may hold (resident memory), in kB.
    static constexpr qint64 kMemoryBound_kB = 512 * 1024;
    // The data segment a page process may grow by, beyond what it had when first seen, in kB: the engine
    // maps some 800 MB of it for a while as a page process starts, so well above the memory bound.
    static constexpr qint64 kReserve_kB = 1536 * 1024;
    // A page asked to go whose question has waited this long is ended at once rather than waited for.
    static constexpr int kLeaveBusy_ms = 1500;
    // A page asked to go whose document has been loading this long, and still loads, is ended at once: a
    // document served without end, or by a server too slow for it to be shown in its slot.
    static constexpr int kLeaveLoading_ms = 3000;

    // Watches `page` (a child of it); `zone` names the page's zone in the log.
    PageProcessWatch(QWebEnginePage* page, int zone);

    // The page process now (0: none).
    qint64 Pid() const { return m_pid; }
    // The view is being sent to `target`: its document loads from now until the page's own document
    // (the target's, or where the target led) says it has been read to its end. The engine's own load
    // signals start the clock too, but it does not report every navigation that starts while another
    // one is under way.
    void Loading(const QUrl& target);
    // The view has been sent from the page to "about:blank" (its zone left it, and it was not ended): its
    // load, if any, goes with it. The page's address stays to name what its process still holds.
    void Left();
    // The page is being left (the zone's next item, or a stop): a process busy without answering for
    // kLeaveBusy_ms, or whose document has loaded for kLeaveLoading_ms and still loads (a document without
    // end would go on growing the process until the next page's load replaced it, and tearing it down then
    // holds up that page), is ended now rather than left to hold up the next page. True when it is being ended: wait for Ended()
    // before loading anything into the page. A page whose document has loaded for kLeaveLoading_ms before
    // its process was seen has its load stopped and is named all the same (LeftLoading()); nothing is ended.
    bool EndIfBusyOrLoading();
    // The page was left still loading before its process had started, and named for it; until the view is
    // sent to another page.
    bool LeftLoading() const { return m_leftLoading; }
    // How long the page's document has been loading, when it still loads at its last answer (or,
    // unanswered, since its load began); 0 when it does not.
    qint64 DocumentLoading_ms() const { return m_documentLoading ? m_loadingSince.elapsed() : 0; }
    // A process has been ended (or has been seen to end) and the engine has not said so yet.
    bool Ending() const { return m_ending; }
    // How long the page's oldest question has waited for its answer (0: none waits).
    qint64 Unanswered_ms() const { return m_questions.Waited_ms(); }
    // The processor time the page's main thread has run while that question waited (0: none waits): a page
    // busy without answering runs, one only starved of the processor on a busy machine hardly does.
    qint64 BusyUnanswered_ms() const { return m_questions.Busy_ms(m_pid); }

signals:
    // The process is about to be ended: the page's last frame is still in its view.
    void EndingSoon();
    // The page's process (`pid`, 0 when it was not seen) has gone: ended here, crashed, or killed from
    // outside.
    void Ended(qint64 pid);

private:
    void Look();
    void Ping();
    void NewProcess(qint64 pid);
    // Ends the process, with the one line that says why.
    void End(const QString& why);
    void OnTerminated(int status, int exitCode);
    void OnLoading(const QWebEngineLoadingInfo& info);
    // The answer or load that came is of the page's own document: the target's, or where it led.
    bool OwnDocument(const QUrl& url) const;
    // The page's answer: [document.readyState, location.href, performance.timeOrigin].
    void Answered(const QVariantList& answer);
    // The page is being left while its document has been loading for kLeaveLoading_ms: ends it.
    bool EndIfLoading();
    // The same, before its page process has been seen: stops its load and names it. False (nothing to wait for).
    bool LeftLoadingUnstarted();
    QString PageName() const;
    // An address as a line shows it: printable, one line, not too long.
    static QString Shown(const QUrl& url);
    // Why a page that has not answered is ended: "its script ran 5.2 s without answering (4.9 s of
    // processor time)" and `when`, or "it ran …" while its document was still loading.
    QString Unanswering(qint64 waited_ms, qint64 busy_ms, const QString& when) const;
    // ", while its document was still loading (for 5.2 s)" when it was: part of a line's why.
    QString WhileLoading() const;

    QPointer<QWebEnginePage> m_page;
    int m_zone;
    QTimer* m_look;
    qint64 m_pid = 0;
    qint64 m_heldKb = 0;
    bool m_ending = false;
    bool m_endedHere = false;
    unsigned m_process = 0; // counts the processes seen, so answers of an earlier one are told apart
    procstat::Unanswered m_questions{kPing_ms};
    // The document's loading: whether it had not finished at its last answer, and since when it loads.
    // Only the page's own document answers for it: until its load commits, the one before it (the page
    // left, or "about:blank") still answers, and that one's being done says nothing of the page's.
    bool m_documentLoading = false;
    QElapsedTimer m_loadingSince;
    // Which document answered last (its navigation's start, performance.timeOrigin), and the document
    // the view showed when it was last sent to a page (its start and address): until the new one commits,
    // the view's own address may still name the one before, whose answers say nothing of the page's load.
    double m_answeredOrigin = 0;
    double m_leftOrigin = 0;
    QUrl m_leftUrl;
    // The page the view was last sent to, unless it has left it for "about:blank" since.
    QUrl m_target;
    bool m_left = false;
    bool m_leftLoading = false;
    // The last address of a page of its own the view was sent to (never "about:blank").
    QUrl m_pageUrl;
};
