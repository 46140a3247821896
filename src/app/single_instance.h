#pragma once
// One running Norv per user: a second launch hands its files to the running instance over
// a local socket in the user's private runtime folder and exits. The running instance
// answers on a thread of its own, so a GUI thread busy with a large document never makes a
// second launch give up and start another copy.
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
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

// What became of a hand-off.
enum class HandOffResult {
    taken,      // a running instance took the files
    nobody,     // no instance is running
    unanswered, // an instance holds the socket but gave no answer in time
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName` is a socket path or a plain name (see QLocalServer).
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<user runtime folder>/norv.sock".
    static QString defaultServerName();

    // Sends `urls` to a running instance and waits for its answer. An empty list asks it
    // only to come to the front. The wait lasts as long as the running instance keeps the
    // connection open (it is alive), up to `patienceMs`; an instance that closes it or never
    // accepts it is nobody.
    HandOffResult handOff(const QList<QUrl>& urls, int patienceMs = 120000);

    // Becomes the running instance (removing a stale socket left by a crash); false when the
    // socket cannot be created or a live instance holds it.
    bool listen();

    bool isListening() const { return listening_; }
    QString serverName() const { return name_; }

signals:
    // A second launch asked to open these files (possibly none: just come to the front).
    // Emitted on the thread this object lives on.
    void openRequested(const QList<QUrl>& urls);

private:
    class Listener;

    QString name_;
    QThread thread_;
    Listener* listener_ = nullptr;
    bool listening_ = false;
};

} // namespace norv
