#pragma once
// The manual update check: one GET of the release server's latest-release record, the
// comparison of its version with the application's own, and one alert telling the outcome.
// Nothing runs by itself, nothing is downloaded or installed, nothing is stored; "Download"
// only hands an https page to the browser.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace norv {

class UserDefaults;

namespace ReleaseEndpoints {
// The preference holding the release server's base address (scheme and host, no trailing slash).
inline const QString baseKey = QStringLiteral("norv.updateServerBaseURL");
inline const QString defaultBase = QStringLiteral("https://releases.halvik.ai");
inline constexpr int norvProductID = 1;
// The stored base address when it is text, else the default; trailing slashes dropped.
QString base(const UserDefaults& defaults);
// The host name of a base address (the text itself when it has none).
QString host(const QString& base);
// base + "/api/v1/releases/latest/" + the id; none when that is not a valid absolute URL.
std::optional<QUrl> latestRelease(int productID, const QString& base);
// True for https, and for plain http to this machine only (a test or local mirror).
bool isTrustedBase(const QUrl& url);
} // namespace ReleaseEndpoints

// The latest release as the server describes it.
struct LatestRelease {
    QString version;
    std::optional<QString> pubDate;
    QUrl macosxURL;
    std::optional<QString> notes;

    bool operator==(const LatestRelease&) const = default;

    // Reads the JSON object of the wire format; nullopt with `error` set otherwise.
    static std::optional<LatestRelease> decode(const QByteArray& json, QString* error);
};

// A version of dot-separated non-negative integers; missing trailing parts count as zero.
struct DottedVersion {
    std::vector<std::int64_t> components; // never empty

    // Trims spaces and tabs; every part between dots must be a non-negative decimal integer
    // (an optional sign allowed); nullopt otherwise.
    static std::optional<DottedVersion> parse(QStringView text);

    bool operator==(const DottedVersion& other) const;
    std::strong_ordering operator<=>(const DottedVersion& other) const;
};

struct UpdateStatus {
    enum class Kind { available, unknownCurrentVersion, upToDate };
    Kind kind;
    std::optional<LatestRelease> release; // with available and unknownCurrentVersion

    bool operator==(const UpdateStatus&) const = default;

    // The status of the running version `current` against the latest release.
    static UpdateStatus of(const QString& current, const LatestRelease& latest);
};

// The update check's own failures.
enum class ReleaseClientError { httpStatus, invalidEndpoint, notHTTP, insecureEndpoint };
// One line: "server answered HTTP 500", "response was not HTTP", ….
QString describe(ReleaseClientError error, int httpStatus = 0);

// What one fetch ended with: the release, or the line describing why there is none.
struct FetchOutcome {
    std::optional<LatestRelease> release;
    QString error;
};

// Sends the one request of a check and reads its answer.
class UpdateClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static constexpr qint64 kMaxReplyBytes = 1 << 20;

    UpdateClient(QString baseURL, QString userAgent, QObject* parent = nullptr);
    ~UpdateClient() override;

    // Waits at most this long for the whole answer (tests shorten it).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // GET of the latest release of the product; `done` runs once, on this thread, unless the
    // client is destroyed first.
    void fetchLatest(int productID, std::function<void(FetchOutcome)> done);

private:
    void finish(FetchOutcome outcome);

    QString baseURL_;
    QString userAgent_;
    std::chrono::milliseconds timeout_ = kTimeout;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer* deadline_ = nullptr;
    bool timedOut_ = false;
    bool tooLarge_ = false;
    std::function<void(FetchOutcome)> done_;
};

// The one alert a check ends with.
struct UpdateAlert {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    std::optional<QUrl> download; // opened when the first button closes the alert

    bool operator==(const UpdateAlert&) const = default;
};

// The alert for a fetched release, seen from the running version `current`.
UpdateAlert updateAlert(const QString& current, const LatestRelease& latest);
// The alert for a failed fetch from the server at `host`.
UpdateAlert updateFailureAlert(const QString& host, const QString& error);

// Runs checks on request. Every check makes its own client and shows its own alert.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Shows the alert modally and returns the index of the button that closed it.
        std::function<int(const UpdateAlert&)> present;
        // Hands a page to the browser.
        std::function<void(const QUrl&)> openURL;
        std::function<QString()> currentVersion; // AppInfo::shortVersion() when empty
        QString userAgent;                       // AppInfo::userAgent() when empty
        std::chrono::milliseconds timeout = UpdateClient::kTimeout;
    };

    // The base address is read from `defaults` at every check.
    UpdateChecker(UserDefaults& defaults, Services services, QObject* parent = nullptr);

    // Starts one check; returns at once, the alert comes when the answer does.
    void checkInteractively();

    // Services that show a message box for the application and open pages in the browser.
    static Services platformServices();

signals:
    // A check ended: its alert was shown and, when chosen, its page opened.
    void checkFinished(const norv::UpdateAlert& alert, int button);

private:
    UserDefaults& defaults_;
    Services services_;
};

} // namespace norv
