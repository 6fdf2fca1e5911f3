#pragma once
// Processes held to one processor of the test's (the idlest it may use), and busy loops there that the test
// starts and ends: a display computer whose processor is taken by other work.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sched.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace screentest {

class OneBusyProcessor {
public:
    // The allowed processor that was idlest over a moment (so that two runs side by side, two users'
    // say, do not both take the same one), the last one when /proc/stat tells nothing.
    OneBusyProcessor()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int c = CPU_SETSIZE - 1; c >= 0; --c)
            if (CPU_ISSET(c, &allowed)) {
                m_cpu = c;
                break;
            }
        const std::map<int, long long> before = IdleTimes();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::map<int, long long> after = IdleTimes();
        long long idlest = -1;
        for (const auto& [cpu, idle] : after)
            if (CPU_ISSET(cpu, &allowed) && before.count(cpu) && idle - before.at(cpu) > idlest) {
                idlest = idle - before.at(cpu);
                m_cpu = cpu;
            }
    }
    ~OneBusyProcessor()
    {
        for (auto& loop : m_loops) {
            loop->kill();
            loop->waitForFinished(5000);
        }
    }
    int Cpu() const { return m_cpu; }
    // The program and arguments that start `program` held to the processor.
    QStringList Held(const QString& program, const QStringList& arguments) const
    {
        return QStringList{"-c", QString::number(m_cpu), program} + arguments;
    }
    // A busy loop on the processor, at the usual priority.
    bool Spin()
    {
        auto loop = std::make_unique<QProcess>();
        loop->start("taskset", Held("sh", {"-c", "while :; do :; done"}));
        if (!loop->waitForStarted(5000))
            return false;
        m_loops.push_back(std::move(loop));
        return true;
    }

private:
    // Each processor's idle time so far (/proc/stat, in clock ticks).
    static std::map<int, long long> IdleTimes()
    {
        std::map<int, long long> idle;
        std::ifstream in("/proc/stat");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("cpu", 0) != 0 || line.size() < 4 || !std::isdigit((unsigned char)line[3]))
                continue;
            std::istringstream fields(line.substr(3));
            int cpu = 0;
            long long user = 0, nice = 0, system = 0, idleTicks = 0;
            if (fields >> cpu >> user >> nice >> system >> idleTicks)
                idle[cpu] = idleTicks;
        }
        return idle;
    }

    int m_cpu = 0;
    std::vector<std::unique_ptr<QProcess>> m_loops;
};


} // namespace screentest
