// Loading files and ingesting text: the derived state, the status line, the savings hint,
// the clean start after a file load, and the question before unsaved work is replaced.
#include <QDir>

#include <algorithm>

#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "feature_fixture.h"
#include "model/model_texts.h"
#include "model/preferences.h"

namespace norv {
namespace {

using test::FakePrompts;
using test::qpath;
using test::TestModel;
using Choice = DocumentPrompts::UnsavedChoice;

// The separator between the parts of a status line: a middle dot with a space on each side,
// decoded from UTF-8.
const QString kDot = QString::fromUtf8(" \u00B7 ");

// Red is written in capitals as a fill and in small letters as a stroke, so three coloured
// elements give two colours. The viewBox (24) and the size (48) differ on purpose, so a mix-up of
// the two would show.
const QByteArray kLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="48" height="48">
  <rect fill="#FF0000" width="10" height="10"/>
  <circle fill="#0000ff" r="3"/>
  <path stroke="#ff0000" d="M0 0"/>
</svg>)";

// Shares red with the text above, lacks its blue and adds another colour, which separates targets
// that carry over from those that do not.
const QByteArray kOther = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#ff0000"/><rect fill="#00ffff"/></svg>)";

// Adds checks for two results that are not fixed strings: the status line, which ends in a
// measured time, and the savings label, which a background task delivers later.
class IngestTest : public test::FeatureFixture {
protected:
    // "Loaded name · bytes B · colors colors · " followed by whole milliseconds and "ms".
    static void expectLoadedStatus(const QString& status, const QString& origin, qint64 bytes, qint64 colors)
    {
        const QString prefix = QStringLiteral("Loaded ") + origin + kDot + QString::number(bytes) + QStringLiteral("B")
                               + kDot + QString::number(colors) + QStringLiteral(" colors") + kDot;
        // The asserts guard the cut below, which relies on both ends being present. A failed
        // assert leaves only this helper; the calling test goes on.
        ASSERT_TRUE(status.startsWith(prefix)) << status.toStdString();
        ASSERT_TRUE(status.endsWith(QStringLiteral("ms"))) << status.toStdString();
        // Takes what lies between the prefix and the two letters of "ms": a line ending in "12ms"
        // leaves "12".
        const QString ms = status.mid(prefix.size(), status.size() - prefix.size() - 2);
        // Needed next to the digit check, because all_of is true for an empty range.
        EXPECT_FALSE(ms.isEmpty());
        EXPECT_TRUE(std::all_of(ms.begin(), ms.end(), [](QChar c) { return c.isDigit(); })) << status.toStdString();
    }

    // Computes the label directly: parse, run the tier A pipeline at the given precision,
    // serialize and compare the sizes in bytes. The tests thus check that the model uses the right
    // text and precision, not how much is saved.
    static std::optional<QString> expectedSavings(const QByteArray& text, int precision)
    {
        SVGDocument document = SVGParser().parse(text.toStdString());
        SVGPipeline::tierA(precision).run(document);
        return ModelTexts::savingsLabel(text.size(), static_cast<qint64>(SVGSerializer::serialize(document).size()));
    }

    void waitForEstimates(const AppModel& m)
    {
        // The estimate runs off the GUI thread, so the wait comes first. Only when no work is
        // running is its result certain to have been produced.
        ASSERT_TRUE(test::waitUntil([&] { return !m.isBackgroundWorkRunning(); }, 60000));
        // The result still has to reach the model through the event loop. The second pass gives a
        // turn to events posted during the first.
        test::drainEvents();
        test::drainEvents();
    }
};

TEST_F(IngestTest, LoadingAFileDerivesEverythingAndStartsClean)
{
    TestModel& m = makeFeatureModel();
    // Zoom, pan and an undo step are set beforehand, so the checks for 1, zero and no undo show a
    // reset and not merely the starting values.
    m.setZoom(2);
    m.setPan(QSizeF(7, 8));
    m.registerUndo(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Edit fill"));
    const QUrl url = writeFile(QStringLiteral("logo.svg"), kLogo);

    // A file this small is read and ingested before load returns, so the model can be checked at
    // once. Only the page and the status line need settle().
    m.load(url);
    EXPECT_EQ(m.sourceURL(), url);
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kLogo));
    ASSERT_TRUE(m.treeRoot());
    // The line breaks between the three elements do not count as children.
    EXPECT_EQ(m.treeRoot()->children.size(), 3u);
    ASSERT_EQ(m.rawPalette().size(), 2u);
    // Three uses, but two palette entries: the red fill and the red stroke fall together with a
    // count of 2, and the blue fill stands alone.
    EXPECT_EQ(m.elementCount(), 3);
    ASSERT_EQ(m.entries().size(), 2u);
    // The file says #FF0000; ids are in small letters.
    EXPECT_EQ(m.entries()[0].id, QStringLiteral("#ff0000"));
    EXPECT_EQ(m.entries()[0].count, 2);
    EXPECT_EQ(m.viewBox(), QRectF(0, 0, 24, 24));
    EXPECT_EQ(m.intrinsicSize(), QSizeF(48, 48));
    EXPECT_EQ(m.zoom(), 1);
    EXPECT_EQ(m.pan(), QSizeF(0, 0));
    EXPECT_FALSE(m.undoManager().canUndo());
    EXPECT_FALSE(m.isDirty());
    EXPECT_EQ(scheduler->pendingCount(), 0) << "the ingest's snapshot is cancelled";
    ASSERT_FALSE(m.recents().empty());
    EXPECT_EQ(m.recents()[0].url, url);
    EXPECT_EQ(m.status(), ModelTexts::initialStatus()) << "the status line follows the page";
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty());

    // The page is handed the new file's view with it, not the zoom of the one before.
    ASSERT_EQ(canvas->loadViews.size(), 1u);
    EXPECT_EQ(canvas->loadViews[0].zoom, 1);
    EXPECT_EQ(canvas->loadViews[0].pan.width(), 0);
    EXPECT_EQ(canvas->loadViews[0].pan.height(), 0);

    settle();
    // The number before "B" is the size of the file in bytes, and 2 is the number of distinct
    // colours.
    expectLoadedStatus(m.status(), QStringLiteral("logo.svg"), kLogo.size(), 2);
    // The page ends at zoom 1 and pan zero, as the model.
    ASSERT_FALSE(canvas->calls.isEmpty());
    // Checks the last call, because a transform sent later with the old zoom of 2 would leave the
    // page out of step with the model.
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("transform 1 0 0"));
    EXPECT_EQ(pageLoads(), QStringList{QString::fromUtf8(kLogo)});
}

// The second text holds an accented letter of two bytes and a check mark of three, so its byte
// count is 3 more than its length as a QString. An empty file is still loaded and reported, with 0
// bytes and 0 colours.
TEST_F(IngestTest, StatusCountsUtf8BytesAndEmptyFiles)
{
    TestModel& m = makeFeatureModel();
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 colors;
    } cases[] = {
        {"empty.svg", QByteArray(), 0},
        {"multi.svg", QByteArray("<svg><title>h\xC3\xA9llo \xE2\x9C\x93</title><rect fill=\"red\"/></svg>"), 1},
    };
    for (const Case& c : cases) {
        prompts->unsavedAnswer = Choice::discard;
        m.load(writeFile(c.name, c.bytes));
        settle();
        expectLoadedStatus(m.status(), c.name, c.bytes.size(), c.colors);
    }
}

TEST_F(IngestTest, UnreadableFilesLeaveTheDocumentAlone)
{
    TestModel& m = makeFeatureModel();
    const QUrl first = writeFile(QStringLiteral("first.svg"), kLogo);
    m.load(first);
    // A successful load clears the undo history, so this step still being there after each failure
    // shows that the load stopped before touching the document.
    m.registerUndo(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Edit fill"));
    settle();
    // A folder with an .svg name exists but cannot be read as a file. It needs a reason of its
    // own, apart from a missing file.
    QDir(qpath(dir.path())).mkdir(QStringLiteral("folder.svg"));
    // In the last case the byte 0xE9 is an accented letter in Latin-1. In UTF-8 it opens a
    // sequence of three bytes, and the "<" that follows cannot continue it, so decoding fails.
    struct Case {
        QUrl url;
        QString status;
    } cases[] = {
        // The reasons in the words a batch and every run use for them.
        {QUrl::fromLocalFile(qpath(dir.path()) + QStringLiteral("/missing.svg")),
         QString::fromUtf8("Read failed: \u201Cmissing.svg\u201D: unreadable (No such file or directory)")},
        {QUrl::fromLocalFile(qpath(dir.path()) + QStringLiteral("/folder.svg")),
         QString::fromUtf8("Read failed: \u201Cfolder.svg\u201D: a folder, not a file")},
        {writeFile(QStringLiteral("latin1.svg"), QByteArray("<svg><title>caf\xE9</title></svg>")),
         QString::fromUtf8("Read failed: \u201Clatin1.svg\u201D: not UTF-8 text")},
    };
    for (const Case& c : cases) {
        m.load(c.url);
        // Checked without settle(): a failed read writes the status at once, since no page load
        // follows that it would have to wait for.
        EXPECT_EQ(m.status(), c.status);
        EXPECT_EQ(m.sourceURL(), first);
        EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kLogo));
        EXPECT_TRUE(m.undoManager().canUndo());
        // Only the first file is listed; a file that could not be read does not enter the recent
        // files.
        EXPECT_EQ(m.recents().size(), 1u);
    }
}

TEST_F(IngestTest, RootSizeComesFromWidthAndHeightElseTheViewBox)
{
    TestModel& m = makeFeatureModel();
    // Width and height win over the viewBox (48 by 96, not 24 by 12), and without them the size of
    // the viewBox is used. Units are dropped and not converted, so "5pt" gives 5. With neither
    // present there is no size at all.
    struct Case {
        const char* svg;
        std::optional<QRectF> viewBox;
        std::optional<QSizeF> size;
    } cases[] = {
        {R"(<svg viewBox="0 0 24 12" width="48" height="96"/>)", QRectF(0, 0, 24, 12), QSizeF(48, 96)},
        {R"(<svg viewBox="-2 -3 24 12"/>)", QRectF(-2, -3, 24, 12), QSizeF(24, 12)},
        {R"(<svg width="10px" height="5pt"/>)", std::nullopt, QSizeF(10, 5)},
        {R"(<svg/>)", std::nullopt, std::nullopt},
        {R"(not svg at all)", std::nullopt, std::nullopt},
    };
    // One model takes the texts in turn, so the last two cases also show that the values of the
    // case before are cleared.
    for (const Case& c : cases) {
        m.ingest(QString::fromUtf8(c.svg), QStringLiteral("x.svg"));
        EXPECT_EQ(m.viewBox(), c.viewBox) << c.svg;
        EXPECT_EQ(m.intrinsicSize(), c.size) << c.svg;
    }
}

TEST_F(IngestTest, MalformedTextIsStillIngestedAndShownAsIs)
{
    TestModel& m = makeFeatureModel();
    m.ingest(QStringLiteral("<svg><rect fill=\"#123456\">"), QStringLiteral("broken.svg"));
    EXPECT_EQ(m.loadedSVG(), QStringLiteral("<svg><rect fill=\"#123456\">"));
    // The elements are never closed, so there is no tree. The palette below still has one entry,
    // because the colour scan does not depend on a successful parse.
    EXPECT_FALSE(m.treeRoot());
    EXPECT_EQ(m.entries().size(), 1u);
    settle();
    EXPECT_EQ(pageLoads().last(), QStringLiteral("<svg><rect fill=\"#123456\">"));
    // The text is 26 bytes long: 5 for the svg tag and 21 for the rect. Text that does not parse
    // gets the same status line as any other.
    expectLoadedStatus(m.status(), QStringLiteral("broken.svg"), 26, 1);
}

TEST_F(IngestTest, FailedPageLoadReportsLoadFailed)
{
    TestModel& m = makeFeatureModel();
    // Set before the ingest, because the page load it starts is the one that has to fail.
    canvas->loadError = QStringLiteral("The page could not be loaded");
    m.ingest(QString::fromUtf8(kLogo), QStringLiteral("logo.svg"));
    settle();
    // The error text of the page follows a fixed prefix and stands in place of the "Loaded" line.
    EXPECT_EQ(m.status(), QStringLiteral("Load failed: The page could not be loaded"));
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kLogo)) << "the model keeps what ingest set";
}

TEST_F(IngestTest, NewestIngestWritesTheStatusLine)
{
    TestModel& m = makeFeatureModel();
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("old.svg"));
    m.ingest(QString::fromUtf8(kOther), QStringLiteral("new.svg"));
    // The older page finishes last.
    std::reverse(canvas->pending.begin(), canvas->pending.end());
    // Finishes the page loads in the reversed order, so the end of old.svg comes after that of
    // new.svg and must not overwrite the status.
    settle();
    expectLoadedStatus(m.status(), QStringLiteral("new.svg"), kOther.size(), 2);
}

TEST_F(IngestTest, SecondDocumentKeepsTheTargetOfASharedColour)
{
    TestModel& m = makeFeatureModel();
    m.load(writeFile(QStringLiteral("logo.svg"), kLogo));
    // Given in capitals and expected in small letters below: a target is normalized when it is
    // set.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00FF00"));
    // Blue does not occur in the second file, so its target must go unused. It must not slip to
    // the entry that now stands at the same index.
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#ffffff"));
    m.markCleanAndClearRecovery(); // as after a save: no question, nothing discarded
    m.load(writeFile(QStringLiteral("other.svg"), kOther));
    settle();
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(m.entries()[0].target, QStringLiteral("#00ff00"));
    EXPECT_FALSE(m.entries()[1].target);
    const QString shown = pageLoads().last();
    EXPECT_TRUE(shown.contains(QStringLiteral("fill=\"#00ff00\""))) << shown.toStdString();
    // The page gets the mapped text, in which the source red has been replaced.
    EXPECT_FALSE(shown.contains(QStringLiteral("#ff0000")));
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kOther)) << "the document of record stays unmapped";
}

TEST_F(IngestTest, SavingsEstimateUsesThePrecisionPreference)
{
    // The comment, the metadata and the long decimals give the optimizer something to remove, and
    // the decimals make the result depend on the precision.
    const QByteArray text = R"(<?xml version="1.0"?>
<!-- exported -->
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
  <metadata>tool</metadata>
  <path d="M1.123456789 2.987654321 L 3.000000 4.5000" fill="#FF0000"/>
</svg>)";
    // Unset, zero and negative values fall back to 3, while 1 and 5 are used as stored.
    struct Case {
        QVariant stored;
        int used;
    } cases[] = {{QVariant(), 3}, {QVariant(0), 3}, {QVariant(-2), 3}, {QVariant(5), 5}, {QVariant(1), 1}};
    for (const Case& c : cases) {
        // Removes what an earlier case may have stored. The case without a value needs the key to
        // be absent, not set to something invalid.
        defaults->remove(PrefKey::decimalPrecision);
        if (c.stored.isValid())
            defaults->set(PrefKey::decimalPrecision, c.stored);
        TestModel& m = makeFeatureModel();
        m.ingest(QString::fromUtf8(text), QStringLiteral("t.svg"));
        // Checked right after ingest, before the event loop could deliver a result.
        EXPECT_FALSE(m.optimizerSavingsLabel()) << "cleared until the estimate is back";
        waitForEstimates(m);
        const auto expected = expectedSavings(text, c.used);
        // Two empty optionals compare equal, so without this assert the next check could pass with
        // no label on either side.
        ASSERT_TRUE(expected);
        EXPECT_EQ(m.optimizerSavingsLabel(), expected) << c.used;
    }
}

TEST_F(IngestTest, NoSavingsHintForTextThatDoesNotParseOrDoesNotShrink)
{
    TestModel& m = makeFeatureModel();
    // The first text has crossed tags and the second is empty. The third parses but offers nothing
    // to remove, so there is no saving to report.
    for (const char* text : {"<svg><g></svg>", "", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"}) {
        m.ingest(QString::fromUtf8(text), QStringLiteral("t.svg"));
        // Without the wait the check would pass simply because the estimate had not come back yet.
        waitForEstimates(m);
        EXPECT_FALSE(m.optimizerSavingsLabel()) << text;
    }
}

TEST_F(IngestTest, StaleSavingsEstimateIsDropped)
{
    TestModel& m = makeFeatureModel();
    // A large document whose estimate takes much longer than the small one's that follows.
    QByteArray big = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
    // 20000 groups with a comment and long decimals each keep the first estimate busy while the
    // small text is ingested.
    for (int i = 0; i < 20000; ++i)
        big += "  <!-- c --><g><path d=\"M1.000000 2.000000 L3.123456 4.654321\" fill=\"#ff0000\"/></g>\n";
    big += "</svg>";
    const QByteArray small = "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- a comment of some length --><rect/></svg>";
    const auto smallLabel = expectedSavings(small, 3);
    ASSERT_TRUE(smallLabel);
    // The two labels must differ, otherwise the final check could not tell a late result for the
    // large text from the right one.
    ASSERT_NE(expectedSavings(big, 3), smallLabel);

    m.ingest(QString::fromUtf8(big), QStringLiteral("big.svg"));
    // Replaces the large text at once. Whichever estimate ends last, only the one for the text now
    // loaded may set the label.
    m.ingest(QString::fromUtf8(small), QStringLiteral("small.svg"));
    waitForEstimates(m);
    EXPECT_EQ(m.optimizerSavingsLabel(), smallLabel);
}

TEST_F(IngestTest, UndoReingestsWithoutAStepOfItsOwn)
{
    TestModel& m = makeFeatureModel();
    m.load(writeFile(QStringLiteral("logo.svg"), kLogo));
    m.selectTreeNode(m.treeRoot()->children[0]);
    ASSERT_EQ(m.treeSelectedID(), QStringLiteral("rect#1"));
    // Edits the text through the selected node and registers one undo step, which the count below
    // confirms.
    m.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#00ff00"));
    ASSERT_NE(m.loadedSVG(), QString::fromUtf8(kLogo));
    ASSERT_EQ(m.undoManager().count(), 1);
    // Makes the document clean again, so that the dirty flag seen after the undo can only come
    // from the undo itself.
    m.markCleanAndClearRecovery();

    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kLogo));
    // Restoring the text runs through ingest again. If that registered a step, the count would be
    // 2 and the redo would be lost.
    EXPECT_EQ(m.undoManager().count(), 1);
    EXPECT_TRUE(m.undoManager().canRedo());
    EXPECT_TRUE(m.isDirty()) << "the re-ingest marks the document dirty";
    EXPECT_EQ(m.entries()[0].id, QStringLiteral("#ff0000")) << "palette rebuilt from the restored text";
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#1")) << "undo keeps the selection id";
}

// ---- Unsaved changes are never replaced without asking ------------------------------------

TEST_F(IngestTest, ReplacingUnsavedWorkAsksFirst)
{
    // The last column follows one rule: the document is replaced only on discard or on a save that
    // succeeds. A missing save handler counts as a failed save, and with nobody to ask the answer
    // is no.
    struct Case {
        const char* what;
        bool withPrompts;
        Choice answer;
        std::optional<bool> saveResult; // none: no save handler
        bool replaced;
    } cases[] = {
        {"cancel", true, Choice::cancel, std::nullopt, false},
        {"discard", true, Choice::discard, std::nullopt, true},
        {"save that works", true, Choice::save, true, true},
        {"save that fails", true, Choice::save, false, false},
        {"save without a saver", true, Choice::save, std::nullopt, false},
        {"nobody to ask", false, Choice::discard, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *prompts = FakePrompts();
        prompts->unsavedAnswer = c.answer;
        TestModel& m = makeFeatureModel();
        // The answer is set to discard in this case, but without prompts it is never read, so the
        // old document has to stay.
        if (!c.withPrompts)
            m.setPrompts(nullptr);
        const QUrl first = writeFile(QStringLiteral("first.svg"), kLogo);
        m.load(first);
        m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00")); // unsaved work
        // Lets the delayed snapshot run, so each case starts with a recovery file on disk.
        scheduler->advance(2000);
        ASSERT_TRUE(recoveryFileExists());
        int saves = 0;
        if (c.saveResult) {
            // The result is copied into the handler, while the counter is held by reference so the
            // test can read it afterwards.
            m.setSaveHandler([&, ok = *c.saveResult] {
                ++saves;
                // The handler itself marks the document clean when it succeeds, which also removes
                // the recovery file; a failed save leaves both as they are.
                if (ok)
                    m.markCleanAndClearRecovery();
                return ok;
            });
        }

        const QUrl second = writeFile(QStringLiteral("second.svg"), kOther);
        m.load(second);
        // The question names the document about to be lost, not the one being opened.
        EXPECT_EQ(prompts->unsavedAsked, c.withPrompts ? QStringList{"first.svg"} : QStringList{});
        // The second operand asks whether a handler was set, not what it returned, so a save that
        // fails still counts as one call.
        EXPECT_EQ(saves, c.answer == Choice::save && c.saveResult ? 1 : 0);
        EXPECT_EQ(m.sourceURL(), c.replaced ? second : first);
        if (!c.replaced) {
            EXPECT_TRUE(m.isDirty());
            EXPECT_TRUE(recoveryFileExists()) << "the unsaved work stays recoverable";
            EXPECT_EQ(m.entries()[0].target, QStringLiteral("#00ff00"));
        } else {
            // Holds on both ways to a replacement: after a discard the file is removed with the
            // work, after a save it is no longer needed.
            EXPECT_FALSE(recoveryFileExists());
        }
    }
}

TEST_F(IngestTest, CleanOrEmptyDocumentsAreReplacedWithoutAQuestion)
{
    TestModel& m = makeFeatureModel();
    EXPECT_TRUE(m.confirmReplacingDocument()) << "nothing loaded";
    m.load(writeFile(QStringLiteral("a.svg"), kLogo));
    EXPECT_TRUE(m.confirmReplacingDocument()) << "just opened, clean";
    m.load(writeFile(QStringLiteral("b.svg"), kOther));
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty());
    // Text that is ingested without being loaded from a file exists nowhere on disk, so the
    // document becomes dirty.
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("Pasted SVG"));
    prompts->unsavedAnswer = Choice::cancel;
    EXPECT_FALSE(m.confirmReplacingDocument()) << "a pasted document is unsaved work";
    // One question in the whole test, for the pasted text. It still names b.svg, the file last
    // loaded, and not the "Pasted SVG" given to ingest.
    EXPECT_EQ(prompts->unsavedAsked, QStringList{"b.svg"});
}

// A text of about 700 KB: large enough to be prepared off the GUI thread.
QString largeText(const char* fill, int copies = 14000)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">");
    // With a seven-character colour each rect is 49 characters long, since i % 10 keeps x to one
    // digit. The default of 14000 gives 686,000 characters plus the frame.
    for (int i = 0; i < copies; ++i)
        text += QStringLiteral("<rect fill=\"%1\" x=\"%2\" width=\"1\" height=\"1\"/>").arg(QLatin1String(fill)).arg(i % 10);
    return text + QStringLiteral("</svg>");
}

TEST_F(IngestTest, ALargeTextIsPreparedOffTheGUIThreadAndTheNewestIngestWins)
{
    TestModel& m = loadedWith(QString::fromUtf8(kLogo));
    // Gives the model a tree and a selection, so their absence right after the large ingest shows
    // that they were dropped.
    m.selectTreeNode(m.treeRoot()->children.front());
    const QString first = largeText("#00ff00");
    // Another colour and another count than the first text, so a result that came from the wrong
    // one can be recognized by either.
    const QString second = largeText("#0000ff", 15000);
    // Fails if the text ever gets too short for the background path, where the test would
    // otherwise pass without covering it.
    ASSERT_GT(first.size(), 512 * 1024);

    m.ingest(first, QStringLiteral("first.svg"));
    // At once: the text and no tree or selection that belong to the old one.
    EXPECT_EQ(m.loadedSVG(), first);
    EXPECT_FALSE(m.treeRoot());
    EXPECT_FALSE(m.treeSelectedID());
    // A second large text overtakes the first before either is ready.
    m.ingest(second, QStringLiteral("second.svg"));
    ASSERT_TRUE(test::waitUntil([&] { return m.treeRoot().has_value(); }));
    // The tree may appear while other work is still running. Waiting for the end gives a late
    // result of the first text its chance to do damage before the checks.
    ASSERT_TRUE(test::waitUntil([&] { return !m.isBackgroundWorkRunning(); }, 60000));
    settle();

    EXPECT_EQ(m.loadedSVG(), second);
    ASSERT_EQ(m.rawPalette().size(), 1u);
    EXPECT_EQ(m.rawPalette().front().color, "#0000ff");
    EXPECT_EQ(m.elementCount(), 15000);
    EXPECT_EQ(m.treeRoot()->children.size(), 15000u);
    EXPECT_EQ(m.viewBox(), QRectF(0, 0, 10, 10));
    expectLoadedStatus(m.status(), QStringLiteral("second.svg"), second.toUtf8().size(), 1);
    EXPECT_EQ(pageLoads().size(), 1) << "the overtaken text never reaches the page";
}

TEST_F(IngestTest, ALargeFileLoadsLikeASmallOneOnlyLater)
{
    TestModel& m = makeFeatureModel();
    // 50000 rects of 49 bytes are about 2.45 million bytes, above the 2 MiB (2,097,152) checked
    // next.
    const QByteArray bytes = largeText("#ff0000", 50000).toUtf8();
    ASSERT_GT(bytes.size(), 2 * 1024 * 1024);
    const QUrl url = writeFile(QStringLiteral("big.svg"), bytes);
    m.load(url);
    EXPECT_FALSE(m.loadedSVG()) << "read on a worker";
    // The tree appears only once the file has been read and prepared, so it serves as the sign
    // that the load is through.
    ASSERT_TRUE(test::waitUntil([&] { return m.treeRoot().has_value(); }, 30000));
    settle();
    EXPECT_EQ(m.sourceURL(), url);
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(bytes));
    // The late path has to end as the direct one does: clean, although the text arrived through a
    // background step.
    EXPECT_FALSE(m.isDirty());
    EXPECT_EQ(m.elementCount(), 50000);
    EXPECT_EQ(m.recents().size(), 1u);

    // A large file that is no text fails the same way, with its toast.
    QByteArray binary = bytes;
    // QByteArray shares its data until it is written to, so this changes the copy only and the
    // original bytes stay valid for comparison. One 0xFF in more than two million bytes is enough
    // to make the file no text.
    binary[100] = char(0xff);
    m.load(writeFile(QStringLiteral("broken.svg"), binary));
    // Relies on the successful load before having left no toast, since the wait ends as soon as
    // there is one.
    ASSERT_TRUE(test::waitUntil([&] { return m.toast().has_value(); }, 30000));
    EXPECT_TRUE(m.toast()->startsWith(QString::fromUtf8("Open failed: \u201Cbroken.svg\u201D"))) << m.toast()->toStdString();
    // The failure comes long after load returned, and the document opened before must still be in
    // place.
    EXPECT_EQ(m.sourceURL(), url);
}

} // namespace
} // namespace norv
