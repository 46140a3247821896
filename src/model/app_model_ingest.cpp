// Every document text enters the model here: a file read from disk, or any text handed to
// ingest (paste, sample, recovery, structural edits, undo and redo, the raw editor).
#include "model/app_model.h"
#include "base/startup_trace.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <numeric>

#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/document_prompts.h"
#include "model/file_text.h"
#include "model/model_texts.h"
#include "model/palette_logic.h"
#include "model/preferences.h"
#include "model/recent_files.h"

namespace norv {

namespace {

// Why a file could not be read: the description for the status line and a short reason
// for the toast that names the file, in the words every run and batch uses for it.
struct ReadFailure {
    QString description;
    QString reason;
};

// The whole file as UTF-8 text, or why it cannot be had.
bool readUtf8File(const QString& path, QString& text, ReadFailure& failure)
{
    const QString name = QFileInfo(path).fileName();
    const auto failed = [&](const QString& reason) {
        failure = {QStringLiteral("\u201C%1\u201D: %2").arg(name, reason), reason};
        return false;
    };
    if (QFileInfo(path).isDir())
        return failed(QStringLiteral("a folder, not a file"));
    FileText read = readFileText(QFile::encodeName(path).toStdString());
    if (!read.bytes)
        return failed(QString::fromStdString(read.reason));
    text = QString::fromUtf8(read.bytes->data(), static_cast<qsizetype>(read.bytes->size()));
    return true;
}

// What the optimizer would make of the text, as the savings hint; none when it does not parse.
std::optional<QString> estimateSavings(const std::string& text, qint64 byteCount, int decimalPrecision)
{
    try {
        const auto optimized =
            static_cast<qint64>(processSVG(text, SVGProcessing{{}, true, decimalPrecision}).size());
        return ModelTexts::savingsLabel(byteCount, optimized);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Work proportional to the document leaves the GUI thread from this size on: reading the
// file (scanning, mapping and outlining the text follow the model's large-text line). Below
// it the work is done at once (a few milliseconds), so small documents are complete as soon
// as the call returns.
constexpr qint64 kBackgroundReadBytes = 2 * 1024 * 1024;
// The savings estimate parses the whole document into a tree of objects; above this size
// that costs far more memory than the hint is worth, and it is left out.
constexpr qint64 kMaxEstimateBytes = 16 * 1024 * 1024;

// Runs `work` on the owner's worker and `done` with its result on the GUI thread, while
// `context` lives; then `after`, on the worker, for follow-up work that reports on its own.
template <class Result>
void offGUIThread(OwnedWorker& worker, QObject* context, std::function<Result()> work,
                  std::function<void(Result)> done, std::function<void()> after = {})
{
    QPointer<QObject> weak(context);
    worker.start([weak, work = std::move(work), done = std::move(done), after = std::move(after)](std::stop_token) mutable {
        auto result = std::make_shared<Result>(work());
        postTo(weak, [result, done = std::move(done)](QObject&) mutable { done(std::move(*result)); });
        if (after)
            after();
    });
}

} // namespace

struct IngestDerived {
    qint64 byteCount = 0;
    std::vector<PaletteRaw> palette;
    RootDimensions dimensions;
    RemapTable table;                    // the targets the mapped text was made with
    QString mapped;                      // the text itself when nothing is targeted
    std::optional<QString> mappingError; // the text did not parse: shown unmapped
    SVGTreeResult tree;                  // of the mapped text
};

namespace {

// Everything ingest derives from the text; pure, so it may run on any thread. The tree keeps
// the text it outlines (the mapped one, or the text itself), so no second copy is made.
IngestDerived deriveFromText(const QString& svg, const std::vector<PaletteEntry>& previous,
                                       bool groupSimilar, double threshold, const TokenNameMap& tokens,
                                       std::shared_ptr<const std::string>* utf8Out)
{
    IngestDerived derived;
    auto text = std::make_shared<const std::string>(svg.toStdString());
    derived.byteCount = static_cast<qint64>(text->size());
    derived.palette = SVGPaletteScanner::scan(*text);
    derived.dimensions = SVGSourceOps::rootDimensions(*text);
    derived.table =
        PaletteLogic::remapTable(PaletteLogic::rebuildEntries(previous, derived.palette, groupSimilar, threshold, tokens));
    derived.mapped = svg;
    if (!derived.table.empty()) {
        try {
            auto mapped = std::make_shared<const std::string>(processSVG(*text, SVGProcessing{derived.table}));
            derived.mapped = QString::fromStdString(*mapped);
            derived.tree = SVGTreeBuilder().build(std::move(mapped));
        } catch (const SVGParseError& error) {
            derived.mappingError = QString::fromStdString(error.description());
        }
    }
    if (derived.table.empty() || derived.mappingError)
        derived.tree = SVGTreeBuilder().build(text);
    if (utf8Out)
        *utf8Out = std::move(text);
    return derived;
}

} // namespace

void AppModel::load(const QUrl& url)
{
    traceStartup("document opened");
    const QString path = RecentFiles::pathOf(url);
    if (refusedWhileAsking(QStringLiteral("\u201C%1\u201D was not opened").arg(QFileInfo(path).fileName())))
        return;
    auto failed = [this, path](const ReadFailure& failure) {
        setStatus(ModelTexts::readFailedStatus(failure.description));
        // The status line belongs to the document on show; the toast tells which open failed.
        setToast(QStringLiteral("Open failed: \u201C%1\u201D: %2").arg(QFileInfo(path).fileName(), failure.reason));
    };
    const QFileInfo info(path);
    if (info.isFile() && info.size() >= kBackgroundReadBytes) {
        setStatus(QStringLiteral("Reading \u201C%1\u201D\u2026").arg(info.fileName()));
        ++readsInFlight_;
        const auto readSettled = [this] {
            if (--readsInFlight_ == 0)
                emit documentReadsSettled();
        };
        struct Read {
            QString text;
            std::optional<ReadFailure> failure;
        };
        offGUIThread<Read>(
            worker_, this,
            [path] {
                Read read;
                ReadFailure failure;
                if (!readUtf8File(path, read.text, failure))
                    read.failure = failure;
                return read;
            },
            [this, url, failed, readSettled](Read read) {
                if (read.failure)
                    failed(*read.failure);
                else
                    loadText(url, read.text);
                readSettled();
            });
        return;
    }
    QString text;
    ReadFailure failure;
    if (!readUtf8File(path, text, failure)) {
        failed(failure);
        return;
    }
    loadText(url, text);
}

void AppModel::loadText(const QUrl& url, const QString& text)
{
    if (!confirmReplacingDocument())
        return;
    setSourceURL(url);
    traceStartup("document read");
    recordRecent(url, text);
    traceStartup("recent recorded");
    // A new file starts at 100 %: set before the ingest, which hands the view to the page
    // with the document.
    setZoomValue(1);
    setPanValue(QSizeF(0, 0));
    ingest(text, QFileInfo(RecentFiles::pathOf(url)).fileName());
    pushTransform();
    undoCoordinator_.reset();
    markCleanAndClearRecovery();
    markCarriedRemaps();
}

bool AppModel::confirmReplacingDocument()
{
    if (!askBeforeLosingChanges())
        return false;
    beginNewDocument();
    // Edits still being made belong to the document that goes.
    dropDocumentWork();
    // A document that replaces a batch file is a single document: left in batch mode it
    // could be neither saved nor told apart from the set's files.
    endBatchSession();
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);
    return true;
}

bool AppModel::confirmClosingDocument()
{
    return askBeforeLosingChanges();
}

bool AppModel::askBeforeLosingChanges()
{
    const LossAnswer answer = askAboutChanges();
    return answer != LossAnswer::kept;
}

bool AppModel::refusedWhileAsking(const QString& what)
{
    if (savingBatch_) {
        setToast(what + QStringLiteral(": wait until the batch is saved"));
        return true;
    }
    if (!askingAboutChanges_)
        return false;
    setToast(what + QStringLiteral(": answer the open question about unsaved changes first"));
    return true;
}

AppModel::LossAnswer AppModel::askAboutChanges()
{
    if (refusedWhileAsking(QStringLiteral("Nothing was replaced")))
        return LossAnswer::kept;
    if (!isDirty_ || !loadedSVG_)
        return LossAnswer::nothingToLose;
    if (!prompts_) {
        // Nobody can be asked: the unsaved work stays (and so does its recovery file).
        qWarning().noquote() << "[Norv] unsaved changes kept: no one to ask before replacing the document";
        return LossAnswer::kept;
    }
    // A batch is named by its folder: Save writes the set, not the file on show.
    const QString name = batchMode_ && sourceURL_ ? QDir(RecentFiles::pathOf(*sourceURL_)).dirName() : undoOriginName();
    const quint64 askedAbout = documentIdentity_;
    askingAboutChanges_ = true;
    const DocumentPrompts::UnsavedChoice choice = prompts_->askToSaveChanges(name);
    askingAboutChanges_ = false;
    // The answer belongs to the document asked about; if another took its place meanwhile,
    // nothing is saved or dropped.
    if (askedAbout != documentIdentity_)
        return LossAnswer::kept;
    switch (choice) {
    case DocumentPrompts::UnsavedChoice::discard:
        dropPaletteDecisions();
        return LossAnswer::discarded;
    case DocumentPrompts::UnsavedChoice::cancel:
        return LossAnswer::kept;
    case DocumentPrompts::UnsavedChoice::save:
        // A save that fails or is cancelled keeps the document; so does one asked for while
        // edits of a large document are still being made (they would not be in the file).
        if (isDocumentWorkPending()) {
            setToast(QStringLiteral("Edits are still being made; save again once they are in."));
            return LossAnswer::kept;
        }
        if (batchMode_)
            return saveBatch() ? LossAnswer::saved : LossAnswer::kept;
        return saveHandler_ && saveHandler_() && !isDirty_ ? LossAnswer::saved : LossAnswer::kept;
    }
    return LossAnswer::kept;
}

bool AppModel::confirmSavingUnparsable(const QString& documentName, const QString& reason)
{
    if (!prompts_)
        return false;
    const quint64 askedAbout = documentIdentity_;
    // One question at a time: nothing replaces the document while this one is open.
    askingAboutChanges_ = true;
    const bool anyway = prompts_->askToSaveUnparsable(documentName, reason);
    askingAboutChanges_ = false;
    return anyway && askedAbout == documentIdentity_;
}

void AppModel::dropPaletteDecisions()
{
    std::vector<PaletteEntry> entries = entries_;
    bool changed = false;
    for (PaletteEntry& entry : entries) {
        changed = changed || entry.target || entry.hidden || entry.tokenName;
        entry.target.reset();
        entry.hidden = false;
        entry.tokenName.reset();
    }
    if (changed)
        setEntries(std::move(entries));
}

void AppModel::beginNewDocument()
{
    ++documentIdentity_;
    cleanText_.reset();
    setSearch(QString());
    newDocumentPending_ = true;
    setCarriedRemaps(0);
}

void AppModel::noteCarriedRemaps(const QString& documentName)
{
    setCarriedRemaps(mappedCount());
    if (carriedRemaps_ > 0)
        setToast(ModelTexts::carriedRemapsToast(documentName, carriedRemaps_));
}

void AppModel::markCarriedRemaps()
{
    // The file holds none of the carried targets.
    if (carriedRemaps_ > 0)
        cleanDecisions_.targets.clear();
    if (carriedRemaps_ > 0 && !isDirty_) {
        setDirty(true);
        scheduleAutosave();
    }
}

void AppModel::ingest(const QString& svg, const QString& originName)
{
    ingestThen(svg, originName, {});
}

void AppModel::ingestThen(const QString& given, const QString& originName, std::function<void()> then)
{
    if (defersDocumentOps()) {
        // After the edits asked for before it; the text is unsaved work from now on.
        setDirty(true);
        runDocumentOp([this, given, originName, then] { ingestThen(given, originName, then); });
        return;
    }
    QElapsedTimer started;
    started.start();
    setLoadedSVG(given);
    // The text as stored: an equal text keeps the one already there, and the late steps know
    // their text by its storage.
    const QString svg = *loadedSVG_;
    setDirty(true);
    scheduleAutosave();
    setOptimizerSavingsLabel(std::nullopt);
    // Each ingest's late steps (derived state, canvas report) apply only while it is the newest.
    const quint64 generation = ++ingestGeneration_;
    const quint64 savingsGeneration = ++savingsGeneration_;
    // The ingest outlines and loads the page itself: remaps still on their way are overtaken.
    ++remapGeneration_;
    remapReloadsCanvas_ = false;
    remapThens_.clear();

    if (svg.size() < largeTextChars_) {
        std::shared_ptr<const std::string> text;
        traceStartup("ingest begun");
        IngestDerived derived =
            deriveFromText(svg, entries_, groupSimilar_, clusterDeltaE_, codegen_->persistedTokens, &text);
        traceStartup("ingest derived");
        startSavingsEstimate(std::move(text), derived.byteCount);
        finishIngest(std::move(derived), svg, originName, started, generation, then);
        return;
    }

    // A large text: until its own tree arrives, no tree and no selection, so nothing can be
    // addressed in the new text through the old one's elements.
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);
    replaceTreeRoot(std::nullopt);
    setParseError(std::nullopt);
    setStatus(QStringLiteral("Loading \u201C%1\u201D\u2026").arg(originName));
    const int precision = decimalPrecisionPreference(*defaults_);
    QPointer<AppModel> weak(this);
    // The estimate follows on the same worker, from the same bytes, once the derived state
    // is on its way; it reports on its own.
    auto text = std::make_shared<std::shared_ptr<const std::string>>();
    auto bytes = std::make_shared<qint64>(0);
    offGUIThread<IngestDerived>(
        worker_, this,
        [svg, previous = entries_, group = groupSimilar_, threshold = clusterDeltaE_,
         tokens = codegen_->persistedTokens, text, bytes] {
            IngestDerived derived = deriveFromText(svg, previous, group, threshold, tokens,
                                                   svg.size() <= kMaxEstimateBytes ? text.get() : nullptr);
            *bytes = derived.byteCount;
            return derived;
        },
        [this, svg, originName, started, generation, then, work = canvasWork()](IngestDerived derived) {
            finishIngest(std::move(derived), svg, originName, started, generation, then);
        },
        [weak, text, bytes, precision, savingsGeneration] {
            if (*bytes > kMaxEstimateBytes || !*text)
                return;
            std::optional<QString> label = estimateSavings(**text, *bytes, precision);
            if (!label)
                return;
            postTo(weak, [label, savingsGeneration](AppModel& model) {
                if (savingsGeneration == model.savingsGeneration_)
                    model.setOptimizerSavingsLabel(label);
            });
        });
}

void AppModel::finishIngest(IngestDerived derived, const QString& svg, const QString& originName,
                            QElapsedTimer started, quint64 generation, const std::function<void()>& then)
{
    if (generation != ingestGeneration_ || !loadedSVG_ || loadedSVG_->constData() != svg.constData())
        return;
    const qint64 colorCount = static_cast<qint64>(derived.palette.size());
    setElementCount(std::accumulate(derived.palette.begin(), derived.palette.end(), qint64(0),
                                    [](qint64 sum, const PaletteRaw& item) { return sum + item.count; }));
    setRawPalette(std::move(derived.palette));
    setRootDimensions(derived.dimensions);

    // The palette rows (targets kept by colour), then the tree of the mapped text, the one
    // the element tree shows.
    setEntries(PaletteLogic::rebuildEntries(entries_, rawPalette_, groupSimilar_, clusterDeltaE_,
                                            codegen_->persistedTokens));
    QString mapped = std::move(derived.mapped);
    SVGTreeResult tree = std::move(derived.tree);
    bool remapAfter = false;
    if (PaletteLogic::remapTable(entries_) != derived.table) {
        // The targets changed while the text was prepared: map it again with today's (a
        // large text on the worker, its page and tree following).
        if (svg.size() >= largeTextChars_) {
            remapAfter = true;
        } else {
            mapped = applyMappings(svg);
            tree = sourceTreeOf(mapped);
        }
    } else if (derived.mappingError) {
        setToast(QStringLiteral("SVG parse failed: ") + *derived.mappingError);
    }
    traceStartup("palette set");
    replaceTreeRoot(std::move(tree));
    traceStartup("tree set");

    const bool newDocument = std::exchange(newDocumentPending_, false);
    if (newDocument) {
        // The rows the document was opened with: what an undone palette change comes back to.
        cleanDecisions_ = PaletteLogic::decisionsOf(entries_);
        noteCarriedRemaps(originName);
        markCarriedRemaps();
    }
    showIngestedOnCanvas(mapped, originName, derived.byteCount, colorCount, started, generation, !newDocument);
    if (remapAfter)
        remapLarge(true, {});
    if (then)
        then();
}

void AppModel::setRootDimensionsFrom(std::string_view text)
{
    setRootDimensions(SVGSourceOps::rootDimensions(text));
}

void AppModel::setRootDimensions(const RootDimensions& dimensions)
{
    if (dimensions.viewBox) {
        const SVGViewBox& box = *dimensions.viewBox;
        setViewBox(QRectF(box.x, box.y, box.width, box.height));
    } else {
        setViewBox(std::nullopt);
    }
    if (dimensions.size)
        setIntrinsicSize(QSizeF(dimensions.size->width, dimensions.size->height));
    else if (dimensions.viewBox)
        setIntrinsicSize(QSizeF(dimensions.viewBox->width, dimensions.viewBox->height));
    else
        setIntrinsicSize(std::nullopt);
}

void AppModel::replaceTreeRoot(std::optional<SVGSourceNode> tree, std::function<void()> oldFreed)
{
    // Freeing a large tree takes a while; the GUI thread need not wait for it.
    std::optional<SVGSourceNode> old = std::exchange(treeRoot_, std::nullopt);
    setTreeRoot(std::move(tree));
    if (!old || old->children.empty()) {
        if (oldFreed)
            oldFreed();
        return;
    }
    QPointer<AppModel> weak(this);
    worker_.start([discarded = std::make_shared<SVGSourceNode>(std::move(*old)), weak, trim = isLargeText(),
                   oldFreed = std::move(oldFreed)](std::stop_token) mutable {
        discarded.reset();
#ifdef __GLIBC__
        // Hands the freed pages of a large tree back: a thread's arena keeps them otherwise,
        // and the next large allocation elsewhere would come on top.
        if (trim)
            malloc_trim(0);
#endif
        if (oldFreed)
            postTo(weak, [oldFreed = std::move(oldFreed)](AppModel&) { oldFreed(); });
    });
}

void AppModel::replaceTreeRoot(SVGTreeResult outline, std::function<void()> oldFreed)
{
    setParseError(outline.errors.empty()
                      ? std::nullopt
                      : std::optional(QString::fromStdString(parseFailedText(outline.errors.front().description()))));
    replaceTreeRoot(std::move(outline.root), std::move(oldFreed));
}

void AppModel::showIngestedOnCanvas(const QString& mapped, const QString& originName, qint64 byteCount,
                                    qint64 colorCount, QElapsedTimer started, quint64 generation, bool sameDrawing)
{
    traceStartup("document ingested");
    // Each ingest's canvas step reports on the status line only while it is the newest.
    QPointer<AppModel> weak(this);
    // The view goes in with the document, so its first frame is already the settled one.
    const CanvasView view{zoom_, pan_, colorBlindMode_, PaletteLogic::hiddenColors(entries_)};
    // A new text of the document on show (an edit, an undo step) takes the old drawing's
    // place in the page, which keeps showing it until the new one is drawn.
    auto show = sameDrawing ? &CanvasService::replaceShowing : &CanvasService::loadShowing;
    ((*canvas_).*show)(mapped, view, [weak, view, generation, originName, byteCount, colorCount, started,
                                      work = canvasWork()](std::optional<QString> error) {
        if (!weak)
            return;
        traceStartup("canvas shows the document");
        weak->canvasShowSettled(generation);
        if (error) {
            if (generation == weak->ingestGeneration_)
                weak->setStatus(ModelTexts::loadFailedStatus(*error));
            return;
        }
        // What changed while the page loaded is laid on now.
        if (weak->colorBlindMode_ != view.mode)
            weak->canvas_->setColorBlindMode(weak->colorBlindMode_, [](std::optional<QString>) {});
        if (weak->zoom_ != view.zoom || weak->pan_.width() != view.pan.width() ||
            weak->pan_.height() != view.pan.height())
            weak->canvas_->setTransform(weak->zoom_, weak->pan_, [](std::optional<QString>) {});
        const QStringList hidden = PaletteLogic::hiddenColors(weak->entries_);
        if (hidden != view.hiddenColors)
            weak->canvas_->setHiddenColors(hidden, [](std::optional<int>) {});
        // The canvas is busy until the page has drawn it.
        weak->canvas_->whenDrawn([work](std::optional<QString>) {});
        if (generation == weak->ingestGeneration_)
            weak->setStatus(ModelTexts::loadedStatus(originName, byteCount, colorCount,
                                                     static_cast<double>(started.nsecsElapsed()) / 1e6) +
                            ModelTexts::carriedRemapsNote(weak->carriedRemaps_));
    });
}

void AppModel::startSavingsEstimate(std::shared_ptr<const std::string> text, qint64 byteCount)
{
    // A newer ingest's estimate wins; an older one finishing later is dropped.
    const quint64 generation = savingsGeneration_;
    const int precision = decimalPrecisionPreference(*defaults_);
    QPointer<AppModel> weak(this);
    worker_.start([weak, text = std::move(text), byteCount, precision, generation](std::stop_token) {
        std::optional<QString> label = estimateSavings(*text, byteCount, precision);
        if (!label)
            return;
        postTo(weak, [label, generation](AppModel& model) {
            if (generation == model.savingsGeneration_)
                model.setOptimizerSavingsLabel(label);
        });
    });
}

// ---- Work on large documents ------------------------------------------------------------

void AppModel::runDocumentOp(std::function<void()> op)
{
    if (!defersDocumentOps()) {
        const bool nested = inDocumentOp_;
        inDocumentOp_ = true;
        op();
        inDocumentOp_ = nested;
        return;
    }
    documentOps_.push_back(std::move(op));
}

void AppModel::runQueuedDocumentOps()
{
    while (!documentJobRunning_ && !documentOps_.empty()) {
        std::function<void()> op = std::move(documentOps_.front());
        documentOps_.pop_front();
        inDocumentOp_ = true;
        op();
        inDocumentOp_ = false;
    }
}

void AppModel::startDocumentJob(std::function<std::function<void()>()> work)
{
    documentJobRunning_ = true;
    const quint64 generation = documentGeneration_;
    offGUIThread<std::function<void()>>(worker_, this, std::move(work), [this, generation](std::function<void()> apply) {
        if (generation != documentGeneration_)
            return; // its document was replaced meanwhile
        documentJobRunning_ = false;
        if (apply) {
            inDocumentOp_ = true;
            apply();
            inDocumentOp_ = false;
        }
        runQueuedDocumentOps();
    });
}

void AppModel::dropDocumentWork()
{
    ++documentGeneration_;
    documentOps_.clear();
    documentJobRunning_ = false;
    // What was waiting for a remap of the document that goes waits for nothing now.
    remapThens_.clear();
}

void AppModel::undo()
{
    runDocumentOp([this] { undoManager_.undo(); });
}

void AppModel::redo()
{
    runDocumentOp([this] { undoManager_.redo(); });
}

namespace {

struct Remapped {
    bool stale = false;
    // The mapped text; none when it is the text itself (nothing mapped, or it did not parse).
    std::shared_ptr<const std::string> mapped;
    SVGTreeResult tree;
    std::optional<QString> error;
};

} // namespace

void AppModel::remapLarge(bool reloadCanvas, std::function<void()> then)
{
    if (!loadedSVG_) {
        if (then)
            then();
        return;
    }
    remapReloadsCanvas_ = remapReloadsCanvas_ || reloadCanvas;
    if (then)
        remapThens_.push_back(std::move(then));
    const quint64 generation = ++remapGeneration_;
    latestRemap_->store(generation);
    const QString text = *loadedSVG_;
    offGUIThread<Remapped>(
        worker_, this,
        [text, table = PaletteLogic::remapTable(entries_), latest = latestRemap_, generation] {
            Remapped out;
            auto stale = [&] { return latest->load() != generation; };
            auto utf8 = std::make_shared<std::string>(text.toStdString());
            if (!table.empty() && !stale()) {
                try {
                    *utf8 = processSVG(*utf8, SVGProcessing{table});
                } catch (const SVGParseError& error) {
                    // Shown unmapped, as a small document is.
                    out.error = QString::fromStdString(error.description());
                }
            }
            if (stale()) {
                out.stale = true;
                return out;
            }
            out.tree = SVGTreeBuilder().build(std::shared_ptr<const std::string>(utf8));
            if (!table.empty() && !out.error)
                out.mapped = utf8;
            return out;
        },
        [this, generation, text](Remapped out) {
            if (out.stale || generation != remapGeneration_ || !loadedSVG_ || loadedSVG_->constData() != text.constData())
                return;
            if (out.error)
                setToast(QStringLiteral("SVG parse failed: ") + *out.error);
            std::vector<std::function<void()>> thens = std::exchange(remapThens_, {});
            auto runThens = [thens] {
                for (const auto& then : thens)
                    then();
            };
            if (!std::exchange(remapReloadsCanvas_, false)) {
                replaceTreeRoot(std::move(out.tree));
                runThens();
                return;
            }
            // The page's copy of the mapped text is made once the old tree is gone (on the
            // worker: the new tree shares the bytes), so the two never stack on each other.
            auto current = [this, generation, text] {
                return generation == remapGeneration_ && loadedSVG_ && loadedSVG_->constData() == text.constData();
            };
            replaceTreeRoot(std::move(out.tree), [this, current, text, mapped = std::move(out.mapped), runThens] {
                if (!current())
                    return;
                if (!mapped) {
                    showMappedOnCanvas(text, runThens);
                    return;
                }
                offGUIThread<QString>(
                    worker_, this, [mapped] { return QString::fromStdString(*mapped); },
                    [this, current, runThens](QString mappedText) {
                        if (current())
                            showMappedOnCanvas(mappedText, runThens);
                    });
            });
        });
}

} // namespace norv
