#pragma once
// Whole-document undo: turns a pair of text snapshots into one step of a QUndoStack and
// puts a snapshot back through a callback when the step is undone or redone.
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>

namespace norv {

class UndoCoordinator {
public:
    UndoCoordinator() = default;

    // The stack that receives the steps; held weakly (nothing happens once it is gone).
    void setUndoStack(QUndoStack* stack) { stack_ = stack; }
    QUndoStack* undoStack() const { return stack_.data(); }

    // Puts a snapshot text back into the application; called on undo and redo.
    std::function<void(const QString&)> applyState;

    // Registers one step named `name`; does nothing when the texts are equal or no stack is set.
    // While a merge key is set, a step merges into the newest one when that was registered
    // under the same key (a step that ends where the merged one began goes away).
    void registerStep(const QString& before, const QString& after, const QString& name);
    // Registers one step that is no text snapshot (the palette's decisions, say): `undo` and
    // `redo` each put one of its two states back. Nothing happens when no stack is set.
    void registerAction(const QString& name, std::function<void()> undo, std::function<void()> redo);
    // Steps registered from now on carry this key; none: they stand alone.
    void setMergeKey(std::optional<quint64> key) { mergeKey_ = key; }
    // A key no other caller has had, for one run of edits that is to undo as one step.
    static quint64 newMergeKey();
    // Clears the undo and redo history.
    void reset();

private:
    friend class UndoSnapshotCommand;
    void apply(const QString& text);

    QPointer<QUndoStack> stack_;
    std::optional<quint64> mergeKey_;
};

} // namespace norv
