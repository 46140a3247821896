/*
 * Builds the settings column of code mode and the small switch between its file and code previews.
 * The controls keep no settings of their own: their handlers only call the CodegenCoordinator,
 * reached through the model of the CodeModeState. Signals from the state, the coordinator and the
 * model then lead to refresh(), which reads everything again and updates the widgets. A new
 * control should follow the same round trip and leave its display to refresh(). CodePreviewSwitch
 * works likewise on the state's preview flag alone.
 */
#include "ui/export/code_mode_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/export/export_style.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/elided_label.h"
#include "ui/main/eliding_combo_box.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QLabel* summaryLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    label->setFont(font);
    setTextColor(label, tertiaryTextColor);
    // A preset with many targets continues on further lines instead of widening the column.
    label->setWordWrap(true);
    return label;
}

QPushButton* smallButton(const QString& text, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // A symbol name without a drawing leaves a button with text only.
    if (hasPanelSymbol(symbol))
        drawWithPalette(button, [button, symbol] {
            button->setIcon(panelIcon(symbol, secondaryTextColor(button->palette()), 12));
        });
    button->setToolTip(help);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    // As wide as its text and its 12-pixel symbol: the import button and the fixed-width
    // snippet menu share one row of the settings column.
    button->setIconSize(QSize(12, 12));
    // Comes after the text, font and icon size, on which the compact width depends. Whoever
    // changes the text later has to call it again, as refresh() does for the destination button.
    makeCompact(button, 12);
    return button;
}

} // namespace

// The targets offered by the snippet menu, in menu order. The list is fixed and does not depend on
// the selected preset.
const std::array<CodegenTargetKind, 8>& CodeModeControls::snippetCandidateTargets()
{
    using K = CodegenTargetKind;
    static const std::array<CodegenTargetKind, 8> kinds{K::reactTSX, K::reactNative, K::vueSFC, K::swiftUIPath,
                                                        K::compose,  K::androidVD,   K::flutter, K::cssVarSVG};
    return kinds;
}

CodeModeControls::CodeModeControls(CodeModeState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    CodegenCoordinator& codegen = state.model().codegen();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* heading = secondaryLabel(QStringLiteral("Preset"), 11, this);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::Medium);
    heading->setFont(headingFont);
    column->addWidget(heading);

    picker_ = new ElidingComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Codegen preset"));
    // Long preset names are elided rather than widening the fixed settings column.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(16);
    column->addWidget(picker_);
    // activated is sent only when the user picks an item, so the setCurrentIndex call in refresh()
    // does not come back here as a choice.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // The box is filled in the order of presets(), so its index is also the index there. The
        // range check below covers a list that has become shorter since: with 3 presets left,
        // index 3 is ignored.
        const auto& presets = state_.model().codegen().presets();
        if (index >= 0 && std::size_t(index) < presets.size())
            state_.model().codegen().setSelectedPresetID(presets[std::size_t(index)].id);
    });

    // One widget around the three lines, so that refresh() can hide them together when no preset
    // is selected.
    summary_ = new QWidget(this);
    auto* summary = new QVBoxLayout(summary_);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(4);
    targets_ = summaryLine(summary_);
    colorMode_ = summaryLine(summary_);
    tokens_ = summaryLine(summary_);
    summary->addWidget(targets_);
    summary->addWidget(colorMode_);
    summary->addWidget(tokens_);
    column->addWidget(summary_);

    auto* tokenRow = new QHBoxLayout;
    tokenRow->setSpacing(6);
    import_ = smallButton(QStringLiteral("Import tokens.json\u2026"), QStringLiteral("tag.fill"),
                          QStringLiteral("Read a Design Tokens Community Group JSON file and prefill matching palette tokens."),
                          this);
    connect(import_, &QPushButton::clicked, this, [this] { state_.model().codegen().importDTCGTokens(); });
    snippet_ = new QToolButton(this);
    snippet_->setText(QStringLiteral("Copy snippet\u2026"));
    drawWithPalette(snippet_, [button = snippet_] {
        button->setIcon(panelIcon(QStringLiteral("doc.on.clipboard"), secondaryTextColor(button->palette()), 12));
    });
    snippet_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu at once; the button has no action of its own.
    snippet_->setPopupMode(QToolButton::InstantPopup);
    snippet_->setAutoRaise(true);
    snippet_->setFixedWidth(130);
    snippet_->setToolTip(QStringLiteral("Copy a single icon's generated code to the clipboard for handoff."));
    auto* menu = new QMenu(snippet_);
    // Each action holds its own copy of the kind, so the handler does not depend on the loop
    // variable.
    for (CodegenTargetKind kind : snippetCandidateTargets())
        connect(menu->addAction(qtext(displayName(kind))), &QAction::triggered, this,
                [this, kind] { state_.model().codegen().copySnippetToClipboard(kind); });
    snippet_->setMenu(menu);
    tokenRow->addWidget(import_);
    tokenRow->addWidget(snippet_);
    tokenRow->addStretch();
    column->addLayout(tokenRow);

    auto* zipRow = new QHBoxLayout;
    // The doubled ampersand shows as a single one; alone it would mark a keyboard mnemonic.
    zip_ = smallButton(QStringLiteral("Zip && reveal\u2026"), QStringLiteral("doc.zipper"),
                       QStringLiteral("Compress destination folder for handoff and reveal the .zip in the file manager."),
                       this);
    connect(zip_, &QPushButton::clicked, this, [this] { state_.model().codegen().zipBundleAndReveal(); });
    zipRow->addWidget(zip_);
    zipRow->addStretch();
    column->addLayout(zipRow);

    auto* destinationBlock = new QVBoxLayout;
    destinationBlock->setSpacing(4);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->setSpacing(6);
    // Text and width are left to refresh(), since both depend on whether a destination is set.
    destination_ = smallButton(QString(), QStringLiteral("folder"), QString(), this);
    connect(destination_, &QPushButton::clicked, this, [this] { state_.model().codegen().pickDestination(); });
    clear_ = new QToolButton(this);
    drawWithPalette(clear_, [button = clear_] {
        button->setIcon(panelIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColor(button->palette()), 12));
    });
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Clear sticky destination"));
    // An empty optional means no destination. The button is not hidden here; that happens in
    // refresh(), after destinationChanged.
    connect(clear_, &QToolButton::clicked, this, [this] { state_.model().codegen().setDestination(std::nullopt); });
    destinationRow->addWidget(destination_);
    destinationRow->addWidget(clear_);
    destinationRow->addStretch();
    destinationBlock->addLayout(destinationRow);
    folder_ = new ElidedLabel(this);
    QFont folderFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    folderFont.setPixelSize(10);
    folder_->setFont(folderFont);
    folder_->setColor(tertiaryTextColor);
    destinationBlock->addWidget(folder_);
    column->addLayout(destinationBlock);

    auto* caption = secondaryLabel(QStringLiteral("Add token names to palette rows in the inspector (e.g. \"primary\") "
                                                  "for token-bound output. Unlabeled colors fall back to inline hex."),
                                   10, this);
    caption->setWordWrap(true);
    caption->setMaximumWidth(260);
    column->addWidget(caption);
    column->addStretch();

    // Each signal stands for a part of the display: the picker and summary, the destination rows,
    // and the count of labelled tokens. refresh() does not tell them apart and updates all of it.
    connect(&state, &CodeModeState::selectedCodegenPresetChanged, this, &CodeModeControls::refresh);
    connect(&codegen, &CodegenCoordinator::destinationChanged, this, &CodeModeControls::refresh);
    connect(&state.model(), &AppModel::entriesChanged, this, &CodeModeControls::refresh);
    // Fills the column for the first time; it needs every widget above to exist.
    refresh();
}

void CodeModeControls::refresh()
{
    // A signal that arrives while a refresh is running is dropped, not queued, so the widgets
    // cannot start a second pass inside the first.
    if (refreshing_)
        return;
    refreshing_ = true;
    CodegenCoordinator& codegen = state_.model().codegen();
    QStringList names;
    for (const CodegenPreset& preset : codegen.presets())
        names << QString::fromStdString(preset.name);
    QStringList shown;
    for (int i = 0; i < picker_->count(); ++i)
        shown << picker_->itemText(i);
    // The list is refilled only when the names differ, so a change of destination or palette
    // entries leaves the items alone.
    if (shown != names) {
        picker_->clear();
        picker_->addItems(names);
    }
    const auto selected = state_.selectedCodegenPreset();
    // Has to follow the refilling, because clear() also drops the current item.
    if (selected) {
        const auto& presets = codegen.presets();
        // Compared by id and not by name, so two presets with the same name stay distinct. A match
        // on the third preset gives index 2.
        const auto it = std::find_if(presets.begin(), presets.end(),
                                     [&](const CodegenPreset& p) { return p.id == selected->id; });
        picker_->setCurrentIndex(int(it - presets.begin()));
    }

    summary_->setVisible(selected.has_value());
    if (selected) {
        QStringList targetNames;
        for (CodegenTargetKind kind : selected->targets)
            targetNames << qtext(displayName(kind));
        targets_->setText(QStringLiteral("Targets: ") + targetNames.join(QStringLiteral(", ")));
        colorMode_->setText(QStringLiteral("Color mode: ") + qtext(displayName(selected->colorMode)));
        const auto& entries = state_.model().entries();
        // Counts only names with text: entries named "primary", named "" and without a name give
        // 1.
        const auto labelled = std::count_if(entries.begin(), entries.end(), [](const PaletteEntry& e) {
            return e.tokenName && !e.tokenName->isEmpty();
        });
        tokens_->setText(QStringLiteral("Tokens labelled: %1").arg(labelled));
        // The count matters only to token-bound output; other colour modes hide the line.
        tokens_->setVisible(selected->colorMode == CodegenColorMode::tokenBound);
    }

    const auto& destination = codegen.destination();
    // The zip is made from the destination folder, so without one there is nothing to compress.
    zip_->setEnabled(destination.has_value());
    destination_->setText(destination ? QStringLiteral("Change destination\u2026") : QStringLiteral("Pick destination\u2026"));
    // The two texts differ in length, so the width is fitted again.
    makeCompact(destination_, 12);
    clear_->setVisible(destination.has_value());
    folder_->setVisible(destination.has_value());
    if (destination) {
        QString path = destination->toLocalFile();
        // QFileInfo gives an empty file name for a path that ends in a slash, so "/tmp/icons/" is
        // cut to "/tmp/icons" and shows "icons". The size check keeps the root "/" from being cut
        // to nothing.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        folder_->setText(QFileInfo(path).fileName());
    }
    // Nothing returns between setting the flag and this line. An early return added in between
    // would have to clear it too, or every later refresh would be skipped.
    refreshing_ = false;
}

// The handlers below keep a reference to the state, so it has to outlive this switch.
CodePreviewSwitch::CodePreviewSwitch(CodeModeState& state, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Preview"));
    setFixedWidth(100);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    files_ = new QPushButton(QStringLiteral("Files"), this);
    code_ = new QPushButton(QStringLiteral("Code"), this);
    // A button group is exclusive by default: checking one button unchecks the other.
    auto* group = new QButtonGroup(this);
    for (QPushButton* button : {files_, code_}) {
        button->setCheckable(true);
        QFont font = button->font();
        font.setPixelSize(11);
        button->setFont(font);
        group->addButton(button);
        row->addWidget(button);
    }
    // Copies the flag from the state to the buttons. Both calls are needed, as an exclusive group
    // ignores unchecking its checked button: going from Files to Code, the first call does nothing
    // and the second moves the check.
    const auto show = [this, &state] {
        files_->setChecked(!state.codePreviewMode());
        code_->setChecked(state.codePreviewMode());
    };
    show();
    connect(&state, &CodeModeState::codePreviewModeChanged, this, show);
    // Clicks only write the state. The signal then runs show, so a change made elsewhere reaches
    // the buttons in the same way.
    connect(files_, &QPushButton::clicked, this, [&state] { state.setCodePreviewMode(false); });
    connect(code_, &QPushButton::clicked, this, [&state] { state.setCodePreviewMode(true); });
}

} // namespace norv
