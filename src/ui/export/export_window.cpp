/*
 * Builds the export window and keeps it in step with its state and the model. A settings column
 * and a preview pane each hold one page per export mode, with an action bar below. Edits go
 * through changed(), which refreshes the widgets and then emits stateChanged, while model signals
 * run refresh() alone. Showing the window runs appear(), which first works the requested tab, last
 * export and saved choices into the state. Quick Export and code mode pieces are handed in through
 * slots, and primaryAction() starts the save, preset export or generation that fits the mode.
 */
#include "ui/export/export_window.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "model/preferences.h"
#include "ui/export/export_style.h"
#include "ui/export/preset_editor.h"
#include "ui/export/raster_preset_mode.h"
#include "ui/export/single_image_mode.h"
#include "ui/export/theme_variants.h"
#include "ui/export/theme_variants_logic.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

// The room on each side of an action button's title.
constexpr int kActionButtonPadding = 14;

// The preview's frame: its content clipped to a rounded rectangle with a faint outline.
class PreviewFrame : public QWidget {
public:
    explicit PreviewFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline is sharp
        // and lies wholly inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
        painter.drawPath(path);
    }
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        // A mask also clips the child widgets, which painting in this frame could not do. It is in
        // widget coordinates, so each resize has to build it again.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// A stack as large as the page it shows: a wide or tall page of one mode (the Quick Export
// section open) leaves the other modes' columns as they are.
class CurrentPageStack : public QStackedWidget {
public:
    explicit CurrentPageStack(QWidget* parent) : QStackedWidget(parent)
    {
        // The hints below depend on the current page, so the layout must be told to ask again at
        // each switch; otherwise it would keep the previous page's size.
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }
    // The inherited hint covers the largest page. An empty stack answers with an invalid size,
    // which layouts take as no preference.
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QSize();
    }
    bool hasHeightForWidth() const override { return currentWidget() && currentWidget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return currentWidget() ? currentWidget()->heightForWidth(width) : -1;
    }
};

// Gives a holder a layout without margins, so a piece put in it later by placeInSlot() lines up
// with its neighbours.
QVBoxLayout* slotLayout(QWidget* holder)
{
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// `quickExport` may be null; appear() then leaves the saved Quick Export choices out.
ExportWindow::ExportWindow(AppModel& model, QuickExportPrefs* quickExport, QWidget* parent)
    : QWidget(parent), model_(model), quickExport_(quickExport)
{
    setObjectName(QStringLiteral("ExportSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);

    // Settings column.
    auto* scroll = settingsScroll_ = new QScrollArea(this);
    // Leaves 316 - 2 × 18 = 280 pixels for the sections.
    scroll->setFixedWidth(316);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* columnLayout = columnLayout_ = new QVBoxLayout(column);
    columnLayout->setContentsMargins(18, 18, 18, 18);
    // The scroll bar takes its width from the column's right padding (where overlay scroll
    // indicators would be drawn), not from the sections.
    scroll->verticalScrollBar()->installEventFilter(this);
    columnLayout->setSpacing(14);
    QStringList modeLabels;
    // The handler below turns a segment index into a mode through kAllExportModes, while refresh()
    // turns the mode back by casting the enum. The array therefore has to list the modes in the
    // order of their enum values.
    for (ExportMode mode : kAllExportModes)
        modeLabels << pickerLabel(mode);
    modePicker_ = new SegmentedPicker(modeLabels, column);
    modePicker_->setAccessibleName(QStringLiteral("Mode"));
    connect(modePicker_, &SegmentedPicker::chosen, this, [this](int index) {
        state_.mode = kAllExportModes[std::size_t(index)];
        changed();
    });
    columnLayout->addWidget(modePicker_);

    // Pages go in as single, preset, code, because refresh() selects them by the mode's integer
    // value. `previews_` below needs the same order; a new mode needs a page in both.
    sections_ = new CurrentPageStack(column);
    auto onChange = [this] { changed(); };
    singleSettings_ = new SingleImageSettings(state_, model_, onChange);
    sections_->addWidget(singleSettings_);

    auto* presetPage = new QWidget;
    auto* presetColumn = new QVBoxLayout(presetPage);
    presetColumn->setContentsMargins(0, 0, 0, 0);
    presetColumn->setSpacing(14);
    // Unlike onChange, this callback does nothing unless state_.editorPreset is set. A change of
    // the selected preset reaches refresh() through the model's signal instead.
    presetControls_ = new PresetControls(state_, model_, [this] { openEditorIfAsked(); }, presetPage);
    presetColumn->addWidget(presetControls_);
    presetColumn->addWidget(divider(Qt::Horizontal, presetPage));
    presetThemes_ = new ThemeVariantControls(state_, model_, onChange, presetPage);
    presetColumn->addWidget(presetThemes_);
    presetColumn->addWidget(divider(Qt::Horizontal, presetPage));
    auto* quickHolder = new QWidget(presetPage);
    quickExportSlot_ = slotLayout(quickHolder);
    presetColumn->addWidget(quickHolder);
    presetColumn->addStretch(1);
    sections_->addWidget(presetPage);

    auto* codePage = new QWidget;
    auto* codeColumn = new QVBoxLayout(codePage);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(14);
    auto* codeHolder = new QWidget(codePage);
    codeControlsSlot_ = slotLayout(codeHolder);
    codeColumn->addWidget(codeHolder);
    codeColumn->addWidget(divider(Qt::Horizontal, codePage));
    codeThemes_ = new ThemeVariantControls(state_, model_, onChange, codePage);
    codeColumn->addWidget(codeThemes_);
    codeColumn->addStretch(1);
    sections_->addWidget(codePage);
    columnLayout->addWidget(sections_, 1);
    scroll->setWidget(column);
    row->addWidget(scroll);
    row->addWidget(divider(Qt::Vertical, this));

    // Preview pane.
    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(18, 18, 18, 18);
    paneLayout->setSpacing(10);
    auto* header = new QHBoxLayout;
    previewTitle_ = sectionCaption(QString(), pane);
    header->addWidget(previewTitle_);
    header->addStretch(1);
    codePreviewPicker_ = new SegmentedPicker({QStringLiteral("Files"), QStringLiteral("Code")}, pane);
    codePreviewPicker_->setAccessibleName(QStringLiteral("Preview"));
    codePreviewPicker_->setFixedWidth(100);
    connect(codePreviewPicker_, &SegmentedPicker::chosen, this, [this](int index) {
        // Segment 1 is "Code", so the flag is true for the code text and false for the file list;
        // refresh() maps it back the same way.
        state_.codePreviewMode = index == 1;
        changed();
    });
    header->addWidget(codePreviewPicker_);
    previewCount_ = monoLine(QString(), pane);
    header->addWidget(previewCount_);
    paneLayout->addLayout(header);

    auto* frame = new PreviewFrame(pane);
    auto* frameLayout = slotLayout(frame);
    previews_ = new QStackedWidget(frame);
    singlePreview_ = new SingleImagePreview(state_, model_);
    previews_->addWidget(singlePreview_);
    outputList_ = new PresetOutputList(model_);
    previews_->addWidget(outputList_);
    codePreviews_ = new QStackedWidget;
    auto* listHolder = new QWidget;
    codeListSlot_ = slotLayout(listHolder);
    auto* snippetHolder = new QWidget;
    codeSnippetSlot_ = slotLayout(snippetHolder);
    // The list has to be page 0 and the snippet page 1, the numbers refresh() uses.
    codePreviews_->addWidget(listHolder);
    codePreviews_->addWidget(snippetHolder);
    previews_->addWidget(codePreviews_);
    frameLayout->addWidget(previews_);
    paneLayout->addWidget(frame, 1);
    row->addWidget(pane, 1);
    outer->addLayout(row, 1);
    outer->addWidget(divider(Qt::Horizontal, this));

    // Action bar.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(18, 12, 18, 12);
    left_ = new QPushButton(this);
    // Return is handled in eventFilter(), so neither this button nor the two after it may become a
    // dialog's automatic default and take the key.
    left_->setAutoDefault(false);
    connect(left_, &QPushButton::clicked, this, &ExportWindow::copyToClipboard);
    bar->addWidget(left_);
    bar->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ExportWindow::closeWindow);
    bar->addWidget(cancel_);
    primary_ = new QPushButton(this);
    primary_->setAutoDefault(false);
    setTinted(primary_, true);
    connect(primary_, &QPushButton::clicked, this, &ExportWindow::primaryAction);
    bar->addWidget(primary_);
    outer->addLayout(bar);

    setMinimumSize(620, 420);

    // One `auto` covers the whole list, so a signal added here must have the same signature as the
    // others. These changes only refresh; stateChanged is left to changed().
    for (auto signal : {&AppModel::loadedSVGChanged, &AppModel::batchModeChanged, &AppModel::batchSessionChanged,
                        &AppModel::availablePresetsChanged, &AppModel::selectedPresetIDChanged,
                        &AppModel::themesChanged, &AppModel::viewBoxChanged, &AppModel::intrinsicSizeChanged,
                        &AppModel::sourceURLChanged})
        connect(&model_, signal, this, &ExportWindow::refresh);
    // "Open Codegen…" while the window is already shown: its tab applies at once.
    connect(&model_, &AppModel::exportSheetInitialTabChanged, this, [this] {
        // While hidden, the request stays in the model until showEvent() calls appear(). The tab
        // is tested as well because appear() itself resets it to none, and that change needs no
        // second pass.
        if (isVisible() && model_.exportSheetInitialTab())
            appear();
    });
    // refresh() uses the widgets without null checks, so it can run only once all of them are
    // made.
    refresh();
}

ExportWindow::~ExportWindow() = default;

PresetEditorSheet* ExportWindow::presetEditor() const
{
    return editor_.data();
}

void ExportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Key presses no widget accepted travel up to the window; the view may have been moved
    // into another window since it was made.
    if (keyWindow_ != window()) {
        if (keyWindow_)
            keyWindow_->removeEventFilter(this);
        // eventFilter() compares the watched object with `keyWindow_`, so key presses are acted on
        // for the window that holds the view now.
        keyWindow_ = window();
        keyWindow_->installEventFilter(this);
    }
    appear();
}

bool ExportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == settingsScroll_->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const QScrollBar* bar = settingsScroll_->verticalScrollBar();
        // The bar and the padding together keep to 18 pixels where they can: a 10-pixel bar leaves
        // 8, while a 16-pixel bar would leave 2 and gets 4. isVisibleTo tells whether the bar is
        // shown within the scroll area even if the window itself is still hidden.
        const int right = bar->isVisibleTo(settingsScroll_) ? std::max(4, 18 - bar->sizeHint().width()) : 18;
        columnLayout_->setContentsMargins(18, 18, right, 18);
        // The bar still has to process its own show or hide event, so it is not consumed.
        return false;
    }
    if (watched != keyWindow_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Keys pressed in an open dropdown or menu stay there; so does Return in a text field.
    // (Window-wide shortcuts fired after a dropdown had already used the key: Escape closed
    // the window along with the list, Return started the export along with picking.)
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the keypad carries the keypad modifier, so that one is masked out. Combinations
    // such as Ctrl+Return pass through untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || QApplication::activePopupWidget())
        return false;
    if (key->key() == Qt::Key_Escape) {
        closeWindow();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The window's own focus child (the same as the application's while it is active).
        const QWidget* focus = keyWindow_->focusWidget();
        if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)
            || qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus))
            return false;
        if (primary_->isEnabled())
            primary_->click();
        // Consumed even while the button is disabled, so the key does not go on to the window's
        // own handling.
        return true;
    }
    return false;
}

void ExportWindow::appear()
{
    // Without Quick Export preferences the two saved fields keep their defaults.
    AppearanceInputs inputs;
    inputs.initialTab = model_.exportSheetInitialTab();
    inputs.lastExport = model_.lastExport();
    if (quickExport_) {
        inputs.savedQuickPresetIDs = quickExport_->loadPresetIDs();
        inputs.savedQuickFolder = quickExport_->loadFolder();
    }
    // On a true result the request is cleared from the model; left there, it would apply again at
    // the next showing.
    if (applyAppearance(state_, inputs))
        model_.setExportSheetInitialTab(std::nullopt);
    // Each showing starts with the column at its top.
    shownMode_.reset();
    changed();
}

void ExportWindow::changed()
{
    // Refreshing comes first, so listeners to stateChanged find the widgets already up to date.
    refresh();
    emit stateChanged();
}

void ExportWindow::refresh()
{
    const int modeIndex = static_cast<int>(state_.mode);
    // setCurrent does not emit chosen, so setting the picker here cannot lead back into changed().
    modePicker_->setCurrent(modeIndex);
    sections_->setCurrentIndex(modeIndex);
    // An ordinary edit keeps the mode and so leaves the scroll position alone. After appear() has
    // emptied `shownMode_` the comparison differs for whichever mode is current, and the column
    // goes back to its top.
    if (shownMode_ != state_.mode) {
        shownMode_ = state_.mode;
        settingsScroll_->verticalScrollBar()->setValue(0);
    }
    previews_->setCurrentIndex(modeIndex);
    singleSettings_->refresh();
    singlePreview_->update();
    presetControls_->refresh();
    outputList_->refresh();
    presetThemes_->refresh();
    codeThemes_->refresh();

    const bool batch = model_.batchMode();
    const qsizetype count = qsizetype(model_.batchSession().size());
    previewTitle_->setText(previewPaneTitle(state_.mode, batch));
    codePreviewPicker_->setVisible(state_.mode == ExportMode::code);
    codePreviewPicker_->setCurrent(state_.codePreviewMode ? 1 : 0);
    // One preview piece may show both the list and the code: then it stays in place.
    codePreviews_->setCurrentIndex(state_.codePreviewMode && codeSnippetSlot_->count() > 0 ? 1 : 0);
    const auto countText = previewHeaderCount(state_.mode, batch, count);
    previewCount_->setVisible(countText.has_value());
    previewCount_->setText(countText.value_or(QString()));

    // Whatever is read here must reach refresh() when it changes: model values through the signals
    // connected in the constructor, `codegenPreset_` through its setter.
    ActionInputs inputs;
    inputs.documentLoaded = model_.loadedSVG().has_value();
    inputs.batchMode = batch;
    inputs.batchCount = count;
    inputs.presetSelected = model_.selectedPreset().has_value();
    inputs.codegenPresetSelected = codegenPreset_.has_value();
    const ActionBar actions = actionBar(state_.mode, inputs);
    left_->setVisible(actions.left.has_value());
    if (actions.left) {
        left_->setText(actions.left->label);
        left_->setEnabled(actions.left->enabled);
    }
    // The titles are set before makeCompact() below, which measures them.
    primary_->setText(actions.primary.label);
    primary_->setEnabled(actions.primary.enabled);
    // The style pads a long title by a few pixels only; the filled button would look cramped.
    for (QPushButton* button : {left_, primary_})
        makeCompact(button, 2 * kActionButtonPadding);
}

std::vector<AppTheme> ExportWindow::selectedThemes() const
{
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function.
    return norv::selectedThemes(model_.themes(), state_.selectedThemeIDs);
}

// The slot owns its piece: a new one deletes the one before, so callers must not use the old
// pointer afterwards or pass the same piece again. Null just empties the slot.
void ExportWindow::placeInSlot(QVBoxLayout* slot, QWidget* piece)
{
    while (QLayoutItem* item = slot->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the widget is deleted separately, and
        // first, while the item can still name it.
        delete item->widget();
        delete item;
    }
    if (piece)
        slot->addWidget(piece);
}

void ExportWindow::setQuickExportSection(QWidget* section)
{
    placeInSlot(quickExportSlot_, section);
    refresh();
}

void ExportWindow::setCodeModeControls(QWidget* controls)
{
    placeInSlot(codeControlsSlot_, controls);
    refresh();
}

void ExportWindow::setCodePreviewList(QWidget* list)
{
    placeInSlot(codeListSlot_, list);
    refresh();
}

void ExportWindow::setCodeSnippetPreview(QWidget* preview)
{
    placeInSlot(codeSnippetSlot_, preview);
    // Filling or emptying this slot decides whether refresh() may show the snippet page; with an
    // empty slot the list page stays in view.
    refresh();
}

void ExportWindow::setSelectedCodegenPreset(std::optional<CodegenPreset> preset)
{
    codegenPreset_ = std::move(preset);
    // The generate button's state depends on this preset, and no model signal reports the change.
    refresh();
}

void ExportWindow::primaryAction()
{
    switch (state_.mode) {
    case ExportMode::single:
        saveAs();
        break;
    case ExportMode::preset:
        exportPreset();
        break;
    case ExportMode::code:
        generate();
        break;
    }
}

void ExportWindow::copyToClipboard()
{
    model_.setLastUsedPreset(std::nullopt);
    model_.runExport(state_.settings, false, true);
}

void ExportWindow::saveAs()
{
    if (!model_.loadedSVG())
        return;
    model_.setLastUsedPreset(std::nullopt);
    model_.runExport(state_.settings, true, false);
}

void ExportWindow::exportPreset()
{
    const std::optional<ExportPreset> preset = model_.selectedPreset();
    if (!preset || !(model_.loadedSVG() || model_.batchMode()))
        return;
    model_.setLastUsedPreset(*preset);
    // The folder panel comes after the window has gone.
    closeWindow();
    // Batch mode wins even when a document is loaded too. The chosen themes are passed on for a
    // single document only.
    if (model_.batchMode())
        model_.runBatchPresetExport(*preset);
    else
        model_.runPresetExport(*preset, selectedThemes());
}

void ExportWindow::generate()
{
    if (!codegenPreset_ || !(model_.loadedSVG() || model_.batchMode()))
        return;
    // The local copy keeps the preset independent of the member, whatever closing the window sets
    // off. Without a `generate_` callback the window just closes.
    const CodegenPreset preset = *codegenPreset_;
    closeWindow();
    if (generate_)
        generate_(preset, selectedThemes());
}

void ExportWindow::closeWindow()
{
    // Closes the top-level window around this view, which need not be the view itself.
    window()->close();
}

void ExportWindow::openEditorIfAsked()
{
    // The preset controls may call this without a request, and at most one editor is open at a
    // time.
    if (!state_.editorPreset || editor_)
        return;
    // Copied because the request in `state_` is cleared as soon as the editor finishes.
    const ExportPreset preset = *state_.editorPreset;
    editor_ = new PresetEditorSheet(preset, isStoredCustomPreset(model_.availablePresets(), preset.id), model_, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowModality(Qt::WindowModal);
    // finished comes for accepting and for cancelling, so the request is cleared either way; left
    // set, it would bring the editor up again at the next call.
    connect(editor_, &QDialog::finished, this, [this] {
        state_.editorPreset.reset();
        changed();
    });
    changed();
    // open() returns at once instead of waiting for the dialog to end, so the clean-up sits in the
    // handler above and has to be connected before this line.
    editor_->open();
}

} // namespace norv
