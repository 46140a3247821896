/*
 * Turns one file's SVG text into the text a batch exports, and gathers the palette and preferences
 * that steer it into BatchRunSettings. process() is where the pipeline runs and where its
 * exceptions become a result; pageOpener(), prepareForExport(), processForExport() and
 * loadFailure() go through it and differ in how they treat a text that fails. Nothing is kept
 * between calls, so the same settings value serves a whole run.
 */
#include "model/export/batch_processing.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaType>
#include <QVariant>

#include "base/error_text.h"
#include "document/source_ops.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/file_text.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace norv::BatchProcessing {

RemapTable colorTable(const std::vector<PaletteEntry>& entries)
{
    // The model's own on-demand remap builds the same table; one rule for both.
    return PaletteLogic::remapTable(entries);
}

bool optimizeSwitch(const UserDefaults& defaults)
{
    // An absent key gives an invalid variant, which lands in the default branch and reads as on. A
    // stored string does too, even "false"; 0 reads as off and 0.5 as on.
    const QVariant value = defaults.object(PrefKey::alwaysOptimizeBeforeExport);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0;
    default:
        return true;
    }
}

int decimalPrecision(const UserDefaults& defaults)
{
    return decimalPrecisionPreference(defaults);
}

BatchRunSettings readSettings(const std::vector<PaletteEntry>& entries, const UserDefaults& defaults)
{
    return BatchRunSettings{colorTable(entries), optimizeSwitch(defaults), decimalPrecision(defaults)};
}

Processed process(std::string_view svg, const BatchRunSettings& settings, SVGDocument* tree)
{
    // The pipeline needs a document to fill, so a caller that passes no tree gets this local one,
    // dropped on return.
    SVGDocument unused;
    try {
        return Processed{processSVG(svg, SVGProcessing{settings.colorTable, settings.optimize, settings.decimalPrecision},
                                    tree ? *tree : unused),
                         {}};
    } catch (const SVGParseError& error) {
        return Processed{std::nullopt, error.description()};
    } catch (const std::exception& error) {
        return Processed{std::nullopt, error.what()};
    }
}

namespace {

// The processed text, or the source itself after one diagnostic line when it did not parse.
std::string textOrSource(Processed processed, std::string_view svg)
{
    if (processed.text)
        return std::move(*processed.text);
    qWarning().noquote() << "[Norv] processForExport: SVG parse failed:"
                         << QString::fromStdString(processed.parseError);
    return std::string(svg);
}

} // namespace

PageOpener pageOpener(const std::vector<BatchFile>& files, const BatchRunSettings& settings)
{
    // process() logs nothing, so files passed over here leave no diagnostic. With a broken file 0
    // and a good file 1 the result is index 1; when all fail, file 0 is processed again below,
    // which logs its error.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (std::optional<std::string> parsed = process(files[i].sourceSVG.toStdString(), settings).text)
            return {i, std::move(*parsed), true};
    return {0, processForExport(files.front().sourceSVG.toStdString(), settings), false};
}

PreparedForExport prepareForExport(std::string_view svg, const BatchRunSettings& settings)
{
    SVGDocument tree;
    PreparedForExport prepared{textOrSource(process(svg, settings, &tree), svg), std::nullopt};
    // Without a root there is no tree to judge, and the route stays empty.
    if (tree.root)
        prepared.route = chooseRasterEngine(tree);
    return prepared;
}

std::string processForExport(std::string_view svg, const BatchRunSettings& settings)
{
    return textOrSource(process(svg, settings), svg);
}

QString loadFailure(const QString& svg, const std::exception_ptr& error)
{
    // Only whether the text parses matters here, so the table is empty and the optimizer off.
    const Processed parsed = process(svg.toStdString(), BatchRunSettings{{}, false, 3});
    if (!parsed.text)
        return QString::fromUtf8(kParseFailedReason) + QStringLiteral(": ") + QString::fromStdString(parsed.parseError);
    return QStringLiteral("Renderer load failed: ") + QString::fromStdString(errorText(error));
}

ExportSize planningSize(std::string_view svg)
{
    // A root with view box 0 0 24 24 and width and height 48 plans at 24 x 24.
    const RootDimensions dimensions = SVGSourceOps::rootDimensions(svg);
    if (dimensions.viewBox)
        return ExportSize{dimensions.viewBox->width, dimensions.viewBox->height};
    if (dimensions.size)
        return ExportSize{dimensions.size->width, dimensions.size->height};
    return ExportSize{256, 256};
}

QString baseName(const QUrl& url)
{
    const QString name = QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is no extension: ".svg" stays whole, as does a name without a dot, where
    // the index is -1.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace norv::BatchProcessing
