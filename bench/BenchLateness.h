#pragma once
// How late the user's thread answers: a 10 ms timer whose every shot records how
// much later than asked it came, and the figures a benchmark prints from that.

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// Runs the event loop for a while, sleeping when there is nothing to do.
inline void Pump(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

class CLatenessProbe {
public:
    CLatenessProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = BenchClock::now();
            m_lateness.push_back(
                std::max(0.0, std::chrono::duration<double, std::milli>(now - m_last).count() - kPeriodMs));
            m_last = now;
        });
    }
    void Start() {
        m_lateness.clear();
        m_last = BenchClock::now();
        m_timer.start(static_cast<int>(kPeriodMs));
    }
    void Stop() { m_timer.stop(); }
    const std::vector<double>& Lateness() const { return m_lateness; }
    // "median x ms, p99 y ms, worst z ms"
    void Print(const char* what, double targetP99) const {
        std::printf("%s: user's thread lateness median %.1f ms, p99 %.1f ms, worst %.1f ms (target p99 <= %.0f ms)\n",
                    what, Percentile(m_lateness, 0.5), Percentile(m_lateness, 0.99), Percentile(m_lateness, 1.0),
                    targetP99);
    }

private:
    static constexpr double kPeriodMs = 10.0;
    QTimer m_timer;
    BenchClock::time_point m_last;
    std::vector<double> m_lateness;
};
