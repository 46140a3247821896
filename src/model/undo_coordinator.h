#pragma once
// Whole-document undo: turns a pair of text snapshots into one step of a QUndoStack and
// puts a snapshot back through a callback when the step is undone or redone.
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <functional>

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
    void registerStep(const QString& before, const QString& after, const QString& name);
    // Clears the undo and redo history.
    void reset();

private:
    friend class UndoSnapshotCommand;
    void apply(const QString& text);

    QPointer<QUndoStack> stack_;
};

} // namespace norv
