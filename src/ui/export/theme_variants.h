#pragma once
// The theme variants group: one checkbox per saved theme (its first colours as dots and its
// name); the chosen themes each get a recoloured set of output in a folder of their own.
#include <QWidget>

#include <functional>

#include "ui/export/export_window_logic.h"

#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace norv {

class AppModel;

class ThemeVariantControls : public QWidget {
    Q_OBJECT
public:
    // Edits state.selectedThemeIDs; `changed` runs after each edit.
    ThemeVariantControls(ExportSheetState& state, AppModel& model, std::function<void()> changed,
                         QWidget* parent = nullptr);

    // Rebuilds the rows from the model's themes and the state.
    void refresh();

    QList<QCheckBox*> checkboxes() const { return boxes_; }
    QLabel* emptyHint() const { return emptyHint_; }
    QLabel* folderHint() const { return folderHint_; }
    // How many dots the row of the theme at that index shows.
    int dotCount(int index) const;

private:
    ExportSheetState& state_;
    AppModel& model_;
    std::function<void()> changed_;
    QVBoxLayout* rows_;
    QLabel* emptyHint_;
    QLabel* folderHint_;
    QList<QCheckBox*> boxes_;
    QList<int> dotCounts_;
    std::vector<AppTheme> shownThemes_;
};

} // namespace norv
