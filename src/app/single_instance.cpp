#include "app/single_instance.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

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
        if (!value.isString())
            return std::nullopt;
        const QString path = value.toString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return std::nullopt;
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(path)));
    }
    return urls;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), name_(std::move(serverName))
{
    // Only this user may connect, whatever folder the socket ends up in.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/norv.sock");
}

bool SingleInstance::handOff(const QList<QUrl>& urls, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encodeOpenRequest(urls));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
        if (answer.size() > 64)
            return false;
    }
    return answer.startsWith("ok\n");
}

bool SingleInstance::listen()
{
    if (server_.listen(name_))
        return true;
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file without a live server behind it: a previous run ended abruptly.
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(name_);
        if (server_.listen(name_))
            return true;
    }
    qWarning().noquote() << "[Norv] single-instance socket unavailable:" << server_.errorString();
    return false;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto* buffer = new QByteArray;
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        const QPointer<SingleInstance> self(this);
        connect(socket, &QLocalSocket::readyRead, this, [self, socket, buffer] {
            *buffer += socket->readAll();
            const int end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const auto urls = decodeOpenRequest(buffer->left(end));
            socket->write(urls ? "ok\n" : "error\n");
            socket->flush();
            socket->disconnectFromServer();
            if (urls && self)
                emit self->openRequested(*urls);
        });
        timer->start(5000);
    }
}

} // namespace norv
