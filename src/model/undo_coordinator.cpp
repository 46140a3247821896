#include "model/undo_coordinator.h"

#include <QUndoCommand>

namespace norv {

// One whole-text step. QUndoStack::push runs redo() at once, but the edit has already
// happened by then, so the first redo only arms the command.
class UndoSnapshotCommand final : public QUndoCommand {
public:
    UndoSnapshotCommand(UndoCoordinator* owner, QString before, QString after, const QString& name)
        : QUndoCommand(name), owner_(owner), before_(std::move(before)), after_(std::move(after))
    {
    }

    void undo() override { owner_->apply(before_); }

    void redo() override
    {
        if (!pushed_) {
            pushed_ = true;
            return;
        }
        owner_->apply(after_);
    }

private:
    UndoCoordinator* owner_;
    QString before_;
    QString after_;
    bool pushed_ = false;
};

void UndoCoordinator::registerStep(const QString& before, const QString& after, const QString& name)
{
    if (!stack_ || before == after)
        return;
    stack_->push(new UndoSnapshotCommand(this, before, after, name));
}

void UndoCoordinator::reset()
{
    if (stack_)
        stack_->clear();
}

void UndoCoordinator::apply(const QString& text)
{
    if (applyState)
        applyState(text);
}

} // namespace norv
