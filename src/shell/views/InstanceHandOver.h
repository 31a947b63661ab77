#pragma once
// One Quorvel a user: a second launch hands what it was given (a project, a
// capture, an engine to connect to, or nothing, which raises the window) to the
// window already open, over a local socket beside the single-instance lock, and
// ends. The running window answers once it has taken the request, so a launch
// that gets no answer (a window that is hung) can still say so.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// What a second launch asks of the window already open. Paths are absolute: the
// two processes need not share a working directory.
struct SHandOver {
    QString csProject;
    QString csCapture;
    QString csConnect;

    bool operator==(const SHandOver&) const = default;
};

// The request as it travels: one "key value" line a field, then "end".
QByteArray EncodeHandOver(const SHandOver& request);
// False for a request that is malformed (a line without its key, an unknown key, no end).
bool DecodeHandOver(const QByteArray& text, SHandOver* request);

// Sends the request to the window listening at this socket path and waits, at most
// timeoutMs, for its answer; false when none listens or none answered.
bool HandOverToRunningInstance(const QString& socketPath, const SHandOver& request, int timeoutMs);

// The running window's side: listens at the socket path (only the user may connect)
// and calls back with each request, after the sender has had its answer.
class CInstanceListener final : public QObject {
public:
    using Handler = std::function<void(const SHandOver&)>;
    CInstanceListener(const QString& socketPath, Handler handler, QObject* parent = nullptr);
    ~CInstanceListener() override;
    bool IsListening() const;

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};
