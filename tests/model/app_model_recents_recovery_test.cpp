// Recent files with their thumbnails, and the start-up offer of unsaved work.
#include <QDir>
#include <QFile>

#include "feature_fixture.h"
#include "model/persisted_state.h"
#include "model/recent_files.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;
using test::waitUntil;

// The tests compare this text with what the thumbnail page was given, as the exact string, so any
// change to its spacing or quoting shows up in those checks too.
const QByteArray kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect fill="#ff0000" width="4" height="4"/></svg>)";

// Reads the recent files from two sides, the model's list and the stored state, and gives both as
// plain file names in list order so that a test can compare them directly.
class RecentsTest : public test::FeatureFixture {
protected:
    // The folder is cut off, because it differs from run to run. Two files of the same name in
    // different folders would look alike here.
    QStringList recentPaths(const TestModel& m) const
    {
        QStringList paths;
        for (const RecentFile& recent : m.recents())
            paths << QFileInfo(recent.id).fileName();
        return paths;
    }

    // Decodes the stored bytes itself instead of asking the model, so a list that was changed in
    // memory but not saved is noticed. Neither the stored value nor the decoding result is
    // checked, so a state must have been saved before the call.
    QStringList storedPaths() const
    {
        QStringList names;
        const auto state = decodePersistedState(*defaults->data(QStringLiteral("norv.state.v1")));
        for (const QString& path : state->recents)
            names << QFileInfo(path).fileName();
        return names;
    }

    // Draws a new placeholder and compares the pixels, as there is no flag to ask. An entry
    // without any image gives false, just like one with a finished thumbnail.
    static bool isPlaceholder(const RecentFile& recent)
    {
        const QImage placeholder = SVGThumbnail::placeholder(RecentFiles::kThumbnailSize);
        return recent.thumbnail && *recent.thumbnail == placeholder;
    }

    // Opens the file and lets the page show it (thumbnails wait for that).
    void open(TestModel& m, const QString& name)
    {
        // Set before the load, so that a question about unsaved work in the previous document
        // would be answered with discard and the load would go on.
        prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
        m.load(writeFile(name, kIcon));
        // Runs the canvas page's outstanding answers. Without this the thumbnails would go on
        // waiting, and the tests that count them would time out.
        canvas->finishAll();
    }
};

TEST_F(RecentsTest, MostRecentFirstOnePerPathAtMostEight)
{
    TestModel& m = makeFeatureModel();
    for (const char* name : {"a.svg", "b.svg", "c.svg"})
        open(m, name);
    EXPECT_EQ(recentPaths(m), (QStringList{"c.svg", "b.svg", "a.svg"}));
    // Opening a listed path again must move its entry: c, b, a becomes a, c, b and the size stays
    // three.
    open(m, "a.svg");
    EXPECT_EQ(recentPaths(m), (QStringList{"a.svg", "c.svg", "b.svg"})) << "moved to the front, not added";
    EXPECT_EQ(storedPaths(), recentPaths(m));

    // The list starts as a, c, b. With f1 to f5 it reaches eight entries; then f6 pushes out b, f7
    // pushes out c, f8 pushes out a and f9 pushes out f1, which leaves f9 down to f2.
    for (int i = 1; i <= 9; ++i)
        open(m, QStringLiteral("f%1.svg").arg(i));
    EXPECT_EQ(recentPaths(m), (QStringList{"f9.svg", "f8.svg", "f7.svg", "f6.svg", "f5.svg", "f4.svg", "f3.svg", "f2.svg"}));
    EXPECT_EQ(storedPaths(), recentPaths(m));
}

TEST_F(RecentsTest, TwoPathsToOneFileAreTwoEntries)
{
    TestModel& m = makeFeatureModel();
    const QUrl real = writeFile(QStringLiteral("real.svg"), kIcon);
    const QString link = qpath(dir.path()) + QStringLiteral("/link.svg");
    // The link leads to the same contents under another path. The list goes by the path as it was
    // opened and does not resolve links, so both names must appear.
    ASSERT_TRUE(QFile::link(real.toLocalFile(), link));
    m.load(real);
    m.load(QUrl::fromLocalFile(link));
    EXPECT_EQ(recentPaths(m), (QStringList{"link.svg", "real.svg"}));
}

TEST_F(RecentsTest, PlaceholderFirstThenTheRenderedThumbnail)
{
    TestModel& m = makeFeatureModel();
    open(m, "a.svg");
    ASSERT_EQ(m.recents().size(), 1u);
    // Checked straight after open(), before any wait gives the rendering a chance to deliver its
    // image.
    ASSERT_TRUE(isPlaceholder(m.recents()[0]));
    EXPECT_EQ(m.recents()[0].thumbnail->deviceIndependentSize(), QSizeF(96, 96));

    ASSERT_TRUE(waitUntil([&] { return !isPlaceholder(m.recents()[0]); }));
    // Refers to the image inside the model's entry, so the list must not change while the checks
    // below use it.
    const QImage& image = *m.recents()[0].thumbnail;
    EXPECT_EQ(image.size(), QSize(192, 192));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(96, 96));
    // The middle of an image 192 pixels wide and high. The fake page paints in thumbnails.color,
    // so a match shows that the image came from it and not from the placeholder.
    EXPECT_EQ(image.pixelColor(96, 96), thumbnails.color);
    EXPECT_EQ(thumbnails.loaded, QStringList{QString::fromUtf8(kIcon)});
    // A list with a single size also proves that there was only one raster request, made at full
    // pixel size: 96 points at two pixels each give 192.
    EXPECT_EQ(thumbnails.rasterSizes, QList<QSize>{QSize(192, 192)});
    ASSERT_TRUE(waitUntil([&] { return thumbnails.alive == 0; })) << "each page is closed after its image";
    // Thumbnails are not part of the saved state.
    EXPECT_EQ(storedPaths(), QStringList{"a.svg"});
}

TEST_F(RecentsTest, AThumbnailWaitsUntilTheCanvasHasShownTheDocument)
{
    // Its page would compete with the canvas's for the machine while the document starts.
    TestModel& m = makeFeatureModel();
    // Uses load() and not open(), because open() would finish the canvas page and so end the very
    // wait that is tested here.
    m.load(writeFile(QStringLiteral("a.svg"), kIcon));
    m.load(writeFile(QStringLiteral("b.svg"), kIcon));
    test::drainEvents();
    EXPECT_EQ(thumbnails.made, 0) << "rendered while the canvas page was still on its way";
    // The first document's page answering is not enough: the second is still on its way.
    ASSERT_FALSE(canvas->pending.empty());
    // Moved out and taken off the queue before it is called, so the answer may itself change the
    // queue without pulling the function away from under the call.
    auto first = std::move(canvas->pending.front());
    canvas->pending.pop_front();
    first();
    // Success here means that the wait runs out, so a passing run spends the whole limit of 800. A
    // shorter limit would give a thumbnail that starts too early less time to show itself.
    EXPECT_FALSE(waitUntil([&] { return thumbnails.made > 0; }, 800));

    canvas->finishAll();
    // Two recent files need two pages, one for each. Waiting for alive to reach zero as well makes
    // sure that both have ended before the images are checked.
    ASSERT_TRUE(waitUntil([&] { return thumbnails.made == 2 && thumbnails.alive == 0; }));
    test::drainEvents();
    EXPECT_FALSE(isPlaceholder(m.recents()[0]));
    EXPECT_FALSE(isPlaceholder(m.recents()[1]));
}

TEST_F(RecentsTest, FailedRenderingKeepsThePlaceholder)
{
    // The two places where a rendering can fail: the page does not load, or it loads but gives no
    // image.
    struct Case {
        const char* what;
        bool loadFails, rasterFails;
    } cases[] = {{"page", true, false}, {"raster", false, true}};
    for (const Case& c : cases) {
        // Starts the counters again for each case. Otherwise the count left by the first case
        // would already satisfy the wait below, and the second would be checked before its
        // rendering had run.
        thumbnails = {};
        thumbnails.loadFails = c.loadFails;
        thumbnails.rasterFails = c.rasterFails;
        TestModel& m = makeFeatureModel();
        open(m, "a.svg");
        // (The list restored from the previous case renders too.)
        ASSERT_TRUE(waitUntil([&] { return thumbnails.made >= 1 && thumbnails.alive == 0; })) << c.what;
        // Lets queued events arrive after the pages have closed, so an image delivered late would
        // still be caught by the check.
        test::drainEvents();
        EXPECT_TRUE(isPlaceholder(m.recents()[0])) << c.what;
    }
}

TEST_F(RecentsTest, ClearingWhileAThumbnailRendersDropsTheImage)
{
    TestModel& m = makeFeatureModel();
    open(m, "a.svg");
    // open() has released the thumbnail but nothing has waited for it, so the list is emptied
    // while its rendering is still outstanding.
    m.clearRecents();
    EXPECT_TRUE(m.recents().empty());
    EXPECT_TRUE(storedPaths().isEmpty());
    // The rendering is not expected to be called off: its page is still made and closed. What
    // matters is that its result finds no entry and does not bring one back.
    ASSERT_TRUE(waitUntil([&] { return thumbnails.made == 1 && thumbnails.alive == 0; }));
    test::drainEvents();
    EXPECT_TRUE(m.recents().empty());
}

TEST_F(RecentsTest, RestoredEntriesGetThumbnailsFromTheirFiles)
{
    const QUrl a = writeFile(QStringLiteral("a.svg"), kIcon);
    // A folder with the name of an SVG file: the path exists, but it cannot be read as a document.
    QDir(qpath(dir.path())).mkdir(QStringLiteral("folder.svg"));
    PersistedState state;
    // The readable file comes first, so index 0 below is the entry that gets its image and index 1
    // the one that keeps the placeholder.
    state.recents = {a.toLocalFile(), qpath(dir.path()) + QStringLiteral("/folder.svg")};
    defaults->set(QStringLiteral("norv.state.v1"), encodePersistedState(state));
    state.themes = {AppTheme{QUuid::createUuid(), QStringLiteral("T"), {QStringLiteral("#000")}}};
    defaults->set(QStringLiteral("norv.state.v1"), encodePersistedState(state));

    TestModel& m = makeFeatureModel();
    // Both stored paths come back, the folder included. An entry that cannot be read stays in the
    // list and only goes without a picture.
    ASSERT_EQ(m.recents().size(), 2u);
    EXPECT_TRUE(isPlaceholder(m.recents()[0]));
    EXPECT_TRUE(isPlaceholder(m.recents()[1]));
    // No document is opened in this test, so the restored entries must get their images without a
    // canvas page to wait for.
    ASSERT_TRUE(waitUntil([&] { return !isPlaceholder(m.recents()[0]); }));
    EXPECT_EQ(thumbnails.made, 1) << "an unreadable entry is not rendered";
    EXPECT_TRUE(isPlaceholder(m.recents()[1]));
}

// A start with a folder (or a batch opened before the thumbnails were drawn) shows its
// first file, or closes it again: either way the recent files get their pictures, in the
// batch and in the empty state after Close Batch.
TEST_F(RecentsTest, RestoredEntriesGetThumbnailsWhenABatchOpensFirst)
{
    for (const bool closedAtOnce : {false, true}) {
        SCOPED_TRACE(closedAtOnce ? "batch closed before it was shown" : "batch shown");
        // The model of the previous round goes first, before the counters are reset and the stored
        // state is rewritten, so that it cannot add to the one or save over the other.
        model.reset();
        thumbnails = {};
        const QUrl a = writeFile(QStringLiteral("a.svg"), kIcon);
        PersistedState state;
        state.recents = {a.toLocalFile()};
        defaults->set(QStringLiteral("norv.state.v1"), encodePersistedState(state));
        const QString folder = qpath(dir.path()) + QStringLiteral("/set");
        QDir().mkpath(folder);
        writeFile(QStringLiteral("set/b.svg"), kIcon);

        TestModel& m = makeFeatureModel();
        m.ingestBatchFolder(QUrl::fromLocalFile(folder)); // as a start with a folder does
        ASSERT_TRUE(m.batchMode());
        // Closes before settle(), so the batch's first file never gets to be shown. The thumbnails
        // must not go on waiting for that page.
        if (closedAtOnce)
            m.closeBatch();
        settle();
        // Still one entry: opening the folder did not put b.svg among the recent files.
        ASSERT_EQ(m.recents().size(), 1u);
        EXPECT_TRUE(waitUntil([&] { return !isPlaceholder(m.recents()[0]); })) << "the thumbnail stayed a placeholder";
        // One load for one recent entry. Both files hold the same markup, so it is the length of
        // this list that tells whether something was rendered too often.
        EXPECT_EQ(thumbnails.loaded, QStringList{QString::fromUtf8(kIcon)});
    }
}

TEST_F(RecentsTest, WithoutAThumbnailPageThePlaceholderStays)
{
    TestModel& m = makeModel(); // no thumbnail factory
    // Records the entry directly, with its text, so no document has to be loaded for this test.
    m.recordRecent(writeFile(QStringLiteral("a.svg"), kIcon), QString::fromUtf8(kIcon));
    test::drainEvents();
    // A second round, for events that were queued only while the first was being handled.
    test::drainEvents();
    EXPECT_TRUE(isPlaceholder(m.recents()[0]));
}

// Each side is doubled, made whole and then raised to at least one: 10.7 gives 21.4 and so 21,
// while 0.2 gives 0.4, which would be 0 and becomes 1. Zero and negative sides end at 1 as well.
TEST(SVGThumbnailTest, PixelSizesAreTwiceThePointsAtLeastOne)
{
    EXPECT_EQ(SVGThumbnail::pixelSize(QSizeF(96, 96)), QSize(192, 192));
    EXPECT_EQ(SVGThumbnail::pixelSize(QSizeF(10.7, 0.2)), QSize(21, 1));
    EXPECT_EQ(SVGThumbnail::pixelSize(QSizeF(0, -5)), QSize(1, 1));
    const QImage placeholder = SVGThumbnail::placeholder(QSizeF(96, 96));
    EXPECT_EQ(placeholder.pixelColor(0, 0).alpha(), 0) << "outside the rounded corner";
    // A point near the lower left of the 192 pixel tile, but far enough in to miss the rounded
    // corner. qRgb() stands for a fully opaque colour, so the alpha is compared too.
    EXPECT_EQ(placeholder.pixel(20, 180), qRgb(41, 41, 41)) << "the grey tile";
}

// ---- Recovery offer ------------------------------------------------------------------------

class RecoveryOfferTest : public test::FeatureFixture {
protected:
    // The source file that most snapshots below name. It must exist on disk, because its
    // modification time decides whether a snapshot is still worth offering.
    QString logoPath;

    void SetUp() override
    {
        logoPath = writeFile(QStringLiteral("logo.svg"), kIcon).toLocalFile();
        // One hour before the test clock, and so older than the default snapshot of 300 seconds
        // ago. Left at the real time of writing, the file's age would not follow the test clock.
        setModified(logoPath, clock.addSecs(-3600));
    }

    // The file has to be open for its time to be set; ReadWrite keeps its contents. A failed
    // ASSERT leaves only this helper, and the calling test runs on with a failure recorded.
    static void setModified(const QString& path, const QDateTime& time)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // Writes a recovery file as an earlier session would have left it. Without a path the snapshot
    // stands for a document that has no file. Call it before checkAndOfferRecovery(), which reads
    // what is on disk at that moment.
    void storeSnapshot(std::optional<QString> path, QMap<QString, QString> mappings = {}, qint64 secondsAgo = 300)
    {
        SessionSnapshot snapshot;
        snapshot.sourceURLPath = std::move(path);
        snapshot.svgText = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#ff0000"/><rect fill="#00ff00"/></svg>)");
        snapshot.paletteMappings = std::move(mappings);
        QDateTime at = clock.addSecs(-secondsAgo);
        // Drops the milliseconds. With the clock at 12:00:10.400 and an age of 300 seconds, the
        // snapshot is stamped 11:55:10.000, which still reads as 5 minutes ago.
        at.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
        snapshot.timestamp = at;
        SessionRecovery(supportFolder).save(snapshot);
        ASSERT_TRUE(recoveryFileExists());
    }
};

TEST_F(RecoveryOfferTest, RestoreBringsBackTextSourceAndMappings)
{
    // The first mapping is for a colour in the snapshot's text, the second for one that does not
    // occur there.
    storeSnapshot(logoPath, {{"#ff0000", "#0000ff"}, {"#abcdef", "#000000"}});
    TestModel& m = makeFeatureModel();
    // Any zoom other than 1 will do; it shows that restoring sets the zoom back.
    m.setZoom(3);
    m.checkAndOfferRecovery();
    EXPECT_EQ(prompts->restoreAsked,
              QStringList{"Restore Unsaved Session?|Norv found unsaved work from 5 minutes ago (logo.svg). "
                          "Would you like to restore it?"});
    EXPECT_EQ(m.sourceURL(), QUrl::fromLocalFile(logoPath));
    ASSERT_TRUE(m.loadedSVG());
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("#ff0000")));
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(m.entries()[0].target, QStringLiteral("#0000ff"));
    EXPECT_FALSE(m.entries()[1].target) << "a mapping for a colour not in the document is skipped";
    EXPECT_EQ(m.toast(), QStringLiteral("Session restored from 5 minutes ago"));
    EXPECT_EQ(m.zoom(), 1);
    // The restored work is still not saved in its file, so it has to count as unsaved.
    EXPECT_TRUE(m.isDirty());
    EXPECT_TRUE(recoveryFileExists()) << "kept: the next snapshot replaces it";
    settle();
    EXPECT_TRUE(pageLoads().last().contains(QStringLiteral("fill=\"#0000ff\""))) << "the page shows the mapped colours";
    EXPECT_TRUE(m.status().startsWith(QStringLiteral("Loaded logo.svg")));

    // Time passes only on the scheduler here. The file is then read back from disk and must still
    // hold the mapping, so that a further start could offer the same work.
    scheduler->advance(2000);
    const auto rewritten = SessionRecovery(supportFolder).load();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->paletteMappings.value("#ff0000"), QStringLiteral("#0000ff"));
}

TEST_F(RecoveryOfferTest, DiscardDeletesTheFile)
{
    storeSnapshot(logoPath);
    prompts->restoreAnswer = false;
    TestModel& m = makeFeatureModel();
    m.checkAndOfferRecovery();
    EXPECT_EQ(prompts->restoreAsked.size(), 1);
    EXPECT_FALSE(recoveryFileExists());
    EXPECT_FALSE(m.loadedSVG());
}

TEST_F(RecoveryOfferTest, SnapshotOlderThanItsFileIsDeletedWithoutAsking)
{
    storeSnapshot(logoPath);
    // The file is now 60 seconds old and the snapshot 300, so the file was changed after the
    // snapshot was taken. Restoring would put older work over newer, hence no question is asked.
    setModified(logoPath, clock.addSecs(-60));
    TestModel& m = makeFeatureModel();
    m.checkAndOfferRecovery();
    EXPECT_TRUE(prompts->restoreAsked.isEmpty());
    EXPECT_FALSE(recoveryFileExists());
    EXPECT_FALSE(m.loadedSVG());
}

TEST_F(RecoveryOfferTest, PastedDocumentIsOfferedAsAnUnsavedSession)
{
    // 7200 seconds are the 2 hours in the question. With no path, the text in brackets has no file
    // name to show.
    storeSnapshot(std::nullopt, {}, 7200);
    TestModel& m = makeFeatureModel();
    m.checkAndOfferRecovery();
    ASSERT_EQ(prompts->restoreAsked.size(), 1);
    EXPECT_TRUE(prompts->restoreAsked[0].contains(QStringLiteral("from 2 hours ago (unsaved session).")));
    EXPECT_FALSE(m.sourceURL());
    settle();
    EXPECT_TRUE(m.status().startsWith(QStringLiteral("Loaded Recovered Session"))) << m.status().toStdString();
    EXPECT_EQ(pageLoads().size(), 1) << "no mappings, no second reload";
}

TEST_F(RecoveryOfferTest, MissingSourceFileIsStillOffered)
{
    // This file is never written, so there is no modification time to compare with and the
    // snapshot may be the only copy left. The restored document still keeps the missing path as
    // its source.
    const QString gone = qpath(dir.path()) + QStringLiteral("/gone.svg");
    storeSnapshot(gone);
    TestModel& m = makeFeatureModel();
    m.checkAndOfferRecovery();
    EXPECT_EQ(prompts->restoreAsked.size(), 1);
    EXPECT_EQ(m.sourceURL(), QUrl::fromLocalFile(gone));
}

TEST_F(RecoveryOfferTest, NothingToOfferOrNobodyToAsk)
{
    TestModel& m = makeFeatureModel();
    m.checkAndOfferRecovery();
    EXPECT_TRUE(prompts->restoreAsked.isEmpty());

    // Nothing has been saved yet in this test, so the folder may not exist and opening the file
    // for writing would fail.
    QDir().mkpath(supportFolder);
    QFile garbage(recoveryFile());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("{ not json");
    garbage.close();
    m.checkAndOfferRecovery();
    EXPECT_TRUE(prompts->restoreAsked.isEmpty());
    EXPECT_TRUE(recoveryFileExists()) << "an unreadable file is left alone";

    // Replaces the garbage with a snapshot that would be offered, so that only the missing prompts
    // can be the reason why nothing happens next.
    storeSnapshot(logoPath);
    m.setPrompts(nullptr);
    m.checkAndOfferRecovery();
    EXPECT_TRUE(recoveryFileExists()) << "unanswered, the work stays recoverable";
    EXPECT_FALSE(m.loadedSVG());
}

} // namespace
} // namespace norv
