/*
 * Shows the model's entries as a scrollable column of equally high rows, so which rows are in view
 * follows by arithmetic from the scroll position. A model change refills the entry list, then the
 * scroll range, then the rows, in that order, since each step reads what the one before it left.
 * Scrolling runs the row step alone. Row widgets are children of the viewport and pass between a
 * map keyed by entry id and a pool of spares; entry ids must therefore be unique in the list.
 */
#include "ui/inspector/palette_list.h"

#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>

#include <algorithm>

#include "model/app_model.h"
#include "ui/inspector/palette_row.h"
#include "ui/main/animation.h"

namespace norv {

namespace {
// From the top of one row to the top of the next: 70 + 4 = 74 pixels.
constexpr int kPitch = PaletteRowView::kHeight + PaletteList::kSpacing;
}

PaletteList::PaletteList(AppModel& model, std::shared_ptr<ScreenColorPicker> picker, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), picker_(std::move(picker))
{
    setObjectName(QStringLiteral("PaletteList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(250);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });

    connect(&model_, &AppModel::entriesChanged, this, &PaletteList::reload);
    connect(&model_, &AppModel::searchChanged, this, &PaletteList::reload);
    connect(&model_, &AppModel::sortChanged, this, &PaletteList::reload);
    // Rows set aside need no call here: rebind() decorates them when they come back.
    auto redecorate = [this] {
        for (PaletteRowView* row : std::as_const(rows_))
            row->refreshDecoration();
    };
    connect(&model_, &AppModel::highlightedSourceIDChanged, this, redecorate);
    connect(&model_, &AppModel::contrastReferenceHexChanged, this, redecorate);
    reload();
}

void PaletteList::reload()
{
    listed_ = model_.visibleEntries();
    updateScrollRange();
    layoutRows();
}

void PaletteList::updateScrollRange()
{
    // The last row has no gap below it. Three rows take 16 + 3 * 74 - 4 = 234 pixels, which in a
    // viewport of 200 gives a range of 0 to 34.
    const int content = listed_.empty() ? 0 : 2 * kMargin + int(listed_.size()) * kPitch - kSpacing;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A shorter range can pull the scroll value in and so run layoutRows() from here; listed_ must
    // be the new list by then.
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void PaletteList::layoutRows()
{
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width() - 2 * kMargin;
    const int count = int(listed_.size());
    // Scrolled to 200 in a viewport of 300: first is 192 / 74 = 2 and last is 492 / 74 + 1 = 7, so
    // rows 2 to 6 are laid out. The clamp keeps both ends within the list, also when it is empty.
    const int first = std::clamp((top - kMargin) / kPitch, 0, count);
    const int last = std::clamp((top + height - kMargin) / kPitch + 1, 0, count);

    QSet<QString> inView;
    for (int i = first; i < last; ++i)
        inView.insert(listed_[std::size_t(i)].id);
    // Rows that left the view first, so they can serve the ones coming in.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!inView.contains(it.key())) {
            it.value()->hide();
            spare_.push_back(it.value());
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i < last; ++i) {
        const PaletteEntry& entry = listed_[std::size_t(i)];
        PaletteRowView* row = rows_.value(entry.id);
        if (row) {
            row->setEntry(entry);
        } else if (!spare_.empty()) {
            // A row that scrolled away drops its unsent field texts, as a new row would.
            row = spare_.back();
            spare_.pop_back();
            row->rebind(entry);
            rows_.insert(entry.id, row);
        } else {
            row = new PaletteRowView(model_, entry, picker_, viewport());
            rows_.insert(entry.id, row);
        }
        row->setGeometry(kMargin, kMargin + i * kPitch - top, width, PaletteRowView::kHeight);
        row->show();
    }
    // Keep a screenful of spares at most.
    while (spare_.size() > std::size_t(std::max(4, last - first))) {
        // Deletion waits for the event loop, so a row whose own signal led here outlives its
        // handler.
        spare_.back()->deleteLater();
        spare_.pop_back();
    }
}

bool PaletteList::scrollToEntry(const QString& id)
{
    const auto it = std::find_if(listed_.begin(), listed_.end(), [&](const PaletteEntry& e) { return e.id == id; });
    if (it == listed_.end())
        return false;
    const int index = int(it - listed_.begin());
    // Entry 10 has its centre at 8 + 740 + 35 = 783; a viewport of 400 then scrolls to 583, or as
    // near as the range allows.
    const int centre = kMargin + index * kPitch + PaletteRowView::kHeight / 2;
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(centre - viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (animationsEnabled()) {
        // A scroll still under way is cut short, and the new one goes on from where the bar
        // stands.
        scroll_->stop();
        scroll_->setStartValue(bar->value());
        scroll_->setEndValue(target);
        scroll_->start();
    } else {
        bar->setValue(target);
    }
    return true;
}

void PaletteList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void PaletteList::scrollContentsBy(int, int)
{
    // The deltas are not needed: rows are placed from the bar's absolute value, so no rounding
    // adds up.
    layoutRows();
}

} // namespace norv
