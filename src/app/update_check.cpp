/*
 * Asks a release server for the latest version, compares it with the running one and turns the
 * outcome into an alert. A check reads the server's base address from the user's defaults, has a
 * client fetch and decode a JSON record, then passes the release or an error text to the functions
 * that word the alert. Those functions show nothing themselves: the checker hands their result to
 * injected services, which present it and open the download page. Bad addresses, timeouts, aborts
 * and good replies all end in the client's finish(), which calls back at most once.
 */
#include "app/update_check.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <charconv>

#include "model/user_defaults.h"
#include "ui/main/app_info.h"

namespace norv {

// ---- Where the release server is ---------------------------------------------------------------

namespace ReleaseEndpoints {

QString base(const UserDefaults& defaults)
{
    QString text = defaults.string(baseKey).value_or(defaultBase).trimmed();
    if (text.isEmpty())
        text = defaultBase;
    // latestRelease appends a path that starts with a slash, so trailing ones go. A setting of
    // slashes only becomes empty here, and latestRelease then refuses it as relative.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString host(const QString& base)
{
    const QUrl url(base, QUrl::StrictMode);
    // Names the server in the failure alert; a base without a readable host is shown whole, so the
    // alert still says what was asked.
    return url.isValid() && !url.host().isEmpty() ? url.host() : base;
}

std::optional<QUrl> latestRelease(int productID, const QString& base)
{
    const QUrl url(base + QStringLiteral("/api/v1/releases/latest/") + QString::number(productID), QUrl::StrictMode);
    // Text without a scheme still parses, as a relative URL, and a scheme can come without a host;
    // neither can be requested.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isTrustedBase(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // QHostAddress reads only literal addresses and looks no names up, so any other host name
    // gives a null address and is refused over plain http.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace ReleaseEndpoints

// ---- The answer ---------------------------------------------------------------------------------

std::optional<LatestRelease> LatestRelease::decode(const QByteArray& json, QString* error)
{
    // Records the text when the caller wants it and returns nullopt, so a check can fail in one
    // statement. The field helpers below use it only to record the text and report failure as
    // false.
    auto fail = [error](const QString& text) -> std::optional<LatestRelease> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("the reply is not valid JSON (%1 at byte %2)")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    if (!document.isObject())
        return fail(QStringLiteral("the reply is not a JSON object"));
    const QJsonObject object = document.object();

    auto requiredString = [&](const QString& key, QString& out) {
        // A JSON null is present but not a string, so it fails here, while optionalString takes it
        // as absent.
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(QStringLiteral("the reply has no \"%1\"").arg(key));
            return false;
        }
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" in the reply is not a string").arg(key));
            return false;
        }
        out = value.toString();
        return true;
    };
    auto optionalString = [&](const QString& key, std::optional<QString>& out) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" in the reply is not a string").arg(key));
            return false;
        }
        out = value.toString();
        return true;
    };

    LatestRelease release;
    QString url;
    // Evaluation stops at the first failing field, so the error names that one and no later field
    // overwrites it.
    if (!requiredString(QStringLiteral("version"), release.version) || !optionalString(QStringLiteral("pub_date"), release.pubDate)
        || !requiredString(QStringLiteral("macosx_url"), url) || !optionalString(QStringLiteral("notes"), release.notes))
        return std::nullopt;
    // The scheme is not examined here: an http address decodes, and updateAlert decides whether to
    // offer it.
    release.macosxURL = QUrl(url, QUrl::StrictMode);
    if (url.isEmpty() || !release.macosxURL.isValid())
        return fail(QStringLiteral("\"macosx_url\" in the reply is not a URL"));
    return release;
}

// ---- Versions -----------------------------------------------------------------------------------

std::optional<DottedVersion> DottedVersion::parse(QStringView text)
{
    // Accepts dotted whole numbers with an optional sign on each part: " 1.10 " gives {1, 10} and
    // "+1.-0" gives {1, 0}, while "1..2", "1.2b" and "-1" give nullopt. The split keeps empty
    // parts, so an empty text yields one empty part and fails too.
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    DottedVersion version;
    for (QStringView part : text.sliced(begin, end - begin).split(QLatin1Char('.'))) {
        bool negative = false;
        if (!part.isEmpty() && (part.front() == QLatin1Char('+') || part.front() == QLatin1Char('-'))) {
            negative = part.front() == QLatin1Char('-');
            part = part.sliced(1);
        }
        if (part.isEmpty())
            return std::nullopt;
        std::string digits;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            digits += static_cast<char>(c.unicode());
        }
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // A part beyond the 64-bit range, such as 9223372036854775808, fails the whole version
        // instead of wrapping.
        if (ec != std::errc() || ptr != digits.data() + digits.size())
            return std::nullopt;
        if (negative && value != 0)
            return std::nullopt;
        version.components.push_back(value);
    }
    return version;
}

namespace {

std::vector<std::int64_t> padded(const std::vector<std::int64_t>& components, std::size_t size)
{
    std::vector<std::int64_t> result = components;
    result.resize(std::max(size, components.size()), 0);
    return result;
}

} // namespace

bool DottedVersion::operator==(const DottedVersion& other) const
{
    // Goes through the ordering so that 1.2 equals 1.2.0; comparing the vectors directly would
    // tell them apart by length.
    return (*this <=> other) == std::strong_ordering::equal;
}

std::strong_ordering DottedVersion::operator<=>(const DottedVersion& other) const
{
    // Both sides are filled with zeros to the longer length and compared from the left as numbers:
    // 1.2 against 1.2.1 becomes {1, 2, 0} against {1, 2, 1} and is less, and 1.10 is greater than
    // 1.9.
    const std::size_t size = std::max(components.size(), other.components.size());
    return padded(components, size) <=> padded(other.components, size);
}

UpdateStatus UpdateStatus::of(const QString& current, const LatestRelease& latest)
{
    // The release goes along only with the two kinds for which updateAlert reads it, available and
    // unknownCurrentVersion. A release version that does not parse cannot be compared, so it
    // yields no offer.
    const auto mine = DottedVersion::parse(current);
    if (!mine)
        return {Kind::unknownCurrentVersion, latest};
    const auto theirs = DottedVersion::parse(latest.version);
    if (!theirs)
        return {Kind::upToDate, std::nullopt};
    if (*mine < *theirs)
        return {Kind::available, latest};
    return {Kind::upToDate, std::nullopt};
}

QString describe(ReleaseClientError error, int httpStatus)
{
    switch (error) {
    case ReleaseClientError::httpStatus: return QStringLiteral("server answered HTTP ") + QString::number(httpStatus);
    case ReleaseClientError::invalidEndpoint: return QStringLiteral("the release server address does not form a valid URL");
    case ReleaseClientError::notHTTP: return QStringLiteral("response was not HTTP");
    case ReleaseClientError::insecureEndpoint: return QStringLiteral("the release server address must use https");
    }
    return QString();
}

// ---- The request --------------------------------------------------------------------------------

UpdateClient::UpdateClient(QString baseURL, QString userAgent, QObject* parent)
    : QObject(parent), baseURL_(std::move(baseURL)), userAgent_(std::move(userAgent))
{
}

UpdateClient::~UpdateClient()
{
    // abort() emits finished before it returns, and the handler is still connected at this point;
    // clearing the callback first keeps a dying client from calling into its owner.
    done_ = nullptr;
    if (reply_)
        reply_->abort();
}

void UpdateClient::finish(FetchOutcome outcome)
{
    if (deadline_)
        deadline_->stop();
    // The callback is taken out before it runs, so a second finish() finds nothing to call.
    if (auto done = std::exchange(done_, nullptr))
        done(std::move(outcome));
}

void UpdateClient::fetchLatest(int productID, std::function<void(FetchOutcome)> done)
{
    // The two address checks below report through done before this method returns; other outcomes
    // arrive later, from the reply's finished signal.
    done_ = std::move(done);
    const auto url = ReleaseEndpoints::latestRelease(productID, baseURL_);
    if (!url) {
        finish({std::nullopt, describe(ReleaseClientError::invalidEndpoint)});
        return;
    }
    if (!ReleaseEndpoints::isTrustedBase(*url)) {
        finish({std::nullopt, describe(ReleaseClientError::insecureEndpoint)});
        return;
    }

    // A fresh manager per check: no cookies, credentials or cache outlive it.
    network_ = new QNetworkAccessManager(this);
    network_->setCookieJar(new QNetworkCookieJar(network_));
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // This limit starts again whenever bytes move, so a server that trickles data could hold the
    // request open; the deadline timer below bounds the whole exchange with the same interval.
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    reply_ = network_->get(request);

    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        // Set before abort(), because abort() runs the finished handler at once and that handler
        // reads the flag.
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
    deadline_->start(timeout_);

    // The record is a few hundred bytes; a server sending far more is not a release server.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxReplyBytes && reply_) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_] {
        reply->deleteLater();
        // The order of these tests matters. An oversized reply is ended by abort(), which also
        // shows up as a cancelled operation, so it is told apart first.
        if (tooLarge_) {
            finish({std::nullopt, QStringLiteral("the reply is larger than 1 MB")});
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A cancelled operation without an HTTP status stopped before any answer came, which is
        // reported as a timeout.
        if (timedOut_ || reply->error() == QNetworkReply::TimeoutError
            || (reply->error() == QNetworkReply::OperationCanceledError && !status.isValid())) {
            finish({std::nullopt, QStringLiteral("The request timed out.")});
            return;
        }
        if (!status.isValid()) {
            finish({std::nullopt, reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                            : describe(ReleaseClientError::notHTTP)});
            return;
        }
        // Tested before the reply's own error, since Qt reports statuses such as 404 as errors too
        // and the message should carry the number.
        if (status.toInt() != 200) {
            finish({std::nullopt, describe(ReleaseClientError::httpStatus, status.toInt())});
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish({std::nullopt, reply->errorString()});
            return;
        }
        QString error;
        auto release = LatestRelease::decode(reply->readAll(), &error);
        finish({std::move(release), error});
    });
}

// ---- The alert ----------------------------------------------------------------------------------

namespace {

// The first `count` user-perceived characters of the text.
QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    // A text that runs out before count is returned whole. Otherwise the cut falls on the last
    // boundary passed, so an accented letter or emoji built from several code units is not split.
    return seen < count ? text : text.left(finder.position());
}

} // namespace

UpdateAlert updateAlert(const QString& current, const LatestRelease& latest)
{
    const UpdateStatus status = UpdateStatus::of(current, latest);
    switch (status.kind) {
    case UpdateStatus::Kind::available: {
        const LatestRelease& r = *status.release;
        UpdateAlert alert;
        alert.messageText = QStringLiteral("Norv ") + r.version + QStringLiteral(" is available");
        alert.informativeText = QStringLiteral("You have Norv ") + current + QLatin1Char('.');
        if (r.pubDate && !r.pubDate->isEmpty())
            alert.informativeText += QStringLiteral(" Released ") + *r.pubDate + QLatin1Char('.');
        if (r.notes && !r.notes->isEmpty())
            alert.informativeText += QStringLiteral("\n\n") + leadingCharacters(*r.notes, 400);
        // Only a secure page goes to the browser; anything else is named, not opened.
        if (r.macosxURL.scheme() == QLatin1String("https")) {
            // The order is a contract with the checker, which takes index 0 together with a
            // download URL as consent to open it. With the single OK button download stays empty,
            // so index 0 opens nothing.
            alert.buttons = {QStringLiteral("Download"), QStringLiteral("Later")};
            alert.download = r.macosxURL;
        } else {
            alert.informativeText += QStringLiteral("\n\nThe download page's address does not use https, so Norv will "
                                                    "not open it.");
            alert.buttons = {QStringLiteral("OK")};
        }
        return alert;
    }
    case UpdateStatus::Kind::unknownCurrentVersion:
        return {QStringLiteral("Development build"),
                QStringLiteral("This build has no version number. The latest release is Norv ") + status.release->version
                    + QLatin1Char('.'),
                {QStringLiteral("OK")},
                std::nullopt};
    case UpdateStatus::Kind::upToDate:
        return {QStringLiteral("You're up to date"),
                QStringLiteral("Norv ") + current + QStringLiteral(" is the latest version."),
                {QStringLiteral("OK")},
                std::nullopt};
    }
    return {};
}

UpdateAlert updateFailureAlert(const QString& host, const QString& error)
{
    return {QStringLiteral("Couldn't check for updates"), host + QStringLiteral(" didn't answer: ") + error,
            {QStringLiteral("OK")}, std::nullopt};
}

// ---- The check ----------------------------------------------------------------------------------

UpdateChecker::UpdateChecker(UserDefaults& defaults, Services services, QObject* parent)
    : QObject(parent), defaults_(defaults), services_(std::move(services))
{
}

void UpdateChecker::checkInteractively()
{
    // Read once and captured below, so a failure alert names the server that was asked even if the
    // setting changes during the request.
    const QString base = ReleaseEndpoints::base(defaults_);
    // Each check has its own client, a child of the checker: when the checker goes, so does the
    // client, whose destructor drops the callback that captures this.
    auto* client = new UpdateClient(base, services_.userAgent.isEmpty() ? AppInfo::userAgent() : services_.userAgent, this);
    client->setTimeout(services_.timeout);
    client->fetchLatest(ReleaseEndpoints::norvProductID, [this, client, base](FetchOutcome outcome) {
        // Deferred because this callback runs inside the client's own finish().
        client->deleteLater();
        const QString current = services_.currentVersion ? services_.currentVersion() : AppInfo::shortVersion();
        const UpdateAlert alert = outcome.release ? updateAlert(current, *outcome.release)
                                                  : updateFailureAlert(ReleaseEndpoints::host(base), outcome.error);
        // Without a presenter the index is -1, so nothing is opened.
        const int button = services_.present ? services_.present(alert) : -1;
        if (button == 0 && alert.download && alert.download->scheme() == QLatin1String("https") && services_.openURL)
            services_.openURL(*alert.download);
        emit checkFinished(alert, button);
    });
}

UpdateChecker::Services UpdateChecker::platformServices()
{
    Services services;
    services.present = [](const UpdateAlert& alert) {
        QMessageBox box;
        box.setWindowModality(Qt::ApplicationModal);
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Norv"));
        box.setText(alert.messageText);
        box.setInformativeText(alert.informativeText);
        QList<QAbstractButton*> buttons;
        for (int i = 0; i < alert.buttons.size(); ++i)
            buttons << box.addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(0)));
        box.exec();
        // Gives the clicked button's index in alert.buttons, which the checker tests; a button not
        // in the list gives -1.
        return static_cast<int>(buttons.indexOf(box.clickedButton()));
    };
    services.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return services;
}

} // namespace norv
