/*
 * Lets a later start pass its arguments to the running instance over a local socket. start() first
 * tries hand_off(), and only without an acknowledgement does it clear the socket's place and
 * listen. On the receiving side take_connection() gathers the bytes, acknowledges a whole message,
 * emits the arguments and raises the watched window. Closing that window, or destroying the
 * object, ends the listening.
 */
#include "app/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

namespace {

// Bounds each wait by itself (connecting, writing, every read), not the hand-off as a whole.
constexpr int wait_ms = 1000;
const QByteArray acknowledged = QByteArrayLiteral("ok\n");

} // namespace

// A length, then the arguments as Qt's stream writes a string list.
QByteArray encode_arguments(const QStringList& arguments) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << arguments;
    QByteArray message;
    QDataStream head(&message, QIODevice::WriteOnly);
    // The length counts the body alone. An empty list has a body of 4 bytes, its zero count, so
    // the message is 8 bytes long.
    head << quint32(body.size());
    return message + body;
}

std::optional<QStringList> decode_arguments(const QByteArray& bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    QDataStream head(bytes.left(4));
    head >> length;
    // With a length of 4, 7 bytes are still incomplete and 8 are whole. Subtracting in 64 bits
    // avoids the overflow that adding 4 to a huge length could cause.
    if (quint64(bytes.size()) - 4 < length)
        return std::nullopt;
    QStringList arguments;
    QDataStream body(bytes.mid(4, qsizetype(length)));
    body >> arguments;
    if (body.status() != QDataStream::Ok)
        return std::nullopt;
    return arguments;
}

QString SingleInstance::default_socket_path() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("vocab-trainer.socket"));
}

SingleInstance::SingleInstance(QString socket_path, QObject* parent)
    : QObject(parent), m_path(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    stop_listening();
}

SingleInstance::Start SingleInstance::start(const QStringList& arguments) {
    // Two starts at once: the one holding the lock decides first, the other then finds it.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(3000);
    if (hand_off(arguments))
        return Start::handed_off;
    // Nobody answers: what lies at the socket's place is left by an instance that is gone.
    QLocalServer::removeServer(m_path);
    // The answer is first even if listening fails; listening() tells the difference.
    listen();
    return Start::first;
}

bool SingleInstance::hand_off(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(wait_ms))
        return false;
    socket.write(encode_arguments(arguments));
    if (!socket.waitForBytesWritten(wait_ms))
        return false;
    QByteArray reply;
    // The reply may arrive in pieces, so reading goes on until it is long enough or a wait runs
    // out.
    while (reply.size() < acknowledged.size() && socket.waitForReadyRead(wait_ms))
        reply += socket.readAll();
    return reply.startsWith(acknowledged);
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with access for this user only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::take_connection);
    return true;
}

bool SingleInstance::listening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::stop_listening() {
    if (!m_server)
        return;
    m_server->close(); // removes the socket file
    // Deleted later because the call can come from inside take_connection(), while the server's
    // own signal is still being handled.
    m_server->deleteLater();
    m_server = nullptr;
}

void SingleInstance::take_connection() {
    // m_server is read again on each turn, since a receiver of arguments_received may have stopped
    // the listening.
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            // A message larger than any command line is not a start's.
            if (socket->bytesAvailable() > 1 << 20) {
                socket->abort();
                return;
            }
            // Peeking leaves an incomplete message in the buffer, so the next readyRead decodes it
            // again from its start.
            const std::optional<QStringList> arguments = decode_arguments(socket->peek(1 << 20));
            if (!arguments)
                return;
            socket->readAll();
            // The acknowledgement goes out before the signal, so the waiting start does not depend
            // on how long the receivers take.
            socket->write(acknowledged);
            socket->flush();
            socket->disconnectFromServer();
            emit arguments_received(*arguments);
            if (m_window) {
                m_window->show();
                m_window->raise();
                m_window->activateWindow();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // Bytes that came before the connection above was made may bring no further readyRead.
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void SingleInstance::watch_window(QWidget* window) {
    m_window = window;
    window->installEventFilter(this);
}

bool SingleInstance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close)
        stop_listening();
    return QObject::eventFilter(watched, event);
}
