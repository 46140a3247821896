#include "model/export/batch_processing.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaType>
#include <QVariant>

#include "document/source_ops.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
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

Processed process(std::string_view svg, const BatchRunSettings& settings)
{
    try {
        return Processed{processSVG(svg, SVGProcessing{settings.colorTable, settings.optimize, settings.decimalPrecision}),
                         {}};
    } catch (const SVGParseError& error) {
        return Processed{std::nullopt, error.description()};
    } catch (const std::exception& error) {
        return Processed{std::nullopt, error.what()};
    }
}

PreparedForExport prepareForExport(std::string_view svg, const BatchRunSettings& settings)
{
    PreparedForExport prepared;
    SVGDocument processed;
    try {
        prepared.text = processSVG(svg, SVGProcessing{settings.colorTable, settings.optimize, settings.decimalPrecision},
                                   processed);
    } catch (const std::exception& error) {
        const auto* parse = dynamic_cast<const SVGParseError*>(&error);
        qWarning().noquote() << "[Norv] processForExport: SVG parse failed:"
                             << QString::fromStdString(parse ? parse->description() : std::string(error.what()));
        prepared.text.assign(svg);
        return prepared;
    }
    if (processed.root)
        prepared.route = chooseRasterEngine(processed);
    return prepared;
}

std::string processForExport(std::string_view svg, const BatchRunSettings& settings)
{
    Processed processed = process(svg, settings);
    if (processed.text)
        return std::move(*processed.text);
    qWarning().noquote() << "[Norv] processForExport: SVG parse failed:"
                         << QString::fromStdString(processed.parseError);
    return std::string(svg);
}

ExportSize planningSize(std::string_view svg)
{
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
    return dot > 0 ? name.left(dot) : name;
}

} // namespace norv::BatchProcessing
