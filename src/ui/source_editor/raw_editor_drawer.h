#pragma once
// The raw SVG editor drawer beside the canvas: a header ("Raw SVG", Apply, close) over the
// source editor. It edits a draft of the document text and re-ingests it 350 ms after the
// last keystroke (or at once with Apply / Ctrl+Return); each re-ingest is one undo step
// "Edit Source". When the document changes elsewhere the draft follows it. The editor holds
// the text only while the drawer is shown, so a large document costs nothing when closed.
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include "ui/main/glass.h"

class QPushButton;
class QToolButton;

namespace norv {

class AppModel;
class ScheduledTask;
class SourceEditor;
class TaskScheduler;

// The origin name a re-ingest from the editor carries: the document file's name with its
// extension, the batch file's name in a batch, else "untitled.svg".
QString rawEditorOriginName(const std::optional<QUrl>& sourceURL, const std::optional<QUrl>& batchFileURL);

class RawEditorDrawer : public GlassPanel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReingestDelay{350};
    static inline const QString kUndoName = QStringLiteral("Edit Source");

    // `scheduler` runs the re-ingest delay (nullptr: a real timer).
    RawEditorDrawer(AppModel& model, std::shared_ptr<TaskScheduler> scheduler = nullptr, QWidget* parent = nullptr);
    ~RawEditorDrawer() override;

    SourceEditor* editor() const { return editor_; }
    QPushButton* applyButton() const { return apply_; }
    QToolButton* closeButton() const { return close_; }

    // Re-ingests the draft unless the document already equals it.
    void applyNow();
    // True while a re-ingest waits for typing to pause.
    bool reingestPending() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleApply();
    void followDocument();

    AppModel& model_;
    std::shared_ptr<TaskScheduler> scheduler_;
    std::shared_ptr<ScheduledTask> debounce_;
    SourceEditor* editor_;
    QPushButton* apply_;
    QToolButton* close_;
    // The text last put into the editor or ingested from it; the draft differs from it only
    // after the user typed.
    QString synced_;
    bool holdsText_ = false;
};

} // namespace norv
