// The shell's small pieces: the open queue, the launch arguments, the single-instance
// handoff, the appearance mapping and the application information.
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/appearance.h"
#include "app/command_line.h"
#include "app/launch_files.h"
#include "app/scene_graph.h"
#include "app/single_instance.h"
#include "document/color_math.h"
#include "ui/main/app_info.h"
#include "ui/source_editor/svg_syntax_highlighter.h"

using namespace norv;

namespace {

QUrl file(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// ---- Open queue ----------------------------------------------------------------------------

TEST(OpenQueue, OpensBeforeTheWindowWaitAndReplayTogetherInArrivalOrder)
{
    // No handler is attached yet, so both opens below have to be kept by the delegate.
    NorvAppDelegate delegate;
    QList<QList<QUrl>> calls;
    delegate.open({file("/a.svg")});
    delegate.open({file("/b.svg"), file("/c.svg")});
    // Files are counted, not calls: one file and then two make three pending entries.
    EXPECT_EQ(delegate.pending().size(), 3);
    // The replay has to happen inside attach() itself. No event loop runs before the next check,
    // so a replay posted for later would leave `calls` empty.
    delegate.attach([&](const QList<QUrl>& urls) { calls << urls; });
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QList<QUrl>{file("/a.svg"), file("/b.svg"), file("/c.svg")}));
    // The replay empties the queue; files left in it would be delivered again to the next handler
    // attached.
    EXPECT_TRUE(delegate.pending().isEmpty());
}

TEST(OpenQueue, OnceAttachedEveryOpenGoesStraightThroughWhole)
{
    NorvAppDelegate delegate;
    QList<QList<QUrl>> calls;
    delegate.attach([&](const QList<QUrl>& urls) { calls << urls; });
    EXPECT_TRUE(calls.isEmpty()); // nothing queued, nothing replayed
    // The handler runs once per open(), not once per file: three files arrive as one call holding
    // three.
    delegate.open({file("/1.svg"), file("/2.svg"), file("/3.svg")});
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].size(), 3);
    // A later appearance replaces the handler; nothing is replayed twice.
    QList<QList<QUrl>> second;
    delegate.attach([&](const QList<QUrl>& urls) { second << urls; });
    delegate.open({file("/4.svg")});
    // The first handler still has its single call, so attaching replaces it and does not add a
    // second listener.
    EXPECT_EQ(calls.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0], QList<QUrl>{file("/4.svg")});
}

// ---- Launch arguments ----------------------------------------------------------------------

// The command line's reading of arguments given as text.
CommandLine parsed(const QStringList& arguments)
{
    // The list starts with the first real argument, not the program name; an argv[0] left in front
    // would be read as one more file.
    std::vector<std::string> list;
    for (const QString& argument : arguments)
        list.push_back(argument.toStdString());
    return parseCommandLine(list);
}

// Each case goes through both steps: parseCommandLine() separates options from files, then
// urlsFromArguments() resolves the files against a folder passed in, so the result does not depend
// on where the test runs.
TEST(LaunchArguments, BecomeLocalFileURLsInOrder)
{
    const QString cwd = QStringLiteral("/home/user/icons");
    struct Case {
        QStringList arguments;
        QList<QUrl> urls;
    };
    // Relative names are joined to `cwd` and cleaned: `../other/a.svg` climbs out of `icons` and
    // becomes `/home/user/other/a.svg`, while `/abs/b.svg` ignores `cwd`. An empty argument yields
    // no URL, so `--`, an empty string and `folder` give one URL and not two. No arguments at all
    // is still an open, with nothing to open.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("logo.svg")}, {file("/home/user/icons/logo.svg")}},
        {{QStringLiteral("../other/a.svg"), QStringLiteral("/abs/b.svg")},
         {file("/home/user/other/a.svg"), file("/abs/b.svg")}},
        {{QStringLiteral("file:///tmp/x%20y.svg")}, {file("/tmp/x y.svg")}},
        {{QStringLiteral("--"), QString(), QStringLiteral("folder")}, {file("/home/user/icons/folder")}},
        // Nothing is ever fetched: other schemes are dropped.
        {{QStringLiteral("https://example.com/a.svg"), QStringLiteral("smb://host/share/a.svg"),
          QStringLiteral("c.svg")},
         {file("/home/user/icons/c.svg")}},
        // A colon alone does not make a URL.
        {{QStringLiteral("a:b.svg")}, {file("/home/user/icons/a:b.svg")}},
        // After "--" every argument is a file, options and a second "--" included.
        {{QStringLiteral("--"), QStringLiteral("--version"), QStringLiteral("--"), QStringLiteral("-h")},
         {file("/home/user/icons/--version"), file("/home/user/icons/--"), file("/home/user/icons/-h")}},
        {{QStringLiteral("./--version")}, {file("/home/user/icons/--version")}},
    };
    for (const auto& c : cases) {
        const CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::open) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(urlsFromArguments(line.files, cwd), c.urls) << c.arguments.join(u' ').toStdString();
    }
}

TEST(LaunchArguments, HelpVersionAndUnknownOptionsBeforeTheDoubleDash)
{
    using Action = CommandLine::Action;
    // `unknown` is the offending option as typed, and empty for every other outcome.
    struct Case {
        QStringList arguments;
        Action action;
        std::string unknown;
    };
    // Between --help and --version the one that comes first wins, wherever the files stand.
    // Options are matched whole, so `--versions` is not taken for `--version`, and a lone `-` is
    // refused as an option and not read as a file name.
    const Case cases[] = {
        {{QStringLiteral("--version")}, Action::version, {}},
        {{QStringLiteral("--help")}, Action::help, {}},
        {{QStringLiteral("-h")}, Action::help, {}},
        {{QStringLiteral("a.svg"), QStringLiteral("--version"), QStringLiteral("--help")}, Action::version, {}},
        {{QStringLiteral("--help"), QStringLiteral("--version")}, Action::help, {}},
        // The first unknown option is named; --help or --version anywhere still answer.
        {{QStringLiteral("-x"), QStringLiteral("--verbose")}, Action::unknownOption, "-x"},
        {{QStringLiteral("--versions")}, Action::unknownOption, "--versions"},
        {{QStringLiteral("-")}, Action::unknownOption, "-"},
        {{QStringLiteral("-x"), QStringLiteral("--help")}, Action::help, {}},
        // After "--" nothing is an option.
        {{QStringLiteral("--"), QStringLiteral("--help"), QStringLiteral("-x")}, Action::open, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(u' ').toStdString();
        // This also holds for `-x --help`: although `-x` came first, the help answer must leave
        // `unknown` empty.
        EXPECT_EQ(line.unknown, c.unknown) << c.arguments.join(u' ').toStdString();
    }
    // What follows `--` is stored exactly as typed, dashes included.
    EXPECT_EQ(parsed({QStringLiteral("--"), QStringLiteral("--help")}).files, std::vector<std::string>{"--help"});
}

TEST(LaunchArguments, QtsOwnOptionsAndTheirValuesAreNeitherFilesNorUnknown)
{
    // Read before the application object takes them out: an unknown option is refused
    // without a display, and Qt's own are not.
    using Action = CommandLine::Action;
    // The files are compared too, because a mistake about which options take a value shows up
    // there: a value not consumed would appear as a file, and a file wrongly consumed would be
    // missing.
    struct Case {
        QStringList arguments;
        Action action;
        std::string unknown;
        std::vector<std::string> files;
    };
    // An option that takes a value uses up the next argument: `-platform offscreen a.svg` leaves
    // only `a.svg`. With `=` the value is already attached, and `-reverse` and `-nograb` have
    // none, so what follows them is read normally. One dash or two makes no difference to
    // `platform`. Only `=` joins a value, hence the refusal of `-style:fusion`, and a longer name
    // such as `-platformx` is not matched by its beginning.
    const Case cases[] = {
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.svg")}, Action::open, {}, {"a.svg"}},
        {{QStringLiteral("--platform"), QStringLiteral("xcb")}, Action::open, {}, {}},
        {{QStringLiteral("-style=fusion"), QStringLiteral("-reverse"), QStringLiteral("a.svg")}, Action::open, {}, {"a.svg"}},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-display"), QStringLiteral(":1"),
          QStringLiteral("-name"), QStringLiteral("n"), QStringLiteral("-geometry"), QStringLiteral("10x10"),
          QStringLiteral("-stylesheet=a.qss"), QStringLiteral("-qmljsdebugger=port:1"), QStringLiteral("-nograb")},
         Action::open, {}, {}},
        // A value that looks like an option is the value, as Qt reads it.
        {{QStringLiteral("-title"), QStringLiteral("-x"), QStringLiteral("b.svg")}, Action::open, {}, {"b.svg"}},
        // Unknown options among Qt's are still refused, Qt's own lacking its value too.
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--bogus")}, Action::unknownOption, "--bogus", {}},
        {{QStringLiteral("a.svg"), QStringLiteral("-platform")}, Action::unknownOption, "-platform", {"a.svg"}},
        {{QStringLiteral("-platformx")}, Action::unknownOption, "-platformx", {}},
        {{QStringLiteral("-style:fusion")}, Action::unknownOption, "-style:fusion", {}},
        // After "--" they are files like anything else.
        {{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("xcb")}, Action::open, {}, {"-platform", "xcb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.unknown, c.unknown);
        // Files read before a refused option stay in the list: `a.svg -platform` reports
        // `-platform` and still holds `a.svg`.
        EXPECT_EQ(line.files, c.files);
    }
}

// ---- Single instance -----------------------------------------------------------------------

TEST(OpenRequest, RoundTripsAbsolutePaths)
{
    // The space and the non-ASCII letter would show any damage done by encoding; the second path
    // has no file extension and must travel just the same.
    const QList<QUrl> urls{file("/a b/ü.svg"), file("/folder")};
    const QByteArray wire = encodeOpenRequest(urls);
    // A stream socket keeps no message boundaries, so the newline is what tells the receiver that
    // the request is whole.
    EXPECT_TRUE(wire.endsWith('\n'));
    EXPECT_EQ(decodeOpenRequest(wire), urls);
    // An empty request is valid and decodes to an empty list, which is a different result from the
    // refusal tested below.
    EXPECT_EQ(decodeOpenRequest(encodeOpenRequest({})), QList<QUrl>{});
    // Only local files travel.
    EXPECT_EQ(decodeOpenRequest(encodeOpenRequest({QUrl(QStringLiteral("https://x/y.svg"))})), QList<QUrl>{});
}

TEST(OpenRequest, RefusesAnythingMalformed)
{
    // Each entry breaks the format at a different point: no text, no JSON, an array in place of
    // the object, a string in place of the list, a number in place of a path, a relative path, an
    // empty path, and a missing `open` key.
    const QByteArray bad[] = {
        "",
        "not json",
        "[]",
        R"({"open":"/a.svg"})",
        R"({"open":[1]})",
        R"({"open":["relative.svg"]})",
        R"({"open":[""]})",
        R"({"close":["/a.svg"]})",
    };
    for (const QByteArray& line : bad)
        EXPECT_FALSE(decodeOpenRequest(line)) << line.toStdString();
    // Builds a well-formed request one file over the limit: `<=` runs the loop kMaxRequestFiles +
    // 1 times, so a limit of 2 would give three entries. The comma goes before each entry but the
    // first.
    QByteArray many = R"({"open":[)";
    for (int i = 0; i <= kMaxRequestFiles; ++i)
        many += (i ? "," : "") + QByteArray(R"("/f.svg")");
    many += "]}";
    EXPECT_FALSE(decodeOpenRequest(many));
    EXPECT_FALSE(decodeOpenRequest(QByteArray(kMaxRequestBytes + 1, ' ')));
}

// An absolute path is used by QLocalServer as the socket file itself on Unix, which lets a test
// put its own file there first. The random part keeps parallel runs and a running application
// apart. Unix limits socket paths to roughly a hundred bytes; under `/tmp` this one takes 4 + 11 +
// 32 + 5 = 52.
QString uniqueServerName()
{
    return QDir::tempPath() + QStringLiteral("/norv-test-") + QUuid::createUuid().toString(QUuid::Id128)
           + QStringLiteral(".sock");
}

TEST(SingleInstance, ASecondLaunchHandsItsFilesToTheRunningOne)
{
    const QString name = uniqueServerName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    // The spy is connected before the launch thread starts, so no request can arrive unrecorded.
    QSignalSpy requests(&running, &SingleInstance::openRequested);

    // The second launch is another process in life; here it blocks on its answer in a thread
    // while this thread's event loop serves it.
    std::atomic<bool> tookIt = false;
    // The second instance is created inside the thread that uses it, because Qt's sockets belong
    // to the thread they were made in. The lambda holds references to locals of the test, so the
    // thread has to end before they do.
    std::unique_ptr<QThread> launch(QThread::create([&] {
        SingleInstance second(name);
        tookIt = second.handOff({file("/x.svg"), file("/y.svg")}, 3000) == HandOffResult::taken;
    }));
    launch->start();
    QTRY_VERIFY_WITH_TIMEOUT(launch->isFinished(), 60000);
    EXPECT_TRUE(tookIt);
    // The answer goes out from the server's thread before the files are queued to this one.
    QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 60000);
    // The first index picks the emission and the second its argument: both files come in one
    // signal, in the order they were handed over.
    EXPECT_EQ(requests.at(0).at(0).value<QList<QUrl>>(), (QList<QUrl>{file("/x.svg"), file("/y.svg")}));
}

TEST(SingleInstance, ARunningInstanceWhoseGUIThreadIsBusyStillTakesTheFiles)
{
    const QString name = uniqueServerName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy requests(&running, &SingleInstance::openRequested);

    // Atomic because the launch thread writes it and this one reads it. The -1 remains if the
    // thread never gets to store a result.
    std::atomic<int> result = -1;
    std::unique_ptr<QThread> launch(QThread::create([&] {
        SingleInstance second(name);
        result = int(second.handOff({file("/big.svg")}, 3000));
    }));
    launch->start();
    // This thread is the running instance's GUI thread, stuck for longer than the launch's
    // patience (a large document loading): the answer must not wait for it.
    QThread::msleep(3500);
    // wait() blocks without processing events, so up to this point the hand-off has had no help
    // from this thread's event loop. The launch gives up after 3000 ms and the sleep lasts 3500,
    // so an answer that needed this loop would have come too late.
    EXPECT_TRUE(launch->wait(60000));
    EXPECT_EQ(result, int(HandOffResult::taken));
    // The files reach the GUI thread once it is free again.
    QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 60000);
    EXPECT_EQ(requests.at(0).at(0).value<QList<QUrl>>(), (QList<QUrl>{file("/big.svg")}));
}

// A peer that accepts the connection and answers (or hangs up) after `delayMs`.
std::unique_ptr<QThread> fakeRunningInstance(const QString& name, int delayMs, QByteArray answer,
                                             std::atomic<bool>& ready)
{
    // The thread gets its own copies of everything but `ready`, which is a reference the caller
    // must keep alive while the thread may still set it.
    std::unique_ptr<QThread> peer(QThread::create([name, delayMs, answer, &ready] {
        QLocalServer server;
        // If listening fails, `ready` stays false and the caller's wait for it runs out.
        if (!server.listen(name))
            return;
        // Set only once the server listens; a launch that connected earlier would find nobody and
        // the case would test the wrong thing.
        ready = true;
        if (!server.waitForNewConnection(10000))
            return;
        // The socket is a child of the server and is deleted with it when the lambda ends.
        QLocalSocket* socket = server.nextPendingConnection();
        // Only gives the request time to arrive: the content is not looked at, and the peer
        // carries on even if nothing came.
        socket->waitForReadyRead(5000);
        QThread::msleep(delayMs);
        if (!answer.isEmpty()) {
            socket->write(answer);
            // This thread runs no event loop, so the answer would stay in the socket's buffer
            // without this blocking wait.
            socket->waitForBytesWritten(2000);
        }
        socket->disconnectFromServer();
    }));
    peer->start();
    return peer;
}

TEST(SingleInstance, ALaunchWaitsForASlowRunningInstanceAsLongAsItIsThere)
{
    struct Case {
        const char* what;
        int delayMs;
        QByteArray answer;
        int patienceMs;
        HandOffResult expected;
    };
    // The outcome depends on delay against patience. 4000 ms within 120000 is an answer in time; a
    // hang-up after 200 ms ends the wait at once instead of using up the 120000; at 3000 against
    // 1000 the launch gives up while the peer is still asleep. That last result is kept distinct
    // from `nobody`, which would let the launch become the running instance.
    const Case cases[] = {
        {"answers after 4 s, longer than any fixed time-out of old", 4000, "ok\n", 120000, HandOffResult::taken},
        {"hangs up without answering: it went away", 200, QByteArray(), 120000, HandOffResult::nobody},
        {"alive and silent past the patience: no second copy either", 3000, "ok\n", 1000,
         HandOffResult::unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case keeps one case's peer from answering the next.
        const QString name = uniqueServerName();
        std::atomic<bool> ready = false;
        auto peer = fakeRunningInstance(name, c.delayMs, c.answer, ready);
        QTRY_VERIFY_WITH_TIMEOUT(ready.load(), 60000);
        SingleInstance second(name);
        EXPECT_EQ(second.handOff({file("/x.svg")}, c.patienceMs), c.expected);
        // In the last case the peer still has about two seconds to sleep when handOff() returns;
        // it is given time to finish before `ready` and the thread object go out of scope.
        peer->wait(10000);
    }
}

TEST(SingleInstance, WithNobodyRunningTheLaunchBecomesTheRunningOne)
{
    const QString name = uniqueServerName();
    // One object plays both parts, in the order a launch needs: ask first, and listen only when
    // nobody answered. A failed hand-off must therefore leave it able to listen.
    SingleInstance first(name);
    EXPECT_EQ(first.handOff({file("/x.svg")}, 300), HandOffResult::nobody);
    EXPECT_TRUE(first.listen());
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, AStaleSocketFromACrashIsReplaced)
{
    const QString name = uniqueServerName();
    {
        // A socket file whose server is gone.
        QFile stale(name);
        // Opening for writing creates an ordinary file at the socket's path, and a Unix socket
        // cannot be bound to a path that already exists; listen() has to clear it away first.
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(name);
    EXPECT_TRUE(instance.listen());
    QFile::remove(name);
}

TEST(SingleInstance, GarbageFromAnotherProcessIsAnsweredWithAnErrorAndOpensNothing)
{
    const QString name = uniqueServerName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy requests(&running, &SingleInstance::openRequested);
    // A bare socket is used because encodeOpenRequest() would not produce the malformed line this
    // test needs.
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Valid JSON with a relative path, so it is the path rule that refuses it. The newline
    // completes the request; without it the server could still be waiting for the rest.
    socket.write("{\"open\":[\"relative\"]}\n");
    QByteArray answer;
    // The macro evaluates its expression again on each round and processes events in between, so
    // `+=` gathers an answer that may arrive in pieces until its newline is there.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains('\n'), 60000);
    EXPECT_EQ(answer, QByteArray("error\n"));
    EXPECT_EQ(requests.count(), 0);
}

// ---- Appearance ----------------------------------------------------------------------------

TEST(Appearance, StoredValuesMapToSchemes)
{
    // `system` gives no scheme at all, which keeps it apart from the two fixed choices.
    EXPECT_EQ(preferredColorScheme(u"system"), std::nullopt);
    EXPECT_EQ(preferredColorScheme(u"light"), ColorScheme::light);
    EXPECT_EQ(preferredColorScheme(u"dark"), ColorScheme::dark);
    // Anything not recognised, letter case included, is dark.
    for (const char16_t* other : {u"Light", u"", u"sepia", u"SYSTEM", u" dark"})
        EXPECT_EQ(preferredColorScheme(other), ColorScheme::dark) << QString::fromUtf16(other).toStdString();
}

TEST(Appearance, PalettesReadAsTheirScheme)
{
    // schemeOfPalette() must undo norvPalette(): a palette made for one scheme is recognised as
    // that scheme from its colours.
    EXPECT_EQ(schemeOfPalette(norvPalette(ColorScheme::dark)), ColorScheme::dark);
    EXPECT_EQ(schemeOfPalette(norvPalette(ColorScheme::light)), ColorScheme::light);
    // QColor's lightness runs from 0 to 255, so a background at 30 needs text above 180. The
    // absolute difference serves both schemes, whichever of text and background is the lighter.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = norvPalette(scheme);
        // Text stands out from its background in both.
        EXPECT_GT(std::abs(palette.color(QPalette::WindowText).lightness() - palette.color(QPalette::Window).lightness()),
                  150);
        EXPECT_GT(std::abs(palette.color(QPalette::Text).lightness() - palette.color(QPalette::Base).lightness()), 150);
    }
}

// The source editor's colours read on its background in both appearances: names and values
// as body text must, comments and punctuation (meant to recede) still as large text.
TEST(Appearance, SourceColoursReadOnTheEditorBackground)
{
    struct Role {
        HighlightRole role;
        double least;
    };
    // 4.5 and 3.0 are the contrast ratios WCAG asks of body text and of large text. Only `punct`
    // is held to the lower one; `comment` is checked at 4.5 like the names and values.
    const Role roles[] = {
        {HighlightRole::plain, 4.5},   {HighlightRole::tag, 4.5},     {HighlightRole::attrName, 4.5},
        {HighlightRole::attrValue, 4.5}, {HighlightRole::comment, 4.5}, {HighlightRole::punct, 3.0},
    };
    // The components are passed as fractions from 0 to 1, not as bytes: a red of 51 becomes 0.2.
    const auto rgb = [](const QColor& c) { return ColorMath::RGB{c.redF(), c.greenF(), c.blueF()}; };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = norvPalette(scheme);
        // The theme is derived from the same palette that supplies the background, so a text
        // colour is never measured against the other scheme's base.
        const HighlighterTheme theme = HighlighterTheme::forPalette(palette);
        const QColor base = palette.color(QPalette::Base);
        for (const Role& r : roles) {
            const QColor colour = theme.color(r.role);
            EXPECT_GE(ColorMath::contrastRatio(rgb(colour), rgb(base)), r.least)
                << (scheme == ColorScheme::light ? "light, " : "dark, ") << roleName(r.role) << " "
                << colour.name().toStdString() << " on " << base.name().toStdString();
        }
    }
}

TEST(Appearance, PortalValues)
{
    // In the XDG desktop portal's colour scheme setting 1 prefers dark, 2 prefers light and 0
    // states no preference. A number outside these, such as 7, also counts as no preference,
    // unlike an unrecognised stored value, which becomes dark.
    EXPECT_EQ(schemeFromPortalValue(1), ColorScheme::dark);
    EXPECT_EQ(schemeFromPortalValue(2), ColorScheme::light);
    EXPECT_EQ(schemeFromPortalValue(0), std::nullopt);
    EXPECT_EQ(schemeFromPortalValue(7), std::nullopt);
}

// ---- How the web view is drawn ----------------------------------------------------------------

TEST(SceneGraph, SoftwareRasterisersAreToldFromGraphicsProcessors)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    // `LLVM` alone must not decide: two of the hardware names mention it as well, since drivers
    // for real cards can use it to compile shaders. The software names have to be recognised by
    // more specific words such as `llvmpipe`, `softpipe` or `swrast`.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"virgl (Apple M1)", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(SceneGraph, AUsersChoiceStandsAndMissingOpenGLDrawsInSoftware)
{
    // The first argument says that the user has already chosen; the renderer then no longer
    // matters, be it a software one or none at all.
    EXPECT_EQ(sceneGraphFor(true, QByteArray("llvmpipe")), SceneGraphChoice::kept);
    EXPECT_EQ(sceneGraphFor(true, std::nullopt), SceneGraphChoice::kept);
    // A missing renderer name and an empty one are treated alike: without a name to judge by,
    // drawing falls back to software.
    EXPECT_EQ(sceneGraphFor(false, std::nullopt), SceneGraphChoice::software);
    EXPECT_EQ(sceneGraphFor(false, QByteArray()), SceneGraphChoice::software);
    EXPECT_EQ(sceneGraphFor(false, QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)")), SceneGraphChoice::software);
    EXPECT_EQ(sceneGraphFor(false, QByteArray("Mesa Intel(R) Xe Graphics (TGL GT2)")), SceneGraphChoice::hardware);
}

TEST(SceneGraph, OpenGLIsLeftUnloadedWhereItCanOnlyBeASoftwareRasteriser)
{
    struct Case {
        GraphicsEnvironment environment;
        bool softwareUnprobed;
    };
    // Takes the Qt Quick backend, the RHI backend, whether software OpenGL is forced and whether
    // there is a card, in that order. An empty byte array stands for a backend the user did not
    // set.
    const auto with = [](QByteArray quick, QByteArray rhi, bool softwareGL, bool card) {
        GraphicsEnvironment environment;
        environment.quickBackend = std::move(quick);
        environment.rhiBackend = std::move(rhi);
        environment.softwareOpenGL = softwareGL;
        environment.graphicsCard = card;
        return environment;
    };
    // A backend the user set is looked at first: `software` gives true even with a card, and
    // `opengl` gives false even with software OpenGL forced. Without one, forced software OpenGL
    // gives true despite a card, and after that the card decides.
    const Case cases[] = {
        // No graphics card to render on, or Mesa told to rasterise: software, unprobed.
        {with({}, {}, false, false), true},
        {with({}, {}, true, true), true},
        // A card: OpenGL may run on it; only a probe tells.
        {with({}, {}, false, true), false},
        // The user's choice stands either way.
        {with("software", {}, false, true), true},
        {with({}, "opengl", true, false), false},
        {with("rhi", {}, false, false), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawsInSoftwareUnprobed(c.environment), c.softwareUnprobed)
            << c.environment.quickBackend.constData() << "/" << c.environment.rhiBackend.constData() << " software GL "
            << c.environment.softwareOpenGL << " card " << c.environment.graphicsCard;
    }
    // Setting either backend is a choice, whatever its value; forced software OpenGL and the
    // presence of a card are facts about the machine and do not count as one.
    EXPECT_TRUE(userChoseSceneGraph(with({}, "vulkan", false, true)));
    EXPECT_FALSE(userChoseSceneGraph(with({}, {}, true, true)));
}

// ---- Application information ---------------------------------------------------------------

TEST(AppInfo, VersionFallsBackToDev)
{
    EXPECT_EQ(AppInfo::shortVersionFrom(QString()), QStringLiteral("dev"));
    EXPECT_EQ(AppInfo::shortVersionFrom(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
    // Compared with shortVersion() and not with a fixed text, so the test holds for whatever
    // version the build carries, `dev` included.
    EXPECT_EQ(AppInfo::userAgent(), QStringLiteral("Norv/") + AppInfo::shortVersion());
}

} // namespace
