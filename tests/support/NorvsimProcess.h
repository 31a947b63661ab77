#pragma once
// norvsim as a process of its own on a free loopback port, so that a test can
// stop it as a debugger stops a game at a breakpoint (SIGSTOP: it serves nothing,
// its kernel keeps its connections open) and let it go on (SIGCONT).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/types.h>

class NorvsimProcess {
public:
    // path: the norvsim executable; the port is the one it says it listens on.
    explicit NorvsimProcess(const QString& path, QStringList arguments = {}) {
        arguments << "--port" << "0";
        m_process.setProgram(path);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        static const QRegularExpression listening("listening on port (\\d+)");
        QString said;
        while (m_lPort == 0 && m_process.waitForReadyRead(20000)) {
            said += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            const QRegularExpressionMatch match = listening.match(said);
            if (match.hasMatch()) m_lPort = match.captured(1).toInt();
        }
    }
    ~NorvsimProcess() {
        if (m_process.state() == QProcess::NotRunning) return;
        Resume();  // a stopped process does not hear SIGINT
        ::kill(Pid(), SIGINT);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    NorvsimProcess(const NorvsimProcess&) = delete;
    NorvsimProcess& operator=(const NorvsimProcess&) = delete;

    // 0 when it did not start listening.
    std::int32_t Port() const { return m_lPort; }
    std::string PortText() const { return std::to_string(m_lPort); }
    void Pause() { ::kill(Pid(), SIGSTOP); }
    void Resume() { ::kill(Pid(), SIGCONT); }

private:
    pid_t Pid() const { return static_cast<pid_t>(m_process.processId()); }

    QProcess m_process;
    std::int32_t m_lPort = 0;
};
