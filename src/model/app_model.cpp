/*
 * Keeps the state of the open document and its palette and announces changes by signal, while the
 * canvas, code generation and the assistant live in objects it owns. Scalar setters share one
 * helper that stays silent on an equal value. View changes are stored in fields first and reach
 * the canvas through a queued call. Recents, themes and token names are read from the preferences
 * at construction and written back together. Unsaved work goes to a recovery file after a delay,
 * on this thread or through a one-slot hand-over to a worker job, so that older writes cannot
 * overtake newer ones.
 */
#include "model/app_model.h"

#include <QFileInfo>
#include <QMetaObject>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "model/persisted_state.h"
#include "model/preferences.h"
#include "model/support_folder.h"
#include "model/user_defaults.h"
#include "model/view_transform.h"

namespace norv {

namespace {

const QRect kCanvasFrame(0, 0, 1024, 1024);

// The file-system path of a URL, as stored in the saved state and the recovery file.
QString pathOf(const QUrl& url)
{
    // For a URL that is not a local file only the path component remains; scheme and host are
    // dropped.
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

std::unique_ptr<CanvasService> makeCanvas(const AppModelEnvironment& environment)
{
    // Both checks throw out of the constructor's initialiser list, so no model comes into being
    // with a null canvas_, and the rest of the code uses it without testing.
    if (!environment.makeCanvas)
        throw std::invalid_argument("AppModel needs a canvas factory");
    std::unique_ptr<CanvasService> canvas = environment.makeCanvas(kCanvasFrame);
    if (!canvas)
        throw std::invalid_argument("the canvas factory made no canvas");
    return canvas;
}

} // namespace

// Empty environment fields fall back to defaults, except the canvas factory, which is required.
// Later initialisers read defaults_, now_ and supportFolder_, and C++ initialises members in
// declaration order, so these three must stay declared ahead of recovery_, telemetry_,
// clusterDeltaE_ and ai_. A support folder given as an empty string is kept as it is, and
// loadPersisted() then makes no preset store.
AppModel::AppModel(AppModelEnvironment environment, QObject* parent)
    : QObject(parent),
      defaults_(environment.defaults ? environment.defaults : &UserDefaults::standard()),
      scheduler_(environment.scheduler ? environment.scheduler : std::make_shared<QtTaskScheduler>()),
      now_(environment.now ? environment.now : [] { return QDateTime::currentDateTimeUtc(); }),
      supportFolder_(environment.supportFolder ? *environment.supportFolder : defaultSupportFolder()),
      recovery_(supportFolder_),
      telemetry_(std::make_unique<TelemetryClient>(*defaults_, supportFolder_, now_)),
      canvas_(makeCanvas(environment)),
      clusterDeltaE_(clusterDeltaEPreference(*defaults_)),
      codegen_(std::make_unique<CodegenCoordinator>()),
      ai_(std::make_unique<AICoordinator>(
          AICoordinator::Services{defaults_, environment.keychain, supportFolder_, environment.onDeviceModel})),
      makeThumbnailCanvas_(std::move(environment.makeThumbnailCanvas)),
      largeTextChars_(environment.largeTextChars)
{
    canvas_->setShowsCheckerboard(true);
    codegen_->app = this;
    ai_->app = this;
    loadPersisted();
    undoCoordinator_.setUndoStack(&undoManager_);

    // Every callback installed on another object holds the model weakly.
    QPointer<AppModel> weak(this);
    undoCoordinator_.applyState = [weak](const QString& text) {
        if (!weak)
            return;
        // While the flag is set registerUndo() returns at once, so text brought back by an undo or
        // redo step is not recorded as a further step.
        weak->suppressUndoCapture_ = true;
        weak->ingest(text, weak->undoOriginName());
        weak->suppressUndoCapture_ = false;
    };
    canvas_->onColorPicked = [weak](const QString& color) {
        if (weak)
            weak->handleCanvasPick(color);
    };
    canvas_->onElementPicked = [weak](const QString& name, qint64 occurrence) {
        if (weak)
            weak->selectByCanvasClick(name, occurrence);
    };
}

// The undo stack outlives the coordinator by declaration order; its steps only call the
// coordinator from undo() and redo(), never while being deleted.
AppModel::~AppModel() = default;

// ---- Setters ---------------------------------------------------------------------------

namespace {

// The field is written before the signal goes out, so a slot reading the getter sees the new
// value, and a slot that sets the same value again stops at the comparison instead of recursing. T
// is deduced from both field and value, so the two must have exactly the same type.
template <class T, class Model, class Signal>
void assign(Model* model, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(model->*signal)();
}

} // namespace

void AppModel::setSearch(const QString& search) { assign(this, search_, search, &AppModel::searchChanged); }
void AppModel::setSort(PaletteSort sort) { assign(this, sort_, sort, &AppModel::sortChanged); }
void AppModel::setSearchFocus(bool focus) { assign(this, searchFocus_, focus, &AppModel::searchFocusChanged); }
void AppModel::setInspectorOpen(bool open) { assign(this, inspectorOpen_, open, &AppModel::inspectorOpenChanged); }
void AppModel::setTreeOpen(bool open) { assign(this, treeOpen_, open, &AppModel::treeOpenChanged); }
void AppModel::setEditorOpen(bool open) { assign(this, editorOpen_, open, &AppModel::editorOpenChanged); }
void AppModel::setExportSheetInitialTab(const std::optional<QString>& tab)
{
    assign(this, exportSheetInitialTab_, tab, &AppModel::exportSheetInitialTabChanged);
}
void AppModel::setShowThemeSheet(bool show) { assign(this, showThemeSheet_, show, &AppModel::showThemeSheetChanged); }
void AppModel::setShowHelp(bool show) { assign(this, showHelp_, show, &AppModel::showHelpChanged); }
void AppModel::setToast(const std::optional<QString>& toast) { assign(this, toast_, toast, &AppModel::toastChanged); }
void AppModel::setLastExport(const ExportSettings& settings)
{
    // Plain record without equality: every assignment is a change.
    lastExport_ = settings;
    emit lastExportChanged();
}
void AppModel::setLastUsedPreset(const std::optional<ExportPreset>& preset)
{
    assign(this, lastUsedPreset_, preset, &AppModel::lastUsedPresetChanged);
}
void AppModel::setShowProgressSheet(bool show)
{
    assign(this, showProgressSheet_, show, &AppModel::showProgressSheetChanged);
}
void AppModel::setSelectedPresetID(const std::optional<Uuid>& id)
{
    assign(this, selectedPresetID_, id, &AppModel::selectedPresetIDChanged);
}
void AppModel::setContrastReferenceHex(const QString& hex)
{
    assign(this, contrastReferenceHex_, hex, &AppModel::contrastReferenceHexChanged);
}

void AppModel::setSourceURL(const std::optional<QUrl>& url) { assign(this, sourceURL_, url, &AppModel::sourceURLChanged); }
void AppModel::setLoadedSVG(const std::optional<QString>& svg) { assign(this, loadedSVG_, svg, &AppModel::loadedSVGChanged); }
void AppModel::setViewBox(const std::optional<QRectF>& viewBox) { assign(this, viewBox_, viewBox, &AppModel::viewBoxChanged); }
void AppModel::setIntrinsicSize(const std::optional<QSizeF>& size)
{
    assign(this, intrinsicSize_, size, &AppModel::intrinsicSizeChanged);
}
void AppModel::setElementCount(qint64 count) { assign(this, elementCount_, count, &AppModel::elementCountChanged); }
void AppModel::setGroupSimilarValue(bool group) { assign(this, groupSimilar_, group, &AppModel::groupSimilarChanged); }
void AppModel::setClusterDeltaEValue(double value)
{
    // Bitwise comparison would also do; NaN never equals itself, so it always announces.
    assign(this, clusterDeltaE_, value, &AppModel::clusterDeltaEChanged);
}
// Stores and announces only. The canvas learns of a new zoom or pan from pushTransform(), which
// has to be called afterwards.
void AppModel::setZoomValue(double zoom) { assign(this, zoom_, zoom, &AppModel::zoomChanged); }
void AppModel::setPanValue(QSizeF pan)
{
    // QSizeF's == is fuzzy; a pan nudged by a fraction of a point is still a change.
    if (pan_.width() == pan.width() && pan_.height() == pan.height())
        return;
    pan_ = pan;
    emit panChanged();
}
void AppModel::setHoverColorValue(const std::optional<QString>& color)
{
    assign(this, hoverColor_, color, &AppModel::hoverColorChanged);
}
void AppModel::setTreeSelectedID(const std::optional<QString>& id)
{
    assign(this, treeSelectedID_, id, &AppModel::treeSelectedIDChanged);
}
void AppModel::setBatchMode(bool batchMode) { assign(this, batchMode_, batchMode, &AppModel::batchModeChanged); }
void AppModel::setSelectedBatchFileID(const std::optional<QString>& id)
{
    assign(this, selectedBatchFileID_, id, &AppModel::selectedBatchFileIDChanged);
}
void AppModel::setExportProgress(const std::optional<ExportProgress>& progress)
{
    assign(this, exportProgress_, progress, &AppModel::exportProgressChanged);
}
void AppModel::setProgressSheetTitle(const std::optional<QString>& title)
{
    // None puts the default title back; the field is a plain string, so it has no absent state.
    assign(this, progressSheetTitle_, title.value_or(kExportingTitle), &AppModel::progressSheetTitleChanged);
}
void AppModel::setStatus(const QString& status) { assign(this, status_, status, &AppModel::statusChanged); }
void AppModel::setOptimizerSavingsLabel(const std::optional<QString>& label)
{
    assign(this, optimizerSavingsLabel_, label, &AppModel::optimizerSavingsLabelChanged);
}
void AppModel::setHighlightedSourceID(const std::optional<QString>& id)
{
    assign(this, highlightedSourceID_, id, &AppModel::highlightedSourceIDChanged);
}
void AppModel::setColorBlindModeValue(ColorBlindMode mode)
{
    assign(this, colorBlindMode_, mode, &AppModel::colorBlindModeChanged);
}
// Changes the flag alone; markCleanAndClearRecovery() is the way to also drop the pending autosave
// and the recovery file.
void AppModel::setDirty(bool dirty) { assign(this, isDirty_, dirty, &AppModel::isDirtyChanged); }

// Lists announce every assignment: some of their element types compare only part of a value
// (a batch file by id and text), and a list is rarely assigned unchanged.
void AppModel::setEntries(std::vector<PaletteEntry> entries)
{
    entries_ = std::move(entries);
    // Announced before the carried count is looked at, so a slot on this signal may still read the
    // old count next to the new rows.
    emit entriesChanged();
    // Once no target is left, nothing carried over is shown any more.
    if (carriedRemaps_ > 0 && mappedCount() == 0)
        setCarriedRemaps(0);
}
// Hands out a token that keeps the canvas marked busy for as long as a copy of it lives. The
// pointer is null even while it counts, so testing it as a bool says nothing; its deleter does the
// work when the last copy goes. Two overlapping tokens take the count through 0, 1, 2, 1, 0, and
// the signal is sent twice: on the first rise and on the return to zero.
std::shared_ptr<void> AppModel::canvasWork()
{
    if (canvasWork_++ == 0)
        emit canvasBusyChanged();
    QPointer<AppModel> weak(this);
    return std::shared_ptr<void>(nullptr, [weak](void*) {
        // The count is lowered through postTo on the model rather than directly in the deleter,
        // because the last copy may be dropped away from the model's own code.
        postTo(weak, [](AppModel& model) {
            if (--model.canvasWork_ == 0)
                emit model.canvasBusyChanged();
        });
    });
}
void AppModel::setCarriedRemaps(int count) { assign(this, carriedRemaps_, count, &AppModel::carriedRemapsChanged); }
void AppModel::setParseError(const std::optional<QString>& error) { assign(this, parseError_, error, &AppModel::parseErrorChanged); }
void AppModel::setTreeRoot(std::optional<SVGSourceNode> root)
{
    treeRoot_ = std::move(root);
    // Raised on each assignment, even of an equal tree, and before the signal, so a slot sees the
    // new tree together with its new number.
    ++treeGeneration_;
    emit treeRootChanged();
}
void AppModel::setRecents(std::vector<RecentFile> recents)
{
    recents_ = std::move(recents);
    emit recentsChanged();
}
void AppModel::setBatchSession(std::vector<BatchFile> files)
{
    batchSession_ = std::move(files);
    emit batchSessionChanged();
}
void AppModel::setBatchExportReport(std::vector<BatchFileStatus> report)
{
    batchExportReport_ = std::move(report);
    emit batchExportReportChanged();
}
void AppModel::setThemes(std::vector<AppTheme> themes)
{
    themes_ = std::move(themes);
    emit themesChanged();
}
void AppModel::setAvailablePresets(std::vector<ExportPreset> presets)
{
    availablePresets_ = std::move(presets);
    emit availablePresetsChanged();
}

// ---- Computed members ------------------------------------------------------------------

std::optional<QString> AppModel::sourceBasename() const
{
    if (!sourceURL_)
        return std::nullopt;
    QString path = pathOf(*sourceURL_);
    // Trailing slashes would leave an empty name, so "/art/icons/" gives "icons". A lone "/" is
    // kept, and its name comes out empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // Without any slash lastIndexOf() gives -1, and the whole path is taken from position 0.
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Only the last extension goes; a leading dot starts a name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    // "icon.min.svg" becomes "icon.min", while ".svg" (dot at 0) and "logo." (dot at the end) stay
    // whole.
    if (dot > 0 && dot < name.size() - 1)
        name.truncate(dot);
    return name;
}

bool AppModel::hasBatch() const
{
    return batchMode_ && !batchSession_.empty();
}

// From here to runCodegenExport() the model only forwards to codegen_ and keeps no copy of its
// own, so there is nothing here to keep in step.
const std::vector<CodegenPreset>& AppModel::codegenPresets() const { return codegen_->presets(); }
void AppModel::setCodegenPresets(std::vector<CodegenPreset> presets) { codegen_->setPresets(std::move(presets)); }
std::optional<Uuid> AppModel::selectedCodegenPresetID() const { return codegen_->selectedPresetID(); }
void AppModel::setSelectedCodegenPresetID(std::optional<Uuid> id) { codegen_->setSelectedPresetID(id); }
std::optional<CodegenPreset> AppModel::lastUsedCodegenPreset() const { return codegen_->lastUsedPreset(); }
void AppModel::setLastUsedCodegenPreset(std::optional<CodegenPreset> preset)
{
    codegen_->setLastUsedPreset(std::move(preset));
}
std::optional<QUrl> AppModel::codegenDestination() const { return codegen_->destination(); }
void AppModel::setCodegenDestination(std::optional<QUrl> destination)
{
    codegen_->setDestination(std::move(destination));
}
void AppModel::clearCodegenDestination() { codegen_->setDestination(std::nullopt); }
void AppModel::setTokenName(const QString& entryID, const std::optional<QString>& name)
{
    codegen_->setTokenName(entryID, name);
}
void AppModel::importDTCGTokens() { codegen_->importDTCGTokens(); }
void AppModel::pickCodegenDestination() { codegen_->pickDestination(); }
std::map<QString, QString> AppModel::currentCodegenTokenMap() const { return codegen_->currentTokenMap(); }
void AppModel::runCodegenExport(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants)
{
    codegen_->runExport(preset, themeVariants);
}

// ---- Canvas view transform -------------------------------------------------------------

void AppModel::zoomIn()
{
    // The field has to change before the push, because pushTransform() copies what the fields hold
    // when it is called.
    setZoomValue(zoomedIn(zoom_));
    pushTransform();
}

void AppModel::zoomOut()
{
    setZoomValue(zoomedOut(zoom_));
    pushTransform();
}

void AppModel::setZoom(double value)
{
    // Clamped before it is stored, so the zoom the model reports is the one the canvas is given.
    setZoomValue(clampedZoom(value));
    pushTransform();
}

void AppModel::setPan(QSizeF pan)
{
    setPanValue(pan);
    pushTransform();
}

void AppModel::resetView()
{
    // Both values are set ahead of one single push, so the canvas goes to the reset view in one
    // step and is not sent a mix of new zoom and old pan.
    setZoomValue(1);
    setPanValue(QSizeF(0, 0));
    pushTransform();
}

void AppModel::pushTransform()
{
    // The values of this moment travel with the task; later changes push their own.
    const double zoom = zoom_;
    const QSizeF pan = pan_;
    // The queued call returns before the canvas is touched. The model is also the call's context
    // object, so Qt discards the call if the model is destroyed first, and the captured pointer is
    // not used after that. Quick changes run in the order they were made, so the latest one
    // decides the view. The empty callback ignores what the canvas reports back.
    QMetaObject::invokeMethod(
        this, [this, zoom, pan] { canvas_->setTransform(zoom, pan, [](std::optional<QString>) {}); },
        Qt::QueuedConnection);
}

// ---- Document text ---------------------------------------------------------------------

void AppModel::registerUndo(const QString& before, const QString& after, const QString& name)
{
    if (suppressUndoCapture_)
        return;
    undoCoordinator_.registerStep(before, after, name);
}

QString AppModel::undoOriginName() const
{
    if (sourceURL_) {
        // A path ending in a slash has no file name and falls through to the same placeholder as a
        // document without a source.
        const QString name = QFileInfo(pathOf(*sourceURL_)).fileName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("untitled.svg");
}

// ---- Saved state -----------------------------------------------------------------------

void AppModel::persist()
{
    PersistedState state;
    // There are no bookmarks on this platform: every recent file is listed by path only.
    state.recentBookmarks = QMap<QString, QByteArray>();
    for (const RecentFile& recent : recents_)
        state.recents.append(pathOf(recent.url));
    state.themes = themes_;
    state.tokens = codegen_->persistedTokens;
    // The state is stored under one key and replaced as a whole, so whatever is not filled in
    // above is not carried over from the previous value.
    defaults_->set(kDefaultsKey, encodePersistedState(state));
}

// Runs once from the constructor, in three parts that fall back separately: a missing preset store
// does not stop the saved state from being read, and an unreadable state still ends with the
// built-in themes.
void AppModel::loadPersisted()
{
    // Export presets: the built-ins stay when the store cannot be made; a custom list that
    // cannot be read leaves the list as it was. Either way the first preset is selected.
    if (!supportFolder_.isEmpty()) {
        // A failure is only logged; presetStore_ then stays null, which the next block tests.
        try {
            presetStore_ = std::make_unique<ExportPresetStore>(std::filesystem::path(supportFolder_.toStdString()));
        } catch (const std::exception& error) {
            qWarning("[AppModel] no preset store: %s", error.what());
        }
    }
    if (presetStore_) {
        PresetLoadResult loaded = presetStore_->load();
        for (const PresetStoreError& error : loaded.errors)
            qWarning("[AppModel] %s", error.description().c_str());
        // Errors do not discard the returned list. It is published before the selection, so a slot
        // on the selection finds the chosen preset in it; an empty list selects none.
        setAvailablePresets(std::move(loaded.presets));
        setSelectedPresetID(availablePresets_.empty() ? std::nullopt : std::optional<Uuid>(availablePresets_.front().id));
    }

    if (const std::optional<QByteArray> bytes = defaults_->data(kDefaultsKey)) {
        if (std::optional<PersistedState> state = decodePersistedState(*bytes)) {
            setThemes(std::move(state->themes));
            // A state stored without token names gives an empty map.
            codegen_->persistedTokens = state->tokens.value_or(QMap<QString, QString>());
            // Bookmarks made elsewhere cannot be resolved here; each file is found by its path.
            std::vector<RecentFile> recents;
            for (const QString& path : state->recents) {
                // A file that no longer exists is left out of the list in memory, but its path
                // stays in the preferences until persist() next runs.
                if (!QFileInfo::exists(path))
                    continue;
                recents.push_back(RecentFile{path, QUrl::fromLocalFile(path), std::nullopt});
            }
            setRecents(std::move(recents));
            giveRestoredRecentsThumbnails();
        }
    }
    // Also true when an empty theme list was saved, so the built-ins return at the next start.
    // This must come after the recents and token names are restored, since persist() writes them
    // along with the themes and would otherwise store them empty.
    if (themes_.empty()) {
        setThemes(builtinThemes());
        persist();
    }
}

// ---- Recovery snapshot -----------------------------------------------------------------

void AppModel::scheduleAutosave()
{
    // Each call replaces the pending task and starts the delay afresh, so a burst of edits leads
    // to one write, kAutosaveDelay after the last of them.
    if (autosaveTask_)
        autosaveTask_->cancel();
    QPointer<AppModel> weak(this);
    autosaveTask_ = scheduler_->schedule(kAutosaveDelay, [weak] {
        if (weak)
            weak->writeSnapshotIfDirty();
    });
}

void AppModel::writeSnapshotIfDirty()
{
    // The file holds the last run's work until the offer of it is answered.
    if (!isDirty_ || !loadedSVG_ || holdingRecovery_)
        return;
    SessionSnapshot snapshot;
    // Rows without a target are left out, so a source colour missing from the mapping means it was
    // not remapped.
    for (const PaletteEntry& entry : entries_)
        if (entry.target)
            snapshot.paletteMappings.insert(entry.source, *entry.target);
    if (sourceURL_)
        snapshot.sourceURLPath = pathOf(*sourceURL_);
    // No bookmark can be made on this platform; the path alone finds the source again.
    snapshot.svgText = *loadedSVG_;
    // Converted to UTC before the clock fields are read, then cut to whole seconds: 12:30:45.678
    // is stored as 12:30:45.
    QDateTime now = now_().toUTC();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    snapshot.timestamp = now;
    // Small text is written right here, but not while a worker write is running or waiting: that
    // older snapshot could land afterwards and replace this one. Joining the queue keeps the
    // order.
    if (isLargeText() || recoveryWritesBusy())
        queueRecoveryWrite(std::move(snapshot));
    else
        recovery_.save(snapshot);
}

// Shared by the model and the worker job, each holding a reference, so the job does not reach into
// the model for it. There is one slot rather than a list, because only the newest request matters
// for a file that is replaced as a whole.
struct AppModel::RecoveryWrites {
    std::mutex mutex;
    // The outer optional tells whether a request is waiting at all.
    std::optional<std::optional<SessionSnapshot>> waiting; // inner nullopt: clear the file
    // Set before the job starts and reset when it finds the slot empty, in both cases under the
    // mutex.
    bool running = false;
};

// Leaves a save, or a clear for none, to the worker, with the latest request winning. If B and
// then C arrive while A is being written, the file gets A and then C, and B is never written.
// recoveryWrites_ itself is created without a lock, so this belongs on the model's thread.
void AppModel::queueRecoveryWrite(std::optional<SessionSnapshot> snapshot)
{
    if (!recoveryWrites_)
        recoveryWrites_ = std::make_shared<RecoveryWrites>();
    const std::shared_ptr<RecoveryWrites> writes = recoveryWrites_;
    {
        const std::lock_guard lock(writes->mutex);
        // Assigning none still fills the outer optional, so a clear counts as a waiting request.
        writes->waiting = std::move(snapshot);
        // The running job looks at the slot again before it ends and will pick this up; a second
        // job could write the file at the same time.
        if (writes->running)
            return;
        writes->running = true;
    }
    // The job takes a copy of recovery_ and its own reference to the shared state, and nothing of
    // the model. It ignores the stop token, so once begun it goes on until the slot is empty.
    worker_.start([writes, recovery = recovery_](std::stop_token) {
        for (;;) {
            std::optional<SessionSnapshot> next;
            {
                const std::lock_guard lock(writes->mutex);
                if (!writes->waiting) {
                    // Reset under the same lock that found the slot empty. With a gap between the
                    // two, a request could arrive, see a running job and then wait with nobody
                    // left to take it.
                    writes->running = false;
                    return;
                }
                next = std::move(*writes->waiting);
                // Moving the content out leaves the outer optional filled, so without the reset
                // the loop would take the same slot again and again.
                writes->waiting.reset();
            }
            // The disk work happens outside the lock, so queueing a newer request does not wait
            // for the file.
            if (next)
                recovery.save(*next);
            else
                recovery.clear();
        }
    });
}

// A false answer holds until the next queueRecoveryWrite(), because the job never starts work by
// itself; the model's thread can therefore go on to write the file directly.
bool AppModel::recoveryWritesBusy() const
{
    if (!recoveryWrites_)
        return false;
    const std::lock_guard lock(recoveryWrites_->mutex);
    return recoveryWrites_->running || recoveryWrites_->waiting.has_value();
}

void AppModel::markCleanAndClearRecovery()
{
    setDirty(false);
    if (autosaveTask_) {
        // Cancelled before the file is cleared, so a write planned for the earlier edits does not
        // follow.
        autosaveTask_->cancel();
        autosaveTask_.reset();
    }
    if (holdingRecovery_)
        return; // the last run's work waits for its offer
    // Clearing directly during a worker save would be undone when that save lands. Queued, the
    // clear runs after it and also replaces a snapshot that has not been started.
    if (recoveryWritesBusy())
        queueRecoveryWrite(std::nullopt);
    else
        recovery_.clear();
}

} // namespace norv
