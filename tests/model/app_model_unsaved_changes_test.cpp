// What the question about unsaved changes does to the user's work: Discard takes the palette
// decisions with it, decisions carried into a new document show as edits, Save over a batch
// saves the batch, one question is open at a time, and a new document starts with no search.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include "feature_fixture.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;
using Choice = DocumentPrompts::UnsavedChoice;

// Used as a pair with kBlackOnly: both hold #000000 and #ff88aa, on different shapes, so a
// decision made in one finds its colour again in the other.
const QByteArray kBlackPink = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                              R"(<rect fill="#000000"/><circle fill="#ff88aa"/></svg>)";
const QByteArray kBlackOnly = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                              R"(<path fill="#000000" d="M0 0h4v4z"/><rect fill="#ff88aa"/></svg>)";
// The red is in upper case here and in lower case in kRedDot, so one target for #dd2e44 reaches
// both files only if case is ignored.
const QByteArray kRedFlag = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                            R"(<rect fill="#DD2E44" width="8" height="4"/></svg>)";
const QByteArray kRedDot = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                           R"(<circle fill="#dd2e44" r="3"/><rect fill="#ffffff"/></svg>)";
const QByteArray kGrey = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect fill="#888888"/></svg>)";

// A file that cannot be opened reads as empty. A missing file then fails the checks that expect
// some content, but looks the same as an empty one.
QByteArray bytesOf(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UnsavedChangesTest : public test::FeatureFixture {
protected:
    // A file opened as the document, clean, with the page work done.
    TestModel& opened(const QString& name, const QByteArray& bytes)
    {
        // Goes on with the model of an earlier call if there is one, so that one document can
        // replace another; a test that wants a fresh start resets model first.
        TestModel& m = model ? *model : makeFeatureModel();
        m.load(writeFile(name, bytes));
        settle();
        return m;
    }

    // A folder of three files, two of them red, opened as a batch (a.svg on show).
    QString openedBatch(TestModel& m)
    {
        // The folder's name, set, is what the question about unsaved changes later shows for the
        // batch.
        const QString folder = qpath(dir.path()) + QStringLiteral("/set");
        EXPECT_TRUE(QDir().mkpath(folder));
        writeFile(QStringLiteral("set/a.svg"), kRedFlag);
        writeFile(QStringLiteral("set/b.svg"), kRedDot);
        writeFile(QStringLiteral("set/c.svg"), kGrey);
        m.ingestBatchFolder(QUrl::fromLocalFile(folder));
        settle();
        EXPECT_TRUE(m.batchMode());
        return folder;
    }

    // Points into the model's own list, so the result is for use at once and not across a load or
    // another palette change. It is null when no entry has this source colour.
    const PaletteEntry* entry(const QString& colour) const
    {
        for (const PaletteEntry& e : model->entries())
            if (e.source == colour)
                return &e;
        return nullptr;
    }
};

TEST_F(UnsavedChangesTest, DiscardDropsThePaletteDecisionsItWasAskedAbout)
{
    enum class Next { openFile, batch, paste };
    for (const Next next : {Next::openFile, Next::batch, Next::paste}) {
        SCOPED_TRACE(static_cast<int>(next));
        // A new model per round: opened() would otherwise reuse the last one, with whatever that
        // round left in it.
        model.reset();
        TestModel& m = opened(QStringLiteral("first.svg"), kBlackPink);
        // One remap and one hidden colour, both on colours that the next document holds too. If
        // the discard let them through, they would show there.
        m.setTarget(QStringLiteral("#000000"), QStringLiteral("#ff00ff"));
        m.setHidden(QStringLiteral("#ff88aa"), true);
        ASSERT_TRUE(m.isDirty());
        prompts->unsavedAnswer = Choice::discard;
        prompts->unsavedAsked.clear();
        switch (next) {
        case Next::openFile:
            m.load(writeFile(QStringLiteral("other.svg"), kBlackOnly));
            break;
        case Next::batch: {
            const QString folder = qpath(dir.path()) + QStringLiteral("/blacks");
            QDir().mkpath(folder);
            writeFile(QStringLiteral("blacks/x.svg"), kBlackOnly);
            m.ingestBatchFolder(QUrl::fromLocalFile(folder));
            break;
        }
        case Next::paste:
            // A paste is two steps: the question comes from confirmReplacingDocument, and ingest
            // follows once it returned true. That makes one question, as with the two calls above
            // that ask for themselves.
            ASSERT_TRUE(m.confirmReplacingDocument());
            m.ingest(QString::fromUtf8(kBlackOnly), QStringLiteral("Pasted SVG"));
            break;
        }
        settle();
        EXPECT_EQ(prompts->unsavedAsked.size(), 1);
        // The colour must be present before its missing target says anything, and the pointer must
        // not be null for the next lines.
        ASSERT_TRUE(entry(QStringLiteral("#000000")));
        EXPECT_FALSE(entry(QStringLiteral("#000000"))->target) << "the discarded remap reached the next document";
        EXPECT_FALSE(entry(QStringLiteral("#ff88aa"))->hidden);
        EXPECT_EQ(m.mappedCount(), 0);
        EXPECT_FALSE(m.status().contains(QStringLiteral("remapped")));
        ASSERT_FALSE(pageLoads().isEmpty());
        EXPECT_FALSE(pageLoads().last().contains(QStringLiteral("#ff00ff")));
    }
}

TEST_F(UnsavedChangesTest, DecisionsCarriedIntoANewDocumentShowAsEditsInStatusAndTitle)
{
    TestModel& m = opened(QStringLiteral("first.svg"), kBlackPink);
    // This one mapping is the "1 color" of the status lines below, since black occurs in both
    // other.svg and x.svg.
    m.setTarget(QStringLiteral("#000000"), QStringLiteral("#ff00ff"));
    m.markCleanAndClearRecovery(); // as after a save: nothing to ask about
    const QUrl other = writeFile(QStringLiteral("other.svg"), kBlackOnly);
    m.load(other);
    settle();
    EXPECT_TRUE(prompts->unsavedAsked.isEmpty());
    ASSERT_EQ(m.mappedCount(), 1) << "decisions carry over by colour";
    EXPECT_TRUE(m.isDirty()) << "shown remapped, so it differs from its file: the title's edited marker";
    EXPECT_TRUE(m.status().endsWith(QStringLiteral(" \u00b7 shown remapped: 1 color carried over"))) << m.status().toStdString();

    // The same for a batch opened over it.
    m.markCleanAndClearRecovery();
    const QString folder = qpath(dir.path()) + QStringLiteral("/blacks");
    QDir().mkpath(folder);
    writeFile(QStringLiteral("blacks/x.svg"), kBlackOnly);
    m.ingestBatchFolder(QUrl::fromLocalFile(folder));
    settle();
    EXPECT_TRUE(m.isDirty());
    EXPECT_TRUE(m.status().endsWith(QStringLiteral("shown remapped: 1 color carried over"))) << m.status().toStdString();

    // Nothing carried: a clean document with a plain status.
    m.resetAll();
    m.markCleanAndClearRecovery();
    m.load(writeFile(QStringLiteral("plain.svg"), kGrey));
    settle();
    EXPECT_FALSE(m.isDirty());
    EXPECT_FALSE(m.status().contains(QStringLiteral("remapped"))) << m.status().toStdString();
}

TEST_F(UnsavedChangesTest, SaveOverABatchSavesEveryFileTheDecisionsChangeFromEveryPrompt)
{
    // Five ways to leave the batch or the file on show. Each asks the same question, and Save must
    // write the whole batch whichever way it came up.
    enum class Trigger { closeBatch, openFile, paste, switchFile, quit };
    for (const Trigger trigger : {Trigger::closeBatch, Trigger::openFile, Trigger::paste, Trigger::switchFile,
                                  Trigger::quit}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        model.reset();
        // The last round left recoloured files here; the folder is built anew so that each round
        // starts from the same three.
        QDir(qpath(dir.path()) + QStringLiteral("/set")).removeRecursively();
        TestModel& m = makeFeatureModel();
        const QString folder = openedBatch(m);
        const QUrl a = QUrl::fromLocalFile(folder + "/a.svg"), b = QUrl::fromLocalFile(folder + "/b.svg"),
                   c = QUrl::fromLocalFile(folder + "/c.svg");
        m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
        // This round also edits the text of the file on show, so Save has to combine two changes
        // in a.svg: the added comment and the new colour.
        if (trigger == Trigger::switchFile)
            m.ingest(QString::fromUtf8(kRedFlag) + QStringLiteral("<!-- edited -->"), QStringLiteral("a.svg"));
        ASSERT_TRUE(m.isDirty());
        prompts->unsavedAnswer = Choice::save;
        prompts->unsavedAsked.clear();
        const QUrl other = writeFile(QStringLiteral("other.svg"), kGrey);
        switch (trigger) {
        case Trigger::closeBatch:
            m.closeBatch();
            break;
        case Trigger::openFile:
            m.load(other);
            break;
        case Trigger::paste:
            if (m.confirmReplacingDocument())
                m.ingest(QString::fromUtf8(kGrey), QStringLiteral("Pasted SVG"));
            break;
        case Trigger::switchFile:
            m.selectBatchFile(c.toLocalFile());
            break;
        case Trigger::quit:
            EXPECT_TRUE(m.confirmClosingDocument());
            break;
        }
        settle();
        EXPECT_EQ(prompts->unsavedAsked, QStringList{QStringLiteral("set")}) << "the batch is asked about by its folder";
        for (const QUrl& red : {a, b}) {
            EXPECT_TRUE(bytesOf(red).contains("#00aa00")) << red.fileName().toStdString() << " was not saved";
            // Lowered before the search, because a.svg spells its red #DD2E44 and a leftover in
            // that spelling would otherwise go unnoticed.
            EXPECT_FALSE(bytesOf(red).toLower().contains("#dd2e44")) << red.fileName().toStdString();
        }
        if (trigger == Trigger::switchFile) {
            EXPECT_TRUE(bytesOf(a).contains("<!-- edited -->")) << "the edit of the file on show is saved too";
        }
        EXPECT_EQ(bytesOf(c), kGrey) << "a file the decisions do not change is not rewritten";
        EXPECT_EQ(bytesOf(other), kGrey);
        // a.svg and b.svg hold the red and are written, c.svg is the one left as it is: 2 and 1 of
        // 3.
        EXPECT_EQ(m.toast(), QStringLiteral("Saved 2 files \u00b7 1 unchanged"));
        // Switching files stays inside the batch, so here the state after the save can still be
        // read. The report lists the files in session order, and an unchanged file counts as
        // skipped, not as ok.
        if (trigger == Trigger::switchFile) {
            EXPECT_TRUE(m.batchMode());
            EXPECT_FALSE(m.isDirty());
            EXPECT_EQ(m.selectedBatchFileID(), c.toLocalFile());
            const std::vector<BatchFileStatus> expected{{a.toLocalFile(), BatchFileStatus::Outcome::ok},
                                                        {b.toLocalFile(), BatchFileStatus::Outcome::ok},
                                                        {c.toLocalFile(), BatchFileStatus::Outcome::skipped}};
            EXPECT_EQ(m.batchExportReport(), expected);
        }
    }
}

TEST_F(UnsavedChangesTest, ABatchFileThatCannotBeWrittenKeepsTheBatchOpenAndSaysWhich)
{
    TestModel& m = makeFeatureModel();
    const QString folder = openedBatch(m);
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    // b.svg is now a folder: it cannot be replaced by a file.
    ASSERT_TRUE(QFile::remove(folder + "/b.svg"));
    ASSERT_TRUE(QDir().mkpath(folder + "/b.svg"));
    prompts->unsavedAnswer = Choice::save;
    m.closeBatch();
    EXPECT_TRUE(m.batchMode()) << "a failed save keeps the batch and its decisions";
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(m.mappedCount(), 1);
    // The save does not stop at the first failure or roll back: a.svg keeps its new colours while
    // b.svg fails and c.svg, unchanged, is still counted.
    EXPECT_TRUE(bytesOf(QUrl::fromLocalFile(folder + "/a.svg")).contains("#00aa00"));
    const QString toast = m.toast().value_or(QString());
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Saved 1 file \u00b7 1 unchanged \u00b7 1 failed (b.svg: "))) << toast.toStdString();
    ASSERT_EQ(m.batchExportReport().size(), 3u);
    EXPECT_EQ(m.batchExportReport()[1].outcome, BatchFileStatus::Outcome::failed);
    // b.svg is a folder now and drops out of a listing of files, which leaves two names. Hidden
    // files are listed too, since a temporary file may start with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.svg", "c.svg"}))
        << "no temporary file is left behind";
}

// The file on show typed into text that does not parse is not saved over its file unasked:
// the batch's Save asks, "Keep Editing" writes no file and keeps the batch as it is;
// "Save Anyway" writes it as typed. Through the palette's targets such a file fails on its
// own, unwritten, with its reason.
TEST_F(UnsavedChangesTest, BatchSaveAsksBeforeWritingTextThatDoesNotParse)
{
    TestModel& m = makeFeatureModel();
    const QString folder = openedBatch(m);
    const QUrl a = QUrl::fromLocalFile(folder + "/a.svg");
    const QString typed = QStringLiteral("<<oops ") + QString::fromUtf8(kRedFlag);
    m.ingest(typed, QStringLiteral("a.svg"));
    settle();
    ASSERT_TRUE(m.isDirty());

    // The batch's own question is answered with Save; the second question, about text that does
    // not parse, is still at its default answer, which is to keep editing.
    prompts->unsavedAnswer = Choice::save;
    m.closeBatch();
    EXPECT_TRUE(m.batchMode()) << "kept editing: the batch stays";
    EXPECT_EQ(bytesOf(a), kRedFlag);
    EXPECT_EQ(m.loadedSVG(), typed);
    EXPECT_TRUE(m.isDirty());
    ASSERT_EQ(prompts->unparsableAsked.size(), 1);
    EXPECT_TRUE(prompts->unparsableAsked.front().startsWith(QStringLiteral("a.svg|SVG parse failed: [1:")))
        << prompts->unparsableAsked.front().toStdString();

    prompts->saveUnparsableAnswer = true;
    // The same text is now written as typed, byte for byte. No colour is mapped yet, so Save needs
    // no parsed document to produce the bytes.
    EXPECT_TRUE(m.saveBatch());
    EXPECT_EQ(bytesOf(a), typed.toUtf8());

    // With a target, the text cannot carry it: the file fails with its reason, unwritten.
    m.ingest(typed + QStringLiteral("<!-- more -->"), QStringLiteral("a.svg"));
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    settle();
    prompts->unparsableAsked.clear();
    // Applying a target means rewriting the parsed SVG, which this text does not allow. No
    // question is put, as answering it could not help, and the file keeps the bytes of the save
    // before.
    EXPECT_FALSE(m.saveBatch());
    EXPECT_EQ(bytesOf(a), typed.toUtf8());
    EXPECT_TRUE(prompts->unparsableAsked.isEmpty());
    ASSERT_FALSE(m.batchExportReport().empty());
    EXPECT_TRUE(m.batchExportReport()[0].errorText.value_or(QString()).startsWith(QStringLiteral("SVG parse failed: [1:")));
}

// What Save writes is decided by each file's new bytes against the disk: after Reset All the
// files an earlier Save recoloured are written back, and the question's flags play no part.
TEST_F(UnsavedChangesTest, SaveAfterResetAllWritesBackWhatAnEarlierSaveChanged)
{
    TestModel& m = makeFeatureModel();
    const QString folder = openedBatch(m);
    const QUrl a = QUrl::fromLocalFile(folder + "/a.svg"), b = QUrl::fromLocalFile(folder + "/b.svg"),
               c = QUrl::fromLocalFile(folder + "/c.svg");
    // From here a.svg differs from its first state in two ways, colour and comment, and b.svg in
    // colour alone. The last checks tell the two apart: Reset All takes back the colours but not
    // the typed comment.
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    const QByteArray edited = kRedFlag + QByteArray("<!-- edited -->");
    m.ingest(QString::fromUtf8(edited), QStringLiteral("a.svg"));
    prompts->unsavedAnswer = Choice::save;
    m.selectBatchFile(c.toLocalFile()); // Save on the switch: written, the batch stays open
    settle();
    ASSERT_TRUE(m.batchMode());
    ASSERT_TRUE(bytesOf(a).contains("#00aa00"));
    ASSERT_TRUE(bytesOf(b).contains("#00aa00"));

    m.resetAll();
    settle();
    // No decision is left and yet the batch is dirty: a.svg and b.svg are green on disk while the
    // window shows red again.
    ASSERT_TRUE(m.isDirty());
    m.closeBatch();
    settle();
    EXPECT_FALSE(m.batchMode());
    EXPECT_EQ(m.toast(), QStringLiteral("Saved 2 files \u00b7 1 unchanged"));
    EXPECT_EQ(bytesOf(a), edited) << "the colours the earlier Save wrote are written back";
    EXPECT_EQ(bytesOf(b), kRedDot);
    EXPECT_EQ(bytesOf(c), kGrey);
}

// A file that another program changed since the batch read it is not overwritten: the save
// names it and keeps the batch open; the files it may write are written.
TEST_F(UnsavedChangesTest, BatchSaveLeavesAFileChangedOnDiskByAnotherProgram)
{
    TestModel& m = makeFeatureModel();
    const QString folder = openedBatch(m);
    const QUrl a = QUrl::fromLocalFile(folder + "/a.svg"), b = QUrl::fromLocalFile(folder + "/b.svg");
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    const QByteArray theirs = kRedDot + QByteArray("<!-- theirs -->");
    // Written past the model, after the batch has read the folder. The new text still holds the
    // red, so without the comparison with the disk the save would have recoloured it and lost the
    // added comment.
    writeFile(QStringLiteral("set/b.svg"), theirs);
    prompts->unsavedAnswer = Choice::save;
    m.closeBatch();
    settle();
    EXPECT_TRUE(m.batchMode()) << "the batch stays open with its decisions";
    EXPECT_TRUE(bytesOf(a).contains("#00aa00"));
    EXPECT_EQ(bytesOf(b), theirs);
    const QString toast = m.toast().value_or(QString());
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Saved 1 file \u00b7 1 unchanged \u00b7 1 failed (b.svg: changed on disk")))
        << toast.toStdString();
}

// The save runs off the GUI thread like a folder run: the progress sheet shows while the
// window keeps turning, and Cancel stops it before its next file; every file is then whole,
// old or new, and the report says which were written.
TEST_F(UnsavedChangesTest, BatchSaveShowsProgressAndCancelLeavesEachFileOldOrNew)
{
    TestModel& m = makeFeatureModel();
    const QString folder = qpath(dir.path()) + QStringLiteral("/many");
    ASSERT_TRUE(QDir().mkpath(folder));
    constexpr int kFiles = 40;
    QString path;
    // Three thousand subpaths make each file slow enough to save that the cancel arrives before
    // the last one. The remainders by 97 and 89 repeat as a pair only after 97 * 89 = 8633 steps,
    // so no start point occurs twice.
    for (int k = 0; k < 3000; ++k)
        path += QStringLiteral("M%1 %2h3v3z").arg(k % 97).arg(k % 89);
    std::vector<QByteArray> before;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray bytes = (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path fill="#DD2E44" d=")" +
                                  path + QStringLiteral("\"/><!-- %1 --></svg>").arg(i))
                                     .toUtf8();
        // Two digits with a leading zero, icon00 to icon39, keep the order by name equal to the
        // order of the index; the checks below match before[i] with batchSession()[i].
        writeFile(QStringLiteral("many/icon%1.svg").arg(i, 2, 10, QLatin1Char('0')), bytes);
        before.push_back(bytes);
    }
    m.ingestBatchFolder(QUrl::fromLocalFile(folder));
    settle();
    ASSERT_EQ(m.batchSession().size(), std::size_t(kFiles));
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));

    std::vector<bool> sheet;
    std::vector<std::int64_t> completed;
    // Collects each change of the sheet, so the later comparison also catches a sheet that
    // flickers or stays open.
    QObject::connect(&m, &AppModel::showProgressSheetChanged, [&] { sheet.push_back(m.showProgressSheet()); });
    QObject::connect(&m, &AppModel::exportProgressChanged, [&] {
        if (!m.exportProgress())
            return;
        EXPECT_EQ(m.exportProgress()->total, kFiles);
        completed.push_back(m.exportProgress()->completed);
        // Asks to stop once three files are done. The save may finish more before it notices, so
        // the checks below count what was written and do not expect exactly 3.
        if (m.exportProgress()->completed >= 3)
            m.cancelExport(); // the sheet's Cancel
    });
    prompts->unsavedAnswer = Choice::save;
    m.closeBatch();
    settle();

    EXPECT_EQ(sheet, (std::vector<bool>{true, false})) << "the progress sheet shows while the files are saved";
    ASSERT_GE(completed.size(), 2u) << "progress reached the window while the save ran";
    EXPECT_TRUE(m.batchMode()) << "a cancelled save keeps the batch open";
    EXPECT_TRUE(m.isDirty());
    int written = 0;
    ASSERT_EQ(m.batchExportReport().size(), std::size_t(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        const BatchFile& file = m.batchSession()[std::size_t(i)];
        const QByteArray now = bytesOf(file.url);
        // New means the green is there and the old red gone. A file with neither colour, such as
        // an empty one, counts as neither old nor new and fails as torn.
        const bool isNew = now.contains("#00aa00") && !now.contains("#DD2E44");
        EXPECT_TRUE(now == before[std::size_t(i)] || isNew) << file.url.fileName().toStdString() << " is torn";
        written += isNew;
        // Compares two yes-or-no answers: the report says ok exactly for the files whose bytes are
        // new, so a written file cannot pass as skipped, nor the reverse.
        EXPECT_EQ(m.batchExportReport()[std::size_t(i)].outcome == BatchFileStatus::Outcome::ok, isNew)
            << file.url.fileName().toStdString();
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kFiles) << "Cancel stopped the save";
    // Built from the count taken from the disk, since how far the save came differs from run to
    // run.
    EXPECT_EQ(m.toast(), QStringLiteral("Save cancelled \u00b7 %1 of %2 files written").arg(written).arg(kFiles));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), kFiles) << "no temporary file is left";
}

// A save that keeps the batch open (a file refused, or Cancel part way) still wrote files:
// they are the batch's record of the disk from then on. Dropping the decisions (Reset All,
// or Discard when switching files) then leaves the window showing colours those files no
// longer hold, so the batch stays edited, Close Batch asks, and its Save writes the first
// colours back.
TEST_F(UnsavedChangesTest, WhatAPartialSaveWroteStaysASavedStateWhenTheDecisionsGo)
{
    // Why the save fell short: a file it would not overwrite, or Cancel. The second enum is how
    // the decisions are dropped afterwards.
    enum class Ending { refused, cancelled };
    enum class Drop { resetAll, discardOnSwitch };
    for (const auto& [ending, drop] : {std::pair{Ending::refused, Drop::resetAll}, std::pair{Ending::cancelled, Drop::resetAll},
                                       std::pair{Ending::refused, Drop::discardOnSwitch}}) {
        SCOPED_TRACE(ending == Ending::refused ? "a file changed on disk is refused" : "cancelled part way");
        SCOPED_TRACE(drop == Drop::resetAll ? "Reset All" : "Discard on switching files");
        model.reset();
        TestModel& m = makeFeatureModel();
        const QString folder = qpath(dir.path()) + (ending == Ending::refused ? QStringLiteral("/three") : QStringLiteral("/many"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Three small files, or forty whose saving takes long enough to be cancelled midway.
        const int count = ending == Ending::refused ? 3 : 40;
        QString path = QStringLiteral("M0 0h8v4z");
        if (ending == Ending::cancelled)
            for (int k = 0; k < 3000; ++k)
                path += QStringLiteral("M%1 %2h3v3z").arg(k % 97).arg(k % 89);
        std::vector<QByteArray> before;
        for (int i = 0; i < count; ++i) {
            before.push_back((R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><path fill="#DD2E44" d=")" +
                              path + QStringLiteral("\"/><!-- %1 --></svg>").arg(i))
                                 .toUtf8());
            writeFile(QFileInfo(folder).fileName() + QStringLiteral("/icon%1.svg").arg(i, 2, 10, QLatin1Char('0')),
                      before.back());
        }
        m.ingestBatchFolder(QUrl::fromLocalFile(folder));
        settle();
        ASSERT_EQ(m.batchSession().size(), std::size_t(count));
        m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));

        const QByteArray theirs = before[1] + QByteArray("<!-- theirs -->");
        // Changed after the batch was read, so the save must refuse icon01 and write the two
        // others: 2 of 3.
        if (ending == Ending::refused)
            writeFile(QStringLiteral("three/icon01.svg"), theirs);
        QMetaObject::Connection cancelling;
        if (ending == Ending::cancelled)
            cancelling = QObject::connect(&m, &AppModel::exportProgressChanged, [&] {
                if (m.exportProgress() && m.exportProgress()->completed >= 3)
                    m.cancelExport();
            });
        prompts->unsavedAnswer = Choice::save;
        m.closeBatch();
        settle();
        // The second Close Batch below has to run to its end, so the cancelling slot must be gone
        // by then. In the refused rounds nothing was connected, and disconnecting an empty
        // Connection does nothing.
        QObject::disconnect(cancelling);
        ASSERT_TRUE(m.batchMode()) << "the save kept the batch open";
        std::vector<bool> recoloured;
        for (int i = 0; i < count; ++i)
            recoloured.push_back(bytesOf(m.batchSession()[std::size_t(i)].url).contains("#00aa00"));
        const auto written = std::count(recoloured.begin(), recoloured.end(), true);
        // The test is about a save that wrote some files but not all; these two lines make sure it
        // has one.
        ASSERT_GT(written, 0);
        ASSERT_LT(written, count);
        EXPECT_TRUE(m.isDirty()) << "files were left unsaved";

        if (drop == Drop::resetAll) {
            m.resetAll();
        } else {
            // The edit gives the switch something to ask about, and Discard then drops the mapping
            // along with it. The answer goes back to Save for the Close Batch below.
            m.ingest(QString::fromUtf8(before[0]) + QStringLiteral("<!-- edited -->"), QStringLiteral("icon00.svg"));
            prompts->unsavedAnswer = Choice::discard;
            m.selectBatchFile(m.batchSession()[2].id);
            prompts->unsavedAnswer = Choice::save;
        }
        settle();
        EXPECT_EQ(m.mappedCount(), 0);
        EXPECT_TRUE(m.isDirty()) << "the window shows colours " << written << " files on disk no longer hold";

        prompts->unsavedAsked.clear();
        m.closeBatch();
        settle();
        EXPECT_EQ(prompts->unsavedAsked, QStringList{QFileInfo(folder).fileName()}) << "Close Batch asks";
        for (int i = 0; i < count; ++i) {
            // The outside change in icon01 must survive both saves. Every other file ends with its
            // first bytes, whether the partial save had recoloured it or had not reached it.
            const QByteArray expected = ending == Ending::refused && i == 1 ? theirs : before[std::size_t(i)];
            EXPECT_EQ(bytesOf(QUrl::fromLocalFile(folder + QStringLiteral("/icon%1.svg").arg(i, 2, 10, QLatin1Char('0'))))
                          .toStdString(),
                      expected.toStdString())
                << "icon" << i << (recoloured[std::size_t(i)] ? ": the first colours are written back" : "");
        }
        // The refused file is refused again and keeps the batch open, with nothing of the
        // user's left unsaved.
        EXPECT_EQ(m.batchMode(), ending == Ending::refused);
        EXPECT_FALSE(m.isDirty());
    }
}

TEST_F(UnsavedChangesTest, OneQuestionAtATimeAndItsAnswerActsOnTheDocumentAsked)
{
    enum class Request { openFile, openFolder, paste, closeBatch, quit };
    for (const Request request : {Request::openFile, Request::openFolder, Request::paste, Request::closeBatch,
                                  Request::quit}) {
        SCOPED_TRACE(static_cast<int>(request));
        model.reset();
        TestModel& m = opened(QStringLiteral("first.svg"), kBlackPink);
        m.setTarget(QStringLiteral("#000000"), QStringLiteral("#ff00ff"));
        const QUrl untouched = writeFile(QStringLiteral("ai-palette.svg"), kBlackOnly);
        const QString folder = qpath(dir.path()) + QStringLiteral("/blacks");
        QDir().mkpath(folder);
        writeFile(QStringLiteral("blacks/x.svg"), kBlackOnly);
        prompts->unsavedAsked.clear();
        m.setToast(std::nullopt);
        bool inner = false; // what a paste or quit asked meanwhile was told
        // A request that arrives while the question is open (a hand-off, Open Recent, a drop).
        prompts->whileAsking = [&] {
            // Keeps a failing run finite: if a second question did open, it would call this again,
            // and each one would raise the next.
            if (prompts->unsavedAsked.size() > 1)
                return;
            switch (request) {
            case Request::openFile:
                m.load(untouched);
                break;
            case Request::openFolder:
                m.ingestBatchFolder(QUrl::fromLocalFile(folder));
                break;
            case Request::paste:
                inner = m.confirmReplacingDocument();
                break;
            case Request::closeBatch:
                m.closeBatch();
                break;
            case Request::quit:
                inner = m.confirmClosingDocument();
                break;
            }
        };
        // The outer request is cancelled, so first.svg has to stay; any change of document seen
        // below must come from the inner request.
        prompts->unsavedAnswer = Choice::cancel;
        m.load(writeFile(QStringLiteral("next.svg"), kGrey));
        settle();
        // The callback holds references to variables of this round, so it is taken out before they
        // go.
        prompts->whileAsking = nullptr;
        EXPECT_EQ(prompts->unsavedAsked.size(), 1) << "a second question was stacked on the first";
        EXPECT_FALSE(inner);
        // Only the ending, common to the five requests, is compared. The toast was cleared before
        // the load, so the text comes from this round.
        EXPECT_TRUE(m.toast().value_or(QString()).endsWith(
            QStringLiteral("answer the open question about unsaved changes first")))
            << m.toast().value_or(QString()).toStdString();
        EXPECT_EQ(QFileInfo(m.sourceURL()->toLocalFile()).fileName(), QStringLiteral("first.svg"));
        EXPECT_FALSE(m.batchMode());
        EXPECT_TRUE(m.isDirty());
        EXPECT_EQ(m.mappedCount(), 1) << "the question was cancelled: the work stays";
        EXPECT_EQ(bytesOf(untouched), kBlackOnly);
        EXPECT_FALSE(m.isAskingAboutChanges());
    }
}

TEST_F(UnsavedChangesTest, ANewDocumentStartsWithoutTheLastSearch)
{
    TestModel& m = opened(QStringLiteral("first.svg"), kBlackPink);
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const QString folder = qpath(dir.path()) + QStringLiteral("/greys");
    QDir().mkpath(folder);
    writeFile(QStringLiteral("greys/g.svg"), kGrey);
    // These run in order on one model: "close batch" needs the batch that the entry before it
    // opened.
    const Case cases[] = {
        {"open", [&] { m.load(writeFile(QStringLiteral("grey.svg"), kGrey)); }},
        {"paste", [&] { if (m.confirmReplacingDocument()) m.ingest(QString::fromUtf8(kBlackOnly), QStringLiteral("Pasted SVG")); }},
        {"batch", [&] { m.ingestBatchFolder(QUrl::fromLocalFile(folder)); }},
        {"close batch", [&] { m.closeBatch(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clean, so that no opener asks and the paste is allowed at once.
        m.markCleanAndClearRecovery();
        // Matches #ff88aa and neither #888888 nor #000000, so a search that survived would hide
        // the grey document's row and make the two sizes differ.
        m.setSearch(QStringLiteral("ff88"));
        c.open();
        settle();
        EXPECT_EQ(m.search(), QString());
        EXPECT_EQ(m.visibleEntries().size(), m.entries().size());
    }
    // A request that is declined keeps the search with the document it belongs to.
    m.load(writeFile(QStringLiteral("again.svg"), kBlackPink));
    settle();
    m.setSearch(QStringLiteral("ff88"));
    m.setTarget(QStringLiteral("#000000"), QStringLiteral("#123456"));
    prompts->unsavedAnswer = Choice::cancel;
    // Dirty because of the new target, so this load asks; Cancel keeps the document, and the
    // search has to stay with it.
    m.load(writeFile(QStringLiteral("grey.svg"), kGrey));
    EXPECT_EQ(m.search(), QStringLiteral("ff88"));
}

} // namespace
} // namespace norv
