#pragma once
// The program's log lines (qDebug, qCWarning, ...) while the object lives, one entry a message, as the
// message handler gets them; the handler before it is back afterwards. One at a time, on any thread.
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

class CapturedLog {
public:
    CapturedLog()
    {
        std::lock_guard lock(Mutex());
        Lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(Mutex());
            Lines().push_back(text.toStdString());
        });
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> Taken() const
    {
        std::lock_guard lock(Mutex());
        return Lines();
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    QtMessageHandler m_previous;
};
