/*
 * Builds a column of controls for choosing theme variants: a heading, a hint for when no themes
 * are saved, one checkbox per theme and a hint about folders. refresh() compares the model's
 * themes with the copy kept from the last rebuild and either updates the ticks or replaces the
 * rows. A click on a box edits the chosen ids in the shared state first and then calls changed_,
 * so the callback sees the new choice. The boxes and dot counts share the order of the themes, so
 * one index serves them all.
 */
#include "ui/export/theme_variants.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/export/export_style.h"
#include "ui/export/theme_variants_logic.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

// The theme's dots, 8 pixels each and 2 apart, as one picture for the checkbox's icon.
QIcon dotsIcon(const std::vector<QColor>& dots, qreal ratio)
{
    // The last dot needs no gap after it: four dots take 4 * 10 - 2 = 38 pixels. An empty list
    // still gets a width of 1, since a pixmap without width cannot be painted on.
    const int width = dots.empty() ? 1 : int(dots.size()) * 10 - 2;
    QPixmap pixmap(QSize(width, 8) * ratio);
    // Set before the painter opens, so the drawing below works in logical pixels on the larger
    // bitmap.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        painter.setBrush(dots[i]);
        painter.drawEllipse(QRectF(qreal(i) * 10, 0, 8, 8));
    }
    return QIcon(pixmap);
}

} // namespace

ThemeVariantControls::ThemeVariantControls(ExportSheetState& state, AppModel& model, std::function<void()> changed,
                                           QWidget* parent)
    : QWidget(parent), state_(state), model_(model), changed_(std::move(changed))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(kThemeVariantsHeading, this);
    QFont font = heading->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    emptyHint_ = noteLabel(kNoThemesHint, 11, this);
    column->addWidget(emptyHint_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    column->addLayout(rows_);
    folderHint_ = noteLabel(kThemeFolderHint, 10, this);
    column->addWidget(folderHint_);
    refresh();
}

int ThemeVariantControls::dotCount(int index) const
{
    return index >= 0 && index < dotCounts_.size() ? dotCounts_[index] : 0;
}

void ThemeVariantControls::refresh()
{
    const std::vector<AppTheme>& themes = model_.themes();
    emptyHint_->setVisible(themes.empty());
    folderHint_->setVisible(showsThemeFolderHint(themes, state_.selectedThemeIDs));
    if (themes == shownThemes_) {
        // Same themes: only the ticks follow the state (a box may be the one being clicked).
        for (int i = 0; i < boxes_.size(); ++i) {
            // Without the blocker, setChecked would emit toggled, and a mere refresh would count
            // as an edit and run changed_.
            const QSignalBlocker quiet(boxes_[i]);
            boxes_[i]->setChecked(state_.selectedThemeIDs.count(themes[std::size_t(i)].id) > 0);
        }
        return;
    }
    shownThemes_ = themes;
    // Deletion is deferred because a box may still be emitting its signal; hiding it takes it off
    // the screen at once.
    for (QCheckBox* box : boxes_) {
        box->hide();
        box->deleteLater();
    }
    boxes_.clear();
    dotCounts_.clear();
    for (const AppTheme& theme : themes) {
        auto* box = new QCheckBox(theme.name, this);
        QFont font = box->font();
        font.setPixelSize(11);
        box->setFont(font);
        const std::vector<QColor> dots = themeDots(theme);
        dotCounts_ << int(dots.size());
        if (!dots.empty()) {
            box->setIcon(dotsIcon(dots, devicePixelRatioF()));
            box->setIconSize(QSize(int(dots.size()) * 10 - 2, 8));
        }
        // Ticked before toggled is connected, so the initial state is not reported as an edit.
        box->setChecked(state_.selectedThemeIDs.count(theme.id) > 0);
        // The id is copied for the lambda, as the theme reference may not outlive this call.
        const QUuid id = theme.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                state_.selectedThemeIDs.insert(id);
            else
                state_.selectedThemeIDs.erase(id);
            changed_();
        });
        rows_->addWidget(box);
        boxes_ << box;
    }
}

} // namespace norv
