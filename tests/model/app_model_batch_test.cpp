// Folders opened as a batch: which files make the set and in what order, the merged
// palette, switching and closing, what a folder that cannot be used leaves behind, the
// question before unsaved work goes, and a real folder of icons.
#include <QDir>
#include <QFile>

#include <filesystem>
#include <fstream>

#include "document/palette_scanner.h"
#include "feature_fixture.h"
#include "model/batch_logic.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;
using Choice = DocumentPrompts::UnsavedChoice;

// Three fills of one red, once in capitals, and one blue stroke. The expected counts depend on
// capitals folding to one colour: #ff0000 with 3 uses at position 0, #0000ff with 1 use at
// position 3. It has a viewBox but no width or height.
const QByteArray kRedBlue = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                            R"(<rect fill="#ff0000"/><rect fill="#FF0000"/><rect fill="#ff0000"/><circle stroke="#0000ff"/></svg>)";
// The counterpart of the text above: width and height but no viewBox, so a switch between the two
// shows in both values. The second child is the first red rect; several tests look up children[1]
// to see a mapped fill.
const QByteArray kGreenRed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20">)"
                             R"(<rect fill="#00ff00"/><rect fill="#ff0000"/><rect fill="#ff0000"/>)"
                             R"(<rect fill="#ff0000"/><rect stroke="#ff0000"/></svg>)";
// Its one colour occurs in neither of the texts above, so it adds exactly one to a merged colour
// count.
const QByteArray kSingle = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#123456"/></svg>)";
// The bytes 0xFF and 0xFE cannot occur in UTF-8, so this content is refused whatever its markup.
// The escapes end at the backslash and at the "<", neither of which is a hex digit.
const QByteArray kNotUtf8 = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>\xff\xfe</text></svg>";

// Adds real folders on disk to the shared fixture. Tests build a folder with makeFolder, hand its
// URL to the model and compare ids() with paths put together from the same URL.
class BatchTest : public test::FeatureFixture {
protected:
    // Writes files (relative paths, folders made as needed) under a new folder; its URL.
    QUrl makeFolder(const QString& name, const std::vector<std::pair<QString, QByteArray>>& files)
    {
        // The folder lies under the fixture's dir. Using the same name twice in one test means the
        // same folder, with files from the earlier call still in it.
        const QString root = qpath(dir.path()) + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(root));
        for (const auto& [relative, bytes] : files) {
            const QString path = root + u'/' + relative;
            // Makes the parent of the file, so "sub/c.SVG" gets its subfolder. mkpath also
            // succeeds when the folder is already there, which files side by side rely on.
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            // Truncate lets a loop write the same file again on its next pass without old bytes
            // staying behind the new ones.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // The root has no slash at its end, so tests form a file's id as toLocalFile() + "/a.svg".
        return QUrl::fromLocalFile(root);
    }

    // Keeps the order of the session, so comparing the result checks membership and order
    // together.
    static QStringList ids(const TestModel& m)
    {
        QStringList list;
        for (const BatchFile& file : m.batchSession())
            list << file.id;
        return list;
    }

    // A clean single document, with the page calls of getting there forgotten.
    TestModel& withDocument() { return loadedWith(QString::fromUtf8(kSingle)); }
};

TEST_F(BatchTest, TakesEverySvgUnderTheFolderInPathOrderAndShowsTheFirst)
{
    TestModel& m = withDocument();
    // Listed out of order, so the expected order cannot come from creation. "Z" (0x5A) sorts
    // before "a" (0x61), and c.SVG is taken although its extension is in capitals. d.svg has a
    // plain name but lies in a hidden folder, which is enough to drop it. Five of the nine remain.
    const QUrl folder = makeFolder(QStringLiteral("set"), {{"b.svg", kRedBlue},
                                                           {"a.svg", kGreenRed},
                                                           {"Z.svg", kSingle},
                                                           {"sub/c.SVG", kRedBlue},
                                                           {"icons.svg/e.svg", kSingle}, // a folder named *.svg
                                                           {"a.svgz", kRedBlue},
                                                           {"notes.txt", kRedBlue},
                                                           {".hidden.svg", kRedBlue},
                                                           {".private/d.svg", kRedBlue}});
    const QString root = folder.toLocalFile();
    // A zoom other than 1 makes the reset at the end of the test visible.
    m.setZoom(3);
    settle();
    // Cleared after settle(), so the page calls caused by the zoom are gone and what is recorded
    // from here on comes from opening the folder.
    canvas->calls.clear();
    m.ingestBatchFolder(folder);

    EXPECT_EQ(ids(m), (QStringList{root + "/Z.svg", root + "/a.svg", root + "/b.svg", root + "/icons.svg/e.svg",
                                   root + "/sub/c.SVG"}))
        << "case-sensitive path order, hidden names and other extensions left out";
    EXPECT_TRUE(m.batchMode());
    EXPECT_TRUE(m.hasBatch());
    EXPECT_EQ(m.selectedBatchFileID(), root + "/Z.svg");
    EXPECT_EQ(m.sourceURL(), folder);
    EXPECT_EQ(m.sourceBasename(), QStringLiteral("set"));
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kSingle));
    // Index 1 is a.svg, which is not on show: the session holds the text of files that were not
    // selected too.
    EXPECT_EQ(m.batchSession()[1].sourceSVG, QString::fromUtf8(kGreenRed));
    EXPECT_EQ(m.batchSession()[1].url, QUrl::fromLocalFile(root + "/a.svg"));
    EXPECT_EQ(m.toast(), QStringLiteral("Loaded 5 SVGs from set"));
    // The four colours are #123456, #00ff00, #ff0000 and #0000ff. The three files with kSingle add
    // only one between them, and b.svg and c.SVG share theirs.
    EXPECT_EQ(m.status(), QString::fromUtf8("Batch \u00B7 5 files \u00B7 4 colors"));
    EXPECT_FALSE(m.isDirty());
    EXPECT_FALSE(m.undoManager().canUndo());
    EXPECT_FALSE(recoveryFileExists());
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty()) << "a clean document goes without a question";
    // This has to stand before settle(), which lets the waiting page calls through.
    EXPECT_TRUE(canvas->calls.isEmpty()) << "the page is told after the operation returned";

    settle();
    EXPECT_EQ(pageLoads(), QStringList{QString::fromUtf8(kSingle)});
    // mid(1) passes over the first recorded call. What follows must be exactly these two, in this
    // order, so an extra call to the page fails the test too.
    EXPECT_EQ(canvas->calls.mid(1), (QStringList{"mode 0", "transform 1 0 0"}));
    EXPECT_EQ(m.zoom(), 1);
}

TEST_F(BatchTest, MergedPaletteSumsCountsKeepsTheEarliestPositionAndCountsDistinctColours)
{
    TestModel& m = makeFeatureModel();
    m.ingestBatchFolder(makeFolder(QStringLiteral("two"), {{"a.svg", kRedBlue}, {"b.svg", kGreenRed}}));

    // a.svg: #ff0000 3 fills at 0, #0000ff 1 stroke at 3; b.svg: #00ff00 at 0, #ff0000 3
    // fills and 1 stroke from 1. Equal first positions go by colour text.
    const std::vector<PaletteRaw> expected{{"#00ff00", 1, 1, 0, 0, 0, 0},
                                           {"#ff0000", 7, 6, 1, 0, 0, 0},
                                           {"#0000ff", 1, 0, 1, 0, 0, 3}};
    // Red is 3 + 4 = 7 uses, of which 3 + 3 = 6 are fills and 1 is a stroke; its position is the
    // smaller of 0 and 1. Green and red then tie at 0, and "#00ff00" sorts before "#ff0000". Blue
    // follows at 3.
    EXPECT_EQ(m.rawPalette(), expected);
    // The sum of the merged counts, 1 + 7 + 1, and not the number of colours.
    EXPECT_EQ(m.elementCount(), 9);
    EXPECT_EQ(m.status(), QString::fromUtf8("Batch \u00B7 2 files \u00B7 3 colors"));
    // An assert, because the next lines index into the list. The entries come in the order of the
    // merged palette, which puts red at index 1.
    ASSERT_EQ(m.entries().size(), 3u);
    EXPECT_EQ(m.entries()[1].source, QStringLiteral("#ff0000"));
    EXPECT_EQ(m.entries()[1].count, 7);

    // Two files of the same two colours: 2 colours, not 4.
    m.ingestBatchFolder(makeFolder(QStringLiteral("same"), {{"a.svg", kRedBlue}, {"b.svg", kRedBlue}}));
    EXPECT_EQ(m.status(), QString::fromUtf8("Batch \u00B7 2 files \u00B7 2 colors"));
}

// A target set on a single document is keyed by colour, so it must reach the same colour in a
// folder opened later, in the tree and on the page, while the stored text stays unmapped.
TEST_F(BatchTest, TargetsAndTokenNamesCarryOverByColourAndShapeTheFirstFilesTree)
{
    TestModel& m = loadedWith(QString::fromUtf8(kRedBlue));
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
    // Marks the target as dealt with, so the folder opens from a clean document and the question
    // about unsaved work plays no part here.
    m.markCleanAndClearRecovery();
    settle();
    canvas->calls.clear();
    m.ingestBatchFolder(makeFolder(QStringLiteral("set"), {{"a.svg", kGreenRed}}));
    // Green is at position 0 and red at 1 in this file, so the carried target is found at index 1,
    // whereas red was first in the document before.
    EXPECT_EQ(m.entries()[1].source, QStringLiteral("#ff0000"));
    EXPECT_EQ(m.entries()[1].target, QStringLiteral("#abcdef"));
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kGreenRed)) << "the document text is the file as read";
    EXPECT_EQ(m.treeRoot()->children[1].attributes().at("fill"), "#abcdef") << "the tree shows the mapped file";
    // The size comes from width and height. The missing viewBox must also clear the 0 0 24 24 of
    // the document before, or the old value would still be reported.
    EXPECT_EQ(m.intrinsicSize(), QSizeF(10, 20));
    EXPECT_FALSE(m.viewBox());
    settle();
    ASSERT_EQ(pageLoads().size(), 1);
    EXPECT_TRUE(pageLoads()[0].contains(QStringLiteral("fill=\"#abcdef\"")));
}

TEST_F(BatchTest, AFolderThatCannotBeUsedLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        // A function and not a URL, so each folder or file is made only when its case runs, inside
        // the trace that names it.
        std::function<QUrl()> folder;
        QString toast;
    };
    // Three cases fail because the URL is no local folder, two because no file qualifies (.b.svg
    // is hidden), and one because its only candidate cannot be decoded. Only the last adds a count
    // and a reason to the toast.
    const std::vector<Case> cases{
        {"missing", [&] { return QUrl::fromLocalFile(qpath(dir.path()) + "/nowhere"); }, "Not a folder"},
        {"a file", [&] { return writeFile(QStringLiteral("file.svg"), kRedBlue); }, "Not a folder"},
        {"not a local file", [] { return QUrl(QStringLiteral("https://example.com/icons/")); }, "Not a folder"},
        {"empty", [&] { return makeFolder(QStringLiteral("empty"), {}); }, "No SVG files found in folder"},
        {"no svg", [&] { return makeFolder(QStringLiteral("text"), {{"a.txt", kRedBlue}, {".b.svg", kRedBlue}}); },
         "No SVG files found in folder"},
        {"only unreadable", [&] { return makeFolder(QStringLiteral("bad"), {{"a.svg", kNotUtf8}}); },
         QString::fromUtf8("No SVG files found in folder \u00B7 1 left out: not UTF-8 text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel& m = loadedWith(QString::fromUtf8(kRedBlue));
        m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
        settle();
        canvas->calls.clear();
        // Copies taken before the attempt. The checks below compare the model with these and not
        // with fixed values, so the carried target and the status text are covered as well.
        const auto entries = m.entries();
        const QString status = m.status();
        m.ingestBatchFolder(c.folder());
        EXPECT_EQ(m.toast(), c.toast);
        EXPECT_FALSE(m.batchMode());
        EXPECT_TRUE(m.batchSession().empty());
        EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kRedBlue));
        EXPECT_EQ(m.entries(), entries);
        EXPECT_EQ(m.status(), status);
        EXPECT_TRUE(m.isDirty()) << "the unsaved target is still unsaved";
        settle();
        // After settle() a delayed page call would have been recorded, so an empty list shows that
        // the refused folder caused none.
        EXPECT_TRUE(canvas->calls.isEmpty());
    }
}

TEST_F(BatchTest, UnreadableFilesAreLeftOutAndCountedTheRestOpens)
{
    TestModel& m = makeFeatureModel();
    // c.svg lacks the last ">" but is valid UTF-8. Decoding decides whether a file is left out,
    // not whether its markup parses.
    const QUrl folder = makeFolder(QStringLiteral("mixed"), {{"a.svg", kRedBlue},
                                                             {"b.svg", kNotUtf8},
                                                             {"c.svg", "<svg><rect fill=\"#00ff00\"></svg"}});
    // Nothing named gone.svg is ever made, so following this link fails with "No such file or
    // directory".
    std::filesystem::create_symlink(dir.path() / "mixed" / "gone.svg", dir.path() / "mixed" / "link.svg");
    // A link to itself: resolving it never ends, and the system gives up with "Too many levels of
    // symbolic links". Both links carry the .svg name, so they count as candidates that failed and
    // are not simply passed over.
    std::filesystem::create_symlink(dir.path() / "mixed" / "loop.svg", dir.path() / "mixed" / "loop.svg");

    // Reads the folder without a model, because only this result holds the path of each skipped
    // file; the toast further down gives reasons and counts alone. It takes a local path, not a
    // URL.
    const BatchFolderRead read = BatchLogic::readFolder(folder.toLocalFile());
    ASSERT_EQ(read.skipped.size(), 3u);
    // The skipped files come in path order as well: b.svg, link.svg, loop.svg.
    EXPECT_EQ(read.skipped[0].path, folder.toLocalFile() + "/b.svg");
    EXPECT_EQ(read.skipped[0].reason, QStringLiteral("not UTF-8 text"));
    EXPECT_EQ(read.skipped[1].path, folder.toLocalFile() + "/link.svg");
    EXPECT_EQ(read.skipped[1].reason, QStringLiteral("unreadable (No such file or directory)")); // as a folder run says it
    EXPECT_EQ(read.skipped[2].reason, QStringLiteral("unreadable (Too many levels of symbolic links)"));

    m.ingestBatchFolder(folder);
    EXPECT_EQ(ids(m), (QStringList{folder.toLocalFile() + "/a.svg", folder.toLocalFile() + "/c.svg"}))
        << "malformed markup is still an SVG file of the set";
    // The toast names each reason as the runs over the batch name it.
    EXPECT_EQ(m.toast(), QString::fromUtf8("Loaded 2 SVGs from mixed \u00B7 1 left out: not UTF-8 text \u00B7 1 left out: "
                                           "unreadable (No such file or directory) \u00B7 1 left out: unreadable (Too many "
                                           "levels of symbolic links)"));
    // Red and blue come from a.svg, and the third colour is the green of the malformed c.svg, so
    // its palette is scanned although the markup is broken.
    EXPECT_EQ(m.status(), QString::fromUtf8("Batch \u00B7 2 files \u00B7 3 colors"));
}

TEST_F(BatchTest, UnsavedWorkOfADocumentIsOnlyReplacedWhenTheUserAgrees)
{
    struct Case {
        Choice answer;
        bool opens;
    };
    for (const Case c : {Case{Choice::cancel, false}, Case{Choice::discard, true}}) {
        // A scoped enum does not convert to a number by itself, so the cast makes the answer
        // printable in the trace.
        SCOPED_TRACE(static_cast<int>(c.answer));
        TestModel& m = withDocument();
        // Replacing the text through ingest, unlike loading a file, leaves the document dirty.
        m.ingest(QString::fromUtf8(kRedBlue), QStringLiteral("doc.svg")); // unsaved edit
        // The recovery file is written by a delayed task. Moving the scheduler on runs it, so
        // there is a file that the cancel case must keep and the discard case must remove.
        scheduler->advance(2000);
        ASSERT_TRUE(recoveryFileExists());
        // The list keeps growing over the loop. Without clearing it the second pass would count
        // the question of the first.
        prompts->unsavedAsked.clear();
        prompts->unsavedAnswer = c.answer;
        m.ingestBatchFolder(makeFolder(QStringLiteral("set"), {{"a.svg", kGreenRed}}));
        EXPECT_EQ(prompts->unsavedAsked.size(), 1);
        EXPECT_EQ(m.batchMode(), c.opens);
        EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(c.opens ? kGreenRed : kRedBlue));
        EXPECT_EQ(recoveryFileExists(), !c.opens);
        EXPECT_EQ(m.isDirty(), !c.opens);
    }
}

TEST_F(BatchTest, ABatchFileAsReadGoesWithoutAQuestionAnEditedOneDoesNot)
{
    TestModel& m = makeFeatureModel();
    // With cancel as the answer, any question would stop the folder from opening. That "two" opens
    // below therefore proves that none was needed.
    prompts->unsavedAnswer = Choice::cancel;
    m.ingestBatchFolder(makeFolder(QStringLiteral("one"), {{"a.svg", kRedBlue}}));
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef")); // dirty, but the targets carry over
    m.ingestBatchFolder(makeFolder(QStringLiteral("two"), {{"b.svg", kGreenRed}}));
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty());
    EXPECT_EQ(m.sourceBasename(), QStringLiteral("two"));

    // The text now differs from the file as read, and this difference would be lost with the next
    // folder, unlike a target. That is what brings up the question.
    m.ingest(QString::fromUtf8(kSingle), QStringLiteral("b.svg")); // the shown text edited
    m.ingestBatchFolder(makeFolder(QStringLiteral("three"), {{"c.svg", kRedBlue}}));
    EXPECT_EQ(prompts->unsavedAsked.size(), 1);
    // Cancel leaves the whole batch in place, not only the edited text: the source is still the
    // second folder.
    EXPECT_EQ(m.sourceBasename(), QStringLiteral("two"));
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kSingle));
}

TEST_F(BatchTest, SelectingAFileShowsItMappedAndResetsTheViewOnly)
{
    TestModel& m = makeFeatureModel();
    const QUrl folder = makeFolder(QStringLiteral("set"), {{"a.svg", kRedBlue}, {"b.svg", kGreenRed}});
    m.ingestBatchFolder(folder);
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
    // Green occurs only in b.svg, so hiding it matters once that file is on show and its new page
    // has to be told.
    m.setHidden(QStringLiteral("#00ff00"), true);
    settle();
    // Zoom and pan are moved away from their defaults, otherwise the reset after the switch could
    // not be seen.
    m.setZoom(4);
    m.setPan(QSizeF(5, 6));
    settle();
    canvas->calls.clear();
    const auto entries = m.entries();
    const qint64 count = m.elementCount();

    const QString b = folder.toLocalFile() + "/b.svg";
    m.selectBatchFile(b);
    EXPECT_EQ(m.selectedBatchFileID(), b);
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kGreenRed));
    EXPECT_EQ(m.treeRoot()->children[1].attributes().at("fill"), "#abcdef");
    EXPECT_EQ(m.intrinsicSize(), QSizeF(10, 20));
    EXPECT_FALSE(m.viewBox());
    EXPECT_EQ(m.entries(), entries);
    // The count belongs to the set, 4 uses in a.svg plus 5 in b.svg, so it stays 9 and does not
    // drop to the 5 of the file shown.
    EXPECT_EQ(m.elementCount(), count);
    // The source stays the folder. Which file is on show is told by selectedBatchFileID alone.
    EXPECT_EQ(m.sourceURL(), folder);
    EXPECT_EQ(m.batchSession()[1].sourceSVG, QString::fromUtf8(kGreenRed)) << "the file's text is never edited";
    settle();
    ASSERT_EQ(pageLoads().size(), 1);
    EXPECT_TRUE(pageLoads()[0].contains(QStringLiteral("fill=\"#abcdef\"")));
    EXPECT_EQ(m.zoom(), 1);
    EXPECT_EQ(m.pan(), QSizeF(0, 0));
    EXPECT_TRUE(canvas->calls.contains(QStringLiteral("transform 1 0 0")));
    EXPECT_TRUE(canvas->calls.contains(QStringLiteral("hide #00ff00"))) << "the new page hides what the palette hides";

    // The same file again loads it again; an unknown id changes nothing.
    canvas->calls.clear();
    m.selectBatchFile(b);
    settle();
    // The calls were cleared just before, so this one load comes from choosing the selected file a
    // second time: there is no shortcut for an unchanged id.
    EXPECT_EQ(pageLoads().size(), 1);
    canvas->calls.clear();
    m.selectBatchFile(QStringLiteral("/elsewhere/x.svg"));
    settle();
    EXPECT_TRUE(canvas->calls.isEmpty());
    EXPECT_EQ(m.selectedBatchFileID(), b);
}

TEST_F(BatchTest, ClosingEmptiesTheDocumentAndLeavesNoRecoveryFile)
{
    TestModel& m = makeFeatureModel();
    m.ingestBatchFolder(makeFolder(QStringLiteral("set"), {{"a.svg", kRedBlue}}));
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
    scheduler->advance(2000);
    ASSERT_TRUE(recoveryFileExists());
    settle();
    canvas->calls.clear();

    // The targets go with the batch: that is unsaved work, and closing asks first.
    prompts->unsavedAnswer = Choice::cancel;
    // After cancel, the batch and its recovery file must both still be there, so the targets can
    // still be saved or recovered.
    m.closeBatch();
    EXPECT_EQ(prompts->unsavedAsked.size(), 1);
    EXPECT_TRUE(m.batchMode());
    EXPECT_TRUE(recoveryFileExists());
    prompts->unsavedAnswer = Choice::discard;
    m.closeBatch();
    EXPECT_FALSE(m.batchMode());
    EXPECT_FALSE(m.hasBatch());
    EXPECT_TRUE(m.batchSession().empty());
    // The selection, the source, the text and the values derived from it are emptied together. A
    // value left over here would describe a file that is no longer open.
    EXPECT_FALSE(m.selectedBatchFileID());
    EXPECT_TRUE(m.batchExportReport().empty());
    EXPECT_FALSE(m.sourceURL());
    EXPECT_FALSE(m.loadedSVG());
    EXPECT_TRUE(m.rawPalette().empty());
    EXPECT_TRUE(m.entries().empty());
    EXPECT_FALSE(m.treeRoot());
    EXPECT_FALSE(m.viewBox());
    EXPECT_FALSE(m.intrinsicSize());
    EXPECT_EQ(m.elementCount(), 0);
    EXPECT_EQ(m.status(), AppModel::kInitialStatus);
    EXPECT_FALSE(m.isDirty());
    EXPECT_FALSE(recoveryFileExists());
    // A snapshot task still waiting would write the recovery file again after it was removed, so
    // none may be pending.
    EXPECT_EQ(scheduler->pendingCount(), 0);
    settle();
    EXPECT_TRUE(canvas->calls.isEmpty());
}

TEST_F(BatchTest, SwitchingFilesAsksOnlyWhenTheShownTextWasEdited)
{
    TestModel& m = makeFeatureModel();
    const QUrl folder = makeFolder(QStringLiteral("set"), {{"a.svg", kRedBlue}, {"b.svg", kGreenRed}});
    m.ingestBatchFolder(folder);
    const QString a = folder.toLocalFile() + "/a.svg";
    const QString b = folder.toLocalFile() + "/b.svg";
    // Targets belong to the set and carry over: no question.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
    m.selectBatchFile(b);
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty());
    EXPECT_EQ(m.selectedBatchFileID(), b);

    // A comment after the closing tag is valid XML and changes neither elements nor colours, so
    // only the comparison of the text can find this edit.
    const QString edited = QString::fromUtf8(kGreenRed) + QStringLiteral("<!-- edited -->");
    m.ingest(edited, QStringLiteral("b.svg"));
    prompts->unsavedAnswer = Choice::cancel;
    m.selectBatchFile(a);
    EXPECT_EQ(prompts->unsavedAsked.size(), 1);
    EXPECT_EQ(m.selectedBatchFileID(), b);
    EXPECT_EQ(m.loadedSVG(), edited);
    // The same switch as above with the other answer. The edit is dropped, and a.svg is shown with
    // its text as read.
    prompts->unsavedAnswer = Choice::discard;
    m.selectBatchFile(a);
    EXPECT_EQ(m.selectedBatchFileID(), a);
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(kRedBlue));
}

TEST_F(BatchTest, OpenFolderAsksForAFolderAndOpensTheChosenOne)
{
    TestModel& m = makeFeatureModel();
    // No folder has been set as the answer yet, which stands for a dialog closed without a choice:
    // the question is recorded and nothing opens.
    m.openBatchFolder();
    EXPECT_EQ(prompts->folderAsked, QStringList{QStringLiteral("Choose folder of SVGs|Open Folder")});
    EXPECT_FALSE(m.batchMode());
    prompts->folderAnswer = makeFolder(QStringLiteral("picked"), {{"a.svg", kRedBlue}});
    m.openBatchFolder();
    EXPECT_TRUE(m.batchMode());
    EXPECT_EQ(m.toast(), QStringLiteral("Loaded 1 SVGs from picked"));
}

TEST_F(BatchTest, ARealFolderOfIconsOpensWhole)
{
    // A few icons of each set, some in a subfolder, copied as they are.
    const std::filesystem::path root = dir.path() / "real";
    std::filesystem::create_directories(root / "more");
    std::map<std::string, std::string> copied; // path → bytes
    std::map<std::string, int> perSet;
    for (const auto& icon : test::sharedIcons()) {
        const std::string set = icon.parent_path().filename().string();
        // The count goes up after the comparison, so 0, 1 and 2 pass and the fourth icon of a set
        // is the first one skipped.
        if (perSet[set]++ >= 3)
            continue;
        // The count is already 1 for the first icon of a set, which sends that one to the
        // subfolder. The set name in front keeps icons of the same name from different sets apart;
        // copy_file fails if the target exists.
        const auto target = (perSet[set] == 1 ? root / "more" : root) / (set + "-" + icon.filename().string());
        std::filesystem::copy_file(icon, target);
        copied[target.string()] = test::readFile(icon);
    }
    // With at most three icons per set, six copies need at least two sets, so the test cannot pass
    // on a nearly empty icon folder.
    ASSERT_GE(copied.size(), 6u);

    TestModel& m = makeFeatureModel();
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(root)));
    ASSERT_EQ(m.batchSession().size(), copied.size());
    std::int64_t elements = 0;
    std::vector<BatchFile> files;
    for (const BatchFile& file : m.batchSession()) {
        // The assert also protects the lookups below: operator[] on a map would add an empty entry
        // for an unknown path.
        ASSERT_TRUE(copied.count(file.id.toStdString())) << file.id.toStdString();
        EXPECT_EQ(file.sourceSVG.toStdString(), copied[file.id.toStdString()]);
        // Each file keeps the palette of a scan of its own bytes. The sums and the merge checked
        // after the loop build on these.
        EXPECT_EQ(file.paletteRaw, SVGPaletteScanner::scan(copied[file.id.toStdString()]));
        for (const PaletteRaw& item : file.paletteRaw)
            elements += item.count;
        files.push_back(file);
    }
    EXPECT_EQ(m.elementCount(), elements);
    // Merging the per-file palettes again must give what the model shows, so the model's palette
    // holds nothing beyond the files of the set.
    EXPECT_EQ(m.rawPalette(), BatchLogic::mergePalettes(files));
    EXPECT_EQ(m.toast(), QStringLiteral("Loaded %1 SVGs from real").arg(copied.size()));
    EXPECT_EQ(m.loadedSVG(), m.batchSession().front().sourceSVG);
}

} // namespace
} // namespace norv
