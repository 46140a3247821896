#pragma once
// The palette's row list. Only the rows in view exist: a row that scrolls away is put aside
// and serves the next entry that comes into view, starting afresh from that entry's texts,
// so a palette of thousands of colours costs no more than a screenful of rows.
#include <QAbstractScrollArea>
#include <QHash>

#include <memory>
#include <vector>

#include "model/value_types.h"

class QVariantAnimation;

namespace norv {

class AppModel;
class PaletteRowView;
class ScreenColorPicker;

class PaletteList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    static constexpr int kMargin = 8;

    PaletteList(AppModel& model, std::shared_ptr<ScreenColorPicker> picker, QWidget* parent = nullptr);

    // Reads the model's visible entries again and lays out the rows in view.
    void reload();
    const std::vector<PaletteEntry>& listed() const { return listed_; }
    // The row of an entry while it is in view, else nullptr.
    PaletteRowView* rowFor(const QString& id) const { return rows_.value(id); }
    int rowCount() const { return int(rows_.size()); }
    // Scrolls (animated when allowed) so that the entry's row sits in the middle; false when
    // the entry is not listed.
    bool scrollToEntry(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutRows();
    void updateScrollRange();

    AppModel& model_;
    std::shared_ptr<ScreenColorPicker> picker_;
    std::vector<PaletteEntry> listed_;
    QHash<QString, PaletteRowView*> rows_;
    // Rows that left the view, kept hidden to serve the next ones that come into it.
    std::vector<PaletteRowView*> spare_;
    QVariantAnimation* scroll_;
};

} // namespace norv
