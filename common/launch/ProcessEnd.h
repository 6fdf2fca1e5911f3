#pragma once
// Tells when a process ends, whoever its parent is (a program started detached is no child of its
// starter): a pidfd watched by the event loop of the thread that made the watch.
#include <QObject>

#include <cstdint>

class QSocketNotifier;

class ProcessEnd : public QObject {
    Q_OBJECT
public:
    explicit ProcessEnd(QObject* parent = nullptr);
    ~ProcessEnd() override;

    // Watches `pid` instead of what was watched before; false (with nothing watched) when there is no
    // such process. A process that ends at once still gets its Ended.
    bool Watch(int64_t pid);
    void Stop();
    int64_t Watched() const { return m_pid; }

signals:
    // Once, from the event loop, when the watched process has ended.
    void Ended(qint64 pid);

private:
    void OnReadable();

    int m_fd = -1;
    int64_t m_pid = 0;
    QSocketNotifier* m_notifier = nullptr;
};
