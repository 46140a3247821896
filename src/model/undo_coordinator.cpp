#include "model/undo_coordinator.h"

#include <QUndoCommand>

#include <atomic>
#include <utility>

namespace norv {

// One whole-text step. QUndoStack::push runs redo() at once, but the edit has already
// happened by then, so the first redo only arms the command.
class UndoSnapshotCommand final : public QUndoCommand {
public:
    UndoSnapshotCommand(UndoCoordinator* owner, QString before, QString after, const QString& name,
                        std::optional<quint64> mergeKey)
        : QUndoCommand(name), owner_(owner), before_(std::move(before)), after_(std::move(after)), mergeKey_(mergeKey)
    {
    }

    void undo() override { owner_->apply(before_); }

    // Steps that may merge share one id; the key decides whether they belong together.
    int id() const override { return mergeKey_ ? 1 : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = dynamic_cast<const UndoSnapshotCommand*>(other);
        if (!next || !mergeKey_ || next->mergeKey_ != mergeKey_ || next->before_ != after_)
            return false;
        after_ = next->after_;
        // Typed back to where it began: no step at all.
        setObsolete(before_ == after_);
        return true;
    }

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
    std::optional<quint64> mergeKey_;
    bool pushed_ = false;
};

// A step of its own two callbacks; like a snapshot, it has already happened when pushed.
class UndoActionCommand final : public QUndoCommand {
public:
    UndoActionCommand(const QString& name, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(name), undo_(std::move(undo)), redo_(std::move(redo))
    {
    }

    void undo() override { undo_(); }

    void redo() override
    {
        if (std::exchange(pushed_, true))
            redo_();
    }

private:
    std::function<void()> undo_;
    std::function<void()> redo_;
    bool pushed_ = false;
};

void UndoCoordinator::registerAction(const QString& name, std::function<void()> undo, std::function<void()> redo)
{
    if (stack_)
        stack_->push(new UndoActionCommand(name, std::move(undo), std::move(redo)));
}

void UndoCoordinator::registerStep(const QString& before, const QString& after, const QString& name)
{
    if (!stack_ || before == after)
        return;
    stack_->push(new UndoSnapshotCommand(this, before, after, name, mergeKey_));
}

quint64 UndoCoordinator::newMergeKey()
{
    static std::atomic<quint64> last{0};
    return ++last;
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
