/*
 * Carries file-open requests between processes as one line of JSON over a local socket, answered
 * with "ok" or "error". The sending side blocks on its own socket and needs no event loop. The
 * receiving side is a listener object on a separate thread, which decodes a request, answers it
 * and only then queues the URLs to the owner's thread as a signal. Starting the server and
 * deleting the listener are blocking calls into that thread, so it has to be running for both.
 */
#include "app/single_instance.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace norv {

QByteArray encodeOpenRequest(const QList<QUrl>& urls)
{
    QJsonArray paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    QJsonObject object;
    object.insert(QStringLiteral("open"), paths);
    // Compact JSON escapes line feeds inside paths, so the byte added here is the only one and can
    // mark the end. URLs that are not local files were skipped, so a list of nothing else goes out
    // as an empty one.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QList<QUrl>> decodeOpenRequest(const QByteArray& line)
{
    if (line.size() > kMaxRequestBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue open = document.object().value(QStringLiteral("open"));
    if (!open.isArray() || open.toArray().size() > kMaxRequestFiles)
        return std::nullopt;
    QList<QUrl> urls;
    for (const QJsonValue& value : open.toArray()) {
        // One bad entry refuses the whole request, so "ok" is not sent for a list read only in
        // part.
        if (!value.isString())
            return std::nullopt;
        const QString path = value.toString();
        // A relative path would be resolved against the running instance's working folder, not the
        // sender's.
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return std::nullopt;
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(path)));
    }
    return urls;
}

// The server side, on the instance's own thread: it reads each request, answers it at once
// and passes the files to the owner's thread.
class SingleInstance::Listener : public QObject {
public:
    explicit Listener(SingleInstance* owner) : owner_(owner) {}

    // On the listener's thread.
    bool listen(const QString& name)
    {
        // After a failed attempt the old server is still here; a retry starts with a new one.
        delete server_;
        server_ = new QLocalServer(this);
        // Only this user may connect, whatever folder the socket ends up in.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &Listener::acceptConnections);
        if (server_->listen(name))
            return true;
        if (server_->serverError() == QAbstractSocket::AddressInUseError) {
            // A socket file without a live server behind it: a previous run ended abruptly.
            QLocalSocket probe;
            probe.connectToServer(name);
            if (probe.waitForConnected(500))
                return false;
            // Reached only when nothing accepted the probe within 500 ms; removing the name
            // earlier would cut a live instance off from its clients.
            QLocalServer::removeServer(name);
            if (server_->listen(name))
                return true;
        }
        qWarning().noquote() << "[Norv] single-instance socket unavailable:" << server_->errorString();
        return false;
    }

private:
    void acceptConnections()
    {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            auto* timer = new QTimer(socket);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                // A request may arrive in pieces, so bytes collect until the line feed; anything
                // after it is dropped.
                const int end = buffer->indexOf('\n');
                if (end < 0) {
                    if (buffer->size() > kMaxRequestBytes)
                        socket->abort();
                    return;
                }
                const auto urls = decodeOpenRequest(buffer->left(end));
                buffer->clear();
                socket->write(urls ? "ok\n" : "error\n");
                socket->flush();
                socket->disconnectFromServer();
                // The owner outlives this thread (it stops the thread before it goes), and
                // a call queued to it is dropped if it goes first.
                if (urls) {
                    SingleInstance* owner = owner_;
                    QMetaObject::invokeMethod(
                        owner, [owner, urls = *urls] { emit owner->openRequested(urls); }, Qt::QueuedConnection);
                }
            });
            // One limit for the whole connection: arriving bytes do not restart it, so a client
            // that trickles data is also cut off after 5 seconds.
            timer->start(5000);
        }
    }

    SingleInstance* owner_;
    QLocalServer* server_ = nullptr;
};

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), name_(std::move(serverName))
{
    thread_.setObjectName(QStringLiteral("Norv single instance"));
}

SingleInstance::~SingleInstance()
{
    if (listener_) {
        Listener* listener = listener_;
        // Sockets and timers must be destroyed on the thread they live on. The thread's event loop
        // has to be running still, so quit() comes after; the other way round this call would wait
        // forever.
        QMetaObject::invokeMethod(listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
}

QString SingleInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/norv.sock");
}

HandOffResult SingleInstance::handOff(const QList<QUrl>& urls, int patienceMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(qMin(patienceMs, 3000)))
        return HandOffResult::nobody;
    socket.write(encodeOpenRequest(urls));
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    while (!answer.contains('\n')) {
        // A closed connection without an answer: the instance went away.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return HandOffResult::nobody;
        // With 120000 ms of patience and 119800 gone, the last wait is 200 ms.
        const qint64 left = patienceMs - waited.elapsed();
        if (left <= 0)
            return HandOffResult::unanswered;
        socket.waitForReadyRead(int(qMin<qint64>(left, 500)));
        answer += socket.readAll();
        if (answer.size() > 64)
            return HandOffResult::unanswered;
    }
    // A refusal counts as unanswered too: an instance is there but did not take the files.
    return answer.startsWith("ok\n") ? HandOffResult::taken : HandOffResult::unanswered;
}

bool SingleInstance::listen()
{
    if (listening_)
        return true;
    if (!listener_) {
        // No parent, because Qt does not move an object that has one to another thread.
        listener_ = new Listener(this);
        listener_->moveToThread(&thread_);
        thread_.start();
    }
    bool listening = false;
    Listener* listener = listener_;
    const QString name = name_;
    // The lambda writes to a local by reference, which works only because this call waits for it.
    QMetaObject::invokeMethod(
        listener, [listener, name, &listening] { listening = listener->listen(name); }, Qt::BlockingQueuedConnection);
    listening_ = listening;
    return listening_;
}

} // namespace norv
