/*
 * Lays out the toolbar once in the constructor, then keeps it current through a single method,
 * refresh, which reads the model and the Quick Export preferences and sets icons, texts and
 * enabled states again. Model signals, palette changes and the window being shown or activated all
 * lead there, so no control tracks its own state. Clicks go the other way: most actions prefer the
 * host's runCommand hook and fall back to acting on the model, the commands or the other hooks.
 * Zoom and the File menu call the model or the commands directly. A click changes no button
 * itself; the model's signal brings the new look.
 */
#include "ui/toolbar/top_toolbar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "model/app_model.h"
#include "model/preferences.h"
#include "ui/main/document_commands.h"
#include "ui/main/elided_label.h"
#include "ui/main/status_format.h"
#include "ui/main/symbols.h"
#include "ui/toolbar/toolbar_logic.h"
#include "ui/themes/pixel_font.h"

namespace norv {

namespace {

// These tints are fixed, unlike the text colours, which come from the palette.
const QColor kOrange(0xff, 0x9f, 0x0a);
const QColor kPurple(0xbf, 0x5a, 0xf2);
const QColor kCyan(0x32, 0xad, 0xe6);
const QColor kGreen(0x30, 0xd1, 0x58);

// A bordered button whose title and symbol take the tint, or a filled one for "prominent".
void styleButton(QPushButton* button, const QString& symbol, const std::optional<QColor>& tint, bool prominent,
                 const QPalette& palette)
{
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor disabled = tertiaryTextColor(palette);
    // The filled look sets its hover and disabled states itself, because a style sheet with its
    // own background replaces the native drawing of both. The icon is white to match the text.
    if (prominent) {
        const QColor fill = tint.value_or(palette.color(QPalette::Highlight));
        button->setIcon(symbolIcon(symbol, Qt::white, disabled, 16));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2;"
                                             " border-radius: 5px; padding: 4px 10px; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:disabled { background: %4; color: %5; border-color: %4; }")
                                  .arg(fill.name(), fill.darker(115).name(), fill.lighter(110).name(),
                                       palette.color(QPalette::Disabled, QPalette::Button).name(), cssColor(disabled)));
        return;
    }
    const QColor color = tint.value_or(text);
    button->setIcon(symbolIcon(symbol, color, disabled, 16));
    // Without a tint the sheet is set to empty, which matters for a button that changes its look:
    // Save is filled while there are changes and must lose that style once they are saved. The
    // enabled selector leaves the disabled text colour to the palette.
    button->setStyleSheet(tint ? QStringLiteral("QPushButton:enabled { color: %1; }").arg(color.name()) : QString());
}

} // namespace

// The model, commands and preferences are held by reference and must outlive the toolbar. The
// hooks are moved in, and any of them may be empty, so they are tested before each call.
TopToolbar::TopToolbar(AppModel& model, DocumentCommands& commands, QuickExportPrefs& quickExport, ToolbarHooks hooks,
                       QWidget* parent)
    : GlassPanel(Shape::roundedRect, Material::ultraThin, parent), model_(model), commands_(commands),
      quickExportPrefs_(quickExport), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("TopToolbar"));
    setCornerRadius(12);
    setStrokeOpacity(0.06);
    setShadow(0.35, 14, 6);
    auto* row = new QHBoxLayout(this);
    // The window buttons stay in the desktop's title bar, so the row needs no room for them.
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);

    file_ = new QToolButton(this);
    file_->setObjectName(QStringLiteral("FileMenu"));
    file_->setText(QStringLiteral("File"));
    file_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    file_->setPopupMode(QToolButton::InstantPopup);
    file_->setAutoRaise(true);
    auto* menu = new QMenu(file_);
    // The menu is filled each time it is about to open, so it lists the current recent files
    // without following their changes.
    connect(menu, &QMenu::aboutToShow, this, &TopToolbar::fillFileMenu);
    file_->setMenu(menu);
    row->addWidget(file_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
    row->addWidget(divider);

    zoomGroup_ = new QWidget(this);
    zoomGroup_->setObjectName(QStringLiteral("ZoomGroup"));
    auto* zoomRow = new QHBoxLayout(zoomGroup_);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(4);
    // Makes one zoom button, adds it to the row at the current place and returns it so the caller
    // can name it. The order of the calls is therefore the order on screen, with the percentage
    // label added between the first two.
    auto zoomButton = [&](const QString& symbol, auto action) {
        auto* button = new QToolButton(zoomGroup_);
        button->setAutoRaise(true);
        button->setFixedSize(26, 22);
        button->setIconSize(QSize(16, 16));
        connect(button, &QToolButton::clicked, this, action);
        // The symbol name is kept beside its button because refresh has to draw the icon again in
        // the current text colour.
        zoomButtons_.append({button, symbol});
        zoomRow->addWidget(button);
        return button;
    };
    zoomButton(QStringLiteral("minus.magnifyingglass"), [this] { model_.zoomOut(); })->setObjectName(QStringLiteral("ZoomOut"));
    zoomLabel_ = new QLabel(zoomGroup_);
    zoomLabel_->setObjectName(QStringLiteral("ZoomPercent"));
    QFont mono = pixelFont(font(), 11);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    zoomLabel_->setFont(mono);
    // A fixed width keeps the buttons from shifting as the number goes from, say, 95% to 100%.
    zoomLabel_->setFixedWidth(44);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    zoomRow->addWidget(zoomLabel_);
    zoomButton(QStringLiteral("plus.magnifyingglass"), [this] { model_.zoomIn(); })->setObjectName(QStringLiteral("ZoomIn"));
    zoomButton(QStringLiteral("arrow.up.left.and.arrow.down.right.magnifyingglass"), [this] { model_.resetView(); })
        ->setObjectName(QStringLiteral("ZoomFit"));
    zoomButton(QStringLiteral("1.magnifyingglass"), [this] { model_.resetView(); })
        ->setObjectName(QStringLiteral("ZoomActual"));
    row->addWidget(zoomGroup_);
    // This stretch and the equal one after the title share the free width, so the title floats
    // between the left and right groups.
    row->addStretch(1);

    titleGroup_ = new QWidget(this);
    auto* titleRow = new QHBoxLayout(titleGroup_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    dot_ = new QWidget(titleGroup_);
    // Six pixels with a corner radius of three make a circle.
    dot_->setFixedSize(6, 6);
    dot_->setToolTip(QStringLiteral("Unsaved changes"));
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(kOrange.name()));
    // A long name gives way in the middle (its end, the extension, stays) instead of
    // running under the buttons.
    title_ = new ElidedLabel(titleGroup_);
    title_->setObjectName(QStringLiteral("DocumentTitle"));
    title_->setFont(pixelFont(font(), 12, QFont::Medium));
    title_->setColor([](const QPalette& palette) { return palette.color(QPalette::PlaceholderText); });
    edited_ = new QLabel(QStringLiteral("\u2014 Edited"), titleGroup_);
    edited_->setFont(pixelFont(font(), 11));
    titleRow->addWidget(dot_);
    titleRow->addWidget(title_);
    titleRow->addWidget(edited_);
    row->addWidget(titleGroup_);
    row->addStretch(1);

    for (const PanelToggle& toggle : panelToggles()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Toggle.") + toggle.id);
        button->setAutoRaise(true);
        button->setIconSize(QSize(18, 18));
        button->setToolTip(toggle.help);
        const QString id = toggle.id;
        // The handler gets only the id, and pressToggle finds out what it means at the time of the
        // click.
        connect(button, &QToolButton::clicked, this, [this, id] { pressToggle(id); });
        toggles_.insert(toggle.id, button);
        row->addWidget(button);
    }

    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("SaveButton"));
    // The hook comes first so that the button takes the same route as the menu command; without a
    // hook the document commands save directly.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (hooks_.runCommand)
            hooks_.runCommand(CommandID::save);
        else
            commands_.save();
    });
    row->addWidget(save_);

    // The AI button comes before Quick Export, Code and Export after it.
    const auto& buttons = toolbarActionButtons();
    // Creates a button from its table entry and files it under its id, where refresh finds it
    // again. The id and command are copied into the handler, which uses the id only when there is
    // no runCommand hook.
    auto addAction = [&](const ToolbarActionButton& spec) {
        auto* button = new QPushButton(spec.title, this);
        button->setObjectName(QStringLiteral("Action.") + spec.id);
        button->setToolTip(spec.help);
        const QString id = spec.id;
        const CommandID command = spec.command;
        connect(button, &QPushButton::clicked, this, [this, id, command] {
            if (hooks_.runCommand) {
                hooks_.runCommand(command);
                return;
            }
            // Code and Export open the same window. The tab is chosen before the window opens, so
            // that the window can start on it.
            if (id == QLatin1String("code"))
                model_.setExportSheetInitialTab(QStringLiteral("code"));
            if (hooks_.openWindow)
                hooks_.openWindow(id == QLatin1String("ai") ? QStringLiteral("ai-assistant") : QStringLiteral("export"));
        });
        actions_.insert(spec.id, button);
        row->addWidget(button);
    };
    // The table's first entry goes in before Quick Export; the loop below starts at 1 so that it
    // is not added twice.
    addAction(buttons.front());
    quickExport_ = new QPushButton(this);
    quickExport_->setObjectName(QStringLiteral("QuickExportButton"));
    connect(quickExport_, &QPushButton::clicked, this, &TopToolbar::pressQuickExport);
    row->addWidget(quickExport_);
    for (std::size_t i = 1; i < buttons.size(); ++i)
        addAction(buttons[i]);

    // One list works because these signals share one pointer type; a signal with other arguments
    // would not fit and needs its own connect. Any new model state that refresh reads must have
    // its signal connected here, or the toolbar goes stale.
    for (auto signal : {&AppModel::sourceURLChanged, &AppModel::loadedSVGChanged, &AppModel::isDirtyChanged,
                        &AppModel::batchModeChanged, &AppModel::zoomChanged, &AppModel::treeOpenChanged,
                        &AppModel::editorOpenChanged, &AppModel::inspectorOpenChanged,
                        &AppModel::availablePresetsChanged, &AppModel::quickExportConfigChanged})
        connect(&model_, signal, this, &TopToolbar::refresh);
    // Icons, the zoom text, the title and the Quick Export label have not been set up to this
    // point, so the first refresh completes the construction.
    refresh();
}

// The width follows the contents, while the height is held at 44 whatever the buttons ask for.
QSize TopToolbar::sizeHint() const
{
    return QSize(GlassPanel::sizeHint().width(), 44);
}

// isVisibleTo asks whether the group would show if the toolbar did, so the answer is right even
// before the window is on screen. A hidden group counts as no title.
QString TopToolbar::titleText() const
{
    return titleGroup_->isVisibleTo(this) ? title_->text() : QString();
}

// All three are checked because the dot and the "Edited" label follow the dirty flag even while
// the group around them is hidden.
bool TopToolbar::showsUnsavedMarker() const
{
    return titleGroup_->isVisibleTo(this) && dot_->isVisibleTo(this) && edited_->isVisibleTo(this);
}

// Icons and several style sheets have palette colours baked in, so they must be made again. The
// refresh changes the palette of a child only, not the toolbar's own, and so does not lead back
// here.
void TopToolbar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    GlassPanel::changeEvent(event);
}

bool TopToolbar::event(QEvent* event)
{
    // The Quick Export set-up lives in the preferences; it is read again whenever the
    // window comes back (the Export window may have changed it).
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refresh();
    return GlassPanel::event(event);
}

void TopToolbar::fillFileMenu()
{
    QMenu* menu = file_->menu();
    // Clearing deletes the actions the menu owns, together with their connections, so repeated
    // openings do not pile up entries.
    menu->clear();
    connect(menu->addAction(QStringLiteral("Open SVG\u2026")), &QAction::triggered, &commands_, &DocumentCommands::openPanel);
    connect(menu->addAction(QStringLiteral("Paste SVG")), &QAction::triggered, &commands_,
            &DocumentCommands::pasteFromClipboard);
    menu->addSeparator();
    // With nothing to list, a disabled entry fills the place and the method ends early, which also
    // leaves out "Clear Menu".
    if (model_.recents().empty()) {
        menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
        return;
    }
    for (const RecentFile& recent : model_.recents()) {
        // The handler keeps its own copy of the URL, because the entry in the model's list may
        // move or go away while the menu exists.
        const QUrl url = recent.url;
        connect(menu->addAction(url.fileName()), &QAction::triggered, this, [this, url] { model_.load(url); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this, [this] { model_.clearRecents(); });
}

// With a runCommand hook the id is translated to its command through the table, so "tree" runs
// toggleTree, and the model is left to that command. Doing both would toggle the panel twice.
void TopToolbar::pressToggle(const QString& id)
{
    if (hooks_.runCommand) {
        for (const PanelToggle& toggle : panelToggles()) {
            if (toggle.id == id)
                hooks_.runCommand(toggle.command);
        }
        return;
    }
    // Without the hook the model's flag is flipped here. The last branch takes every id other than
    // "tree" and "editor", so a fourth toggle would need a branch of its own.
    if (id == QLatin1String("tree"))
        model_.setTreeOpen(!model_.treeOpen());
    else if (id == QLatin1String("editor"))
        model_.setEditorOpen(!model_.editorOpen());
    else
        model_.setInspectorOpen(!model_.inspectorOpen());
}

// Tries the command hook, then the direct export hook, and otherwise opens the Export window. That
// last step also serves a configured export for which neither hook is set.
void TopToolbar::pressQuickExport()
{
    // Configured or not was decided when the button was last drawn.
    if (quickExportConfigured_ && hooks_.runCommand)
        hooks_.runCommand(CommandID::quickExport);
    else if (quickExportConfigured_ && hooks_.runQuickExport)
        hooks_.runQuickExport();
    else if (hooks_.openWindow)
        hooks_.openWindow(QStringLiteral("export"));
}

// Sets everything from the current state and keeps no record of what changed, so it can be called
// at any time and repeated without harm. Its steps cover the File button, zoom, title, toggles,
// Save, actions and Quick Export in turn.
void TopToolbar::refresh()
{
    const QPalette pal = palette();
    const QColor text = pal.color(QPalette::ButtonText);
    const QColor disabled = tertiaryTextColor(pal);
    const bool hasDocument = model_.loadedSVG().has_value();
    const ToolbarEnablement enabled = toolbarEnablement(hasDocument, model_.batchMode());

    file_->setIcon(symbolIcon(QStringLiteral("folder"), text, disabled, 16));
    // A styled button keeps the text colour it was polished with: name it on every change.
    const QString fileStyle =
        QStringLiteral("QToolButton { color: %1; } QToolButton::menu-indicator { image: none; width: 0; }").arg(cssColor(text));
    // Restyling is skipped when the text is the same, since this method also runs at every zoom
    // step and a new style sheet makes the button be styled again.
    if (file_->styleSheet() != fileStyle)
        file_->setStyleSheet(fileStyle);
    zoomGroup_->setEnabled(enabled.zoom);
    for (const auto& [button, symbol] : std::as_const(zoomButtons_))
        button->setIcon(symbolIcon(symbol, text, disabled, 16));
    zoomLabel_->setText(zoomPercentText(model_.zoom()));

    const auto title = toolbarTitle(model_.sourceURL(), hasDocument);
    // Hiding the group hides the dot and the "Edited" label with it, so their own visibility can
    // follow the dirty flag alone.
    titleGroup_->setVisible(title.has_value());
    title_->setText(title.value_or(QString()));
    dot_->setVisible(model_.isDirty());
    edited_->setVisible(model_.isDirty());
    // Starts from the label's own palette and replaces just the text colour, leaving its other
    // colours as they are.
    QPalette editedPalette = edited_->palette();
    editedPalette.setColor(QPalette::WindowText, tertiaryTextColor(pal));
    edited_->setPalette(editedPalette);

    for (const PanelToggle& toggle : panelToggles()) {
        // The lookup finds a button because the constructor filled the map from this same table.
        QToolButton* button = toggles_.value(toggle.id);
        const bool open = toggle.id == QLatin1String("tree")     ? model_.treeOpen()
                          : toggle.id == QLatin1String("editor") ? model_.editorOpen()
                                                                 : model_.inspectorOpen();
        // An open panel is shown by its filled symbol; the editor's button takes the highlight
        // colour as well. With the tree open, its icon becomes "sidebar.left.fill" in the plain
        // text colour.
        const QColor color = (toggle.id == QLatin1String("editor") && open) ? pal.color(QPalette::Highlight) : text;
        button->setIcon(symbolIcon(open ? toggle.symbol + QStringLiteral(".fill") : toggle.symbol, color, disabled, 18));
        button->setEnabled(enabled.toggles);
        button->setProperty("open", open);
    }

    const SaveButtonLook look = saveButtonLook(model_.isDirty(), model_.sourceURL());
    // Enabled state and look are separate decisions: a document with changes inside a batch keeps
    // the orange look while the button is disabled.
    save_->setEnabled(enabled.save);
    // A disabled button still shows its help: in a batch it must not promise a save.
    save_->setToolTip(model_.batchMode() && !enabled.save ? QStringLiteral("Save is not available while a folder batch is open")
                                                           : look.help);
    save_->setProperty("prominent", look.prominent);
    // The same flag gives the tint and the fill, so Save is either filled orange or a plain
    // button, never one with orange text alone.
    styleButton(save_, QStringLiteral("square.and.arrow.down"), look.prominent ? std::optional(kOrange) : std::nullopt,
                look.prominent, pal);

    for (const ToolbarActionButton& spec : toolbarActionButtons()) {
        QPushButton* button = actions_.value(spec.id);
        // A prominent entry leaves the tint empty on purpose: styleButton then fills the button
        // with the palette's highlight colour.
        std::optional<QColor> tint;
        if (spec.tint == ButtonTint::purple)
            tint = kPurple;
        else if (spec.tint == ButtonTint::cyan)
            tint = kCyan;
        styleButton(button, spec.symbol, tint, spec.tint == ButtonTint::prominent, pal);
        // The assistant stays available with nothing open, whereas Code and Export need a document
        // or a batch.
        button->setEnabled(spec.id == QLatin1String("ai") || enabled.workActions);
    }

    const bool configured = quickExportPrefs_.isConfigured();
    // Preset names are resolved again on each refresh, so a renamed preset shows its new name and
    // a deleted one drops out of the label.
    const QuickExportLook quick =
        quickExportLook(configured, resolvedPresetNames(quickExportPrefs_.loadPresetIDs(), model_.availablePresets()),
                        quickExportPrefs_.loadFolder());
    // Remembered for pressQuickExport, so that a click does what the button's present look says.
    quickExportConfigured_ = quick.configured;
    quickExport_->setToolTip(quick.help);
    quickExport_->setEnabled(enabled.workActions);
    // The button is not filled in either state; green text and bolt mark a configured export, the
    // secondary text colour one still to be set up.
    styleButton(quickExport_, QStringLiteral("bolt.fill"), quick.configured ? kGreen : secondaryTextColor(pal), false,
                pal);
    // The label is cut to a pixel width, so the font must be final before it is measured.
    // Polishing applies the style sheet set just above; measuring earlier could use another font
    // and cut the label at the wrong place.
    quickExport_->ensurePolished();
    quickExport_->setText(quickExportLabel(quick.title, quickExport_->fontMetrics()));
}

} // namespace norv
