#pragma once
// The code mode's preview pane content: the files Generate would write (every icon of a
// batch, each theme variant's folder), marked new, changed or unchanged against the
// destination folder ("Files"), or the code of one of them with a copy button ("Code").
// Nothing is written; the generator runs off the GUI thread whenever what it shows changes.
#include <QWidget>

#include <vector>

#include "ui/export/code_mode_state.h"
#include "ui/export/code_preview_logic.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace norv {

class ElidedLabel;

class CodePreview : public QWidget {
    Q_OBJECT
public:
    // Which view it shows: the one the state's codePreviewMode chooses, or always one.
    enum class View { followState, files, code };

    CodePreview(CodeModeState& state, View view = View::followState, QWidget* parent = nullptr);

    // Shows the shared preview at once, asking for a new one when it is not current
    // (otherwise this happens on the next turn after a change); the new one shows on arrival.
    void rebuild();

    // The parts, for tests.
    QLabel* placeholderLabel() const { return placeholder_; }
    // The line naming what the preview could not generate (hidden when all went well).
    QLabel* errorLine() const { return errorLine_; }
    // The line shown while the preview of the current inputs is being made.
    QLabel* updatingLine() const { return updating_; }
    // The lines naming what the files leave out of the icons (hidden when they leave nothing).
    QLabel* warningLine() const { return warningLine_; }
    QWidget* diffHeader() const { return diffHeader_; }
    const std::array<QLabel*, 4>& badges() const { return badges_; }
    QListWidget* fileList() const { return list_; }
    ElidedLabel* codePath() const { return codePath_; }
    QLabel* lineCountLabel() const { return lines_; }
    QToolButton* copyButton() const { return copy_; }
    QPlainTextEdit* codeText() const { return code_; }
    // The page shown: the placeholder, the file list or the code view.
    QWidget* currentPage() const;
    QWidget* listPage() const { return listPage_; }
    QWidget* codePage() const { return codePage_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool showsCode() const;
    void scheduleRebuild();
    void showPlaceholder(const QString& text);

    CodeModeState& state_;
    View view_;
    bool stale_ = false; // a change came while hidden: rebuilt when shown
    QLabel* errorLine_;
    QLabel* updating_;
    QLabel* warningLine_;
    QStackedWidget* pages_;
    QWidget* placeholderPage_;
    QLabel* placeholder_;
    QWidget* listPage_;
    QWidget* diffHeader_;
    std::array<QLabel*, 4> badges_{};
    QListWidget* list_;
    QWidget* codePage_;
    ElidedLabel* codePath_;
    QLabel* lines_;
    QToolButton* copy_;
    QPlainTextEdit* code_;
    std::vector<CodegenOutput> outputs_;
    std::optional<std::size_t> shown_;
    bool scheduled_ = false;
};

} // namespace norv
