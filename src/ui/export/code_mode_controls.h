#pragma once
// The code mode's settings column: the preset picker with its summary, token import,
// "Copy snippet…", "Zip & reveal…", the sticky destination and the token caption. It keeps
// nothing of its own: every control reads and calls the model's code generation coordinator.
#include <QWidget>

#include <array>

#include "ui/export/code_mode_state.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace norv {

class ElidedLabel;

class CodeModeControls : public QWidget {
    Q_OBJECT
public:
    // The targets "Copy snippet…" offers, in menu order.
    static const std::array<CodegenTargetKind, 8>& snippetCandidateTargets();

    CodeModeControls(CodeModeState& state, QWidget* parent = nullptr);

    // The parts, for the window and for tests.
    QComboBox* presetPicker() const { return picker_; }
    QLabel* targetsLine() const { return targets_; }
    QLabel* colorModeLine() const { return colorMode_; }
    QLabel* tokensLine() const { return tokens_; }
    QPushButton* importButton() const { return import_; }
    QToolButton* snippetMenuButton() const { return snippet_; }
    QPushButton* zipButton() const { return zip_; }
    QPushButton* destinationButton() const { return destination_; }
    QToolButton* clearDestinationButton() const { return clear_; }
    ElidedLabel* destinationName() const { return folder_; }

private:
    void refresh();

    CodeModeState& state_;
    QComboBox* picker_;
    QWidget* summary_;
    QLabel* targets_;
    QLabel* colorMode_;
    QLabel* tokens_;
    QPushButton* import_;
    QToolButton* snippet_;
    QPushButton* zip_;
    QPushButton* destination_;
    QToolButton* clear_;
    ElidedLabel* folder_;
    bool refreshing_ = false;
};

// The preview switch the window puts in its preview header in code mode: "Files" and
// "Code", 100 pixels wide, bound to the state's codePreviewMode.
class CodePreviewSwitch : public QWidget {
    Q_OBJECT
public:
    CodePreviewSwitch(CodeModeState& state, QWidget* parent = nullptr);
    QPushButton* filesButton() const { return files_; }
    QPushButton* codeButton() const { return code_; }

private:
    QPushButton* files_;
    QPushButton* code_;
};

} // namespace norv
