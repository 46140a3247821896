/*
 * Answers the document commands' requests for files and clipboard contents with real dialogs and
 * the system clipboard. Both panels build a fresh FileDialog limited to local files, start it in a
 * folder from DialogFolders and report the choice back there; a cancelled panel reports nothing.
 */
#include "ui/main/file_panels.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/main/dialog_folders.h"
#include "ui/main/file_dialog.h"

namespace norv {

namespace {

QString filterFor(FilePanels::Kind kind)
{
    switch (kind) {
    case FilePanels::Kind::svg:
        return QStringLiteral("SVG images (*.svg *.SVG)");
    case FilePanels::Kind::json:
        return QStringLiteral("JSON files (*.json *.JSON)");
    }
    return QString();
}

} // namespace

std::optional<QUrl> QtFilePanels::pickFile(Kind kind, const std::optional<QString>& title)
{
    // The parent is asked for on each call, so the dialog belongs to the window current at that
    // moment; without a parent function it has none.
    FileDialog dialog(parent_ ? parent_() : nullptr, title.value_or(QString()));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filterFor(kind));
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::lastUsed));
    const std::optional<QUrl> url = dialog.choose();
    if (url)
        DialogFolders::remember(*url, false);
    return url;
}

std::optional<QUrl> QtFilePanels::chooseSaveLocation(const QString& suggestedName)
{
    FileDialog dialog(parent_ ? parent_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterFor(Kind::svg));
    // FileDialog also adds this suffix to quoted names typed without a dot.
    dialog.setDefaultSuffix(QStringLiteral("svg"));
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::document));
    // Follows setDirectory(), so that the bare name is proposed in the start folder.
    dialog.selectFile(suggestedName);
    const std::optional<QUrl> url = dialog.choose();
    if (url)
        DialogFolders::remember(*url, false);
    return url;
}

std::optional<QString> QtClipboard::text() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

QList<QUrl> QtClipboard::urls() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // No clipboard data and data without URLs both give an empty list.
    if (!mime || !mime->hasUrls())
        return {};
    return mime->urls();
}

} // namespace norv
