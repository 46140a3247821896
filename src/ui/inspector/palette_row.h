#pragma once
// One row of the palette inspector: source swatch, target swatch with its colour popover,
// target and token fields, the WCAG contrast and usage badges and three hover actions.
// Every change goes to the model; the row redraws from the entry the model republishes.
#include <QPointer>
#include <QWidget>

#include <memory>

#include "model/value_types.h"

class QColorDialog;
class QFrame;
class QLabel;
class QLineEdit;

namespace norv {

class AppModel;
class IconAction;
class ScreenColorPicker;

class PaletteRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    // The token field's width: the named one, wider as its name needs, up to the most the
    // row's second line can give it.
    static constexpr int kTokenWidth = 72;
    static constexpr int kTokenMaxWidth = 116;

    PaletteRowView(AppModel& model, const PaletteEntry& entry, std::shared_ptr<ScreenColorPicker> picker,
                   QWidget* parent = nullptr);
    ~PaletteRowView() override;

    // A republished entry; the field texts follow only a changed target or token name.
    void setEntry(const PaletteEntry& entry);
    // Makes this the row of another entry, starting afresh as a new row would.
    void rebind(const PaletteEntry& entry);
    const PaletteEntry& entry() const { return entry_; }
    // Redraws what depends on the model's highlight and contrast reference.
    void refreshDecoration();
    // Redraws the arrow and tag symbols in the current palette.
    void refreshSymbols();

    bool hovered() const { return hovered_; }
    QLineEdit* targetField() const { return target_; }
    QLineEdit* tokenField() const { return token_; }
    IconAction* action(int index) const { return actions_[index]; }
    QWidget* targetSwatch() const { return targetSwatch_; }
    QWidget* sourceSwatch() const { return sourceSwatch_; }
    QLabel* ratioLabel() const { return ratio_; }
    QLabel* levelLabel() const { return level_; }
    QLabel* countLabel() const { return count_; }
    QLabel* usageLabel() const { return usage_; }
    // The target popover (created on first use) and its colour well.
    QFrame* popover() const { return popover_; }
    QColorDialog* popoverWell() const { return popoverWell_; }
    void openPopover();
    void popoverDone();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void syncFromEntry();
    void commitTarget();
    void commitToken();
    void runAction(int index);
    void sampleColor();
    void refreshActions();

    AppModel& model_;
    PaletteEntry entry_;
    std::shared_ptr<ScreenColorPicker> picker_;
    bool hovered_ = false;
    QWidget* sourceSwatch_;
    QWidget* targetSwatch_;
    QLineEdit* target_;
    QLabel* tag_;
    QLabel* arrow_;
    QLineEdit* token_;
    QWidget* contrast_;
    QLabel* ratio_;
    QLabel* level_;
    QLabel* count_;
    QLabel* usage_;
    IconAction* actions_[3];
    QPointer<QFrame> popover_;
    QColorDialog* popoverWell_ = nullptr;
};

} // namespace norv
