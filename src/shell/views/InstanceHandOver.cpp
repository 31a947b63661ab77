#include "shell/views/InstanceHandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

// A request names three paths at most; anything longer is not one of ours.
constexpr qint64 kMaxRequest = 64 * 1024;
constexpr const char* kAnswer = "ok\n";

struct SField {
    const char* key;
    QString SHandOver::*value;
};
constexpr SField kFields[] = {
    {"project", &SHandOver::csProject},
    {"capture", &SHandOver::csCapture},
    {"connect", &SHandOver::csConnect},
};

}  // namespace

QByteArray EncodeHandOver(const SHandOver& request) {
    QByteArray text;
    for (const SField& field : kFields) {
        const QString& value = request.*field.value;
        // A line break cannot be part of a value; a path holding one is not handed over.
        if (value.isEmpty() || value.contains('\n')) continue;
        text += QByteArray(field.key) + ' ' + value.toUtf8() + '\n';
    }
    return text + "end\n";
}

bool DecodeHandOver(const QByteArray& text, SHandOver* request) {
    if (!text.endsWith("end\n")) return false;
    SHandOver decoded;
    const QList<QByteArray> lines = text.left(text.size() - 4).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        const qsizetype space = line.indexOf(' ');
        if (space <= 0) return false;
        const QByteArray key = line.left(space);
        const SField* field = nullptr;
        for (const SField& f : kFields)
            if (key == f.key) field = &f;
        if (!field) return false;
        decoded.*field->value = QString::fromUtf8(line.mid(space + 1));
    }
    *request = decoded;
    return true;
}

bool HandOverToRunningInstance(const QString& socketPath, const SHandOver& request, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(EncodeHandOver(request));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
        answer += socket.readAll();
    }
    return answer == kAnswer;
}

CInstanceListener::CInstanceListener(const QString& socketPath, Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(std::make_unique<QLocalServer>()) {
    // Called while this process holds the instance lock: a socket file left there is
    // a crashed instance's.
    QLocalServer::removeServer(socketPath);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &CInstanceListener::OnConnection);
    m_server->listen(socketPath);
}

CInstanceListener::~CInstanceListener() = default;

bool CInstanceListener::IsListening() const { return m_server->isListening(); }

void CInstanceListener::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        if (socket->bytesAvailable() > 0) OnReadable(socket);
    }
}

void CInstanceListener::OnReadable(QLocalSocket* socket) {
    // The request stays in the socket's buffer until its end has arrived.
    if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
    }
    const QByteArray text = socket->peek(kMaxRequest);
    if (!text.endsWith("end\n")) return;
    socket->readAll();
    SHandOver request;
    if (!DecodeHandOver(text, &request)) {
        socket->abort();
        return;
    }
    socket->write(kAnswer);
    socket->flush();
    // Opening a project may ask the user to save first: the sender has its answer
    // before any dialog runs.
    QTimer::singleShot(0, this, [this, request] { m_handler(request); });
}
