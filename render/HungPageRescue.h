#pragma once
// Lets an editor's preview recover from a page whose script never gives the engine back (a loop): the
// engine would commit every later page of the same site into that page's process, which never takes it,
// so the preview would stay on the looping page until its editor closed (and where the engine gives the
// next page a process of its own, the looping one would run on beside it). Each time the view is sent to
// a page, the page it had is asked for an answer (in an isolated world), and after kAnswer_ms, without
// one, the page the view has then: when the view is still in the process of the page that did not
// answer, that process is ended (one line names the page) and the new page is loaded again, in a fresh
// one; when the new page went to a process of its own, the process left behind is ended if it still runs
// (a script that never ends). A page that answers costs one script call and nothing else.
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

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

signals:
    // The view's page process did not answer and has been ended; the target is being loaded again.
    void Rescued();

private:
    // What is asked of the page a view had when it was sent to a new one; later pages do not cancel it.
    struct Question;
    void Ask(const std::shared_ptr<Question>& question, int attempt);
    void Decide(const Question& question);
    void End(const Question& question, bool reload);

    QPointer<QWebEnginePage> m_page;
    QUrl m_target;
    unsigned m_generation = 0;
    bool m_ending = false;
    int m_rescues = 0;
};
