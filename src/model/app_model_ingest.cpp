// Every document text enters the model here: a file read from disk, or any text handed to
// ingest (paste, sample, recovery, structural edits, undo and redo, the raw editor).
#include "model/app_model.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <numeric>

#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/document_prompts.h"
#include "model/model_texts.h"
#include "model/palette_logic.h"
#include "model/preferences.h"
#include "model/recent_files.h"

namespace norv {

namespace {

// The whole file as UTF-8 text, or the reason it cannot be had.
bool readUtf8File(const QString& path, QString& text, QString& error)
{
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("\u201C%1\u201D is a folder, not a file.").arg(QFileInfo(path).fileName());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    if (!isValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        error = QStringLiteral("The file \u201C%1\u201D is not UTF-8 text.").arg(QFileInfo(path).fileName());
        return false;
    }
    text = QString::fromUtf8(bytes);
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

} // namespace

void AppModel::load(const QUrl& url)
{
    const QString path = RecentFiles::pathOf(url);
    QString text;
    QString error;
    if (!readUtf8File(path, text, error)) {
        setStatus(ModelTexts::readFailedStatus(error));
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
        worker_.start([discarded = std::make_shared<SVGSourceNode>(std::move(*old))](std::stop_token) {});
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
    worker_.start([weak, text = std::move(text), byteCount, precision, generation](std::stop_token) {
        std::optional<QString> label = estimateSavings(text, byteCount, precision);
        if (!label)
            return;
        postTo(weak, [label, generation](AppModel& model) {
            if (generation == model.savingsGeneration_)
                model.setOptimizerSavingsLabel(label);
        });
    });
}

} // namespace norv
