#include "ui/main/document_commands.h"

#include <QDebug>
#include <QFileInfo>

#include <exception>

#include "document/svg_parser.h"
#include "model/app_model.h"
#include "model/palette_logic.h"
#include "model/recent_files.h"
#include "base/atomic_file_writer.h"
#include "base/error_text.h"
#include "ui/main/file_panels.h"
#include "ui/main/sample_icon.h"

namespace norv {

bool writeTextAtomically(const QString& path, const QString& text, QString& error)
{
    // The base writer reports the system's reason ("No space left on device: …"), where
    // QSaveFile gives "Unknown error" for a failed write or sync.
    try {
        // A link is saved through to its file, which keeps its permissions.
        const QFileInfo info(path);
        const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
        AtomicWriteOptions options;
        std::error_code ec;
        const auto status = std::filesystem::status(target.toStdString(), ec);
        if (!ec && std::filesystem::is_regular_file(status))
            options.mode = static_cast<unsigned>(status.permissions() & std::filesystem::perms::mask);
        const QByteArray bytes = text.toUtf8();
        writeFileAtomically(std::filesystem::path(target.toStdString()),
                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
    } catch (...) {
        error = QString::fromStdString(errorText(std::current_exception()));
        return false;
    }
    return true;
}

DocumentCommands::DocumentCommands(AppModel& model, FilePanels& panels, ClipboardSource& clipboard,
                                   SourceURLWriter setSourceURL, QObject* parent)
    : QObject(parent), model_(model), panels_(panels), clipboard_(clipboard), setSourceURL_(std::move(setSourceURL))
{
    openFolder = [this](const QUrl& url) { model_.ingestBatchFolder(url); };
}

void DocumentCommands::openExternal(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    const QUrl& url = urls.first();
    const QFileInfo info(url.toLocalFile());
    if (info.exists() && info.isDir() && openFolder)
        openFolder(url);
    else
        model_.load(url);
}

void DocumentCommands::openPanel()
{
    if (const auto url = panels_.pickFile(FilePanels::Kind::svg, std::nullopt))
        openExternal({*url});
}

void DocumentCommands::pasteFromClipboard()
{
    if (const auto text = clipboard_.text(); text && text->contains(QLatin1String("<svg"))) {
        if (!model_.confirmReplacingDocument())
            return;
        // New text is a new document: it has no file yet, so saving it asks where.
        setSourceURL_(std::nullopt);
        model_.ingest(*text, QStringLiteral("Pasted SVG"));
        model_.resetView();
        model_.undoCoordinator().reset();
        return;
    }
    // Only a file on this machine is opened; any other URL is nothing to paste.
    const QList<QUrl> urls = clipboard_.urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        model_.load(urls.first());
        return;
    }
    model_.setToast(QStringLiteral("Clipboard has no SVG content"));
}

void DocumentCommands::loadSampleIcon()
{
    if (!model_.confirmReplacingDocument())
        return;
    setSourceURL_(std::nullopt);
    model_.ingest(sampleIconSVG(), QStringLiteral("Sample Icon"));
    model_.resetView();
    model_.undoCoordinator().reset();
    model_.setToast(QStringLiteral("Sample loaded — try recoloring in the palette, then Ctrl+Shift+E to export"));
}

DocumentCommands::MappedText DocumentCommands::mappedDocument() const
{
    MappedText result;
    const auto& svg = model_.loadedSVG();
    if (!svg)
        return result;
    try {
        SVGParser().parse(svg->toStdString());
    } catch (const SVGParseError& error) {
        const QString reason = QStringLiteral("SVG parse failed: ") + QString::fromStdString(error.description());
        // The mapping needs the parsed document: text that does not parse cannot carry the
        // user's colours, and writing it unmapped would lose them silently.
        if (!PaletteLogic::remapTable(model_.entries()).empty()) {
            result.error = reason;
            return result;
        }
        result.parseFailure = reason;
        result.text = *svg;
        return result;
    }
    result.text = model_.applyMappings(*svg);
    return result;
}

bool DocumentCommands::save()
{
    if (!model_.loadedSVG())
        return false;
    // In a batch the decisions belong to the set: saving writes every file they change,
    // never the folder and never just the file on show.
    if (model_.batchMode())
        return model_.saveBatch();
    if (!model_.sourceURL())
        return saveAs();
    const MappedText mapped = mappedDocument();
    if (!mapped.text) {
        model_.setToast(QStringLiteral("Save failed: ") + mapped.error);
        return false;
    }
    const QUrl url = *model_.sourceURL();
    // Text that does not parse replaces the file only when the user says so.
    if (mapped.parseFailure && !model_.confirmSavingUnparsable(url.fileName(), *mapped.parseFailure))
        return false;
    QString error;
    if (!writeTextAtomically(url.toLocalFile(), *mapped.text, error)) {
        model_.setToast(QStringLiteral("Save failed: ") + error);
        return false;
    }
    model_.telemetry().recordExport(QStringLiteral("svg"), 1, 1);
    model_.markCleanAndClearRecovery();
    // The recent files picture the file as it now is.
    model_.refreshRecentThumbnail(RecentFiles::pathOf(url), *mapped.text);
    model_.setToast(QStringLiteral("Saved ") + url.fileName());
    return true;
}

bool DocumentCommands::saveAs()
{
    if (!model_.loadedSVG())
        return false;
    const MappedText mapped = mappedDocument();
    if (!mapped.text) {
        model_.setToast(QStringLiteral("Save failed: ") + mapped.error);
        return false;
    }
    const QString suggested = model_.sourceBasename().value_or(QStringLiteral("untitled")) + QStringLiteral(".svg");
    if (mapped.parseFailure && !model_.confirmSavingUnparsable(suggested, *mapped.parseFailure))
        return false;
    const auto url = panels_.chooseSaveLocation(suggested);
    if (!url)
        return false;
    QString error;
    if (!writeTextAtomically(url->toLocalFile(), *mapped.text, error)) {
        model_.setToast(QStringLiteral("Save failed: ") + error);
        return false;
    }
    setSourceURL_(*url);
    model_.recordRecent(*url, *mapped.text);
    model_.telemetry().recordExport(QStringLiteral("svg"), 1, 1);
    model_.markCleanAndClearRecovery();
    model_.setToast(QStringLiteral("Saved as ") + url->fileName());
    return true;
}

} // namespace norv
