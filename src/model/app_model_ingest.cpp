// Every document text enters the model here: a file read from disk, or any text handed to
// ingest (paste, sample, recovery, structural edits, undo and redo, the raw editor).
#include "model/app_model.h"

#include <QCoreApplication>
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
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "model/document_prompts.h"
#include "model/model_texts.h"
#include "model/palette_logic.h"
#include "model/preferences.h"
#include "model/recent_files.h"

namespace norv {

namespace {

// Why a file could not be read: the description for the status line and a short reason
// for the toast that names the file.
struct ReadFailure {
    QString description;
    QString reason;
};

// The whole file as UTF-8 text, or why it cannot be had.
bool readUtf8File(const QString& path, QString& text, ReadFailure& failure)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (QFileInfo(path).isDir()) {
        failure = {QStringLiteral("\u201C%1\u201D is a folder, not a file.").arg(name),
                   QStringLiteral("it is a folder, not a file")};
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failure = {file.errorString(), file.errorString()};
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failure = {file.errorString(), file.errorString()};
        return false;
    }
    if (!isValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        failure = {QStringLiteral("The file \u201C%1\u201D is not UTF-8 text.").arg(name),
                   QStringLiteral("it is not UTF-8 text, so not an SVG document")};
        return false;
    }
    text = QString::fromUtf8(bytes);
    return true;
}

// What the optimizer would make of the text, as the savings hint; none when it does not parse.
std::optional<QString> estimateSavings(const std::string& text, qint64 byteCount, int decimalPrecision)
{
    try {
        SVGDocument document = SVGParser().parse(text);
        SVGPipeline::tierA(decimalPrecision).run(document);
        const auto optimized = static_cast<qint64>(SVGSerializer::serialize(document).size());
        return ModelTexts::savingsLabel(byteCount, optimized);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void AppModel::load(const QUrl& url)
{
    const QString path = RecentFiles::pathOf(url);
    QString text;
    ReadFailure failure;
    if (!readUtf8File(path, text, failure)) {
        setStatus(ModelTexts::readFailedStatus(failure.description));
        // The status line belongs to the document on show; the toast tells which open failed.
        setToast(QStringLiteral("Open failed: \u201C%1\u201D: %2").arg(QFileInfo(path).fileName(), failure.reason));
        return;
    }
    if (!confirmReplacingDocument())
        return;
    setSourceURL(url);
    recordRecent(url, text);
    ingest(text, QFileInfo(path).fileName());
    setZoomValue(1);
    setPanValue(QSizeF(0, 0));
    pushTransform();
    undoCoordinator_.reset();
    markCleanAndClearRecovery();
}

bool AppModel::confirmReplacingDocument()
{
    if (!askBeforeLosingChanges())
        return false;
    // A document that replaces a batch file is a single document: left in batch mode it
    // could be neither saved nor told apart from the set's files.
    endBatchSession();
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);
    return true;
}

bool AppModel::askBeforeLosingChanges()
{
    if (!isDirty_ || !loadedSVG_)
        return true;
    if (!prompts_) {
        // Nobody can be asked: the unsaved work stays (and so does its recovery file).
        qWarning().noquote() << "[Norv] unsaved changes kept: no one to ask before replacing the document";
        return false;
    }
    switch (prompts_->askToSaveChanges(undoOriginName())) {
    case DocumentPrompts::UnsavedChoice::discard:
        return true;
    case DocumentPrompts::UnsavedChoice::cancel:
        return false;
    case DocumentPrompts::UnsavedChoice::save:
        // A save that fails or is cancelled keeps the document.
        return saveHandler_ && saveHandler_() && !isDirty_;
    }
    return false;
}

void AppModel::ingest(const QString& svg, const QString& originName)
{
    QElapsedTimer started;
    started.start();
    setLoadedSVG(svg);
    setDirty(true);
    scheduleAutosave();

    std::string text = svg.toStdString();
    const auto byteCount = static_cast<qint64>(text.size());
    setOptimizerSavingsLabel(std::nullopt);
    startSavingsEstimate(text, byteCount);

    std::vector<PaletteRaw> palette = SVGPaletteScanner::scan(text);
    const qint64 colorCount = static_cast<qint64>(palette.size());
    setElementCount(std::accumulate(palette.begin(), palette.end(), qint64(0),
                                    [](qint64 sum, const PaletteRaw& item) { return sum + item.count; }));
    setRawPalette(std::move(palette));

    setRootDimensionsFrom(text);

    // The palette rows (targets kept by colour), then the tree of the mapped text, the one
    // the element tree shows. It is built once: the tree of the unmapped text would be
    // replaced by it at once.
    setEntries(PaletteLogic::rebuildEntries(entries_, rawPalette_, groupSimilar_, clusterDeltaE_,
                                            codegen_->persistedTokens));
    const QString mapped = applyMappings(svg);
    const bool unmapped = mapped.constData() == svg.constData() || mapped == svg;
    replaceTreeRoot(SVGTreeBuilder().build(unmapped ? text : mapped.toStdString()).root);

    showIngestedOnCanvas(mapped, originName, byteCount, colorCount, started);
}

void AppModel::setRootDimensionsFrom(std::string_view text)
{
    const RootDimensions dimensions = SVGSourceOps::rootDimensions(text);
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

void AppModel::replaceTreeRoot(std::optional<SVGSourceNode> tree)
{
    // Freeing a large tree takes a while; the GUI thread need not wait for it.
    std::optional<SVGSourceNode> old = std::exchange(treeRoot_, std::nullopt);
    setTreeRoot(std::move(tree));
    if (old && !old->children.empty())
        QThreadPool::globalInstance()->start([discarded = std::make_shared<SVGSourceNode>(std::move(*old))] {});
}

void AppModel::showIngestedOnCanvas(const QString& mapped, const QString& originName, qint64 byteCount,
                                    qint64 colorCount, QElapsedTimer started)
{
    // Each ingest's canvas step reports on the status line only while it is the newest.
    const quint64 generation = ++ingestGeneration_;
    QPointer<AppModel> weak(this);
    canvas_->load(mapped, [weak, generation, originName, byteCount, colorCount, started](std::optional<QString> error) {
        if (!weak)
            return;
        if (error) {
            if (generation == weak->ingestGeneration_)
                weak->setStatus(ModelTexts::loadFailedStatus(*error));
            return;
        }
        weak->canvas_->setColorBlindMode(weak->colorBlindMode_, [=](std::optional<QString>) {
            if (!weak)
                return;
            weak->canvas_->setTransform(weak->zoom_, weak->pan_, [=](std::optional<QString>) {
                if (!weak)
                    return;
                const QStringList hidden = PaletteLogic::hiddenColors(weak->entries_);
                if (!hidden.isEmpty())
                    weak->canvas_->setHiddenColors(hidden, [](std::optional<int>) {});
                if (generation == weak->ingestGeneration_)
                    weak->setStatus(ModelTexts::loadedStatus(originName, byteCount, colorCount,
                                                             static_cast<double>(started.nsecsElapsed()) / 1e6));
            });
        });
    });
}

void AppModel::startSavingsEstimate(std::string text, qint64 byteCount)
{
    // A newer ingest's estimate wins; an older one finishing later is dropped.
    const quint64 generation = ++savingsGeneration_;
    const int precision = decimalPrecisionPreference(*defaults_);
    QPointer<AppModel> weak(this);
    QThreadPool::globalInstance()->start([weak, text = std::move(text), byteCount, precision, generation] {
        std::optional<QString> label = estimateSavings(text, byteCount, precision);
        if (!label)
            return;
        // Posted to the application object, which lives on the GUI thread; the model is
        // only looked at there.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [weak, label, generation] {
                if (weak && generation == weak->savingsGeneration_)
                    weak->setOptimizerSavingsLabel(label);
            },
            Qt::QueuedConnection);
    });
}

} // namespace norv
