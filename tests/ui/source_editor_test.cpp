// The raw source editor: colour runs of the highlighter, completion lists, the drawer's
// debounced re-ingest and how its draft follows the document.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/source_editor/raw_editor_drawer.h"
#include "ui/source_editor/source_editor.h"
#include "ui/source_editor/svg_completion.h"
#include "ui/source_editor/svg_highlight_spans.h"
#include "ui/source_editor/svg_syntax_highlighter.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// Each run as "role:text", in order.
QStringList described(const QString& text, const std::vector<HighlightSpan>& spans)
{
    QStringList out;
    // Takes the text at each run's offsets, so a wrong start or length shows up as wrong
    // characters in the list.
    for (const HighlightSpan& span : spans)
        out << QString::fromLatin1(roleName(span.role)) + QLatin1Char(':') + text.mid(span.start, span.length);
    return out;
}

struct SpanCase {
    const char* name;
    QString text;
    // Expected runs in the form that described() gives, such as "tag:rect"; plain text between
    // runs does not appear.
    QStringList runs;
};

// A tag ends at the first '>', even inside quotes: in <path d="a>b"/> the value is cut off and d
// gets no colour. Comments win over tags they overlap: in <g a="<!--"> x --> the value keeps just
// its opening quote, and the rest up to --> is comment. A comment that is never closed counts as
// none.
TEST(HighlightSpans, ColourTagsAttributesValuesAndComments)
{
    const std::vector<SpanCase> cases = {
        {"empty text", QString(), {}},
        {"self-closing element with both quote styles", QStringLiteral(R"(<circle cx="1" r='2'/>)"),
         {"punct:<", "tag:circle", "attrName:cx", "attrValue:\"1\"", "attrName:r", "attrValue:'2'", "punct:/>"}},
        {"end tag", QStringLiteral("</g>"), {"punct:</", "tag:g", "punct:>"}},
        {"start tag without attributes", QStringLiteral("<svg>"), {"punct:<", "tag:svg", "punct:>"}},
        {"'>' inside a value ends the tag there", QStringLiteral(R"(<path d="a>b"/>)"),
         {"punct:<", "tag:path", "punct:>"}},
        {"comment holding an element", QStringLiteral(R"(a<!-- <rect x="1"/> -->b)"),
         {R"(comment:<!-- <rect x="1"/> -->)"}},
        {"unterminated comment keeps the tag colours", QStringLiteral(R"(<!-- <rect x="1"/>)"),
         {"punct:<", "tag:rect", "attrName:x", "attrValue:\"1\"", "punct:/>"}},
        {"names may not start with a digit or hyphen", QStringLiteral("<1a> <-b> text"), {}},
        {"tag across lines, spaces around '='", QStringLiteral("<rect\n  x = \"1\"\n/>"),
         {"punct:<", "tag:rect", "attrName:x", "attrValue:\"1\"", "punct:/>"}},
        {"namespaced names, unquoted values stay plain", QStringLiteral(R"(<use xlink:href="#a" w=3>)"),
         {"punct:<", "tag:use", "attrName:xlink:href", "attrValue:\"#a\"", "punct:>"}},
        {"declaration and processing instruction are no tags", QStringLiteral(R"(<?xml version="1.0"?><!DOCTYPE svg>)"),
         {}},
        {"comment cuts through a tag it overlaps", QStringLiteral(R"(<g a="<!--"> x --> <b>)"),
         {"punct:<", "tag:g", "attrName:a", "attrValue:\"", "comment:<!--\"> x -->", "punct:<", "tag:b", "punct:>"}},
        {"non-ASCII word characters belong to names", QStringLiteral(u"<f\u00e9e d\u00e9=\"1\">"),
         {"punct:<", QStringLiteral(u"tag:f\u00e9e"), QStringLiteral(u"attrName:d\u00e9"), "attrValue:\"1\"", "punct:>"}},
    };
    for (const SpanCase& c : cases) {
        const auto spans = highlightSpans(c.text);
        EXPECT_EQ(described(c.text, spans), c.runs) << c.name;
        // Runs may touch but not overlap, and they come in text order. Starting at 1 also skips
        // lists with fewer than two runs.
        for (std::size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].end(), spans[i].start) << c.name << ": runs overlap";
    }
}

struct ShiftCase {
    const char* name;
    // The edit takes `removed` characters away at `position` and puts `added` characters in their
    // place.
    qsizetype position, removed, added;
    std::vector<HighlightSpan> expected;
};

// Deleting 6 characters at 3 removes offsets 3 to 8. The tag 1+4 keeps two characters, the name at
// 6 disappears, the value 8+3 loses its first character and moves to 9 - 6 = 3, and the last run
// moves from 11 to 5. Text typed inside a run widens it; at its start it shifts the run, and at
// its end it leaves the run alone.
TEST(HighlightSpans, RunsFollowAnEdit)
{
    using R = HighlightRole;
    // "<rect x="1"/>": punct 0+1, tag 1+4, attrName 6+1, attrValue 8+3, punct 11+2.
    const std::vector<HighlightSpan> start = {{0, 1, R::punct}, {1, 4, R::tag}, {6, 1, R::attrName},
                                              {8, 3, R::attrValue}, {11, 2, R::punct}};
    const std::vector<ShiftCase> cases = {
        {"typing inside a name widens it", 3, 0, 2,
         {{0, 1, R::punct}, {1, 6, R::tag}, {8, 1, R::attrName}, {10, 3, R::attrValue}, {13, 2, R::punct}}},
        {"typing at the end of a run leaves it", 5, 0, 1,
         {{0, 1, R::punct}, {1, 4, R::tag}, {7, 1, R::attrName}, {9, 3, R::attrValue}, {12, 2, R::punct}}},
        {"typing at the start of a run shifts it", 1, 0, 1,
         {{0, 1, R::punct}, {2, 4, R::tag}, {7, 1, R::attrName}, {9, 3, R::attrValue}, {12, 2, R::punct}}},
        {"deleting across runs keeps what is outside", 3, 6, 0,
         {{0, 1, R::punct}, {1, 2, R::tag}, {3, 2, R::attrValue}, {5, 2, R::punct}}},
        {"replacing a whole run drops it", 6, 1, 0,
         {{0, 1, R::punct}, {1, 4, R::tag}, {7, 3, R::attrValue}, {10, 2, R::punct}}},
        {"an edit after every run changes nothing", 40, 2, 3, start},
    };
    for (const ShiftCase& c : cases) {
        // A copy for each case, because shiftSpans() changes the list in place.
        auto spans = start;
        shiftSpans(spans, c.position, c.removed, c.added);
        EXPECT_EQ(spans, c.expected) << c.name;
    }
}

TEST(HighlightSpans, AScanStoppedEarlyEndsAtOnce)
{
    std::stop_source source;
    source.request_stop();
    // Each repeat gives five runs, so a full scan would return 5000; stopping is requested before
    // the scan starts, and the result must stay below that.
    const QString text = QStringLiteral(R"(<rect x="1"/>)").repeated(1000);
    EXPECT_LT(highlightSpans(text, source.get_token()).size(), 5000u);
}

struct CompletionCase {
    const char* name;
    QString text; // "|" marks where the partial word starts
    // Which of the four lists should come back: elements, the attributes of rect, the shared
    // attributes, or the list passed in by the caller.
    enum { elements, attrsOfRect, commonAttrs, proposed } expected;
};

// Inside a quoted value the caller's proposals are returned; after a tag name and a space come
// attributes; anywhere else the elements are listed, even between tags or in empty text.
TEST(Completion, ListsFollowWhereTheWordStands)
{
    const QStringList proposed = {QStringLiteral("mine")};
    const std::vector<CompletionCase> cases = {
        {"right after '<'", QStringLiteral("<svg><|"), CompletionCase::elements},
        {"typing an element name", QStringLiteral("<svg><|re"), CompletionCase::elements},
        {"after a start tag's name and a space", QStringLiteral("<svg><rect |"), CompletionCase::attrsOfRect},
        {"after another attribute", QStringLiteral(R"(<rect x="1" |)"), CompletionCase::attrsOfRect},
        {"right after '</'", QStringLiteral("<g></|"), CompletionCase::elements},
        {"inside a quoted value", QStringLiteral(R"(<rect fill="|)"), CompletionCase::proposed},
        {"inside a single-quoted value", QStringLiteral("<rect fill='a |"), CompletionCase::proposed},
        {"between two tags", QStringLiteral("<svg> |"), CompletionCase::elements},
        {"no tag at all", QStringLiteral("|"), CompletionCase::elements},
        {"element the schema does not know", QStringLiteral("<svg:rect |"), CompletionCase::commonAttrs},
    };
    // Empty text counts as outside a tag, so this call gives the full element list that the cases
    // below compare with.
    const QStringList elements = completionsAt(u"", 0, {});
    ASSERT_EQ(elements.size(), 33);
    EXPECT_EQ(elements.first(), QStringLiteral("circle"));
    // In this order they make up the whole list for an unknown element and the tail of the list
    // for a known one.
    const QStringList common = {"id", "class", "style", "fill", "stroke", "stroke-width", "stroke-linecap",
                                "stroke-linejoin", "stroke-dasharray", "stroke-miterlimit", "opacity",
                                "fill-opacity", "stroke-opacity", "transform", "clip-path", "mask", "filter",
                                "visibility", "display"};
    for (const CompletionCase& c : cases) {
        QString text = c.text;
        // The marker is taken out before the call: "<svg><|re" becomes "<svg><re" with position 6,
        // the start of the partial word and not its end.
        const qsizetype at = text.indexOf(u'|');
        text.remove(at, 1);
        const QStringList list = completionsAt(text, at, proposed);
        switch (c.expected) {
        case CompletionCase::elements: EXPECT_EQ(list, elements) << c.name; break;
        case CompletionCase::commonAttrs: EXPECT_EQ(list, common) << c.name; break;
        case CompletionCase::proposed: EXPECT_EQ(list, proposed) << c.name; break;
        case CompletionCase::attrsOfRect:
            // Must hold before the slice below, whose start would otherwise fall at or before the
            // first entry; rect's own attributes come ahead of the shared ones.
            ASSERT_GT(list.size(), common.size()) << c.name;
            EXPECT_EQ(list.first(), QStringLiteral("x")) << c.name;
            EXPECT_EQ(list.mid(list.size() - common.size()), common) << c.name;
            break;
        }
    }
}

// Hyphens and colons belong to a word: "stroke-wi" starts at 6 and "xlink:hr" at 1. After a space
// the word is empty, and its start is the position itself.
TEST(Completion, PartialWordRunsBackOverNameCharacters)
{
    EXPECT_EQ(partialWordStart(u"<rect stroke-wi", 15), 6);
    EXPECT_EQ(partialWordStart(u"<xlink:hr", 9), 1);
    EXPECT_EQ(partialWordStart(u"<rect ", 6), 6);
}

// A complete document, so tests can type at its end without breaking the markup they started with.
const QString kIcon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                     R"(<path fill="#ff0000" d="M0 0h24v24z"/></svg>)");

// Joins a drawer to the fixture's model and scheduler. Typing changes the draft in the editor at
// once, while the model gets it later, when the scheduler has been advanced far enough after the
// last key. Tests therefore move time by hand and read the outcome from loadedSVG(), its change
// signal and the undo manager.
class RawEditorTest : public UIFixture {
protected:
    // As a member of the derived class it is destroyed before the members of UIFixture, among them
    // the scheduler it was given.
    std::unique_ptr<RawEditorDrawer> drawer;

    RawEditorDrawer& makeDrawer()
    {
        // Must come first: the drawer is built on *model.
        makeModelAndCommands();
        drawer = std::make_unique<RawEditorDrawer>(*model, scheduler);
        drawer->resize(460, 600);
        drawer->show();
        drainEvents();
        return *drawer;
    }

    // Types at the caret, which stands at the start after a document is loaded; tests that want to
    // append move it to the end first.
    void type(const QString& text)
    {
        drawer->editor()->setFocus();
        QTest::keyClicks(drawer->editor(), text);
    }
};

TEST_F(RawEditorTest, FiveKeystrokesLeadToOneIngestWithTheWholeDraft)
{
    RawEditorDrawer& d = makeDrawer();
    showDocument(kIcon, QUrl::fromLocalFile(QStringLiteral("/tmp/icon.svg")));
    EXPECT_EQ(d.editor()->toPlainText(), kIcon);
    // Attached after the document is shown, so that load is not counted.
    QSignalSpy ingests(model.get(), &AppModel::loadedSVGChanged);

    QTextCursor end = d.editor()->textCursor();
    end.movePosition(QTextCursor::End);
    d.editor()->setTextCursor(end);
    // The loop lasts 500 ms, yet nothing is ingested, because each key restarts the wait.
    for (const char* key : {"<", "!", "-", "-", ">"}) {
        type(QString::fromLatin1(key));
        scheduler->advance(100);
    }
    EXPECT_EQ(ingests.count(), 0);
    // With the 100 ms that followed the last key this makes 349, one short of the delay; the next
    // step reaches 350 and triggers the single ingest.
    scheduler->advance(249);
    EXPECT_EQ(ingests.count(), 0);
    scheduler->advance(1);
    ASSERT_EQ(ingests.count(), 1);
    EXPECT_EQ(*model->loadedSVG(), kIcon + QStringLiteral("<!-->"));
    settle();
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Loaded icon.svg"))) << model->status().toStdString();
    // The editor keeps its text and caret after its own re-ingest.
    EXPECT_EQ(d.editor()->textCursor().position(), kIcon.size() + 5);
    EXPECT_EQ(d.editor()->toPlainText(), kIcon + QStringLiteral("<!-->"));
}

TEST_F(RawEditorTest, ApplyIngestsAtOnceAndDoesNothingWhenNothingChanged)
{
    makeDrawer();
    showDocument(kIcon);
    // Cleared so that the check below can show that applying an unchanged draft does not mark the
    // document as modified.
    model->setDirty(false);
    QSignalSpy ingests(model.get(), &AppModel::loadedSVGChanged);
    drawer->applyButton()->click();
    EXPECT_EQ(ingests.count(), 0);
    EXPECT_FALSE(model->isDirty());

    type(QStringLiteral(" "));
    // Ctrl+Return applies the draft without the scheduler moving, so the wait started by the typed
    // space is still running afterwards.
    QTest::keyClick(drawer->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ingests.count(), 1);
    settle();
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Loaded untitled.svg"))) << model->status().toStdString();
    // The pending re-ingest later finds nothing to do.
    scheduler->advance(400);
    EXPECT_EQ(ingests.count(), 1);
}

TEST_F(RawEditorTest, UndoAfterRawEditsTakesBackOneBurstOfTyping)
{
    makeDrawer();
    showDocument(kIcon);
    // Drops steps left by loading, so the count of 2 below belongs to the typing alone.
    model->undoManager().clear();
    QTextCursor end = drawer->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    drawer->editor()->setTextCursor(end);
    type(QStringLiteral("<g/>"));
    // Longer than the 350 ms delay, so the first burst is ingested as its own undo step before the
    // second begins.
    scheduler->advance(400);
    type(QStringLiteral("<a/>"));
    scheduler->advance(400);
    ASSERT_EQ(model->undoManager().count(), 2);
    EXPECT_EQ(model->undoManager().undoText(), RawEditorDrawer::kUndoName);

    // Undoes on the model, not in the editor; the draft must then follow the document back.
    model->undoManager().undo();
    settle();
    EXPECT_EQ(*model->loadedSVG(), kIcon + QStringLiteral("<g/>"));
    EXPECT_EQ(drawer->editor()->toPlainText(), kIcon + QStringLiteral("<g/>"));
    model->undoManager().undo();
    settle();
    EXPECT_EQ(*model->loadedSVG(), kIcon);
    model->undoManager().redo();
    settle();
    EXPECT_EQ(*model->loadedSVG(), kIcon + QStringLiteral("<g/>"));
}

TEST_F(RawEditorTest, CtrlZInTheFocusedEditorUndoesTypingFirst)
{
    makeDrawer();
    showDocument(kIcon);
    QTextCursor end = drawer->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    drawer->editor()->setTextCursor(end);
    type(QStringLiteral("<g/>"));
    // Sent before the delay has passed, so the model has not seen "<g/>" yet and the editor's own
    // undo takes back the four characters together.
    QTest::keyClick(drawer->editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(drawer->editor()->toPlainText(), kIcon);
    // Lets any pending ingest run out; the draft equals the loaded text again, so the document
    // stays as it was.
    scheduler->advance(400);
    EXPECT_EQ(*model->loadedSVG(), kIcon);
}

TEST_F(RawEditorTest, DraftFollowsChangesMadeElsewhereAndOnlyWhileShown)
{
    makeDrawer();
    showDocument(kIcon);
    const QString other = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><circle r="3"/></svg>)");
    showDocument(other);
    EXPECT_EQ(drawer->editor()->toPlainText(), other);

    drawer->hide();
    EXPECT_EQ(drawer->editor()->toPlainText(), QString()); // nothing laid out while closed
    // Loaded while the drawer is hidden: the editor stays empty, and show() later fills it from
    // the model.
    showDocument(kIcon);
    EXPECT_EQ(drawer->editor()->toPlainText(), QString());
    drawer->show();
    EXPECT_EQ(drawer->editor()->toPlainText(), kIcon);
}

TEST_F(RawEditorTest, ClosingAppliesPendingTypingAndTheCloseButtonClearsTheFlag)
{
    makeDrawer();
    showDocument(kIcon);
    // Set by hand so that the close button has a flag to clear.
    model->setEditorOpen(true);
    type(QStringLiteral(" "));
    // The scheduler is not advanced, so it is hide() itself that hands the typed space to the
    // model; otherwise the text would be lost with the draft.
    drawer->hide();
    EXPECT_EQ(*model->loadedSVG(), QStringLiteral(" ") + kIcon);
    EXPECT_FALSE(drawer->reingestPending());
    drawer->show();
    drawer->closeButton()->click();
    EXPECT_FALSE(model->editorOpen());
}

TEST_F(RawEditorTest, EditorShowsColoursOfTheWholeText)
{
    makeDrawer();
    // Seen alone, the second line looks like a tag. Only a scan of the whole text can tell that it
    // lies inside a comment.
    showDocument(QStringLiteral("<!--\n<rect/>\n-->\n<rect/>"));
    drainEvents();
    const auto spans = drawer->editor()->highlighter()->spans();
    const QString text = drawer->editor()->toPlainText();
    EXPECT_EQ(described(text, spans),
              (QStringList{"comment:<!--\n<rect/>\n-->", "punct:<", "tag:rect", "punct:/>"}));
    // The line inside the comment is coloured as comment, not as a tag.
    const QTextBlock inside = drawer->editor()->document()->findBlockByNumber(1);
    // The colours sit on the block's layout and are not part of the document's own character
    // formats.
    const auto formats = inside.layout()->formats();
    // Without this an uncoloured line would pass, since the loop below would have nothing to
    // check.
    ASSERT_FALSE(formats.isEmpty());
    const QColor comment = drawer->editor()->highlighter()->theme().comment;
    for (const auto& range : formats)
        EXPECT_EQ(range.format.foreground().color(), comment);
}

TEST_F(RawEditorTest, CompletionListOpensOnCtrlSpaceInsideATag)
{
    makeDrawer();
    // The tag is left unfinished on purpose, so the caret ends up after the partial attribute name
    // "st".
    showDocument(QStringLiteral("<svg><rect st"));
    QTextCursor end = drawer->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    drawer->editor()->setTextCursor(end);
    drawer->editor()->showCompletions();
    QAbstractItemView* popup = drawer->editor()->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    // "style" comes before the stroke attributes in the list, so it is the first match for "st"
    // and is preselected.
    EXPECT_EQ(popup->currentIndex().data().toString(), QStringLiteral("style"));
    // Stands for the user picking an entry. The choice must replace the partial word: "st" becomes
    // "stroke", not "ststroke".
    emit drawer->editor()->completer()->activated(QStringLiteral("stroke"));
    EXPECT_EQ(drawer->editor()->toPlainText(), QStringLiteral("<svg><rect stroke"));
}

TEST_F(RawEditorTest, AVeryLargeDocumentGoesInPieceByPieceWithoutUndoSteps)
{
    makeDrawer();
    QString big;
    // At least three chunks long, so one step cannot load it. The emoji takes two UTF-16 units,
    // which must come out intact wherever the text is split.
    while (big.size() < 3 * SourceEditor::kLoadChunk)
        big += QStringLiteral("<rect x=\"1\" y=\"2\" fill=\"#ff0000\"/><!-- \u00e9\U0001F600 -->\n");
    SourceEditor* editor = drawer->editor();
    editor->setSourceText(big);
    EXPECT_TRUE(editor->isLoading());
    // Read-only during the load, so typed text cannot mix with the pieces still to come.
    EXPECT_TRUE(editor->isReadOnly());
    // characterCount() includes the final paragraph separator, hence the - 1.
    EXPECT_LT(editor->document()->characterCount() - 1, big.size());
    // Attached after setSourceText() without missing the signal, since the load is still under way
    // and goes on as events are processed.
    QSignalSpy loaded(editor, &SourceEditor::loaded);
    // The limit of 20 rounds makes a load that never finishes fail at the check below and not hang
    // the test.
    for (int i = 0; i < 20 && loaded.isEmpty(); ++i)
        drainEvents();
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->toPlainText(), big);
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    // Nothing of the load counts as an edit.
    EXPECT_FALSE(drawer->reingestPending());
}

TEST(RawEditorOrigin, NamesTheFileTheTextCameFrom)
{
    const auto file = [](const char* path) { return std::optional(QUrl::fromLocalFile(QString::fromLatin1(path))); };
    EXPECT_EQ(rawEditorOriginName(file("/a/icon.svg"), std::nullopt), QStringLiteral("icon.svg"));
    EXPECT_EQ(rawEditorOriginName(std::nullopt, std::nullopt), QStringLiteral("untitled.svg"));
    EXPECT_EQ(rawEditorOriginName(file("/a/folder"), file("/a/folder/b.svg")), QStringLiteral("b.svg"));
}

} // namespace
