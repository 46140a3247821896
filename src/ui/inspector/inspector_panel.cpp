/*
 * Builds the palette side panel and keeps its controls in step with the model. Control runs in a
 * circle: a click, keystroke or slider move calls the model, the model's change signal runs a
 * refresh method, and that method writes the model's value back into the widgets. A refresh must
 * not set off another write, so the widgets are connected through signals that report user
 * actions, or the slider's signal is blocked meanwhile. The constructor creates the widgets,
 * connects the model's signals and then runs the refreshes once by hand. Colours written into
 * style sheets are rebuilt on a palette change; the hand-painted controls read the palette at each
 * paint.
 */
#include "ui/inspector/inspector_panel.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/palette_list.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/inspector/screen_color_picker.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

using namespace InspectorLogic;

// The size is in pixels, not points, because the controls here are laid out in fixed pixel
// heights, such as the 26 of a bulk chip.
QFont sized(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The half-transparent middle grey shows on a light and on a dark panel alike, so this line needs
// no part in applyTints().
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.4);"));
    return line;
}

// A bulk-action chip: symbol and caption on a faint rounded fill, 26 pixels high.
class BulkChip : public QToolButton {
public:
    BulkChip(const BulkChipSpec& spec, QWidget* parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("BulkChip"));
        setText(spec.title);
        // The symbol name is copied into the callable, which therefore does not depend on `spec`
        // after the constructor returns.
        drawWithPalette(this, [this, symbol = spec.symbol] {
            setIcon(panelIcon(symbol, palette().color(QPalette::Active, QPalette::ButtonText), 12));
        });
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Four captions share 300 pixels: a tighter face than the row's keeps them whole.
        setFont(sized(10, QFont::Medium));
        setIconSize(QSize(11, 11));
        setFixedHeight(26);
        setAutoRaise(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        restyle();
    }
    // The chip's fill in the panel's current appearance.
    void restyle()
    {
        // The sheet holds literal colours worked out from the palette at this moment, so it goes
        // stale when the appearance changes and applyTints() has to call this again. Hovering
        // raises the tint's alpha from 15 to 28.
        setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 7px; padding: 0 1px; }"
                                     " QToolButton:hover { background: %2; }")
                          .arg(cssColor(panelTint(palette(), 15)), cssColor(panelTint(palette(), 28))));
    }
};

// A small on/off switch with its caption after it: a rounded track, accent-filled when on,
// and a round knob at the end the state points to. The style's plain check box square is
// nearly invisible on the dark glass and does not read as a switch.
class SwitchToggle : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    static constexpr int kTrackWidth = 26;
    static constexpr int kTrackHeight = 14;

    QSize sizeHint() const override
    {
        // Track, a gap of 6, the caption and 2 spare pixels: a caption 70 wide gives 26 + 6 + 70 +
        // 2 = 104. paintEvent() starts the caption at the same 26 + 6, so the two must change
        // together.
        return QSize(kTrackWidth + 6 + fontMetrics().horizontalAdvance(text()) + 2,
                     std::max(kTrackHeight + 2, fontMetrics().height() + 2));
    }
    // With the minimum equal to the hint, a narrow row takes its width from the sort segments and
    // not from this caption.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole widget takes the click, caption included. The base class asks the style where its
    // own check box lies, which does not match what is painted here.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Starting at 0.5 keeps the left side of the one-pixel outline inside the widget, as the
        // pen reaches half a pixel to either side of the edge.
        const QRectF track(0.5, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
        const QColor accent = palette().color(QPalette::Highlight);
        p.setPen(isChecked() ? Qt::NoPen : QPen(panelTint(palette(), 90), 1));
        p.setBrush(isChecked() ? accent : panelTint(palette(), 60));
        p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
        const double knob = kTrackHeight - 4;
        // The knob is 14 - 4 = 10 wide and keeps 2 pixels from the track's end. The track runs
        // from 0.5 to 26.5, so the knob starts at 14.5 when on and at 2.5 when off.
        const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(200, 200, 200));
        // On a light panel a white knob on the faint off track would hardly show, so it gets an
        // outline. When on, the accent fill sets it off.
        if (!isChecked() && isLightPanel(palette()))
            p.setPen(QPen(panelTint(palette(), 90), 1));
        p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
        // The knob may have been drawn without a pen, and text is drawn with the pen, so it has to
        // be set again here.
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(kTrackWidth + 6, 0, width() - kTrackWidth - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }
};

// A reference-colour chip: swatch and caption, filled with the accent colour when chosen.
class ContrastRefChip : public QToolButton {
public:
    // The spec is copied but the model is held by reference, so the model must outlive the chip.
    ContrastRefChip(const ContrastChipSpec& spec, AppModel& model, QWidget* parent)
        : QToolButton(parent), spec_(spec), model_(model)
    {
        setText(spec.label);
        setFont(sized(10));
        setCursor(Qt::PointingHandCursor);
        // Without keyboard focus, a click on a chip leaves the caret in the search field.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // Margin 6, swatch 12, gap 4, caption, margin 6. The first three add up to the 22 at which
        // paintEvent() starts the caption.
        return QSize(6 + 12 + 4 + fontMetrics().horizontalAdvance(text()) + 6, 18);
    }
    // Worked out from the model on each call and not stored, so a repaint is enough to move the
    // selection. A reference that matches none of the chips leaves them all unselected.
    bool selected() const { return chipSelected(model_.contrastReferenceHex(), spec_.hex); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // and inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        QColor accent = palette().color(QPalette::Highlight);
        if (selected()) {
            // The fill is a copy, so its alpha of 0.25 and the outline's 0.5 are set independently
            // on the same accent colour.
            QColor fill = accent;
            fill.setAlphaF(0.25f);
            p.fillPath(shape, fill);
            accent.setAlphaF(0.5f);
            p.setPen(QPen(accent, 1));
            p.drawPath(shape);
        } else {
            p.fillPath(shape, panelTint(palette(), 13));
        }
        QPainterPath swatch;
        const QRectF square(6.5, (height() - 12) / 2.0, 12, 12);
        swatch.addRoundedRect(square, 3, 3);
        p.fillPath(swatch, wellColor(spec_.hex, Qt::gray));
        p.setPen(QPen(swatchOutline(palette()), 1));
        p.drawPath(swatch);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    ContrastChipSpec spec_;
    AppModel& model_;
};

// The reference colour well: a small square of the colour that opens a colour dialog.
class ColorWell : public QToolButton {
public:
    explicit ColorWell(QWidget* parent) : QToolButton(parent) { setFixedSize(22, 22); }
    // A plain field: whoever assigns it must also call update(), as refreshReference() does, or
    // the old colour stays on screen.
    QColor color = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
        p.fillPath(path, color);
        // A fixed middle grey edge keeps a white well visible on a light panel and a black one on
        // a dark panel.
        p.setPen(QPen(QColor(128, 128, 128, 160), 1));
        p.drawPath(path);
    }
};

} // namespace

// Widgets made here belong to the panel through Qt parenting, while the model is only referenced
// and must outlive it. The empty defaults for `picker` and `chooser` are replaced before anything
// uses them.
InspectorPanel::InspectorPanel(AppModel& model, std::shared_ptr<ScreenColorPicker> picker, ColorChooser chooser,
                               QWidget* parent)
    : GlassPanel(GlassPanel::Shape::roundedRect, Material::regular, parent), model_(model), chooser_(std::move(chooser))
{
    setObjectName(QStringLiteral("InspectorPanel"));
    setCornerRadius(14);
    setStrokeOpacity(0.08);
    // No drop-shadow effect: it re-renders and blurs the whole panel on every frame of the
    // row list, which made scrolling a long palette stutter.
    if (!picker)
        picker = makePortalColorPicker();
    // The dialog reports a cancel as an invalid colour. It is turned into none here, so
    // chooseReference() has one test for every chooser.
    if (!chooser_) {
        chooser_ = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor color = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
            return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
        };
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 12);
    auto* title = new QLabel(QStringLiteral("Palette"), this);
    title->setFont(sized(13, QFont::DemiBold));
    count_ = secondaryLabel(QString(), 10, this);
    count_->setObjectName(QStringLiteral("PaletteCount"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(count_);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto* bulk = new QHBoxLayout;
    bulk->setContentsMargins(8, 8, 8, 8);
    bulk->setSpacing(3);
    // The array index follows the order of bulkChips(), which is what bulkChip(index) hands out.
    // The action is copied into the handler, so the handler does not depend on the loop variable.
    for (int i = 0; i < 4; ++i) {
        const BulkChipSpec& spec = bulkChips()[std::size_t(i)];
        bulk_[i] = new BulkChip(spec, this);
        bulk->addWidget(bulk_[i]);
        connect(bulk_[i], &QAbstractButton::clicked, this, [this, action = spec.action] {
            switch (action) {
            case BulkAction::resetAll:
                model_.resetAll();
                break;
            case BulkAction::invert:
                model_.invertAll();
                break;
            case BulkAction::desaturate:
                model_.desaturateAll();
                break;
            case BulkAction::applyTheme:
                // Unlike the other three actions this one recolours nothing by itself; it sets the
                // model's flag for showing the theme sheet.
                model_.setShowThemeSheet(true);
                break;
            }
        });
    }
    column->addLayout(bulk);
    column->addWidget(divider(this));

    auto* block = new QVBoxLayout;
    block->setContentsMargins(12, 10, 12, 10);
    block->setSpacing(8);
    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("SearchRow"));
    searchBox_ = searchBox;
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(8, 5, 8, 5);
    searchRow->setSpacing(6);
    auto* glass = new QLabel(searchBox);
    drawWithPalette(glass, [glass] {
        glass->setPixmap(panelSymbol(QStringLiteral("magnifyingglass"), secondaryTextColor(glass->palette()), 12,
                                     glass->devicePixelRatioF()));
    });
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("SearchField"));
    search_->setPlaceholderText(QStringLiteral("Search hex"));
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    clear_ = new QToolButton(searchBox);
    clear_->setAutoRaise(true);
    drawWithPalette(clear_, [button = clear_] {
        button->setIcon(panelIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColor(button->palette()), 12));
    });
    clear_->setToolTip(QStringLiteral("Clear search"));
    searchRow->addWidget(glass);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    // textEdited reports typing but not setText(), so the text that refreshSearch() writes does
    // not come back to the model as a new search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setSearch(text); });
    // The field is not emptied here: the model changes first, and refreshSearch() then clears the
    // text and hides this button.
    connect(clear_, &QToolButton::clicked, this, [this] { model_.setSearch(QString()); });
    block->addWidget(searchBox);

    auto* sortRow = new QHBoxLayout;
    auto* segments = new QFrame(this);
    // 200 wide where the row has room; on a narrow panel with a wide system font it gives
    // way so the "Group similar" switch keeps its whole caption beside it.
    segments->setMaximumWidth(200);
    // Expanding up to the maximum of 200, yet free to shrink, which is how the segments give way
    // to the switch.
    segments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segments->setAccessibleName(QStringLiteral("Sort"));
    segments->setObjectName(QStringLiteral("SortSegments"));
    // Joined segments with the chosen one in the accent colour; the style's own checked tool
    // button is hardly told apart from the others on the dark panel.
    segments_ = segments;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    sort_ = new QButtonGroup(this);
    sort_->setExclusive(true);
    for (std::size_t i = 0; i < kAllPaletteSorts.size(); ++i) {
        auto* button = new QToolButton(segments);
        button->setText(label(kAllPaletteSorts[i]));
        button->setCheckable(true);
        // These object names are what the style sheet in applyTints() matches to round the outer
        // corners of the first and last segment. Renaming them leaves square ends.
        if (i == 0)
            button->setObjectName(QStringLiteral("first"));
        else if (i + 1 == kAllPaletteSorts.size())
            button->setObjectName(QStringLiteral("last"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFont(sized(11));
        // The button's id is its index in kAllPaletteSorts. The click handler, refreshSort() and
        // sortButton() all rely on that.
        sort_->addButton(button, int(i));
        segmentRow->addWidget(button);
    }
    // idClicked comes from user clicks and not from setChecked(), so refreshSort() can check a
    // button without sending the order back.
    connect(sort_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setSort(kAllPaletteSorts[std::size_t(id)]); });
    group_ = new SwitchToggle(QStringLiteral("Group similar"), this);
    group_->setObjectName(QStringLiteral("GroupSimilar"));
    group_->setFont(sized(11));
    // The switch flips the model's own flag, whatever state the box thinks it has.
    connect(group_, &QCheckBox::clicked, this, [this] { model_.toggleGroupSimilar(); refreshGrouping(); });
    // The factor of 100 against 1 gives the segments nearly all the spare width until they reach
    // 200; after that the stretch takes the rest and holds the switch at the right edge.
    sortRow->addWidget(segments, 100);
    sortRow->addStretch(1);
    sortRow->addWidget(group_);
    block->addLayout(sortRow);

    // A widget of its own, not just a layout, so that refreshGrouping() can hide label, slider and
    // number in one call.
    deltaRow_ = new QWidget(this);
    auto* deltaRow = new QHBoxLayout(deltaRow_);
    deltaRow->setContentsMargins(0, 2, 0, 0);
    deltaRow->setSpacing(6);
    slider_ = new QSlider(Qt::Horizontal, deltaRow_);
    // The same bounds appear as the clamp in refreshGrouping(); change both together.
    slider_->setRange(1, 20);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    deltaLabel_ = secondaryLabel(QString(), 10, deltaRow_);
    // Reserved width with right alignment, so the slider beside it does not change length when the
    // number goes from 9 to 10.
    deltaLabel_->setMinimumWidth(20);
    deltaLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(10);
    deltaLabel_->setFont(mono);
    deltaRow->addWidget(secondaryLabel(QStringLiteral("\u0394E"), 10, deltaRow_));
    deltaRow->addWidget(slider_, 1);
    deltaRow->addWidget(deltaLabel_);
    // Every value the slider reports goes to the model at once, while dragging too.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (double(value) != model_.clusterDeltaE())
            model_.setClusterDeltaE(value);
    });
    block->addWidget(deltaRow_);
    column->addLayout(block);
    column->addWidget(divider(this));

    auto* contrast = new QHBoxLayout;
    contrast->setContentsMargins(12, 6, 12, 6);
    contrast->setSpacing(6);
    contrast->addWidget(secondaryLabel(QStringLiteral("WCAG vs"), 10, this));
    for (int i = 0; i < 3; ++i) {
        const ContrastChipSpec& spec = contrastChips()[std::size_t(i)];
        chips_[i] = new ContrastRefChip(spec, model_, this);
        contrast->addWidget(chips_[i]);
        // The click only stores the colour in the model; the chip looks selected once
        // refreshReference() repaints it.
        connect(chips_[i], &QAbstractButton::clicked, this, [this, hex = spec.hex] { model_.setContrastReferenceHex(hex); });
    }
    contrast->addStretch(1);
    auto* well = new ColorWell(this);
    // Kept under its base type because the header does not know ColorWell. refreshReference()
    // casts it back, so nothing but a ColorWell may be stored here.
    well_ = well;
    well_->setToolTip(QStringLiteral("Reference color"));
    connect(well_, &QToolButton::clicked, this, &InspectorPanel::chooseReference);
    contrast->addWidget(well_);
    column->addLayout(contrast);
    column->addWidget(divider(this));

    list_ = new PaletteList(model_, picker, this);
    // The list and the note below have the same stretch, and refreshParse() shows one of them at a
    // time, so the note fills the space the rows leave.
    column->addWidget(list_, 1);
    parseNote_ = secondaryLabel(QString(), 11, this);
    parseNote_->setObjectName(QStringLiteral("PaletteParseNote"));
    // As plain text, any markup quoted in a parse message is shown as written; the label's
    // automatic mode could render it instead.
    parseNote_->setTextFormat(Qt::PlainText);
    parseNote_->setWordWrap(true);
    parseNote_->setAlignment(Qt::AlignCenter);
    parseNote_->setContentsMargins(16, 0, 16, 0);
    column->addWidget(parseNote_, 1);

    connect(&model_, &AppModel::entriesChanged, this, &InspectorPanel::refreshHeader);
    // Whether the failure note shows depends on both the parse error and the batch mode, so a
    // change of either leads to the same refresh.
    connect(&model_, &AppModel::parseErrorChanged, this, &InspectorPanel::refreshParse);
    connect(&model_, &AppModel::batchModeChanged, this, &InspectorPanel::refreshParse);
    connect(&model_, &AppModel::searchChanged, this, &InspectorPanel::refreshSearch);
    connect(&model_, &AppModel::sortChanged, this, &InspectorPanel::refreshSort);
    connect(&model_, &AppModel::groupSimilarChanged, this, &InspectorPanel::refreshGrouping);
    connect(&model_, &AppModel::clusterDeltaEChanged, this, &InspectorPanel::refreshGrouping);
    connect(&model_, &AppModel::contrastReferenceHexChanged, this, &InspectorPanel::refreshReference);
    // Each flip of the request is one request to focus the field, whatever its value.
    connect(&model_, &AppModel::searchFocusChanged, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, the next keystroke replaces it.
        search_->selectAll();
    });
    connect(&model_, &AppModel::highlightedSourceIDChanged, this, [this] {
        // The id is optional: clearing the highlight also arrives here and leaves the scroll
        // position alone.
        if (const auto& id = model_.highlightedSourceID())
            list_->scrollToEntry(*id);
    });
    // The signals report later changes only, so the starting state is read by hand. applyTints()
    // needs the search box, segments and chips to exist already. The header count is filled by
    // refreshParse().
    refreshParse();
    refreshSearch();
    refreshSort();
    refreshGrouping();
    refreshReference();
    applyTints();
}

// Style sheets keep the literal colours they were given, so each tint is computed anew from the
// current palette. The palette(...) names in the segment sheet are looked up by Qt itself.
void InspectorPanel::applyTints()
{
    const QPalette p = palette();
    searchBox_->setStyleSheet(QStringLiteral("#SearchRow { background: %1; border-radius: 7px; }").arg(cssColor(panelTint(p, 13))));
    // Joined segments with the chosen one in the accent colour; the style's own checked tool
    // button is hardly told apart from the others on the panel.
    segments_->setStyleSheet(
        QStringLiteral("#SortSegments QToolButton { border: 1px solid %1; background: %2; color: palette(window-text);"
                       " padding: 2px 4px; }"
                       "#SortSegments QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                       " border-color: palette(highlight); }"
                       "#SortSegments QToolButton#first { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"
                       "#SortSegments QToolButton#last { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }")
            .arg(cssColor(panelTint(p, 50)), cssColor(panelTint(p, 15))));
    // The cast holds because the constructor puts nothing but BulkChip objects into this array.
    for (QAbstractButton* chip : bulk_)
        static_cast<BulkChip*>(chip)->restyle();
}

void InspectorPanel::changeEvent(QEvent* event)
{
    // The base class handles the event first, whatever its type; the tints follow only when the
    // palette has changed.
    GlassPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTints();
}

QAbstractButton* InspectorPanel::sortButton(int index) const
{
    // Gives null for an index that has no button.
    return sort_->button(index);
}

// A single document whose text does not parse has no colours to show: the panel says why,
// as the tree and the canvas do, and keeps the rows (and their targets) for when it parses
// again. A batch's palette is the whole set's, whatever the file on show holds.
static bool showsParseFailure(const AppModel& model)
{
    return model.parseError().has_value() && !model.batchMode();
}

// Also runs on entriesChanged, so it tests for the failure itself; otherwise a change of the
// entries could bring the count back above the error note.
void InspectorPanel::refreshHeader()
{
    count_->setText(showsParseFailure(model_) ? QString()
                                              : countText(qint64(model_.entries().size()), model_.mappedCount()));
}

void InspectorPanel::refreshParse()
{
    const bool failed = showsParseFailure(model_);
    // `failed` implies that the error holds a value, so it is dereferenced only on that branch.
    parseNote_->setText(failed ? *model_.parseError() : QString());
    parseNote_->setVisible(failed);
    list_->setVisible(!failed);
    for (QAbstractButton* chip : bulk_)
        chip->setEnabled(!failed);
    // Disabling the box also disables the field and clear button inside it. The sort, grouping and
    // contrast controls stay usable during a failure.
    searchBox_->setEnabled(!failed);
    refreshHeader();
}

void InspectorPanel::refreshSearch()
{
    // While the user types, the model's signal comes back with the text already in the field.
    // Setting it again would move the caret to the end, which disturbs an edit in the middle.
    if (search_->text() != model_.search())
        search_->setText(model_.search());
    clear_->setVisible(!model_.search().isEmpty());
}

void InspectorPanel::refreshSort()
{
    // The group is exclusive, so Qt ignores unchecking the current button; it is released when the
    // loop checks the new one. The result is therefore the same whichever of the two comes first.
    for (std::size_t i = 0; i < kAllPaletteSorts.size(); ++i)
        sort_->button(int(i))->setChecked(kAllPaletteSorts[i] == model_.sort());
}

void InspectorPanel::refreshGrouping()
{
    // setChecked() does not emit clicked, so this cannot toggle the model again.
    group_->setChecked(model_.groupSimilar());
    deltaRow_->setVisible(model_.groupSimilar());
    const double value = model_.clusterDeltaE();
    // Without the blocker, showing a value would change it: a stored 6.5 puts the slider at 6, and
    // its handler would write 6 over the 6.5.
    const QSignalBlocker block(slider_);
    // The clamp comes before the conversion, because converting a double beyond the range of int
    // is undefined. So 0.4 gives 1, 6.7 gives 6 and 30 gives 20, while infinity or not-a-number
    // gives 6.
    slider_->setValue(std::isfinite(value) ? int(std::clamp(value, 1.0, 20.0)) : 6);
    // The label gets the unclamped value, so a stored 30 reads 30 with the slider at its end of
    // 20. The namespace is spelled out because the panel's own deltaELabel() would hide the
    // function.
    deltaLabel_->setText(InspectorLogic::deltaELabel(value));
}

void InspectorPanel::refreshReference()
{
    // White stands in for a reference that does not parse, the same fallback that
    // chooseReference() starts from.
    static_cast<ColorWell*>(well_)->color = wellColor(model_.contrastReferenceHex(), Qt::white);
    well_->update();
    // The chips look up their selection while painting, so a repaint is all they need.
    for (QAbstractButton* chip : chips_)
        chip->update();
}

void InspectorPanel::chooseReference()
{
    // None means the user cancelled, and the reference stays as it is. A chosen colour goes to the
    // model alone; the well and chips follow through refreshReference(). A channel of 0.5 becomes
    // 127.5, truncated to 127, written 7f.
    const auto color = chooser_(wellColor(model_.contrastReferenceHex(), Qt::white), this);
    if (color)
        model_.setContrastReferenceHex(truncatedHex(*color));
}

} // namespace norv
