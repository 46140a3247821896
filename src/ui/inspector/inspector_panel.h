#pragma once
// The palette inspector beside the canvas: counts, bulk actions, hex search, sort order,
// grouping by colour distance, the WCAG reference colour and the palette rows. It keeps no
// palette state: everything it shows is read from the model and every change goes to it.
#include <QColor>

#include <functional>
#include <memory>
#include <optional>

#include "ui/main/glass.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace norv {

class AppModel;
class PaletteList;
class ScreenColorPicker;

class InspectorPanel : public GlassPanel {
    Q_OBJECT
public:
    // Asks the user for a colour, starting at `initial`; none when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    // `picker` picks colours on screen for the rows (the desktop portal when none is given);
    // `chooser` backs the reference colour well (the colour dialog when none is given).
    explicit InspectorPanel(AppModel& model, std::shared_ptr<ScreenColorPicker> picker = nullptr,
                            ColorChooser chooser = nullptr, QWidget* parent = nullptr);

    QLabel* countLabel() const { return count_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearSearchButton() const { return clear_; }
    QAbstractButton* sortButton(int index) const;
    QCheckBox* groupToggle() const { return group_; }
    QWidget* deltaERow() const { return deltaRow_; }
    QSlider* deltaESlider() const { return slider_; }
    QLabel* deltaELabel() const { return deltaLabel_; }
    QAbstractButton* bulkChip(int index) const { return bulk_[index]; }
    QAbstractButton* contrastChip(int index) const { return chips_[index]; }
    QToolButton* referenceWell() const { return well_; }
    PaletteList* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The faint fills and lines of the search row, sort segments and bulk chips, for the
    // panel's current appearance.
    void applyTints();
    void refreshHeader();
    void refreshParse();
    void refreshSearch();
    void refreshSort();
    void refreshGrouping();
    void refreshReference();
    void chooseReference();

    AppModel& model_;
    ColorChooser chooser_;
    QLabel* count_;
    QAbstractButton* bulk_[4];
    QWidget* searchBox_ = nullptr;
    QWidget* segments_ = nullptr;
    QLineEdit* search_;
    QToolButton* clear_;
    QButtonGroup* sort_;
    QCheckBox* group_;
    QWidget* deltaRow_;
    QSlider* slider_;
    QLabel* deltaLabel_;
    QAbstractButton* chips_[3];
    QToolButton* well_;
    PaletteList* list_;
    // Why the document does not parse, in place of the rows (hidden while it parses).
    QLabel* parseNote_;
};

} // namespace norv
