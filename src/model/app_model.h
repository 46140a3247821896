#pragma once
// The application's single state object. It lives on the GUI thread for the whole run,
// holds the document of record (the SVG source text) and everything derived from it, the
// view and panel state, recent files, themes, the batch session and the export state, and
// owns the canvas, the two coordinators and the undo machinery. Every published property
// has a change signal emitted on every change.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/source_tree.h"
#include "export/export_preset.h"
#include "export/export_types.h"
#include "export/preset_store.h"
#include "model/canvas_service.h"
#include "assistant/engine/dispatcher.h"
#include "model/ai_coordinator.h"
#include "model/coordinators.h"
#include "model/owned_worker.h"
#include "document/palette_scanner.h"
#include "model/session_recovery.h"
#include "model/telemetry.h"
#include "model/task_scheduler.h"
#include "model/undo_coordinator.h"
#include "model/value_types.h"

namespace norv {

struct RootDimensions;
// What an ingest derives from the text (palette, root size, mapped text, tree); made on a
// worker for large texts.
struct IngestDerived;

class DocumentPrompts;
class QuickExportPrefs;
class UserDefaults;
struct ExportEnvironment;
struct ExportTaskState;

// What the model is built from. Only the canvas factory is required; everything else falls
// back to the application's real services.
struct AppModelEnvironment {
    CanvasFactory makeCanvas;
    UserDefaults* defaults = nullptr;           // nullptr: UserDefaults::standard()
    std::optional<QString> supportFolder;       // nullopt: defaultSupportFolder(); "" means none
    std::shared_ptr<TaskScheduler> scheduler;   // nullptr: QTimer-based
    std::function<QDateTime()> now;             // nullptr: the current time
    // Makes the off-screen pages that render recent-file thumbnails; nullptr: none are
    // rendered and the placeholders stay.
    CanvasFactory makeThumbnailCanvas;
    // Where the assistant keeps API keys; nullptr: the desktop's Secret Service.
    KeychainStore* keychain = nullptr;
    // The assistant's on-device model runtime; nullptr: the system's (none on Linux).
    std::shared_ptr<OnDeviceLanguageModel> onDeviceModel;
    // Texts of at least this many characters are worked on off the GUI thread: ingest,
    // remapping, element edits (tests move the line to run both ways over one text).
    qsizetype largeTextChars = 512 * 1024;
};

class AppModel : public QObject {
    Q_OBJECT
    // Token names are stored on the entries by the code generation coordinator.
    friend class CodegenCoordinator;
    Q_PROPERTY(std::optional<QUrl> sourceURL READ sourceURL NOTIFY sourceURLChanged)
    Q_PROPERTY(std::optional<QString> loadedSVG READ loadedSVG NOTIFY loadedSVGChanged)
    Q_PROPERTY(std::optional<QRectF> viewBox READ viewBox NOTIFY viewBoxChanged)
    Q_PROPERTY(std::optional<QSizeF> intrinsicSize READ intrinsicSize NOTIFY intrinsicSizeChanged)
    Q_PROPERTY(qint64 elementCount READ elementCount NOTIFY elementCountChanged)
    Q_PROPERTY(std::vector<norv::PaletteEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(norv::PaletteSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(bool groupSimilar READ groupSimilar NOTIFY groupSimilarChanged)
    Q_PROPERTY(double clusterDeltaE READ clusterDeltaE NOTIFY clusterDeltaEChanged)
    Q_PROPERTY(bool searchFocus READ searchFocus WRITE setSearchFocus NOTIFY searchFocusChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(QSizeF pan READ pan NOTIFY panChanged)
    Q_PROPERTY(bool inspectorOpen READ inspectorOpen WRITE setInspectorOpen NOTIFY inspectorOpenChanged)
    Q_PROPERTY(bool treeOpen READ treeOpen WRITE setTreeOpen NOTIFY treeOpenChanged)
    Q_PROPERTY(bool editorOpen READ editorOpen WRITE setEditorOpen NOTIFY editorOpenChanged)
    Q_PROPERTY(std::optional<QString> hoverColor READ hoverColor NOTIFY hoverColorChanged)
    Q_PROPERTY(std::optional<norv::SVGSourceNode> treeRoot READ treeRoot NOTIFY treeRootChanged)
    Q_PROPERTY(std::optional<QString> treeSelectedID READ treeSelectedID NOTIFY treeSelectedIDChanged)
    Q_PROPERTY(std::optional<QString> exportSheetInitialTab READ exportSheetInitialTab WRITE setExportSheetInitialTab NOTIFY exportSheetInitialTabChanged)
    Q_PROPERTY(bool showThemeSheet READ showThemeSheet WRITE setShowThemeSheet NOTIFY showThemeSheetChanged)
    Q_PROPERTY(bool showHelp READ showHelp WRITE setShowHelp NOTIFY showHelpChanged)
    Q_PROPERTY(std::optional<QString> toast READ toast WRITE setToast NOTIFY toastChanged)
    Q_PROPERTY(std::vector<norv::RecentFile> recents READ recents NOTIFY recentsChanged)
    Q_PROPERTY(std::vector<norv::BatchFile> batchSession READ batchSession NOTIFY batchSessionChanged)
    Q_PROPERTY(bool batchMode READ batchMode NOTIFY batchModeChanged)
    Q_PROPERTY(std::optional<QString> selectedBatchFileID READ selectedBatchFileID NOTIFY selectedBatchFileIDChanged)
    Q_PROPERTY(std::vector<norv::BatchFileStatus> batchExportReport READ batchExportReport NOTIFY batchExportReportChanged)
    Q_PROPERTY(std::vector<norv::AppTheme> themes READ themes NOTIFY themesChanged)
    Q_PROPERTY(norv::ExportSettings lastExport READ lastExport WRITE setLastExport NOTIFY lastExportChanged)
    Q_PROPERTY(std::optional<norv::ExportPreset> lastUsedPreset READ lastUsedPreset WRITE setLastUsedPreset NOTIFY lastUsedPresetChanged)
    Q_PROPERTY(std::optional<norv::ExportProgress> exportProgress READ exportProgress NOTIFY exportProgressChanged)
    Q_PROPERTY(bool showProgressSheet READ showProgressSheet WRITE setShowProgressSheet NOTIFY showProgressSheetChanged)
    Q_PROPERTY(QString progressSheetTitle READ progressSheetTitle NOTIFY progressSheetTitleChanged)
    Q_PROPERTY(std::vector<norv::ExportPreset> availablePresets READ availablePresets NOTIFY availablePresetsChanged)
    Q_PROPERTY(std::optional<norv::Uuid> selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY selectedPresetIDChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<QString> optimizerSavingsLabel READ optimizerSavingsLabel NOTIFY optimizerSavingsLabelChanged)
    Q_PROPERTY(std::optional<QString> highlightedSourceID READ highlightedSourceID NOTIFY highlightedSourceIDChanged)
    Q_PROPERTY(norv::ColorBlindMode colorBlindMode READ colorBlindMode NOTIFY colorBlindModeChanged)
    Q_PROPERTY(QString contrastReferenceHex READ contrastReferenceHex WRITE setContrastReferenceHex NOTIFY contrastReferenceHexChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY isDirtyChanged)
    Q_PROPERTY(int carriedRemaps READ carriedRemaps NOTIFY carriedRemapsChanged)
    Q_PROPERTY(bool canvasBusy READ canvasBusy NOTIFY canvasBusyChanged)
    Q_PROPERTY(std::optional<QString> parseError READ parseError NOTIFY parseErrorChanged)

public:
    static inline const QString kInitialStatus = QStringLiteral("Drop an SVG here or use File \u2192 Open.");
    static inline const QString kDefaultsKey = QStringLiteral("norv.state.v1");
    static inline const QString kExportingTitle = QStringLiteral("Exporting\u2026");
    static constexpr std::chrono::milliseconds kAutosaveDelay{2000};

    // Gives every field its default, creates the canvas (1024 × 1024, checkerboard on) and
    // the coordinators, loads presets and the saved state, links the undo machinery and
    // installs the canvas callbacks.
    explicit AppModel(AppModelEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Published state -------------------------------------------------------------
    const std::optional<QUrl>& sourceURL() const { return sourceURL_; }
    const std::optional<QString>& loadedSVG() const { return loadedSVG_; }
    const std::optional<QRectF>& viewBox() const { return viewBox_; }
    const std::optional<QSizeF>& intrinsicSize() const { return intrinsicSize_; }
    qint64 elementCount() const { return elementCount_; }
    const std::vector<PaletteEntry>& entries() const { return entries_; }
    const QString& search() const { return search_; }
    PaletteSort sort() const { return sort_; }
    bool groupSimilar() const { return groupSimilar_; }
    double clusterDeltaE() const { return clusterDeltaE_; }
    bool searchFocus() const { return searchFocus_; }
    double zoom() const { return zoom_; }
    QSizeF pan() const { return pan_; }
    bool inspectorOpen() const { return inspectorOpen_; }
    bool treeOpen() const { return treeOpen_; }
    bool editorOpen() const { return editorOpen_; }
    const std::optional<QString>& hoverColor() const { return hoverColor_; }
    const std::optional<SVGSourceNode>& treeRoot() const { return treeRoot_; }
    const std::optional<QString>& treeSelectedID() const { return treeSelectedID_; }
    const std::optional<QString>& exportSheetInitialTab() const { return exportSheetInitialTab_; }
    bool showThemeSheet() const { return showThemeSheet_; }
    bool showHelp() const { return showHelp_; }
    const std::optional<QString>& toast() const { return toast_; }
    const std::vector<RecentFile>& recents() const { return recents_; }
    const std::vector<BatchFile>& batchSession() const { return batchSession_; }
    // Why each file of the batch's folder that could not be taken when it was opened was left
    // out (runs over the batch count them).
    const std::vector<QString>& batchLeftOut() const { return batchLeftOut_; }
    bool batchMode() const { return batchMode_; }
    const std::optional<QString>& selectedBatchFileID() const { return selectedBatchFileID_; }
    const std::vector<BatchFileStatus>& batchExportReport() const { return batchExportReport_; }
    const std::vector<AppTheme>& themes() const { return themes_; }
    const ExportSettings& lastExport() const { return lastExport_; }
    const std::optional<ExportPreset>& lastUsedPreset() const { return lastUsedPreset_; }
    const std::optional<ExportProgress>& exportProgress() const { return exportProgress_; }
    bool showProgressSheet() const { return showProgressSheet_; }
    // What the progress sheet says it does: "Exporting…", or "Saving…" while a batch is saved.
    const QString& progressSheetTitle() const { return progressSheetTitle_; }
    const std::vector<ExportPreset>& availablePresets() const { return availablePresets_; }
    const std::optional<Uuid>& selectedPresetID() const { return selectedPresetID_; }
    const QString& status() const { return status_; }
    const std::optional<QString>& optimizerSavingsLabel() const { return optimizerSavingsLabel_; }
    const std::optional<QString>& highlightedSourceID() const { return highlightedSourceID_; }
    ColorBlindMode colorBlindMode() const { return colorBlindMode_; }
    const QString& contrastReferenceHex() const { return contrastReferenceHex_; }
    bool isDirty() const { return isDirty_; }
    // How many colours the palette's targets carried over from the last document recolour
    // in the one shown; 0 once no target is left, and for a document that carried none.
    int carriedRemaps() const { return carriedRemaps_; }
    // True while the canvas is being brought up to date with the document: its text being
    // prepared or remapped off the GUI thread, or a page drawing it. What the canvas shows
    // meanwhile is the drawing before.
    bool canvasBusy() const { return canvasWork_ > 0; }
    // Why the text on show does not parse ("SVG parse failed: [line:column] message"); none
    // while it parses or nothing is shown. The tree, the palette and the canvas each say so
    // in their place instead of showing what an earlier text left.
    const std::optional<QString>& parseError() const { return parseError_; }

    // View state that views change directly.
    void setSearch(const QString& search);
    void setSort(PaletteSort sort);
    void setSearchFocus(bool focus);
    void setInspectorOpen(bool open);
    void setTreeOpen(bool open);
    void setEditorOpen(bool open);
    void setExportSheetInitialTab(const std::optional<QString>& tab);
    void setShowThemeSheet(bool show);
    void setShowHelp(bool show);
    void setToast(const std::optional<QString>& toast);
    void setLastExport(const ExportSettings& settings);
    void setLastUsedPreset(const std::optional<ExportPreset>& preset);
    void setShowProgressSheet(bool show);
    void setSelectedPresetID(const std::optional<Uuid>& id);
    void setContrastReferenceHex(const QString& hex);

    // ---- Owned parts and unpublished state ---------------------------------------------
    CanvasService& canvas() { return *canvas_; }
    CodegenCoordinator& codegen() { return *codegen_; }
    AICoordinator& ai() { return *ai_; }
    QUndoStack& undoManager() { return undoManager_; }
    UndoCoordinator& undoCoordinator() { return undoCoordinator_; }
    // The store of custom export presets; nullptr when it could not be created at start.
    ExportPresetStore* presetStore() { return presetStore_.get(); }
    const std::vector<PaletteRaw>& rawPalette() const { return rawPalette_; }
    bool suppressUndoCapture() const { return suppressUndoCapture_; }
    const QString& defaultsKey() const { return kDefaultsKey; }
    UserDefaults& defaults() { return *defaults_; }
    const SessionRecovery& sessionRecovery() const { return recovery_; }
    // The usage log in the support folder; records only while the user allows it.
    TelemetryClient& telemetry() { return *telemetry_; }

    // ---- Computed members --------------------------------------------------------------
    // The last path component of sourceURL without its last extension; nullopt without one.
    std::optional<QString> sourceBasename() const;
    // batchMode with a non-empty session.
    bool hasBatch() const;
    // Forwarders to the code generation coordinator's state.
    const std::vector<CodegenPreset>& codegenPresets() const;
    void setCodegenPresets(std::vector<CodegenPreset> presets);
    std::optional<Uuid> selectedCodegenPresetID() const;
    void setSelectedCodegenPresetID(std::optional<Uuid> id);
    std::optional<CodegenPreset> lastUsedCodegenPreset() const;
    void setLastUsedCodegenPreset(std::optional<CodegenPreset> preset);
    std::optional<QUrl> codegenDestination() const;
    void setCodegenDestination(std::optional<QUrl> destination);
    void clearCodegenDestination();
    // Code generation actions, forwarded to the coordinator.
    void setTokenName(const QString& entryID, const std::optional<QString>& name);
    void importDTCGTokens();
    void pickCodegenDestination();
    std::map<QString, QString> currentCodegenTokenMap() const;
    void runCodegenExport(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants);

    // ---- Canvas view transform ---------------------------------------------------------
    // Each operation ends by pushing zoom and pan to the canvas page, changed or not.
    void zoomIn();
    void zoomOut();
    void setZoom(double value);
    void setPan(QSizeF pan);
    void resetView();
    void actualSize() { resetView(); }
    void fit() { resetView(); }

    // ---- Document loading and ingest ---------------------------------------------------
    // Opens one SVG file as the document: reads it as UTF-8 ("Read failed: " on the status
    // line otherwise), asks before unsaved changes are replaced, records it among the recent
    // files, ingests it and starts clean (zoom 1, pan zero, no undo history, no recovery file).
    void load(const QUrl& url);
    // Makes the text the document of record and refreshes everything derived from it: tree,
    // palette, root size, palette rows (targets kept by colour), the canvas (mapped text,
    // colour-vision mode, zoom, pan) and the "Loaded " status line; starts the savings estimate.
    void ingest(const QString& svg, const QString& originName);
    // Before another document replaces this one: asks about unsaved changes; true when it
    // may go (there were none, the user discarded them, or saved them), and then the batch
    // session, if one is open, has ended and the selection is cleared (the new document is a
    // single one and has its own elements); false keeps everything as it is.
    bool confirmReplacingDocument();
    // Before the document goes with nothing in its place (quitting): the same question;
    // true when it may go.
    bool confirmClosingDocument();
    // True while the question about unsaved changes is open: every request to replace the
    // document meanwhile is refused with a toast, so one question is asked at a time and
    // its answer acts on the document it asked about.
    bool isAskingAboutChanges() const { return askingAboutChanges_; }
    // Who answers the model's questions (the window's dialogs; fakes in tests).
    void setPrompts(std::shared_ptr<DocumentPrompts> prompts) { prompts_ = std::move(prompts); }
    // Saves the document when the user answers "Save"; true when it was written.
    void setSaveHandler(std::function<bool()> save) { saveHandler_ = std::move(save); }
    // Before `documentName` is written with text that does not parse (`reason`): true when
    // the user says to save it anyway; false (keep editing) when they do not, when nobody
    // can be asked, or when another document took its place meanwhile.
    bool confirmSavingUnparsable(const QString& documentName, const QString& reason);

    // ---- Palette entries and colour mappings -------------------------------------------
    // Rebuilds the rows from the raw palette keeping targets, hidden flags and token names by
    // colour; then reloads the canvas (true) or only rebuilds the tree of the mapped text.
    void rebuildEntries(bool reloadCanvas);
    // The text with every targeted colour replaced; the text itself when nothing is targeted
    // or it does not parse ("SVG parse failed: " toast).
    QString applyMappings(const QString& svg);
    // Rebuilds the tree from the mapped text and reloads the canvas with it; `then` runs
    // once the page has its mode and transform again.
    void applyMappingToCanvas(std::function<void()> then = {});
    // Sends the hidden colours to the canvas.
    void applyVisibility(std::function<void()> then = {});
    void setTarget(const QString& entryID, const std::optional<QString>& target);
    void setHidden(const QString& entryID, bool hidden);
    void resetEntry(const QString& entryID);
    void resetAll();
    void invertAll();
    void desaturateAll();
    void toggleGroupSimilar();
    // Sets and stores the grouping threshold; rebuilds when grouping is on.
    void setClusterDeltaE(double value);
    // The rows filtered by `search` and ordered by `sort`.
    std::vector<PaletteEntry> visibleEntries() const;
    int mappedCount() const;
    bool hasSVG() const { return loadedSVG_.has_value(); }

    // ---- Themes ------------------------------------------------------------------------
    // Retargets every row to the theme colour nearest its source.
    void applyTheme(const AppTheme& theme);
    // Appends a theme of the current targets and saves the state.
    void saveCurrentAsTheme(const QString& name);
    // Removes every theme with that id and saves the state.
    void deleteTheme(const QUuid& id);

    // ---- Canvas picks and colour-vision mode -------------------------------------------
    static constexpr std::chrono::milliseconds kPickHighlightDuration{2500};
    // Records the colour under the pointer in the palette list and outlines it on the canvas.
    void hover(const std::optional<QString>& color);
    void setColorBlindMode(ColorBlindMode mode);

    // ---- Element selection and source edits --------------------------------------------
    using AttributeChanges = std::vector<std::pair<QString, std::optional<QString>>>;
    // The selected node resolved against the current tree, without its children.
    std::optional<SVGSourceNode> treeSelectedNode() const;
    void selectTreeNode(const std::optional<SVGSourceNode>& node);
    // Sets (or, for none or "", removes) one attribute of the selected element: one undo
    // step "Edit " + the name.
    void setSelectedAttribute(const QString& attribute, const std::optional<QString>& value);
    // Several attributes of the selected element as one undo step named `undoLabel`.
    void setSelectedAttributes(const AttributeChanges& changes, const QString& undoLabel);
    // The selected node inside the tree (not a copy), or nullptr. Found once per tree and
    // selection.
    const SVGSourceNode* selectedNodeInTree() const;
    // The selected element's inner markup; none without one or for a self-closing element.
    // In a large text it is read on the worker: none while selectedInnerPending(), then
    // selectedInnerChanged.
    std::optional<QString> selectedInner();
    bool selectedInnerPending() const;
    // Replaces the selected element's inner markup: one undo step "Edit Inner".
    void setSelectedInner(const QString& inner);
    // Removes the selected element: one undo step "Remove Element".
    void removeSelected();
    void removeNode(const SVGSourceNode& node);
    // Hides the node ("visibility" "hidden") or shows it again, keeping the selection.
    void toggleNodeVisibility(const SVGSourceNode& node);

    // ---- Batch folder session ----------------------------------------------------------
    // Asks for a folder ("Choose folder of SVGs") and opens it as a batch.
    void openBatchFolder();
    // Reads every SVG file under the folder, merges their palettes and shows the first file;
    // asks before unsaved changes of a single document go. A folder that cannot be used
    // ("Not a folder", "Could not read folder: …", "No SVG files found in folder") or a
    // declined question leaves everything as it was. Unreadable files are left out and counted.
    void ingestBatchFolder(const QUrl& folder);
    // Shows the batch file with that id (zoom 1, pan zero), asking first when the text of the
    // file shown was edited (declined: nothing changes); unknown ids are ignored.
    void selectBatchFile(const QString& fileID);
    // Leaves batch mode and empties the document, palette and tree; no recovery file stays.
    // Asks first when the file shown has unsaved edits; declined, the batch stays.
    void closeBatch();
    // Saves the batch in place: each file's new bytes (its text, edited or as read, through
    // the palette's mapping where the targets touch it) are compared with the file on disk
    // and only files that differ are written; a file someone else changed since the batch
    // read it is left and named. Runs on the worker's pool under the progress sheet ("Saving…",
    // Cancel stops it before the next file) and returns once it has ended, the window turning
    // meanwhile. Per-file outcomes go to batchExportReport, the summary to the toast. True when
    // every file is saved (the batch is then clean); false outside batch mode, on Cancel or
    // when any file could not be written.
    bool saveBatch();

    // ---- Assistant turns ---------------------------------------------------------------
    // Applies a finished assistant run: palette mutations by colour (targets, token names),
    // and outside batch mode the final text when it differs from both the original and the
    // current text; then one "AI Edit" undo step, the canvas reloaded and an "AI · " toast.
    // Does nothing when no mutation found its entry and no text was replaced.
    void applyAITurn(const std::vector<PaletteMutation>& paletteMutations, const std::optional<QString>& finalSVG,
                     const std::optional<QString>& originalSVG);

    // ---- Export actions (implemented in src/export/app) ---------------------------------
    // The SVG text recoloured with the theme colour nearest each palette row; none when the
    // theme changes nothing or the text does not parse.
    std::optional<QString> themedSVG(const QString& svg, const AppTheme& theme) const;
    // Token names following their rows' colours to the theme's nearest colours; base when
    // no row has a token name (or the theme has no colours).
    std::map<QString, QString> themedTokenMap(const AppTheme& theme, const std::map<QString, QString>& base) const;
    // A theme name as a folder name: lower case, other characters "-", never empty; a long
    // one shortened to Identifier::kMaxNameBytes bytes, stable and distinct from others.
    static QString themeFolderName(const QString& name);
    // The preset chosen in the export window, or the first available one.
    std::optional<ExportPreset> selectedPreset() const;
    // Stores a custom preset and refreshes availablePresets; the user's line of what went
    // wrong when it could not be stored (no store, refused preset, unwritable file).
    std::optional<QString> savePreset(const ExportPreset& preset);
    // Deletes a custom preset and refreshes availablePresets, moving a selection of it.
    void deletePreset(const Uuid& id);
    // The document text for code generation: mapped, optimized when the preference says so,
    // always re-serialized; the text itself when it does not parse ("SVG parse failed: ").
    QString processedSVGForCodegen(const QString& svg);
    // Writes the document through the preset into a chosen folder (once per theme) as the
    // model's one export task; asks before existing files are replaced.
    void runPresetExport(const ExportPreset& preset, const std::vector<AppTheme>& themeVariants = {});
    // A thread-safe progress callback that moves reports to exportProgress, counted from
    // offset and against total.
    std::function<void(const ExportProgress&)> exportProgressSink(std::int64_t offset, std::int64_t total);
    // One image of the document, PNG or SVG, to the clipboard (first) or a file the user
    // names; outside the export task, cannot be cancelled. Stores the settings as lastExport.
    void runExport(const ExportSettings& settings, bool saveAs, bool toClipboard);
    // Exports every file of the open batch through the preset into its own folder under a
    // chosen one, as the model's one export task; per-file outcomes go to batchExportReport.
    void runBatchPresetExport(const ExportPreset& preset);
    // Applies the palette mappings (and the optimizer when on for exports) to every SVG file
    // of a chosen folder, written into its sibling "<name>-norv", as the model's export task.
    void runBatchApplyToFolder();
    // Requests cancellation of the running export task, if any.
    void cancelExport();
    // True while an export task has not ended yet.
    bool isExportRunning() const;
    // True while any of the model's background jobs (exports, estimates, work on large texts)
    // has not finished, its result taken in on the GUI thread included.
    bool isBackgroundWorkRunning() const { return worker_.running() > 0; }
    // True while a file asked to be opened is still being read (a large one, off the GUI thread).
    bool isReadingDocument() const { return readsInFlight_ > 0; }
    // True while an edit of a large document is being made or waits for one before it.
    bool isDocumentWorkPending() const { return documentJobRunning_ || !documentOps_.empty(); }
    // Panels, alerts and the renderer the export actions use (tests inject fakes).
    void setExportEnvironment(std::shared_ptr<ExportEnvironment> environment);
    ExportEnvironment& exportEnvironment();

    // ---- Quick Export (implemented in src/model/export/app_model_quick_export.cpp) ----
    // The saved Quick Export configuration over the model's preferences; every reader and
    // writer in the application shares this one, so a save is seen everywhere at once.
    QuickExportPrefs& quickExportPrefs();
    // The presets of the saved ids in saved order; ids of deleted presets are left out.
    std::vector<ExportPreset> quickExportResolvedPresets();
    // Stores the folder and the ids when the folder is an existing folder that can be
    // written; otherwise the toast "Quick Export folder not writable — pick another", false,
    // and the previous configuration stays.
    bool setQuickExportConfig(const QUrl& folder, const QList<QUuid>& presetIDs);
    // Removes the saved folder and stores an empty id list.
    void clearQuickExportConfig();
    // Exports the document (or, in batch mode, every batch file) by each saved preset into
    // its own subfolder of the saved folder, as the model's one export task, asking nothing.
    // Returns once the task has started; the outcome is one toast.
    void runQuickExport();

    // ---- Recent files ------------------------------------------------------------------
    // Puts the file first among the recent files (its thumbnail drawn from `svg`) and saves.
    void recordRecent(const QUrl& url, const QString& svg);
    // Renders one recent file's thumbnail and gives it to its entry, if still listed.
    void refreshRecentThumbnail(const QString& path, const QString& svg);
    void clearRecents();

    // ---- Session recovery offer --------------------------------------------------------
    // At start-up: offers the unsaved work of the last run when it is newer than its file;
    // with a document open by then (a file named at launch), the offer says restoring
    // replaces it, and it stays unless the user restores.
    void checkAndOfferRecovery();
    // At start, before any file is opened: keeps the last run's unsaved work for the offer,
    // so a file opened meanwhile neither deletes nor overwrites it before the user answers.
    void holdRecoveryOffer();
    // Registers one whole-text undo step unless an undo or redo is re-ingesting a snapshot.
    void registerUndo(const QString& before, const QString& after, const QString& name);
    // Undoes (redoes) one step, after every edit already asked for has landed, so a step is
    // never undone in place of an edit that is still being made.
    void undo();
    void redo();

    // ---- Saved state and recovery ------------------------------------------------------
    // Writes recents, bookmarks, themes and token names under "norv.state.v1"; never reports.
    void persist();
    // Restarts the 2-second wait after which unsaved work is written to the recovery file.
    void scheduleAutosave();
    // The document is clean: no pending snapshot, no recovery file.
    void markCleanAndClearRecovery();

signals:
    void sourceURLChanged();
    void loadedSVGChanged();
    void viewBoxChanged();
    void intrinsicSizeChanged();
    void elementCountChanged();
    void entriesChanged();
    void searchChanged();
    void sortChanged();
    void groupSimilarChanged();
    void clusterDeltaEChanged();
    void searchFocusChanged();
    void zoomChanged();
    void panChanged();
    void inspectorOpenChanged();
    void treeOpenChanged();
    void editorOpenChanged();
    void hoverColorChanged();
    void treeRootChanged();
    void treeSelectedIDChanged();
    // The selected element's inner markup of a large text has been read.
    void selectedInnerChanged();
    void exportSheetInitialTabChanged();
    void showThemeSheetChanged();
    void showHelpChanged();
    void toastChanged();
    void recentsChanged();
    void batchSessionChanged();
    void batchModeChanged();
    void selectedBatchFileIDChanged();
    void batchExportReportChanged();
    void themesChanged();
    void lastExportChanged();
    void lastUsedPresetChanged();
    void exportProgressChanged();
    void showProgressSheetChanged();
    void progressSheetTitleChanged();
    void availablePresetsChanged();
    void selectedPresetIDChanged();
    void statusChanged();
    void optimizerSavingsLabelChanged();
    void highlightedSourceIDChanged();
    void colorBlindModeChanged();
    void contrastReferenceHexChanged();
    void isDirtyChanged();
    void carriedRemapsChanged();
    void canvasBusyChanged();
    // The last file being read has been read (opened, or failed).
    void documentReadsSettled();
    void parseErrorChanged();
    // The saved Quick Export folder or presets changed.
    void quickExportConfigChanged();

protected:
    // Setters of the document-derived state, for the model's own operations.
    void setSourceURL(const std::optional<QUrl>& url);
    void setLoadedSVG(const std::optional<QString>& svg);
    void setViewBox(const std::optional<QRectF>& viewBox);
    void setIntrinsicSize(const std::optional<QSizeF>& size);
    void setElementCount(qint64 count);
    void setEntries(std::vector<PaletteEntry> entries);
    void setGroupSimilarValue(bool group);
    void setClusterDeltaEValue(double value);
    void setZoomValue(double zoom);
    void setPanValue(QSizeF pan);
    void setHoverColorValue(const std::optional<QString>& color);
    void setTreeRoot(std::optional<SVGSourceNode> root);
    void setTreeSelectedID(const std::optional<QString>& id);
    void setRecents(std::vector<RecentFile> recents);
    void setBatchSession(std::vector<BatchFile> files);
    void setBatchMode(bool batchMode);
    void setSelectedBatchFileID(const std::optional<QString>& id);
    void setBatchExportReport(std::vector<BatchFileStatus> report);
    void setThemes(std::vector<AppTheme> themes);
    void setExportProgress(const std::optional<ExportProgress>& progress);
    // The sheet's title; none: "Exporting…".
    void setProgressSheetTitle(const std::optional<QString>& title);
    void setAvailablePresets(std::vector<ExportPreset> presets);
    void setStatus(const QString& status);
    void setOptimizerSavingsLabel(const std::optional<QString>& label);
    void setHighlightedSourceID(const std::optional<QString>& id);
    void setColorBlindModeValue(ColorBlindMode mode);
    void setDirty(bool dirty);
    void setRawPalette(std::vector<PaletteRaw> palette) { rawPalette_ = std::move(palette); }

    // Sends the current zoom and pan to the canvas page in a task of its own.
    void pushTransform();
    // Handlers of the canvas's colour and element picks.
    void handleCanvasPick(const QString& color);
    void selectByCanvasClick(const QString& name, qint64 occurrence);

private:
    enum class PaletteCanvasWork { reload, visibility, reloadThenVisibility };

    void loadPersisted();
    void writeSnapshotIfDirty();
    // The question about unsaved changes alone (true: they may go). Discarded changes take
    // the palette decisions (targets, hidden flags, token names) with them, so none reach
    // the next document; saved ones in batch mode save the batch.
    bool askBeforeLosingChanges();
    enum class LossAnswer { nothingToLose, saved, discarded, kept };
    LossAnswer askAboutChanges();
    // Refuses a replacing request while the question is open; true when refused.
    bool refusedWhileAsking(const QString& what);
    // Forgets the targets, hidden flags and token names of the rows.
    void dropPaletteDecisions();
    // Another document (or none) takes the place of the current one: the search of the
    // last one goes, and the decisions that carry over are counted once the new rows exist.
    void beginNewDocument();
    // Decisions carried over that recolour the new document make it differ from its file:
    // it is marked edited (and the status line tells it), so a save writes nothing unseen.
    void markCarriedRemaps();
    // The batch file on show holds edits its session text does not.
    bool shownBatchFileEdited() const;
    // A save of the batch now would change a file: the file on show is edited, or the
    // palette maps some file's colours otherwise than its bytes on disk were written.
    bool batchDiffersFromDisk() const;
    // Counts the carried targets of a document that just got its rows; tells the user when
    // there are any (the toast names the document).
    void noteCarriedRemaps(const QString& documentName);
    // A share in bringing the canvas up to date: canvasBusy holds while any share is alive.
    // Steps hold it in their callbacks, so work that finishes, fails or is dropped as stale
    // releases it alike (from any thread).
    std::shared_ptr<void> canvasWork();
    void setCarriedRemaps(int count);
    // Ends a batch session without touching the document fields.
    void endBatchSession();
    QString undoOriginName() const;

    static SVGTreeResult sourceTreeOf(const QString& text);
    static std::optional<SVGSourceNode> findInTree(const SVGSourceNode& root, const QString& id);
    static std::optional<SVGSourceNode> findByNameOccurrence(const SVGSourceNode& root, const QString& name,
                                                             qint64 occurrence);
    // Ingest with work to do once the derived state is in place (at once for small texts).
    void ingestThen(const QString& svg, const QString& originName, std::function<void()> then);
    // Puts derived state in place and loads the canvas, unless a newer ingest, batch or
    // close came in between (`generation`).
    void finishIngest(IngestDerived derived, const QString& svg, const QString& originName, QElapsedTimer started,
                      quint64 generation, const std::function<void()>& then);
    // The rest of a load once the file's text is read.
    void loadText(const QUrl& url, const QString& text);
    // sameDrawing: a new text of the document on show (swapped into the page in place).
    void showIngestedOnCanvas(const QString& mapped, const QString& originName, qint64 byteCount,
                              qint64 colorCount, QElapsedTimer started, quint64 generation, bool sameDrawing);
    void startSavingsEstimate(std::shared_ptr<const std::string> text, qint64 byteCount);
    // Sets the tree, freeing the previous one off the GUI thread.
    // Installs tree; the old one is freed on the worker. oldFreed runs on the GUI thread once
    // it is (at once when there was none), so large allocations that follow need not stack
    // on top of it.
    void replaceTreeRoot(std::optional<SVGSourceNode> tree, std::function<void()> oldFreed = {});
    // The same with the outline of a text: its parse error (none when it parsed) goes with it.
    void replaceTreeRoot(SVGTreeResult outline, std::function<void()> oldFreed = {});
    void setParseError(const std::optional<QString>& error);
    // Recovery file writes of large texts go to the worker (encoding megabytes of JSON would
    // hold the window still); while one is on its way, later writes and clears follow it in
    // order, each replacing any still waiting.
    struct RecoveryWrites;
    void queueRecoveryWrite(std::optional<SessionSnapshot> snapshot);
    bool recoveryWritesBusy() const;

    // ---- Work on large documents, in order -------------------------------------------
    // Large texts are edited and remapped on the worker. Edits (and ingests and undo steps
    // asked for meanwhile) wait in a queue and run in the order asked, each on the text the
    // one before left; remaps follow the newest text and palette, older results drop.
    bool isLargeText() const { return loadedSVG_ && loadedSVG_->size() >= largeTextChars_; }
    // Runs op now, or after the document work asked for before it.
    void runDocumentOp(std::function<void()> op);
    bool defersDocumentOps() const { return !inDocumentOp_ && isDocumentWorkPending(); }
    void runQueuedDocumentOps();
    // Holds the queue until work (on the worker) returns what to do on the GUI thread.
    void startDocumentJob(std::function<std::function<void()>()> work);
    // Forgets the queued and running edits: the document they belong to is being replaced.
    void dropDocumentWork();
    // The mapped text and its tree made on the worker; the page reloads when asked by this
    // or by a request it overtook; `then` runs once the newest remap is in place.
    void remapLarge(bool reloadCanvas, std::function<void()> then);
    void showMappedOnCanvas(const QString& mapped, std::function<void()> then);
    // Makes the text with new inner markup the document (one undo step) and selects the
    // element again once its tree is there.
    void commitInnerEdit(const QString& before, const QString& afterText, const QString& name, qint64 occurrence);
    void startLargeAttributeEdit(const std::string& name, qint64 occurrence, const AttributeChanges& changes,
                                 const QString& undoName);
    // An assistant turn on a large text, at its place in the queue: the palette mutations at
    // once, the comparisons, scan, mappings and tree on the worker.
    void startLargeAITurn(const std::vector<PaletteMutation>& paletteMutations, const std::optional<QString>& finalSVG,
                          const std::optional<QString>& originalSVG);
    // Sets the targets and token names a turn asked for; whether any row changed.
    bool applyAIPaletteMutations(const std::vector<PaletteMutation>& paletteMutations);
    // The dirty flag, recovery snapshot, state, undo step and toast of an applied turn.
    void finishAITurn(const QString& before, const QString& after, std::size_t mutationCount, bool replacedText);
    // Dirty flag, recovery snapshot and the canvas work of a palette change.
    void finishPaletteChange(PaletteCanvasWork work);
    void commitAttributeEdit(const QString& before, const QString& after, const SVGSourceNode& node,
                             const AttributeChanges& changes, const QString& undoName);
    void giveRestoredRecentsThumbnails();
    // View box and intrinsic size from the root of the text (the view box's size when the
    // root has none).
    void setRootDimensionsFrom(std::string_view text);
    void setRootDimensions(const RootDimensions& dimensions);
    // Loads the batch file's mapped text into the page, re-applies mode and hidden colours,
    // and resets zoom and pan.
    void showBatchFileOnCanvas(const BatchFile& file);
    // Quick Export over every file of the open batch (runQuickExport in batch mode).
    void runBatchQuickExport();
    // The GUI-thread ending of a Quick Export run: page closed, usage record, and, while it
    // is still the model's export task, the report, the sheet, the toast and the folder shown.
    void finishQuickExport(ExportTaskState& state, bool done, int presetCount, const QString& toast,
                           const std::filesystem::path& folder,
                           const std::optional<std::vector<BatchFileStatus>>& report);

    // Declaration order is initialisation order: the canvas comes first.
    UserDefaults* defaults_;
    std::shared_ptr<TaskScheduler> scheduler_;
    std::function<QDateTime()> now_;
    QString supportFolder_;
    SessionRecovery recovery_;
    std::unique_ptr<TelemetryClient> telemetry_;

    std::unique_ptr<CanvasService> canvas_;
    std::optional<QUrl> sourceURL_;
    std::optional<QString> loadedSVG_;
    std::optional<QRectF> viewBox_;
    std::optional<QSizeF> intrinsicSize_;
    qint64 elementCount_ = 0;
    std::vector<PaletteEntry> entries_;
    QString search_;
    PaletteSort sort_ = PaletteSort::usage;
    bool groupSimilar_ = false;
    double clusterDeltaE_ = 6;
    bool searchFocus_ = false;
    double zoom_ = 1;
    QSizeF pan_{0, 0};
    bool inspectorOpen_ = true;
    bool treeOpen_ = true;
    bool editorOpen_ = false;
    std::optional<QString> hoverColor_;
    std::optional<SVGSourceNode> treeRoot_;
    std::optional<QString> treeSelectedID_;
    std::optional<QString> exportSheetInitialTab_;
    bool showThemeSheet_ = false;
    bool showHelp_ = false;
    std::optional<QString> toast_;
    std::vector<RecentFile> recents_;
    std::vector<BatchFile> batchSession_;
    std::vector<QString> batchLeftOut_;
    bool batchMode_ = false;
    std::optional<QString> selectedBatchFileID_;
    std::vector<BatchFileStatus> batchExportReport_;
    std::vector<AppTheme> themes_;
    ExportSettings lastExport_ = ExportSettings::defaultSettings();
    std::optional<ExportPreset> lastUsedPreset_;
    std::optional<ExportProgress> exportProgress_;
    bool showProgressSheet_ = false;
    QString progressSheetTitle_ = kExportingTitle;
    std::vector<ExportPreset> availablePresets_ = ExportPreset::builtins();
    std::optional<Uuid> selectedPresetID_;
    std::unique_ptr<ExportPresetStore> presetStore_;
    std::unique_ptr<CodegenCoordinator> codegen_;
    std::unique_ptr<AICoordinator> ai_;
    QString status_ = kInitialStatus;
    std::optional<QString> optimizerSavingsLabel_;
    std::optional<QString> parseError_;
    std::optional<QString> highlightedSourceID_;
    std::shared_ptr<ScheduledTask> highlightClearTask_;
    ColorBlindMode colorBlindMode_ = ColorBlindMode::normal;
    QString contrastReferenceHex_ = QStringLiteral("#ffffff");
    bool isDirty_ = false;
    std::vector<PaletteRaw> rawPalette_;
    QUndoStack undoManager_;
    UndoCoordinator undoCoordinator_;
    bool suppressUndoCapture_ = false;
    std::shared_ptr<ScheduledTask> autosaveTask_;
    // The last run's unsaved work held for the start-up offer: until it is answered the
    // recovery file is neither cleared nor rewritten.
    bool holdingRecovery_ = false;
    std::optional<SessionSnapshot> heldSnapshot_;
    int readsInFlight_ = 0;

    CanvasFactory makeThumbnailCanvas_;
    std::shared_ptr<DocumentPrompts> prompts_;
    std::shared_ptr<ExportEnvironment> exportEnvironment_;
    std::shared_ptr<ExportTaskState> exportTask_;
    std::shared_ptr<QuickExportPrefs> quickExportPrefs_; // made on first use
    std::function<bool()> saveHandler_;
    bool askingAboutChanges_ = false;
    // True while a batch is being saved: nothing may take its place meanwhile.
    bool savingBatch_ = false;
    // Counts documents shown (opened, pasted, batches, closes): an answer given about one
    // never acts on the next.
    quint64 documentIdentity_ = 0;
    // The first ingest of a new document counts the targets carried over into it.
    bool newDocumentPending_ = false;
    int carriedRemaps_ = 0;
    int canvasWork_ = 0;
    // Guards against late results: only the newest ingest writes the status line and the
    // savings label.
    quint64 ingestGeneration_ = 0;
    quint64 savingsGeneration_ = 0;
    // The newest ingest whose canvas step has settled (shown, or failed to show), and the
    // work waiting for that: a recent file's thumbnail takes a page of its own, which would
    // compete with the canvas's page for the machine while the document is on its way.
    quint64 shownGeneration_ = 0;
    std::vector<std::function<void()>> afterCanvasShows_;
    // Runs the work now when the canvas shows the newest ingest, else once it does.
    void runAfterCanvasShows(std::function<void()> work);
    void canvasShowSettled(quint64 generation);
    qsizetype largeTextChars_;
    std::shared_ptr<RecoveryWrites> recoveryWrites_;
    struct SelectedInnerCache {
        QString text; // the text it was read from (shared, not copied)
        std::string name;
        qint64 occurrence = 0;
        std::optional<QString> inner;
        bool ready = true; // false while the worker reads it
    };
    SelectedInnerCache selectedInnerCache_;
    // Counts the trees set, so a node found in one is never taken for one of the next.
    quint64 treeGeneration_ = 0;
    struct SelectedNodeCache {
        quint64 treeGeneration = 0;
        QString id;
        const SVGSourceNode* node = nullptr;
    };
    mutable std::optional<SelectedNodeCache> selectedNodeCache_;
    std::deque<std::function<void()>> documentOps_;
    bool documentJobRunning_ = false;
    bool inDocumentOp_ = false;
    quint64 documentGeneration_ = 0;
    quint64 remapGeneration_ = 0;
    std::shared_ptr<std::atomic<quint64>> latestRemap_ = std::make_shared<std::atomic<quint64>>(0);
    bool remapReloadsCanvas_ = false;
    std::vector<std::function<void()>> remapThens_;
    // Background work (exports, savings estimates); declared last so that it is stopped and
    // joined before anything else of the model goes.
    OwnedWorker worker_;
};

} // namespace norv
