// The update check against a release server started on 127.0.0.1 by each test: the request
// it sends, every outcome's exact alert, the https rule for the download page and the base
// address; plus the version rules on their own.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/update_check.h"
#include "event_wait.h"
#include "model/user_defaults.h"
#include "model_fakes.h"

namespace norv {
namespace {

// A one-route HTTP server: answers every request with the scripted status and body, or
// never answers at all.
class ReleaseServer {
public:
    // Status and body are read when a reply is built, so one server can serve several checks in
    // turn if they are changed between checks.
    int status = 200;
    QByteArray body;
    // The request is still recorded, but nothing is written and the connection stays open, so only
    // the client's own time limit can end the check.
    bool silent = false;
    // Each head is cut just before its closing blank line, so its last header line carries no
    // trailing \r.
    QList<QByteArray> requests; // the raw request heads, in order

    ReleaseServer()
    {
        // With no port given the system picks a free one, so servers in parallel test runs don't
        // collide; base() reads it back. EXPECT is used because a fatal assertion cannot return
        // from a constructor.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
            }
        });
    }

    // The plain http address passes the https rule because it is this machine, and its literal
    // form is the host name the expected alerts quote.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void read(QTcpSocket* socket)
    {
        // TCP may deliver a head in pieces, so the bytes of each connection are gathered
        // separately until the blank line arrives.
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        requests << pending.left(pending.indexOf("\r\n\r\n"));
        // Drops whatever followed the head too, which suits requests without a body such as the
        // GET expected here.
        pending.clear();
        if (silent)
            return;
        // Content-Length is the true body size, so the oversized case announces all of its 2097152
        // bytes. The reason phrase is the same for every status.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\n"
                           + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        // Closes only after the queued bytes are written, so a large reply is not cut short; this
        // also honours the "Connection: close" just sent.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// Client and server share the test's thread: the server answers only while the event loop runs,
// which happens inside the spy's wait in check(). The fake services record alerts and opened
// addresses here instead of showing a dialog or starting a browser.
class UpdateCheckTest : public ::testing::Test {
protected:
    // Must stay ahead of defaults, whose initializer uses its path.
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(test::qpath(dir.path() / "Norv.json"));
    ReleaseServer server;
    QString current = QStringLiteral("1.2");
    // An index into the alert's buttons: with "Download" and "Later", 0 downloads and 1 declines.
    int answer = 0; // the button the user picks
    QList<UpdateAlert> shown;
    QList<QUrl> opened;

    // The services capture the fixture, so the checker must not outlive it. The server's address
    // is written to the preferences on every call, so a test wanting another address has to set it
    // afterwards.
    std::unique_ptr<UpdateChecker> makeChecker(std::chrono::milliseconds timeout = UpdateClient::kTimeout)
    {
        defaults->set(ReleaseEndpoints::baseKey, server.base());
        UpdateChecker::Services services;
        services.present = [this](const UpdateAlert& alert) {
            shown << alert;
            return answer;
        };
        services.openURL = [this](const QUrl& url) { opened << url; };
        services.currentVersion = [this] { return current; };
        // Fixed when the checker is made, whereas currentVersion reads the field each time it is
        // asked; set current before calling makeChecker().
        services.userAgent = QStringLiteral("Norv/") + current;
        services.timeout = timeout;
        return std::make_unique<UpdateChecker>(*defaults, std::move(services));
    }

    // Runs one check to its alert.
    UpdateAlert check(std::chrono::milliseconds timeout = UpdateClient::kTimeout)
    {
        auto checker = makeChecker(timeout);
        // The spy has to exist before the check starts, because a check can finish inside the call
        // itself, as a refused address does.
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        checker->checkInteractively();
        // wait() looks for a new emission, so calling it after the signal had already come would
        // sit out the whole limit and fail.
        if (finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(norv::test::kLastResortMs));
        }
        // Counts every alert since shown was last cleared, so a test that checks repeatedly must
        // clear it in between. value(0) then gives a default alert instead of crashing when there
        // was none.
        EXPECT_EQ(shown.size(), 1);
        return shown.value(0);
    }
};

// Version 1.10 is newer than 1.9 by number but not as text, and "extra" is a field the parser has
// to ignore.
const QByteArray kNewer = R"({"version":"1.10","pub_date":"2026-01-02","macosx_url":"https://example.org/norv/1.10",
                              "notes":"Faster export.","extra":[1,2]})";

TEST_F(UpdateCheckTest, SendsOneGetWithItsHeaders)
{
    server.body = kNewer;
    check();
    ASSERT_EQ(server.requests.size(), 1);
    // Splitting at \n leaves a \r on each line, hence the trimmed() below.
    const QList<QByteArray> lines = server.requests[0].split('\n');
    EXPECT_EQ(lines[0].trimmed(), "GET /api/v1/releases/latest/1 HTTP/1.1");
    // The \r\n before and the \r after pin the whole header line, so a value such as Norv/1.2.3
    // would not match.
    EXPECT_TRUE(server.requests[0].contains("\r\nUser-Agent: Norv/1.2\r")) << server.requests[0].toStdString();
    EXPECT_TRUE(server.requests[0].contains("\r\nAccept: application/json\r")) << server.requests[0].toStdString();
    EXPECT_FALSE(server.requests[0].contains("Cookie"));
}

TEST_F(UpdateCheckTest, EachOutcomeEndsInItsAlert)
{
    const QString host = QStringLiteral("127.0.0.1");
    struct Case {
        const char* name;
        QString current;
        int status;
        QByteArray body;
        UpdateAlert alert;
    };
    // In the malformed case the text ends after 17 bytes, which is the offset reported. A latest
    // version that doesn't parse, such as v2.0, counts as no update instead of a failure.
    const Case cases[] = {
        {"newer", "1.9", 200, kNewer,
         {"Norv 1.10 is available", "You have Norv 1.9. Released 2026-01-02.\n\nFaster export.",
          {"Download", "Later"}, QUrl("https://example.org/norv/1.10")}},
        {"newer without date or notes", "1.9", 200,
         R"({"version":"2","pub_date":"","macosx_url":"https://example.org/d","notes":null})",
         {"Norv 2 is available", "You have Norv 1.9.", {"Download", "Later"}, QUrl("https://example.org/d")}},
        {"same", "1.10.0", 200, kNewer, {"You're up to date", "Norv 1.10.0 is the latest version.", {"OK"}, {}}},
        {"current newer", "1.11", 200, kNewer, {"You're up to date", "Norv 1.11 is the latest version.", {"OK"}, {}}},
        {"latest not a version", "1.2", 200, R"({"version":"v2.0","macosx_url":"https://example.org/d"})",
         {"You're up to date", "Norv 1.2 is the latest version.", {"OK"}, {}}},
        {"development build", "dev", 200, kNewer,
         {"Development build", "This build has no version number. The latest release is Norv 1.10.", {"OK"}, {}}},
        {"non-https download", "1.0", 200, R"({"version":"1.1","macosx_url":"http://example.org/d"})",
         {"Norv 1.1 is available",
          "You have Norv 1.0.\n\nThe download page's address does not use https, so Norv will not open it.", {"OK"}, {}}},
        {"malformed JSON", "1.2", 200, R"({"version":"1.3",)",
         {"Couldn't check for updates",
          host + " didn't answer: the reply is not valid JSON (unterminated object at byte 17)", {"OK"}, {}}},
        {"missing field", "1.2", 200, R"({"version":"1.3"})",
         {"Couldn't check for updates", host + " didn't answer: the reply has no \"macosx_url\"", {"OK"}, {}}},
        {"wrong type", "1.2", 200, R"({"version":13,"macosx_url":"https://example.org/d"})",
         {"Couldn't check for updates", host + " didn't answer: \"version\" in the reply is not a string", {"OK"}, {}}},
        {"not an object", "1.2", 200, R"(["1.3"])",
         {"Couldn't check for updates", host + " didn't answer: the reply is not a JSON object", {"OK"}, {}}},
        {"HTTP 500", "1.2", 500, "{}",
         {"Couldn't check for updates", host + " didn't answer: server answered HTTP 500", {"OK"}, {}}},
        {"oversized reply", "1.2", 200, QByteArray(2 << 20, ' '),
         {"Couldn't check for updates", host + " didn't answer: the reply is larger than 1 MB", {"OK"}, {}}},
        {"HTTP 204", "1.2", 204, "",
         {"Couldn't check for updates", host + " didn't answer: server answered HTTP 204", {"OK"}, {}}},
    };
    for (const Case& c : cases) {
        // check() expects exactly one alert, so the previous case's must go first.
        shown.clear();
        opened.clear();
        current = c.current;
        server.status = c.status;
        server.body = c.body;
        answer = 0; // the first button, whatever it is
        EXPECT_EQ(check(), c.alert) << c.name << ": " << shown.value(0).informativeText.toStdString();
        // Only an https page is ever handed to the browser, and only by "Download".
        EXPECT_EQ(opened, c.alert.download ? QList<QUrl>{*c.alert.download} : QList<QUrl>{}) << c.name;
    }
}

TEST_F(UpdateCheckTest, LaterOpensNothing)
{
    server.body = kNewer;
    // The default current version, 1.2, is older than 1.10, so the alert does offer both buttons.
    answer = 1;
    EXPECT_EQ(check().buttons, (QStringList{"Download", "Later"}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersTimesOut)
{
    server.silent = true;
    const UpdateAlert alert = check(std::chrono::milliseconds(300));
    EXPECT_EQ(alert, updateFailureAlert(QStringLiteral("127.0.0.1"), QStringLiteral("The request timed out.")));
    EXPECT_EQ(alert.informativeText, QStringLiteral("127.0.0.1 didn't answer: The request timed out."));
    // One recorded request shows that the connection was made and the answer was what failed to
    // come, and that the check did not retry.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(UpdateCheckTest, NotesAreCutAt400Characters)
{
    // 399 letters, then one character of two code points and a modifier, then more.
    const QString notes = QString(399, QLatin1Char('a')) + QString::fromUtf8("\U0001F44D\U0001F3FD") + QStringLiteral("bcd");
    // The limit counts characters as a reader sees them: the notes hold 399 letters plus one emoji
    // with its skin tone, which is the 400th character though it takes four UTF-16 units. It is
    // kept whole and "bcd" is dropped.
    LatestRelease release{QStringLiteral("2"), std::nullopt, QUrl(QStringLiteral("https://example.org")), notes};
    const UpdateAlert alert = updateAlert(QStringLiteral("1"), release);
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("You have Norv 1.\n\n") + QString(399, QLatin1Char('a')) + QString::fromUtf8("\U0001F44D\U0001F3FD"));
    release.notes = QStringLiteral("short");
    EXPECT_TRUE(updateAlert(QStringLiteral("1"), release).informativeText.endsWith(QStringLiteral("\n\nshort")));
}

TEST_F(UpdateCheckTest, TheBaseAddressMustBeHttpsOrThisMachine)
{
    struct Case {
        QString base;
        QString informative;
    };
    const Case cases[] = {
        {"http://releases.example.org", "releases.example.org didn't answer: the release server address must use https"},
        {"ftp://127.0.0.1", "127.0.0.1 didn't answer: the release server address must use https"},
        {"https://exa mple.org", "https://exa mple.org didn't answer: the release server address does not form a valid URL"},
    };
    for (const Case& c : cases) {
        shown.clear();
        auto checker = makeChecker();
        // Has to follow makeChecker(), which writes the local server's address; the check picks up
        // the changed preference when it starts.
        defaults->set(ReleaseEndpoints::baseKey, c.base);
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        checker->checkInteractively();
        // No wait here: the refusal is reported before checkInteractively() returns.
        ASSERT_EQ(finished.size(), 1) << c.base.toStdString();
        EXPECT_EQ(shown.value(0).messageText, QStringLiteral("Couldn't check for updates"));
        // The ftp case shows that being this machine excuses http only. The address with a space
        // yields no host, so the message quotes the full text instead.
        EXPECT_EQ(shown.value(0).informativeText, c.informative);
    }
    EXPECT_TRUE(server.requests.isEmpty());

    EXPECT_TRUE(ReleaseEndpoints::isTrustedBase(QUrl("http://localhost:8080")));
    EXPECT_TRUE(ReleaseEndpoints::isTrustedBase(QUrl("http://[::1]:8080")));
    EXPECT_TRUE(ReleaseEndpoints::isTrustedBase(QUrl("https://releases.halvik.ai")));
    EXPECT_FALSE(ReleaseEndpoints::isTrustedBase(QUrl("http://10.0.0.1")));
    // The host must match as a whole; merely beginning with "localhost" is not enough.
    EXPECT_FALSE(ReleaseEndpoints::isTrustedBase(QUrl("http://localhost.example.org")));
}

TEST(ReleaseEndpoints, BaseComesFromThePreferencesWithADefault)
{
    test::TempDir dir;
    auto defaults = UserDefaults::openFile(test::qpath(dir.path() / "Norv.json"));
    EXPECT_EQ(ReleaseEndpoints::base(*defaults), ReleaseEndpoints::defaultBase);
    EXPECT_EQ(ReleaseEndpoints::host(ReleaseEndpoints::base(*defaults)), QStringLiteral("releases.halvik.ai"));
    defaults->set(ReleaseEndpoints::baseKey, QStringLiteral("https://mirror.example.org/"));
    // The trailing slash is dropped, so the path joined on below does not start with two.
    EXPECT_EQ(ReleaseEndpoints::base(*defaults), QStringLiteral("https://mirror.example.org"));
    EXPECT_EQ(ReleaseEndpoints::latestRelease(1, ReleaseEndpoints::base(*defaults)),
              QUrl(QStringLiteral("https://mirror.example.org/api/v1/releases/latest/1")));
    // A stored value that is not a string falls back to the default address.
    defaults->set(ReleaseEndpoints::baseKey, 7);
    EXPECT_EQ(ReleaseEndpoints::base(*defaults), ReleaseEndpoints::defaultBase);
}

TEST(DottedVersion, ParsesAndCompares)
{
    struct Parse {
        const char* text;
        std::optional<std::vector<std::int64_t>> components;
    };
    // Spaces and tabs are trimmed at the ends only, and a newline is not. A sign is accepted as
    // long as the number is not negative, so -0 passes and -1 fails. A component one above the
    // 64-bit maximum is rejected instead of wrapping.
    const Parse parses[] = {
        {"1.2.3", std::vector<std::int64_t>{1, 2, 3}},
        {" \t1.10\t ", std::vector<std::int64_t>{1, 10}},
        {"+1.-0", std::vector<std::int64_t>{1, 0}},
        {"007", std::vector<std::int64_t>{7}},
        {"9223372036854775807", std::vector<std::int64_t>{9223372036854775807LL}},
        {"9223372036854775808", std::nullopt},
        {"v1.2", std::nullopt},
        {"1.2-beta", std::nullopt},
        {"1..2", std::nullopt},
        {".1", std::nullopt},
        {"1.", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"1.2\n", std::nullopt},
        {"1. 2", std::nullopt},
        {"dev", std::nullopt},
    };
    for (const Parse& p : parses) {
        const auto parsed = DottedVersion::parse(QString::fromUtf8(p.text));
        EXPECT_EQ(parsed ? std::optional(parsed->components) : std::nullopt, p.components) << p.text;
    }

    // Dereferences without a check, so use it only with text that parses.
    auto v = [](const char* text) { return *DottedVersion::parse(QString::fromUtf8(text)); };
    EXPECT_EQ(v("1.2"), v("1.2.0"));
    EXPECT_LT(v("1.9"), v("1.10"));
    EXPECT_GT(v("2"), v("1.99.99"));
    EXPECT_FALSE(v("1.2.0") < v("1.2"));
    EXPECT_LT(v("1.2"), v("1.2.0.1"));

    const LatestRelease latest{QStringLiteral("1.10"), std::nullopt, QUrl(QStringLiteral("https://e.org")), std::nullopt};
    EXPECT_EQ(UpdateStatus::of(QStringLiteral("1.9"), latest).kind, UpdateStatus::Kind::available);
    EXPECT_EQ(UpdateStatus::of(QStringLiteral("1.10.0"), latest).kind, UpdateStatus::Kind::upToDate);
    EXPECT_EQ(UpdateStatus::of(QStringLiteral("dev"), latest).kind, UpdateStatus::Kind::unknownCurrentVersion);
    EXPECT_EQ(UpdateStatus::of(QStringLiteral(" 1.9 "), latest).kind, UpdateStatus::Kind::available);
}

} // namespace
} // namespace norv
