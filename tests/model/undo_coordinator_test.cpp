/*
 * Checks how UndoCoordinator puts edits on a QUndoStack and plays them back. An edit changes the
 * document first and is then registered with its old and new text; undo and redo later hand one of
 * those texts to the applyState callback. Steps may instead carry their own pair of callbacks. The
 * coordinator does not own the stack, so the tests also cover having none, losing it, and having
 * no callback set.
 */
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

#include "model/undo_coordinator.h"

namespace norv {
namespace {

// A coordinator on a stack whose apply callback records what it is given and keeps the
// "document" text, as the model's re-ingest would.
struct UndoRig {
    // Declared before the coordinator, so it is destroyed after it and the coordinator's link
    // stays valid for its whole life.
    QUndoStack stack;
    UndoCoordinator coordinator;
    QString document;
    // Keeps every text handed back by undo or redo, in order. Edits made through edit() do not
    // appear here, which is how a test can tell a replay from the original change.
    QStringList applied;

    UndoRig()
    {
        coordinator.setUndoStack(&stack);
        // The callback captures this, so it is valid only as long as this rig stays in place.
        coordinator.applyState = [this](const QString& text) {
            applied << text;
            document = text;
        };
    }

    // An edit as the model performs it: the text changes, then the step is registered.
    void edit(const QString& after, const QString& name)
    {
        // The old text has to be read before the document is overwritten, or both sides of the
        // step would be equal and nothing would be registered.
        const QString before = document;
        document = after;
        coordinator.registerStep(before, after, name);
    }
};

TEST(UndoCoordinatorTest, RegisteringDoesNotReapplyTheEdit)
{
    UndoRig rig;
    rig.document = QStringLiteral("<svg a/>");
    rig.edit(QStringLiteral("<svg b/>"), QStringLiteral("Edit fill"));
    // QUndoStack::push calls redo on the new command at once. The coordinator has to ignore that
    // first call, because the document already holds the new text.
    EXPECT_TRUE(rig.applied.isEmpty()) << "the push must not run the step again";
    EXPECT_TRUE(rig.stack.canUndo());
    EXPECT_FALSE(rig.stack.canRedo());
    EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Edit fill"));
}

// A step that is no text snapshot: its callbacks run on undo and redo, never on the push,
// and a snapshot step after it never merges into it.
TEST(UndoCoordinatorTest, ActionStepsRunTheirOwnCallbacks)
{
    UndoRig rig;
    QStringList calls;
    rig.coordinator.registerAction(QStringLiteral("Remap #FF0000"), [&] { calls << "undo"; }, [&] { calls << "redo"; });
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Remap #FF0000"));
    // A merge key lets snapshot steps join together. With one set, the count of 2 shows that the
    // edit still did not merge into the action step before it.
    rig.coordinator.setMergeKey(UndoCoordinator::newMergeKey());
    rig.edit(QStringLiteral("<svg b/>"), QStringLiteral("Edit fill"));
    EXPECT_EQ(rig.stack.count(), 2);
    // The first undo takes back the text edit and the second runs the action's undo callback. The
    // redo then runs the action's redo callback, leaving the text edit next in line.
    rig.stack.undo();
    rig.stack.undo();
    rig.stack.redo();
    EXPECT_EQ(calls, (QStringList{"undo", "redo"}));
    EXPECT_EQ(rig.stack.redoText(), QStringLiteral("Edit fill"));

    // With no stack set, the action is dropped and neither callback runs, so the list keeps its
    // two entries.
    UndoCoordinator alone;
    alone.registerAction(QStringLiteral("x"), [&] { calls << "never"; }, [&] { calls << "never"; });
    EXPECT_EQ(calls.size(), 2);
}

TEST(UndoCoordinatorTest, EqualTextsRegisterNothing)
{
    UndoRig rig;
    rig.document = QStringLiteral("<svg a/>");
    rig.edit(QStringLiteral("<svg b/>"), QStringLiteral("Edit fill"));
    // Pushing this step would have added an undo that changes nothing and replaced the visible
    // action name.
    rig.coordinator.registerStep(QStringLiteral("<svg b/>"), QStringLiteral("<svg b/>"), QStringLiteral("Edit stroke"));
    EXPECT_EQ(rig.stack.count(), 1);
    EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Edit fill")) << "the action name is untouched";
    EXPECT_FALSE(rig.stack.canRedo());
}

TEST(UndoCoordinatorTest, UndoRedoAlternateExactTextsUnderOneName)
{
    UndoRig rig;
    // Multi-byte text and trailing whitespace must come back byte for byte.
    const QString before = QStringLiteral("<svg>\n  <text>\u00e9\u2192\U0001F600</text>\n</svg>\n");
    // Unlike the old text, this one has no final line feed, so trimming or adding one would show
    // up in either direction.
    const QString after = QStringLiteral("<svg>\n  <text>changed</text>\n</svg>");
    rig.document = before;
    rig.edit(after, QStringLiteral("Edit Inner"));

    for (int round = 0; round < 3; ++round) {
        rig.stack.undo();
        EXPECT_EQ(rig.document, before);
        EXPECT_EQ(rig.stack.redoText(), QStringLiteral("Edit Inner"));
        EXPECT_FALSE(rig.stack.canUndo());
        rig.stack.redo();
        EXPECT_EQ(rig.document, after);
        EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Edit Inner"));
        EXPECT_FALSE(rig.stack.canRedo());
    }
    // Three rounds give six calls, one for each undo or redo, and none for the original edit.
    EXPECT_EQ(rig.applied, (QStringList{before, after, before, after, before, after}));
}

TEST(UndoCoordinatorTest, StepsUnwindInOrderAndANewEditDropsRedo)
{
    UndoRig rig;
    rig.document = QStringLiteral("v0");
    rig.edit(QStringLiteral("v1"), QStringLiteral("Edit fill"));
    rig.edit(QStringLiteral("v2"), QStringLiteral("Remove Element"));
    rig.edit(QStringLiteral("v3"), QStringLiteral("AI Edit"));

    rig.stack.undo();
    EXPECT_EQ(rig.document, QStringLiteral("v2"));
    rig.stack.undo();
    EXPECT_EQ(rig.document, QStringLiteral("v1"));
    EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Edit fill"));
    EXPECT_EQ(rig.stack.redoText(), QStringLiteral("Remove Element"));

    // The history stands at v1 here, so this edit discards the undone steps to v2 and v3. The next
    // undo returns to v1, not v2.
    rig.edit(QStringLiteral("w2"), QStringLiteral("Edit stroke"));
    EXPECT_FALSE(rig.stack.canRedo());
    EXPECT_EQ(rig.stack.undoText(), QStringLiteral("Edit stroke"));
    rig.stack.undo();
    EXPECT_EQ(rig.document, QStringLiteral("v1"));
    rig.stack.undo();
    EXPECT_EQ(rig.document, QStringLiteral("v0"));
    EXPECT_FALSE(rig.stack.canUndo());
}

TEST(UndoCoordinatorTest, ResetLeavesNothingToUndoOrRedo)
{
    UndoRig rig;
    rig.document = QStringLiteral("v0");
    rig.edit(QStringLiteral("v1"), QStringLiteral("Edit fill"));
    rig.edit(QStringLiteral("v2"), QStringLiteral("Edit fill"));
    // One step back leaves one step on each side, so the reset has to clear both directions.
    rig.stack.undo();
    ASSERT_TRUE(rig.stack.canUndo());
    ASSERT_TRUE(rig.stack.canRedo());
    rig.coordinator.reset();
    EXPECT_FALSE(rig.stack.canUndo());
    EXPECT_FALSE(rig.stack.canRedo());
}

TEST(UndoCoordinatorTest, WithoutAStackNothingHappens)
{
    UndoCoordinator coordinator;
    coordinator.registerStep(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Edit fill"));
    coordinator.reset();

    // Held by pointer so that the stack can be destroyed while the coordinator lives on.
    auto stack = std::make_unique<QUndoStack>();
    coordinator.setUndoStack(stack.get());
    stack.reset(); // the weak link sees the stack go
    EXPECT_EQ(coordinator.undoStack(), nullptr);
    // After the stack has gone, registering and resetting must behave as if none had ever been
    // set, without touching the old address.
    coordinator.registerStep(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Edit fill"));
    coordinator.reset();
}

TEST(UndoCoordinatorTest, UndoWithoutCallbackOnlyMovesTheHistory)
{
    QUndoStack stack;
    // applyState is left unset, so undo has nothing to call. The stack still steps back, which
    // makes the edit available to redo.
    UndoCoordinator coordinator;
    coordinator.setUndoStack(&stack);
    coordinator.registerStep(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Edit fill"));
    stack.undo();
    EXPECT_TRUE(stack.canRedo());
}

} // namespace
} // namespace norv
