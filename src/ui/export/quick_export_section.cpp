/*
 * Lets the user pick presets and a folder and store them as the one-click Quick Export setup.
 * Picks and folder are held here as unsaved state: loadSaved fills them from the preferences, the
 * check boxes and the folder button change them, and saveAsDefault and clearSaved write to the
 * model. Such changes end in refresh, which asks the function look what to show and brings the
 * widgets in line. rebuildPresetRows makes the check boxes unticked, so a refresh has to follow
 * it. An event filter on the window reloads the saved state when the window is shown again.
 */
#include "ui/export/quick_export_section.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "model/export/quick_export.h"
#include "model/preferences.h"
#include "ui/export/export_style.h"
#include "ui/export/raster_preset_logic.h"
#include "ui/main/elided_label.h"
#include "ui/main/export_prompt_dialogs.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

const QColor kGreen(0x30, 0xd1, 0x58);

QUuid qid(const Uuid& id)
{
    return QUuid::fromString(QString::fromStdString(id.string()));
}

// Sizes in pixels, like the rest of the export window (points would come out a third larger).
QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont monospaced(int pixels)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixels);
}

// Sets the three text roles together, because labels draw with WindowText and buttons with
// ButtonText; the other palette entries stay as they were.
void tint(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

namespace QuickExportSectionLogic {

// With nothing saved, the built-in presets are the starting picks, so a first use begins with them
// ticked.
QSet<QUuid> initialPicks(const QList<QUuid>& saved)
{
    QSet<QUuid> picks(saved.begin(), saved.end());
    if (picks.isEmpty())
        for (const ExportPreset& preset : ExportPreset::builtins())
            picks.insert(qid(preset.id));
    return picks;
}

// Works from its arguments and touches no widget. A row is checked when its id is in picked; a
// picked id that matches no available preset gets no row but still counts for saveEnabled.
Look look(const std::vector<ExportPreset>& available, const QSet<QUuid>& picked, const std::optional<QUrl>& folder,
          bool configured)
{
    Look look;
    look.configured = configured;
    look.folderButtonTitle = folder ? QStringLiteral("Change folder\u2026") : QStringLiteral("Pick folder\u2026");
    if (folder) {
        QString path = folder->isLocalFile() ? folder->toLocalFile() : folder->toString();
        // Trailing slashes go, so /home/icons/ reads /home/icons; the size test keeps the root as
        // a single slash.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        look.folderPath = path;
    }
    // Picks of deleted presets still count: the save drops them.
    look.saveEnabled = folder.has_value() && !picked.isEmpty();
    for (const auto& [category, presets] : presetsByCategory(available)) {
        PresetBlock block;
        block.category = category;
        block.title = QString::fromUtf8(displayName(category));
        block.symbol = QString::fromUtf8(symbol(category));
        for (const ExportPreset& preset : presets) {
            const QUuid id = qid(preset.id);
            QString text = QString::fromStdString(preset.name);
            if (!preset.isBuiltin)
                text += QStringLiteral(" (custom)");
            block.rows.push_back({id, text, picked.contains(id)});
        }
        look.blocks.push_back(std::move(block));
    }
    return look;
}

} // namespace QuickExportSectionLogic

QuickExportSection::QuickExportSection(AppModel& model, QuickExportSectionHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("QuickExportSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);

    // The label row, always visible; a click anywhere on it opens or closes the group.
    auto* label = new QHBoxLayout;
    label->setSpacing(5);
    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("QuickExportDisclosure"));
    disclosure_->setAutoRaise(true);
    disclosure_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    disclosure_->setAccessibleName(QStringLiteral("Quick Export bundle"));
    connect(disclosure_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    bolt_ = new QLabel(this);
    title_ = new QLabel(QStringLiteral("Quick Export bundle"), this);
    configuredMark_ = new QLabel(QStringLiteral("configured"), this);
    configuredMark_->setObjectName(QStringLiteral("QuickExportConfiguredMark"));
    label->addWidget(disclosure_);
    label->addWidget(bolt_);
    label->addWidget(title_);
    label->addWidget(configuredMark_);
    label->addStretch(1);
    outer->addLayout(label);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 6, 0, 0);
    body->setSpacing(6);

    auto* header = new QHBoxLayout;
    hint_ = new QLabel(QStringLiteral("Pick presets to fire together with one click."), body_);
    // The settings column is narrow: the hint wraps rather than pushing "Clear" out of view.
    hint_->setWordWrap(true);
    clearButton_ = new QPushButton(QStringLiteral("Clear"), body_);
    clearButton_->setObjectName(QStringLiteral("QuickExportClear"));
    clearButton_->setFlat(true);
    connect(clearButton_, &QPushButton::clicked, this, &QuickExportSection::clearSaved);
    header->addWidget(hint_, 1);
    header->addWidget(clearButton_, 0, Qt::AlignTop);
    body->addLayout(header);

    presetsBox_ = new QWidget(body_);
    presetsLayout_ = new QVBoxLayout(presetsBox_);
    presetsLayout_->setContentsMargins(0, 0, 0, 0);
    presetsLayout_->setSpacing(8);
    body->addWidget(presetsBox_);

    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(6);
    folderButton_ = new QPushButton(body_);
    folderButton_->setObjectName(QStringLiteral("QuickExportFolder"));
    connect(folderButton_, &QPushButton::clicked, this, &QuickExportSection::pickFolder);
    folderRow->addWidget(folderButton_);
    folderRow->addStretch(1);
    body->addLayout(folderRow);

    folderPath_ = new ElidedLabel(body_);
    folderPath_->setObjectName(QStringLiteral("QuickExportFolderPath"));
    body->addWidget(folderPath_);

    saveButton_ = new QPushButton(QStringLiteral("Save as one-click default"), body_);
    saveButton_->setObjectName(QStringLiteral("QuickExportSave"));
    connect(saveButton_, &QPushButton::clicked, this, &QuickExportSection::saveAsDefault);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(saveButton_);
    saveRow->addStretch(1);
    body->addLayout(saveRow);

    outer->addWidget(body_);
    body_->setVisible(false);

    // The picks outlive the rows: rebuilding replaces the boxes and refresh ticks them again from
    // picked_.
    connect(&model_, &AppModel::availablePresetsChanged, this, [this] {
        rebuildPresetRows();
        refresh();
    });
    connect(&model_, &AppModel::quickExportConfigChanged, this, &QuickExportSection::refresh);

    // Rows have to exist before loadSaved, whose refresh can tick just the boxes found in
    // checkBoxes_.
    styleFonts();
    rebuildPresetRows();
    loadSaved();
    watchWindow();
}

// Follows the section to the window it now sits in. The filter comes off the old window first, so
// showing that one no longer reloads this section. When the section is itself the top-level
// widget, no filter is installed.
void QuickExportSection::watchWindow()
{
    QWidget* top = window();
    if (top == watchedWindow_)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top != this)
        top->installEventFilter(this);
}

bool QuickExportSection::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

bool QuickExportSection::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and are passed over so that unsaved picks stay. A show by the program reloads and
    // drops them.
    if (watched == watchedWindow_ && event->type() == QEvent::Show && !event->spontaneous())
        loadSaved();
    return QWidget::eventFilter(watched, event);
}

void QuickExportSection::loadSaved()
{
    QuickExportPrefs& prefs = model_.quickExportPrefs();
    picked_ = QuickExportSectionLogic::initialPicks(prefs.loadPresetIDs());
    folder_ = prefs.loadFolder();
    refresh();
}

void QuickExportSection::setExpanded(bool expanded)
{
    expanded_ = expanded;
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

QCheckBox* QuickExportSection::checkBox(const QUuid& id) const
{
    const auto found = checkBoxes_.find(id);
    return found == checkBoxes_.end() ? nullptr : found->second;
}

void QuickExportSection::pickFolder()
{
    std::optional<QUrl> chosen;
    // A set hook takes the place of the dialog, so a caller can supply the folder itself.
    if (hooks_.chooseFolder) {
        chosen = hooks_.chooseFolder();
    } else {
        DialogExportPrompts dialogs;
        chosen = dialogs.chooseExportFolder(QStringLiteral("Choose Quick Export folder"), QStringLiteral("Use Folder"));
    }
    if (!chosen)
        return;
    folder_ = chosen;
    refresh();
}

// The guard repeats the rule behind saveEnabled, so a direct call without folder or picks stores
// nothing. A QSet has no order of its own, so the ids are ordered against the available presets
// before they are stored.
void QuickExportSection::saveAsDefault()
{
    if (!folder_ || picked_.isEmpty())
        return;
    model_.setQuickExportConfig(*folder_,
                                QuickExport::orderedPickedIDs(model_.availablePresets(), picked_.values()));
    refresh();
}

// Empties the picks instead of going back to the built-in ones, as loadSaved would with nothing
// stored, so Save stays disabled until the user has picked both presets and a folder.
void QuickExportSection::clearSaved()
{
    model_.clearQuickExportConfig();
    picked_.clear();
    folder_.reset();
    refresh();
}

void QuickExportSection::rebuildPresetRows()
{
    // takeAt hands over the item, but the item does not own its widget, so both are deleted.
    // Deleting a block widget takes its check boxes with it, which leaves the pointers in
    // checkBoxes_ dangling until the clear below.
    while (QLayoutItem* item = presetsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    checkBoxes_.clear();
    const QPalette pal = palette();
    // Only the blocks are used here, so the configured argument has no effect and false will do.
    const auto look = QuickExportSectionLogic::look(model_.availablePresets(), picked_, folder_, false);
    for (const QuickExportSectionLogic::PresetBlock& block : look.blocks) {
        auto* blockWidget = new QWidget(presetsBox_);
        auto* column = new QVBoxLayout(blockWidget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(4);
        if (hasSymbol(block.symbol)) {
            auto* icon = new QLabel(blockWidget);
            icon->setPixmap(symbolPixmap(block.symbol, secondaryTextColor(pal), 11, devicePixelRatioF()));
            heading->addWidget(icon);
        }
        auto* title = new QLabel(block.title, blockWidget);
        title->setFont(sized(font(), 10, QFont::DemiBold));
        tint(title, secondaryTextColor(pal));
        heading->addWidget(title);
        heading->addStretch(1);
        column->addLayout(heading);
        for (const QuickExportSectionLogic::PresetRow& row : block.rows) {
            auto* box = new QCheckBox(row.text, blockWidget);
            box->setFont(sized(font(), 11));
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(6, 0, 0, 0);
            indented->addWidget(box);
            indented->addStretch(1);
            column->addLayout(indented);
            // Copied because row belongs to look, which is gone once this method returns, while
            // the handler lives as long as the box.
            const QUuid id = row.id;
            // A user's tick changes picked_ first and then refreshes, since Save depends on
            // whether the set is empty.
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    picked_.insert(id);
                else
                    picked_.remove(id);
                refresh();
            });
            checkBoxes_[id] = box;
        }
        presetsLayout_->addWidget(blockWidget);
    }
}

// Brings the widgets in line with picked_, folder_ and the stored configuration without adding or
// removing rows. Whether a bundle is configured is read from the preferences on each call, not
// kept here.
void QuickExportSection::refresh()
{
    const bool configured = model_.quickExportPrefs().isConfigured();
    const QuickExportSectionLogic::Look look =
        QuickExportSectionLogic::look(model_.availablePresets(), picked_, folder_, configured);
    const QPalette pal = palette();
    bolt_->setPixmap(symbolPixmap(QStringLiteral("bolt.fill"), configured ? kGreen : secondaryTextColor(pal), 12,
                                  devicePixelRatioF()));
    configuredMark_->setVisible(look.configured);
    clearButton_->setVisible(look.configured);
    for (const QuickExportSectionLogic::PresetBlock& block : look.blocks)
        for (const QuickExportSectionLogic::PresetRow& row : block.rows)
            if (QCheckBox* box = checkBox(row.id); box && box->isChecked() != row.checked) {
                // Without the blocker setChecked would emit toggled, whose handler edits picked_
                // and calls refresh again from inside this loop.
                const QSignalBlocker blocker(box);
                box->setChecked(row.checked);
            }
    folderButton_->setText(look.folderButtonTitle);
    folderButton_->setIcon(symbolIcon(QStringLiteral("folder"), pal.color(QPalette::ButtonText),
                                      tertiaryTextColor(pal), 14));
    folderPath_->setVisible(look.folderPath.has_value());
    const QString path = look.folderPath.value_or(QString());
    // The label may cut a long path, so the tooltip carries it whole.
    folderPath_->setToolTip(path);
    folderPath_->setText(path);
    saveButton_->setEnabled(look.saveEnabled);
    saveButton_->setIcon(symbolIcon(QStringLiteral("bolt.fill"), kGreen, tertiaryTextColor(pal), 14));
    compactButtons();
    disclosure_->setArrowType(expanded_ ? Qt::DownArrow : Qt::RightArrow);
}

// Colours are taken from the section's palette at the time of the call, so a palette change needs
// another run.
void QuickExportSection::styleFonts()
{
    const QPalette pal = palette();
    title_->setFont(sized(font(), 11, QFont::Medium));
    tint(title_, secondaryTextColor(pal));
    configuredMark_->setFont(monospaced(11));
    tint(configuredMark_, tertiaryTextColor(pal));
    hint_->setFont(sized(font(), 10));
    tint(hint_, secondaryTextColor(pal));
    clearButton_->setFont(sized(font(), 10));
    tint(clearButton_, secondaryTextColor(pal));
    folderButton_->setFont(sized(font(), 10));
    folderPath_->setFont(monospaced(10));
    folderPath_->setColor(tertiaryTextColor(pal));
    saveButton_->setFont(sized(font(), 10));
    tint(saveButton_, kGreen);
    compactButtons();
}

void QuickExportSection::compactButtons()
{
    for (QPushButton* button : {clearButton_, folderButton_, saveButton_})
        makeCompact(button);
}

void QuickExportSection::changeEvent(QEvent* event)
{
    // Symbols are pixmaps already drawn in the old colours, so they have to be made anew. The rows
    // are rebuilt for their category icons, and refresh then restores their ticks. tint sets
    // palettes on the child widgets, not on this one, so the handler does not set itself off
    // again.
    if (event->type() == QEvent::PaletteChange) {
        styleFonts();
        rebuildPresetRows();
        refresh();
    }
    QWidget::changeEvent(event);
}

} // namespace norv
