#pragma once
// Lets an editor's preview recover from a page whose script never gives the engine back (a loop): the
// engine would commit every later page of the same site into that page's process, which never takes it,
// so the preview would stay on the looping page until its editor closed (and where the engine gives the
// next page a process of its own, the looping one would run on beside it).
//
// From the moment the view is sent to a page until that page has loaded (or the view is sent elsewhere, or
// goes), the view's page is asked for an answer (in an isolated world) every kAnswer_ms, one question at a
// time. A page process that leaves a question unanswered while its page's thread spends kAnswer_ms of
// processor time runs a script that never ends (a process merely slowed by a busy machine spends little):
// - when it holds the view and was the view's before it was sent to its page, it is ended (one line names
//   the page in it) and that page is loaded again, in a fresh process; a process given to the page itself
//   holds nothing but that page, and is left to it until the view is sent elsewhere;
// - a process the view has left behind (the page it was sent to went to a process of its own) is watched,
//   without questions, as long as it keeps its thread busy, and ended the same way once it has spent
//   kAnswer_ms; one that rests, or ends, is let go.
// A page that answers costs one script call per look and is never ended.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class QTimer;
class QWebEnginePage;

class HungPageRescue : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswer_ms = 2500;

    // Watches `page` (its view owns both).
    explicit HungPageRescue(QWebEnginePage* page);

    // The page has just been sent to `target`.
    void Loading(const QUrl& target);
    // How many page processes were ended.
    int Rescues() const { return m_rescues; }
    // Whether it is still looking (the target has not loaded, or a process left behind is watched).
    bool Looking() const;

signals:
    // The view's page process did not answer and has been ended; the target is being loaded again.
    void Rescued();

private:
    // A page process as seen from here: its id, when it started (an id may be given again once it has
    // gone), and the time its page's thread has spent so far.
    struct Process {
        qint64 pid = 0;
        qint64 started = 0;
        QString page;       // the page known to be in it
        unsigned since = 0; // the target it was first seen for (m_generation)
        qint64 busy_ms = 0; // the thread's time when last looked at
        qint64 left_ms = 0; // the thread's time when it was left behind
        qint64 looked_ms = 0; // when it was last looked at (m_clock)
    };
    struct Question;

    void Look();
    void NoteProcess();
    void WatchBehind();
    void LookAtView();
    void End(const Process& process, bool reload);
    void Settled();

    QPointer<QWebEnginePage> m_page;
    QTimer* m_looks;
    QElapsedTimer m_clock;
    QUrl m_target;
    unsigned m_generation = 0;
    bool m_waiting = false; // the target has not loaded yet
    bool m_started = false; // a load has started since the view was sent to the target
    qint64 m_ending = 0;    // the view's process being ended, to load the target again once it has gone
    Process m_process;      // the view's process
    std::vector<Process> m_behind;
    std::shared_ptr<Question> m_question;
    int m_rescues = 0;
};
