#pragma once
// One running Norv per user: a second launch hands its files to the running instance over
// a local socket in the user's private runtime folder and exits.
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace norv {

// The wire form of one request: {"open":["/absolute/path", …]} and a line feed.
QByteArray encodeOpenRequest(const QList<QUrl>& urls);
// Reads one request line; nullopt for anything malformed, over-long, or holding a path that
// is not absolute. Every URL it gives is a local file URL.
std::optional<QList<QUrl>> decodeOpenRequest(const QByteArray& line);

inline constexpr int kMaxRequestBytes = 1 << 20;
inline constexpr int kMaxRequestFiles = 1024;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName` is a socket path or a plain name (see QLocalServer).
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<user runtime folder>/norv.sock".
    static QString defaultServerName();

    // Sends `urls` to a running instance and waits for its answer; true when it took them.
    // An empty list asks it only to come to the front.
    bool handOff(const QList<QUrl>& urls, int timeoutMs = 3000);

    // Becomes the running instance (removing a stale socket left by a crash); false when the
    // socket cannot be created.
    bool listen();

    bool isListening() const { return server_.isListening(); }
    QString serverName() const { return name_; }

signals:
    // A second launch asked to open these files (possibly none: just come to the front).
    void openRequested(const QList<QUrl>& urls);

private:
    void acceptConnections();

    QString name_;
    QLocalServer server_;
};

} // namespace norv
