#pragma once
// The one-line strip along the bottom of the main window: the document's name (or the
// status line), view box, size, colour-use and palette counts, the optimizer's savings
// estimate and, at the far right, the zoom.
#include <QLabel>

#include "ui/main/elided_label.h"
#include "ui/main/glass.h"
#include "ui/main/status_format.h"

namespace norv {

class AppModel;

class StatusBar : public GlassPanel {
    Q_OBJECT
public:
    explicit StatusBar(AppModel& model, QWidget* parent = nullptr);

    // What the bar shows now (for tests and accessibility).
    const StatusBarItems& items() const { return items_; }
    ElidedLabel* nameLabel() const { return name_; }
    // The note beside the name while targets carried over recolour the document.
    QLabel* carriedLabel() const { return carried_; }
    QWidget* savingsItem() const { return savings_; }

    static constexpr int kHeight = 28;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    AppModel& model_;
    StatusBarItems items_;
    ElidedLabel* name_;
    QLabel* carried_;
    QWidget* viewBoxDivider_;
    QLabel* viewBox_;
    QWidget* sizeDivider_;
    QLabel* size_;
    QWidget* elementsDivider_;
    QLabel* elements_;
    QWidget* colorsDivider_;
    QLabel* colors_;
    QWidget* savingsDivider_;
    ElidedLabel* savings_;
    QLabel* zoom_;
};

} // namespace norv
