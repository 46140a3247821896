// Opening, pasting and saving with fake panels, clipboard and prompts: what each command
// leaves behind, and the faults they must not commit (writing a pasted document into the
// file opened before, saving unmapped text as if mapped, opening remote clipboard URLs).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "prolog_cases.h"
#include "ui/main/sample_icon.h"
#include "fake_raster_canvas.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// The two sample documents differ in colour, shape and view box, so a test can tell at once which
// one is loaded. Each holds a single colour, which is why mapped tests can use entries()[0].
const QString kRed = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect fill="#ff0000" width="24" height="24"/></svg>)");
const QString kBlue = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle fill="#0000ff" r="8"/></svg>)");

// Runs the real commands against fake panels, clipboard and prompts from the base fixture. The
// model and commands are built before each test; a test that loops over cases may call
// makeModelAndCommands() again for a fresh pair.
class DocumentCommandsTest : public UIFixture {
protected:
    void SetUp() override { makeModelAndCommands(); }

    // Opens a file as the user would, leaving a clean document.
    QUrl openFile(const QString& name, const QString& text)
    {
        // The file is opened through the commands and not set on the model. Over unsaved changes
        // this therefore asks first, and the prompt's prepared answer decides whether the file
        // opens.
        const QUrl url = writeFile(name, text);
        commands->openExternal({url});
        settle();
        return url;
    }

    // Hidden files are included so that a temporary file left behind by a save would show up. The
    // names come back sorted.
    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

// ---- Opening -------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, OpenExternalOpensOnlyTheFirstURL)
{
    const QUrl first = writeFile(QStringLiteral("first.svg"), kRed);
    const QUrl second = writeFile(QStringLiteral("second.svg"), kBlue);
    commands->openExternal({first, second});
    settle();
    EXPECT_EQ(model->sourceURL(), first);
    EXPECT_EQ(model->loadedSVG(), kRed);
    EXPECT_FALSE(model->isDirty());
    // An empty list is valid input and leaves the open document alone.
    commands->openExternal({});
    EXPECT_EQ(model->sourceURL(), first);
}

TEST_F(DocumentCommandsTest, OpenExternalOfAMissingFileReportsTheReadFailure)
{
    commands->openExternal({QUrl::fromLocalFile(qpath(dir.path() / "missing.svg"))});
    // Only the start is compared, because the reason after it comes from the system.
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Read failed: "))) << model->status().toStdString();
    EXPECT_FALSE(model->loadedSVG());
}

TEST_F(DocumentCommandsTest, OpenExternalHandsFoldersToTheFolderOpener)
{
    QList<QUrl> folders;
    // Replaces the folder opener with a recorder, so the test sees the hand-over without a batch
    // being opened.
    commands->openFolder = [&](const QUrl& url) { folders << url; };
    const QUrl folder = QUrl::fromLocalFile(qpath(dir.path()));
    // The folder comes first and decides what happens; the file behind it is ignored, as the
    // missing document below shows.
    commands->openExternal({folder, writeFile(QStringLiteral("a.svg"), kRed)});
    EXPECT_EQ(folders, QList<QUrl>{folder});
    EXPECT_FALSE(model->loadedSVG());
}

TEST_F(DocumentCommandsTest, AFolderFromOutsideOrThePanelOpensAsABatch)
{
    // Dropping a folder and choosing it in the panel must end in the same state, so both run
    // through the same checks.
    for (const bool viaPanel : {false, true}) {
        SCOPED_TRACE(viaPanel ? "open panel" : "drop");
        // A new model for each way, so the second round does not start inside the batch of the
        // first.
        makeModelAndCommands();
        const QString folder = qpath(dir.path()) + (viaPanel ? "/panel" : "/drop");
        ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
        // This file lies in a subfolder. A count of 2 below is reached only if the folder is
        // searched through its subfolders.
        const QUrl red = writeFile(QStringLiteral("%1/sub/red.svg").arg(viaPanel ? "panel" : "drop"), kRed);
        writeFile(QStringLiteral("%1/blue.svg").arg(viaPanel ? "panel" : "drop"), kBlue);
        if (viaPanel) {
            panels.openAnswers.push_back(QUrl::fromLocalFile(folder));
            commands->openPanel();
        } else {
            // The red file is also passed on its own, yet the batch still counts 2 files and not
            // 3.
            commands->openExternal({QUrl::fromLocalFile(folder), red});
        }
        settle();
        EXPECT_TRUE(model->batchMode());
        EXPECT_EQ(model->batchSession().size(), 2u);
        // The file directly in the folder is shown first, although the one in the subfolder was
        // written earlier.
        EXPECT_EQ(model->loadedSVG(), kBlue);
        EXPECT_EQ(model->status(), QString::fromUtf8("Batch \u00B7 2 files \u00B7 2 colors"));
    }
}

TEST_F(DocumentCommandsTest, AFolderOverUnsavedChangesAsksFirst)
{
    openFile(QStringLiteral("logo.svg"), kRed);
    model->setDirty(true);
    ASSERT_TRUE(QDir().mkpath(qpath(dir.path()) + "/set"));
    writeFile(QStringLiteral("set/blue.svg"), kBlue);
    const QUrl folder = QUrl::fromLocalFile(qpath(dir.path()) + "/set");
    // With cancel, the batch must not open and the document must keep both its text and its
    // unsaved state.
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::cancel;
    commands->openExternal({folder});
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("save changes to logo.svg")});
    EXPECT_FALSE(model->batchMode());
    EXPECT_EQ(model->loadedSVG(), kRed);
    EXPECT_TRUE(model->isDirty());
    // The same request again, now answered with discard, goes through and replaces the document.
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
    commands->openExternal({folder});
    EXPECT_TRUE(model->batchMode());
    EXPECT_EQ(model->loadedSVG(), kBlue);
}

TEST_F(DocumentCommandsTest, OpenPanelLoadsTheChosenFileAndCancelDoesNothing)
{
    // No answer is queued in the fake panel, which counts as the user cancelling: the panel was
    // asked, but nothing is loaded.
    commands->openPanel();
    EXPECT_EQ(panels.asked, QStringList{QStringLiteral("open svg")});
    EXPECT_FALSE(model->loadedSVG());
    const QUrl url = writeFile(QStringLiteral("chosen.svg"), kBlue);
    panels.openAnswers.push_back(url);
    commands->openPanel();
    settle();
    EXPECT_EQ(model->sourceURL(), url);
    EXPECT_EQ(model->loadedSVG(), kBlue);
}

// ---- Pasting -------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, PastedTextIsANewUntitledUnsavedDocument)
{
    openFile(QStringLiteral("logo.svg"), kRed);
    // Zoom and pan are moved away from their defaults so that the reset on paste can be seen.
    model->setZoom(4);
    model->setPan(QSizeF(10, 20));
    // The text around the SVG must survive: the document is the pasted text as a whole, not the
    // part cut out of it.
    const QString pasted = QStringLiteral("copied from the web: ") + kBlue + QStringLiteral(" (end)");
    clipboard.textValue = pasted;
    model->setToast(std::nullopt);
    commands->pasteFromClipboard();
    settle();
    EXPECT_EQ(model->loadedSVG(), pasted);
    // Not the file opened before: saving must ask where.
    EXPECT_FALSE(model->sourceURL());
    EXPECT_TRUE(model->isDirty());
    EXPECT_DOUBLE_EQ(model->zoom(), 1);
    EXPECT_EQ(model->pan(), QSizeF(0, 0));
    // Undo must not lead back across the paste into the file opened before.
    EXPECT_FALSE(model->undoManager().canUndo());
    EXPECT_FALSE(model->toast());
    // The one entry is logo.svg; a pasted document has no file and adds nothing to the list.
    EXPECT_EQ(model->recents().size(), 1u);
}

TEST_F(DocumentCommandsTest, PasteFallsBackToALocalFileURL)
{
    const QUrl url = writeFile(QStringLiteral("copied.svg"), kRed);
    struct Case {
        std::optional<QString> text;
        QList<QUrl> urls;
        bool opensFile;
    };
    // In each case the text is missing or not usable as SVG, so the URL list decides. With two
    // URLs, only the first is opened.
    const Case cases[] = {
        // A copied file: its URL and its name as text.
        {QStringLiteral("copied.svg"), {url}, true},
        // "<SVG" is not SVG text for the paste.
        {QStringLiteral("<SVG/>"), {url}, true},
        {std::nullopt, {url, QUrl::fromLocalFile(QStringLiteral("/elsewhere.svg"))}, true},
    };
    for (const auto& c : cases) {
        // Brings the model back to having no document. With the dirty flag off, the next paste
        // asks no question.
        model->setLoadedSVG(std::nullopt);
        model->setSourceURL(std::nullopt);
        model->setDirty(false);
        clipboard.textValue = c.text;
        clipboard.urlValues = c.urls;
        commands->pasteFromClipboard();
        settle();
        EXPECT_EQ(model->sourceURL(), url);
        EXPECT_EQ(model->loadedSVG(), kRed);
    }
}

TEST_F(DocumentCommandsTest, PasteWithoutSVGOrALocalFileSaysSo)
{
    struct Case {
        std::optional<QString> text;
        QList<QUrl> urls;
    };
    // Covers an empty clipboard, plain text, and a remote address given as a URL alone or as URL
    // and text together.
    const Case cases[] = {
        {std::nullopt, {}},
        {QStringLiteral("hello"), {}},
        // Only files on this machine are opened: nothing is fetched from the network.
        {std::nullopt, {QUrl(QStringLiteral("https://example.com/icon.svg"))}},
        {QStringLiteral("https://example.com/icon.svg"), {QUrl(QStringLiteral("https://example.com/icon.svg"))}},
    };
    for (const auto& c : cases) {
        model->setToast(std::nullopt);
        clipboard.textValue = c.text;
        clipboard.urlValues = c.urls;
        commands->pasteFromClipboard();
        EXPECT_EQ(model->toast(), QStringLiteral("Clipboard has no SVG content"));
        EXPECT_FALSE(model->loadedSVG());
        // The status line still shows its starting hint, so the failed paste is reported by the
        // toast alone.
        EXPECT_TRUE(model->status().startsWith(QStringLiteral("Drop an SVG")));
    }
}

TEST_F(DocumentCommandsTest, PasteOverUnsavedChangesAsksFirst)
{
    openFile(QStringLiteral("logo.svg"), kRed);
    model->setDirty(true);
    clipboard.textValue = kBlue;
    // Cancel comes first, since the document must still be there for the second attempt, which
    // discards it.
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::cancel;
    commands->pasteFromClipboard();
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("save changes to logo.svg")});
    EXPECT_EQ(model->loadedSVG(), kRed);
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
    commands->pasteFromClipboard();
    settle();
    EXPECT_EQ(model->loadedSVG(), kBlue);
}

// ---- Sample --------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, SampleIsTheBuiltInIconAsAnUntitledDocument)
{
    const QString sample = sampleIconSVG();
    // Pins the built-in text by size: 748 bytes as UTF-8, with 13 line breaks and none at the end,
    // so 14 lines. Editing the icon means changing these numbers.
    EXPECT_EQ(sample.toUtf8().size(), 748);
    EXPECT_EQ(sample.count(QLatin1Char('\n')), 13);
    EXPECT_FALSE(sample.endsWith(QLatin1Char('\n')));

    openFile(QStringLiteral("logo.svg"), kRed);
    model->setZoom(3);
    commands->loadSampleIcon();
    settle();
    EXPECT_EQ(model->loadedSVG(), sample);
    EXPECT_FALSE(model->sourceURL());
    // The sample has no file behind it and counts as unsaved, just like a pasted document.
    EXPECT_TRUE(model->isDirty());
    EXPECT_DOUBLE_EQ(model->zoom(), 1);
    EXPECT_EQ(model->toast(), QStringLiteral("Sample loaded \u2014 try recoloring in the palette, then Ctrl+Shift+E to export"));
    EXPECT_EQ(model->viewBox(), QRectF(0, 0, 96, 96));
    EXPECT_EQ(model->entries().size(), 6u); // two stops, sun, two hills, clouds
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, SaveWithoutADocumentDoesNothing)
{
    // Both return false early: no panel is opened and no message shown, as there is nothing to
    // write.
    EXPECT_FALSE(commands->save());
    EXPECT_FALSE(commands->saveAs());
    EXPECT_TRUE(panels.asked.isEmpty());
    EXPECT_FALSE(model->toast());
}

TEST_F(DocumentCommandsTest, SaveWritesTheSourceTextByteForByteWithoutTargets)
{
    // The declaration, the comment and the final line break are what a parse and rewrite could
    // lose. Without mapped colours the text must go out untouched.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!-- keep me -->\n") + kRed + QStringLiteral("\n");
    const QUrl url = openFile(QStringLiteral("logo.svg"), text);
    model->setDirty(true);
    // Changes the file behind the model's back. Save then has to write the text in memory over it,
    // which also proves that something was really written.
    writeFile(QStringLiteral("logo.svg"), QStringLiteral("changed on disk"));
    EXPECT_TRUE(commands->save());
    EXPECT_EQ(readFile(url), text);
    EXPECT_FALSE(model->isDirty());
    EXPECT_EQ(model->toast(), QStringLiteral("Saved logo.svg"));
    // A saved document has nothing left to recover, so the recovery file must be gone.
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    EXPECT_TRUE(panels.asked.isEmpty());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(filesIn(QFileInfo(url.toLocalFile()).absolutePath()), QStringList{QStringLiteral("logo.svg")});
}

TEST_F(DocumentCommandsTest, SaveWritesTheMappedDocumentAndKeepsTheSourceText)
{
    const QUrl url = openFile(QStringLiteral("logo.svg"), kRed);
    ASSERT_EQ(model->entries().size(), 1u);
    // Gives the only colour a target. Save now has to write a changed document instead of the
    // source text.
    model->setTarget(model->entries()[0].id, QStringLiteral("#00aa00"));
    settle();
    EXPECT_TRUE(commands->save());
    const QString written = readFile(url);
    EXPECT_TRUE(written.contains(QStringLiteral("#00aa00"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("#ff0000")));
    // The mapping goes into the file only. Source text and target stay in the model as they were,
    // so the palette still maps from #ff0000 after the save.
    EXPECT_EQ(model->loadedSVG(), kRed);
    EXPECT_EQ(model->entries()[0].target, QStringLiteral("#00aa00"));
}

// The recent files list pictures the file as it now is on disk.
TEST_F(DocumentCommandsTest, SavingDrawsTheRecentFilesThumbnailAgain)
{
    FakeRasterCanvas::Config thumbnails;
    AppModelEnvironment environment = fakeEnvironment();
    // Each canvas made for a thumbnail shares one config, whose loaded list then shows how often
    // and with which text a picture was drawn.
    environment.makeThumbnailCanvas = [&thumbnails](const QRect&) { return std::make_unique<FakeRasterCanvas>(thumbnails); };
    // The commands refer to the model, so they go first; the model can then be replaced by one
    // with the recording environment, and new commands are built on it.
    commands.reset();
    model = std::make_unique<TestModel>(std::move(environment));
    model->setPrompts(prompts);
    commands = std::make_unique<DocumentCommands>(*model, panels, clipboard,
                                                  [this](const std::optional<QUrl>& url) { model->setSourceURL(url); });
    const QUrl url = openFile(QStringLiteral("logo.svg"), kRed);
    // Waits for the picture made on opening. Without this the count after the save could not tell
    // a second drawing from a late first one.
    ASSERT_TRUE(waitUntil([&] { return thumbnails.loaded.size() == 1; }));
    model->setTarget(model->entries()[0].id, QStringLiteral("#00aa00"));
    settle();
    ASSERT_TRUE(commands->save());
    settle();
    ASSERT_TRUE(waitUntil([&] { return thumbnails.loaded.size() == 2; })) << "the saved file was not pictured again";
    // The new picture comes from the text on disk, which holds the mapped colour, and not from the
    // source text in the model.
    EXPECT_EQ(thumbnails.loaded.back(), readFile(url));
    ASSERT_EQ(model->recents().size(), 1u);
    EXPECT_EQ(model->recents().front().url, url);
}

TEST_F(DocumentCommandsTest, SaveRefusesWhenTheMappingsCannotBeApplied)
{
    // Text that does not parse but still shows its colour to the palette.
    const QString broken = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#ff0000"></svg>)");
    const QUrl url = openFile(QStringLiteral("broken.svg"), broken);
    // The palette must find a colour even in text that fails to parse, otherwise there would be no
    // entry to give a target.
    ASSERT_FALSE(model->entries().empty());
    model->setTarget(model->entries()[0].id, QStringLiteral("#00aa00"));
    settle();
    model->setDirty(true);
    // Applying a target needs a parsed document. Writing the text unmapped instead would look like
    // success, so the save is refused with no question asked.
    EXPECT_FALSE(commands->save());
    ASSERT_TRUE(model->toast());
    EXPECT_TRUE(model->toast()->startsWith(QStringLiteral("Save failed: SVG parse failed: ["))) << model->toast()->toStdString();
    // A refused save leaves both sides alone: the file keeps its content and the document stays
    // unsaved.
    EXPECT_EQ(readFile(url), broken);
    EXPECT_TRUE(model->isDirty());
    // Save As refuses the same way, before asking for a place.
    EXPECT_FALSE(commands->saveAs());
    EXPECT_TRUE(panels.asked.isEmpty());

    // Without targets the text would go to the file as it is: only when the user says so.
    model->resetAll();
    settle();
    model->setToast(std::nullopt);
    prompts->asked.clear();
    EXPECT_FALSE(commands->save());
    EXPECT_EQ(readFile(url), broken);
    EXPECT_TRUE(model->isDirty());
    // The first save asked this one question and was answered no, which is why it returned false
    // above.
    ASSERT_EQ(prompts->asked.size(), 1);
    EXPECT_TRUE(prompts->asked.front().startsWith(QStringLiteral("save unparsable broken.svg: SVG parse failed: [")))
        << prompts->asked.front().toStdString();
    prompts->saveUnparsableAnswer = true;
    EXPECT_TRUE(commands->save());
    EXPECT_EQ(model->toast(), QStringLiteral("Saved broken.svg"));
}

// Text typed into a document that no longer parses never replaces a file unasked: Save,
// Save As and the Save of the question before another document opens all ask, and
// "Keep Editing" (the answer given here) writes nothing and keeps the document as it is.
TEST_F(DocumentCommandsTest, TextThatDoesNotParseIsSavedOnlyWhenTheUserSaysSo)
{
    const QString good = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#ff0000"/></svg>)");
    // The stray "<<" makes the text fail on its first line, which is why the question below is
    // expected to contain "[1:".
    const QString typed = QStringLiteral("<<oops ") + good;
    struct Case {
        const char* what;
        std::function<bool()> save;
        bool asksForPlace;
    };
    const Case cases[] = {
        {"Save", [&] { return commands->save(); }, false},
        {"Save As", [&] { return commands->saveAs(); }, true},
        {"Save in the question before opening another document",
         [&] {
             // Here the save is reached through the question about unsaved changes. The lambda
             // returns true only if the other document opened, which a refused save must prevent.
             prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::save;
             model->load(QUrl::fromLocalFile(qpath(dir.path()) + QStringLiteral("/other.svg")));
             return model->sourceURL() && model->sourceURL()->fileName() == QStringLiteral("other.svg");
         },
         false},
    };
    writeFile(QStringLiteral("other.svg"), good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl url = openFile(QStringLiteral("icon.svg"), good);
        // Replaces the text as typing would: the source file stays icon.svg and the document
        // becomes unsaved.
        model->ingest(typed, QStringLiteral("icon.svg"));
        settle();
        // Reopening the file in later rounds can ask about the text left from the round before;
        // those questions must not be counted.
        prompts->asked.clear();
        panels.asked.clear();
        EXPECT_FALSE(c.save());
        EXPECT_EQ(readFile(url), good);
        EXPECT_EQ(model->loadedSVG(), typed);
        EXPECT_TRUE(model->isDirty());
        // Filtered because the third case also asks whether to save the changes. The question
        // about unparsable text must come exactly once in each case.
        EXPECT_EQ(prompts->asked.filter(QStringLiteral("save unparsable icon.svg: SVG parse failed: [1:")).size(), 1)
            << prompts->asked.join(u'\n').toStdString();
        EXPECT_TRUE(panels.asked.isEmpty()) << "no place is asked for text that is not to be written";
        // The document is still unsaved at the end of a round. With discard as the answer, the
        // next openFile() can replace it.
        prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
    }
    // Said so, the text is written as typed.
    const QUrl url = openFile(QStringLiteral("icon.svg"), good);
    model->ingest(typed, QStringLiteral("icon.svg"));
    settle();
    // Consent is given only now; with it, the same text that was refused three times is written
    // unchanged.
    prompts->saveUnparsableAnswer = true;
    EXPECT_TRUE(commands->save());
    EXPECT_EQ(readFile(url), typed);
    EXPECT_FALSE(model->isDirty());
}

// A declaration, doctype or style-sheet instruction in a comment, CDATA, an instruction or an
// attribute value is no part of the prolog: the saved file has it where the user wrote it
// (a commented-out style sheet never becomes a live one). A text that parses only with such
// a piece cut out of it is refused and left as it was.
TEST_F(DocumentCommandsTest, SaveKeepsPrologPiecesOutsideThePrologWhereTheyStand)
{
    int n = 0;
    // Opens the text as a file of its own with its one colour mapped to #00aa00.
    const auto openMapped = [&](const std::string& text) {
        // Each text gets a file name of its own through the counter, so no case reads or
        // overwrites the file of another.
        const QUrl url = openFile(QStringLiteral("piece%1.svg").arg(++n), QString::fromStdString(text));
        // Not fatal, because the lambda returns a value and gtest's ASSERT macros work only in
        // functions returning void. The check below it guards the access to the first entry.
        EXPECT_EQ(model->entries().size(), 1u);
        if (!model->entries().empty())
            model->setTarget(model->entries()[0].id, QStringLiteral("#00aa00"));
        settle();
        return url;
    };
    for (const auto& c : test::misplacedPrologCases()) {
        SCOPED_TRACE(c.label);
        const QUrl url = openMapped(c.text);
        ASSERT_TRUE(commands->save()) << model->toast().value_or(QString()).toStdString();
        // The expected text is the input with only its colour changed, so a piece that was moved,
        // dropped or doubled makes the comparison fail.
        EXPECT_EQ(readFile(url).toStdString(), test::recoloured(c.text, "#00aa00"));
    }
    for (const auto& c : test::refusedPrologCases()) {
        SCOPED_TRACE(c.label);
        const QUrl url = openMapped(c.text);
        EXPECT_FALSE(commands->save());
        EXPECT_TRUE(model->toast().value_or(QString()).startsWith(QStringLiteral("Save failed: SVG parse failed: [")))
            << model->toast().value_or(QString()).toStdString();
        EXPECT_EQ(readFile(url).toStdString(), c.text);
        // Drops the mapping that could not be saved before the next text is opened.
        model->resetAll();
    }
}

TEST_F(DocumentCommandsTest, SaveAfterAPasteGoesThroughSaveAsAndLeavesTheOldFileAlone)
{
    const QUrl logo = openFile(QStringLiteral("logo.svg"), kRed);
    clipboard.textValue = kBlue;
    commands->pasteFromClipboard();
    settle();
    // Cancelled: nothing written anywhere.
    EXPECT_FALSE(commands->save());
    // A pasted document has no name, so "untitled.svg" is proposed.
    EXPECT_EQ(panels.asked, QStringList{QStringLiteral("save untitled.svg")});
    EXPECT_EQ(readFile(logo), kRed);
    EXPECT_TRUE(model->isDirty());

    const QUrl chosen = QUrl::fromLocalFile(qpath(dir.path() / "pasted.svg"));
    panels.saveAnswers.push_back(chosen);
    EXPECT_TRUE(commands->save());
    EXPECT_EQ(readFile(chosen), kBlue);
    EXPECT_EQ(readFile(logo), kRed);
    // After the save the document belongs to the chosen file, so a later Save goes there without
    // asking.
    EXPECT_EQ(model->sourceURL(), chosen);
    EXPECT_EQ(model->toast(), QStringLiteral("Saved as pasted.svg"));
    EXPECT_FALSE(model->isDirty());
    ASSERT_FALSE(model->recents().empty());
    EXPECT_EQ(model->recents().front().url, chosen);
}

TEST_F(DocumentCommandsTest, SaveAsProposesTheDocumentsOwnName)
{
    openFile(QStringLiteral("logo.svg"), kRed);
    // Returns false because the panel is cancelled; the test is about the name that was proposed.
    EXPECT_FALSE(commands->saveAs());
    EXPECT_EQ(panels.asked, QStringList{QStringLiteral("save logo.svg")});
}

TEST_F(DocumentCommandsTest, AFailedWriteChangesNothingAndSaysWhy)
{
    const QUrl logo = openFile(QStringLiteral("logo.svg"), kRed);
    model->setDirty(true);
    // The parent folders do not exist and the save must not create them, so this write fails.
    const QUrl nowhere = QUrl::fromLocalFile(qpath(dir.path() / "no" / "such" / "folder" / "x.svg"));
    panels.saveAnswers.push_back(nowhere);
    EXPECT_FALSE(commands->saveAs());
    ASSERT_TRUE(model->toast());
    EXPECT_TRUE(model->toast()->startsWith(QStringLiteral("Save failed: "))) << model->toast()->toStdString();
    // The document moves to a new file only after a successful write. Here it still belongs to
    // logo.svg and is still unsaved.
    EXPECT_EQ(model->sourceURL(), logo);
    EXPECT_TRUE(model->isDirty());
    EXPECT_FALSE(QFileInfo::exists(nowhere.toLocalFile()));

    // The document's own file vanished with its folder: the save says so too.
    model->setSourceURL(nowhere);
    EXPECT_FALSE(commands->save());
    EXPECT_TRUE(model->toast()->startsWith(QStringLiteral("Save failed: ")));
    EXPECT_TRUE(model->isDirty());
}

TEST_F(DocumentCommandsTest, AnUnsavedDocumentAskedToSaveBeforeAnotherOpensIsSavedFirst)
{
    const QUrl logo = openFile(QStringLiteral("logo.svg"), kRed);
    // Setting a target is enough to make the document unsaved; the flag is not set by hand here.
    model->setTarget(model->entries()[0].id, QStringLiteral("#00aa00"));
    settle();
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::save;
    const QUrl other = writeFile(QStringLiteral("other.svg"), kBlue);
    commands->openExternal({other});
    settle();
    // Read after the other file opened: the mapped colour must have reached the old file before
    // its document was replaced.
    EXPECT_TRUE(readFile(logo).contains(QStringLiteral("#00aa00")));
    EXPECT_EQ(model->sourceURL(), other);
}

TEST_F(DocumentCommandsTest, SavingInABatchWritesTheShownFileNeverTheFolder)
{
    const QUrl a = writeFile(QStringLiteral("set/a.svg"), kRed);
    const QUrl b = writeFile(QStringLiteral("set/b.svg"), kBlue);
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(a.toLocalFile()).absolutePath());
    model->ingestBatchFolder(folder);
    settle();
    ASSERT_TRUE(model->batchMode());
    // A file of the batch is picked by its local path.
    model->selectBatchFile(b.toLocalFile());
    settle();
    // A comment added at the end changes the text without touching a colour, so it is easy to find
    // in the written file.
    const QString edited = kBlue + QStringLiteral("<!-- edited -->");
    model->ingest(edited, QStringLiteral("b.svg"));
    settle();
    ASSERT_TRUE(model->isDirty());

    ASSERT_TRUE(commands->save());
    EXPECT_EQ(model->toast(), QStringLiteral("Saved b.svg"));
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(readFile(b).contains(QStringLiteral("<!-- edited -->")));
    // The other file of the set was not on show and must keep its content.
    EXPECT_EQ(readFile(a), kRed);
    EXPECT_TRUE(QFileInfo(folder.toLocalFile()).isDir());
    // Showing the file again shows what was saved.
    model->selectBatchFile(a.toLocalFile());
    model->selectBatchFile(b.toLocalFile());
    EXPECT_EQ(model->loadedSVG(), edited);
}

TEST(WriteTextAtomically, ReplacesTheWholeFileAndLeavesNoTemporaryBehind)
{
    TempDir dir;
    const QString path = qpath(dir.path() / "out.svg");
    QString error;
    // The long text is written first: if the second write only overwrote the beginning, the rest
    // of the 5000 characters would still follow the short text.
    ASSERT_TRUE(writeTextAtomically(path, QString(5000, QLatin1Char('x')), error));
    ASSERT_TRUE(writeTextAtomically(path, QStringLiteral("short \u00fc"), error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The u with two dots must arrive as the two UTF-8 bytes c3 bc.
    EXPECT_EQ(file.readAll(), QByteArray("short \xc3\xbc"));
    EXPECT_EQ(QDir(qpath(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.svg")});
    // A missing folder is reported by the return value and by a filled error text; the folder is
    // not created.
    EXPECT_FALSE(writeTextAtomically(qpath(dir.path() / "missing" / "out.svg"), QStringLiteral("x"), error));
    EXPECT_FALSE(error.isEmpty());
}

// A full disk: the save names the system's reason, and the old file stays whole.
TEST(WriteTextAtomically, AFullDiskGivesTheSystemsReason)
{
    TempDir dir;
    // A file system of 16 KiB: the three letters of the first write fit, the 64 KiB of the second
    // cannot.
    const SmallDisk small(dir.path() / "small", 16 * 1024);
    // Mounting may not be possible where the tests run; the test is then skipped and not counted
    // as failed.
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString path = QString::fromStdString((small.path() / "doc.svg").string());
    QString error;
    EXPECT_TRUE(writeTextAtomically(path, QStringLiteral("old"), error)) << error.toStdString();
    EXPECT_FALSE(writeTextAtomically(path, QString(64 * 1024, QLatin1Char('x')), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("No space left on device"))) << error.toStdString();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed write must not have emptied or shortened the file that was there.
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

} // namespace

// ---- Batch sessions ------------------------------------------------------------------------

class BatchDocumentCommandsTest : public DocumentCommandsTest {
protected:
    // A batch of two files, the first (blue.svg) on show; the folder's path.
    QString openBatch()
    {
        const QString folder = qpath(dir.path()) + "/set";
        EXPECT_TRUE(QDir().mkpath(folder));
        writeFile(QStringLiteral("set/blue.svg"), kBlue);
        writeFile(QStringLiteral("set/red.svg"), kRed);
        // Opens the folder the way a drop does. Both files lie directly in it, and blue.svg is
        // shown first.
        commands->openExternal({QUrl::fromLocalFile(folder)});
        settle();
        // Not fatal, because this helper returns a value; the calling test goes on even if no
        // batch was opened.
        EXPECT_TRUE(model->batchMode());
        return folder;
    }
};

TEST_F(BatchDocumentCommandsTest, PastingOrOpeningAFileLeavesTheBatchForASingleDocument)
{
    for (const bool paste : {true, false}) {
        SCOPED_TRACE(paste ? "paste" : "open file");
        // Each way starts with a new model, so neither round sees the document or queued state of
        // the other.
        makeModelAndCommands();
        const QString folder = openBatch();
        const QUrl other = writeFile(QStringLiteral("other.svg"), kRed);
        if (paste) {
            clipboard.textValue = kRed;
            commands->pasteFromClipboard();
        } else {
            commands->openExternal({other});
        }
        settle();
        EXPECT_FALSE(model->batchMode()) << "the new document would be taken for a file of the set";
        EXPECT_TRUE(model->batchSession().empty());
        EXPECT_FALSE(model->selectedBatchFileID());
        EXPECT_EQ(model->loadedSVG(), kRed);
        // A pasted document has no file, while an opened one keeps its own; neither may inherit
        // the path of a batch file.
        EXPECT_EQ(model->sourceURL(), paste ? std::nullopt : std::optional<QUrl>(other));
        EXPECT_TRUE(prompts->asked.isEmpty()) << "an untouched batch has nothing to lose";

        // And the pasted document can be saved like any other.
        const QString target = qpath(dir.path()) + (paste ? "/pasted.svg" : "/opened.svg");
        panels.saveAnswers.push_back(QUrl::fromLocalFile(target));
        model->setDirty(true);
        // For the pasted text plain Save has to ask for a place; the opened file has one already,
        // so Save As is used to reach the panel.
        EXPECT_TRUE(paste ? commands->save() : commands->saveAs());
        EXPECT_TRUE(QFile::exists(target));
        // Saving after leaving the batch must add nothing to the folder of the set.
        EXPECT_EQ(filesIn(folder), (QStringList{"blue.svg", "red.svg"}));
    }
}

TEST_F(BatchDocumentCommandsTest, CloseBatchOverAnEditedFileAsksSaveDiscardOrCancel)
{
    using Choice = DocumentPrompts::UnsavedChoice;
    struct Case {
        Choice answer;
        bool closes;
        bool savedInPlace;
    };
    // Only cancel keeps the batch open, and only save changes the file on disk; discard closes it
    // and leaves the file as it was.
    for (const Case c : {Case{Choice::cancel, false, false}, Case{Choice::discard, true, false},
                         Case{Choice::save, true, true}}) {
        SCOPED_TRACE(int(c.answer));
        makeModelAndCommands();
        // Writes both files afresh, so an edit saved in one round does not reach the next.
        const QString folder = openBatch();
        const QString edited = kBlue + QStringLiteral("<!-- edited -->");
        // The edit makes the shown file unsaved, which is what brings up the question on closing.
        model->ingest(edited, QStringLiteral("blue.svg"));
        prompts->unsavedAnswer = c.answer;
        prompts->asked.clear();
        model->closeBatch();
        settle();
        EXPECT_EQ(prompts->asked.size(), 1);
        EXPECT_EQ(model->batchMode(), !c.closes);
        // A closed batch leaves no document open; a cancelled one still holds the edited text.
        EXPECT_EQ(model->loadedSVG(), c.closes ? std::nullopt : std::optional<QString>(edited));
        // Save writes the edited file of the set itself, never the folder, and asks for no name.
        EXPECT_TRUE(panels.asked.filter(QStringLiteral("save ")).isEmpty());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        QFile blue(folder + "/blue.svg");
        ASSERT_TRUE(blue.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(blue.readAll()), c.savedInPlace ? edited : kBlue);
        QFile red(folder + "/red.svg");
        ASSERT_TRUE(red.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(red.readAll()), kRed);
    }

    // An untouched batch closes without a question.
    makeModelAndCommands();
    openBatch();
    prompts->asked.clear();
    model->closeBatch();
    EXPECT_TRUE(prompts->asked.isEmpty());
    EXPECT_FALSE(model->batchMode());
}

TEST_F(DocumentCommandsTest, AFailedOpenShowsAToastNamingTheFileAlsoOverAnOpenDocument)
{
    const QUrl open = openFile(QStringLiteral("logo.svg"), kRed);
    QFile png(qpath(dir.path()) + "/photo.svg");
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // The name ends in .svg, so the content has to decide. The first byte, 89, cannot begin a
    // UTF-8 character, which makes the text invalid at once.
    png.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")); // a PNG's first bytes
    png.close();
    struct Case {
        QUrl url;
        QString toast;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(qpath(dir.path()) + "/gone.svg"),
         QString::fromUtf8("Open failed: \u201Cgone.svg\u201D: unreadable (No such file or directory)")},
        {QUrl::fromLocalFile(png.fileName()), QString::fromUtf8("Open failed: \u201Cphoto.svg\u201D: not UTF-8 text")},
    };
    for (const Case& c : cases) {
        // Cleared first, so each case must raise its own message.
        model->setToast(std::nullopt);
        // As a second launch hands its files over.
        commands->openExternal({c.url});
        EXPECT_EQ(model->toast(), c.toast);
        // A failed open must not touch the document already there: neither its file nor its text
        // changes.
        EXPECT_EQ(model->sourceURL(), open);
        EXPECT_EQ(model->loadedSVG(), kRed);
    }
}
