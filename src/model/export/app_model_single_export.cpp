// The single-image export: one PNG of the mapped document at a scale over a background, or
// the canvas's SVG text (optimized when the preference says so), to the clipboard or to a
// file the user names. It is not the model's export task: nothing cancels it and it
// cancels nothing; its outcome is the toast.
#include "model/app_model.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <cstring>

#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/export/export_environment.h"
#include "base/atomic_file_writer.h"
#include "export/bitmap.h"
#include "export/image_writer.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace norv {

namespace {

// The export engine's straight-alpha RGBA form of an image.
Bitmap bitmapOf(const QImage& image)
{
    // The raster may hold premultiplied colours. The conversion divides the alpha out again, which
    // the engine's bitmap expects.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Bitmap bitmap(rgba.width(), rgba.height());
    // Copied row by row, because the two images need not have the same distance between rows.
    const std::size_t rowBytes = bitmap.rowBytes();
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bitmap.pixel(0, y), rgba.constScanLine(y), rowBytes);
    return bitmap;
}

QImage compose(const QImage& image, ExportBackground background, const QColor& custom)
{
    // No fill at all, so the raster's own alpha reaches the file or the clipboard.
    if (background == ExportBackground::transparent)
        return image;
    QImage composed(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (composed.isNull())
        return image;
    // The custom colour stands for each value other than transparent, white and black.
    QColor fill = background == ExportBackground::white   ? QColor(255, 255, 255)
                  : background == ExportBackground::black ? QColor(0, 0, 0)
                                                          : custom;
    QPainter painter(&composed);
    // A new QImage holds undefined pixels. Source mode overwrites them, alpha included, so a
    // half-transparent custom colour is stored as given and not blended with leftovers. SourceOver
    // then lays the raster on top.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(composed.rect(), fill);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(composed.rect(), image);
    painter.end();
    return composed;
}

QString failed(const QString& description)
{
    return QStringLiteral("Export failed: ") + description;
}

// round(value), half away from zero, at least 1; nothing for sizes no export may have.
std::optional<int> pixelSide(double value)
{
    // Must come before std::max: max(1.0, NaN) is 1.0, so NaN would otherwise pass as a side of
    // one pixel.
    if (!std::isfinite(value))
        return std::nullopt;
    // 12.5 becomes 13 and 0.3 becomes 1. Zero and negative values become 1 as well.
    const double rounded = std::max(1.0, std::round(value));
    // Compared while still a double, since converting a value outside the range of int is
    // undefined.
    if (rounded > static_cast<double>(kMaxExportPixelSide))
        return std::nullopt;
    return static_cast<int>(rounded);
}

// Why text read back from the canvas may not leave as the document's SVG, or nothing when
// it is a well-formed document whose root is rootName. The page may hold its own wrapper
// or nothing at all, and that must never be written out as the document.
std::optional<QString> unexportableReason(const QString& text, const std::string& rootName)
{
    // The parser throws on malformed text, and that becomes a reason like any other, so the caller
    // has one kind of refusal to handle.
    try {
        const SVGDocument document = SVGParser().parse(text.toStdString());
        // With a document rooted in svg, a canvas holding an html root gives "the canvas holds
        // <html>, not the document's <svg>".
        if (document.root->name != rootName)
            return QStringLiteral("the canvas holds <%1>, not the document's <%2>")
                .arg(QString::fromStdString(document.root->name), QString::fromStdString(rootName));
    } catch (const SVGParseError& e) {
        return QStringLiteral("the canvas does not hold a well-formed SVG document (") +
               QString::fromStdString(e.description()) + u')';
    }
    return std::nullopt;
}

} // namespace

// The clipboard wins when both flags are set. With neither flag the image or text is still
// produced, but it goes nowhere and no success toast appears.
void AppModel::runExport(const ExportSettings& settings, bool saveAs, bool toClipboard)
{
    // Stored before any check, so the settings are remembered even when this export fails.
    setLastExport(settings);
    ExportEnvironment& environment = exportEnvironment();
    const QString basename = sourceBasename().value_or(QStringLiteral("norv-export"));
    QPointer<AppModel> weak(this);

    if (settings.format == ExportFormat::svg) {
        if (!environment.readCanvasSVG) {
            setToast(failed(QStringLiteral("the canvas text cannot be read")));
            return;
        }
        if (!loadedSVG_) {
            setToast(failed(QStringLiteral("there is no document")));
            return;
        }
        // The root name is taken from the loaded document now and captured, so the canvas text is
        // later compared with the document this export was started for.
        std::string rootName;
        try {
            rootName = SVGParser().parse(loadedSVG_->toStdString()).root->name;
        } catch (const SVGParseError& e) {
            setToast(failed(QStringLiteral("the document is not well-formed SVG (") +
                            QString::fromStdString(e.description()) + u')'));
            return;
        }
        // Copied into the callback, which then does not depend on the environment reference still
        // being valid when the canvas answers.
        auto prompts = environment.prompts;
        environment.readCanvasSVG([weak, prompts, basename, saveAs, toClipboard,
                                   rootName](std::optional<QString> read, QString error) {
            if (!weak)
                return;
            if (!read) {
                weak->setToast(failed(error));
                return;
            }
            // Stands before both the clipboard and the file branch, so neither can receive text
            // that was refused.
            if (const std::optional<QString> reason = unexportableReason(*read, rootName)) {
                weak->setToast(failed(*reason));
                return;
            }
            QString text = *read;
            // Sizes are counted in UTF-8 bytes, as written to the file. QString::size would count
            // UTF-16 units, where é is 1 and not 2.
            const qint64 before = text.toUtf8().size();
            const bool optimize = alwaysOptimizeBeforeExportPreference(weak->defaults());
            const int precision = decimalPrecisionPreference(weak->defaults());
            if (optimize) {
                try {
                    // When processSVG throws, the assignment does not happen and text stays as
                    // read. The sizes before and after are then equal, and no saving is shown.
                    text = QString::fromStdString(processSVG(text.toStdString(), SVGProcessing{{}, true, precision}));
                } catch (const SVGParseError&) {
                    // Exported as the page holds it.
                }
            }
            const QByteArray bytes = text.toUtf8();
            const qint64 after = bytes.size();
            QString suffix;
            // The test for at least one byte keeps the division below from dividing by zero.
            if (optimize && before >= 1) {
                // 1000 bytes reduced to 873 give 12.7, rounded to 13, so the toast ends in -13%.
                // Text that grew gives a negative value and no suffix.
                const long long pct = std::llround((1.0 - double(after) / double(before)) * 100.0);
                if (pct >= 1)
                    suffix = QStringLiteral(" \u00b7 -%1%").arg(pct);
            }
            const QString size = QString::number(after) + u'B' + suffix;
            if (toClipboard) {
                QGuiApplication::clipboard()->clear();
                QGuiApplication::clipboard()->setText(text);
                weak->setToast(QStringLiteral("Copied SVG to clipboard (") + size + u')');
                return;
            }
            if (!saveAs || !prompts)
                return;
            const std::optional<QUrl> target =
                prompts->chooseSaveFile(basename + QStringLiteral("-remapped.svg"), QStringLiteral("svg"));
            // A file dialog can run its own event loop, in which the model may be destroyed, so
            // weak is tested again. A cancelled dialog ends the export without a toast.
            if (!weak || !target || !target->isLocalFile())
                return;
            try {
                // The view borrows the memory of bytes, which lives until the callback returns.
                // These are the same bytes whose count the toast shows.
                writeFileAtomically(target->toLocalFile().toStdString(),
                                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            } catch (const std::exception& e) {
                weak->setToast(failed(QString::fromUtf8(e.what())));
                return;
            }
            // Recorded only once the file is written; the clipboard branch has returned before
            // this and leaves no usage record.
            weak->telemetry().recordExport(QStringLiteral("svg"), 1, 1);
            weak->setToast(QStringLiteral("Exported remapped SVG (") + size + u')');
        });
        return;
    }

    // The intrinsic size comes first here and the view box only fills in for it. The scale is
    // applied to whichever was found: 24 by 24 at 1.5 gives 36 by 36.
    std::optional<QSizeF> base = intrinsicSize_;
    if (!base && viewBox_)
        base = viewBox_->size();
    if (!base || !loadedSVG_)
        return;
    const double wanted[2] = {base->width() * settings.scale, base->height() * settings.scale};
    const std::optional<int> width = pixelSide(wanted[0]), height = pixelSide(wanted[1]);
    // One side is widened to 64 bits before multiplying, since two sides that each pass the limit
    // could overflow int as a product. Both optionals are tested before they are read.
    if (!width || !height || std::int64_t{*width} * *height > kMaxExportPixelArea) {
        setToast(failed(QStringLiteral("the image size is outside the export limits")));
        return;
    }
    if (!environment.rasterizeOnce)
        return;
    // Mapped now rather than in the callback, so the image shows the mappings as they were when
    // the export was asked for.
    const QString mapped = applyMappings(*loadedSVG_);
    auto prompts = environment.prompts;
    environment.rasterizeOnce(mapped, QSize(*width, *height), [weak, prompts, settings, basename, wanted, saveAs,
                                                               toClipboard](std::optional<QImage> raster, QString error) {
        if (!weak)
            return;
        if (!raster) {
            weak->setToast(failed(error));
            return;
        }
        const QImage composed = compose(*raster, settings.background, settings.customBackground);
        if (toClipboard) {
            QGuiApplication::clipboard()->clear();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!composed.save(&buffer, "PNG") || png.isEmpty())
                return;
            // The clipboard takes ownership in setMimeData, so this object must not be deleted
            // here.
            auto* data = new QMimeData;
            data->setData(QStringLiteral("image/png"), png);
            QGuiApplication::clipboard()->setMimeData(data);
            weak->setToast(QStringLiteral("Copied PNG to clipboard"));
            return;
        }
        if (!saveAs || !prompts)
            return;
        const QString name = basename + u'@' + QString::number(static_cast<long long>(std::trunc(settings.scale))) +
                             QStringLiteral("x.png");
        const std::optional<QUrl> target = prompts->chooseSaveFile(name, QStringLiteral("png"));
        // Tested again for the same reason as after the SVG dialog: the model may have gone while
        // the user was choosing.
        if (!weak || !target || !target->isLocalFile())
            return;
        try {
            // The composed image is premultiplied when a background was painted, so it passes
            // through bitmapOf to get straight alpha before it is written.
            PNGWriter::write(bitmapOf(composed), target->toLocalFile().toStdString());
        } catch (const std::exception& e) {
            weak->setToast(failed(QString::fromUtf8(e.what())));
            return;
        }
        weak->telemetry().recordExport(QStringLiteral("png"), settings.scale, 1);
        weak->setToast(QStringLiteral("Exported %1\u00d7%2")
                           .arg(static_cast<long long>(std::trunc(wanted[0])))
                           .arg(static_cast<long long>(std::trunc(wanted[1]))));
    });
}

} // namespace norv
