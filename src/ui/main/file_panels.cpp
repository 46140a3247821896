#include "ui/main/file_panels.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/main/dialog_folders.h"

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
    QWidget* parent = parent_ ? parent_() : nullptr;
    const QUrl start = QUrl::fromLocalFile(DialogFolders::startFolder(DialogFolders::Prefer::lastUsed));
    const QUrl url = QFileDialog::getOpenFileUrl(parent, title.value_or(QString()), start, filterFor(kind), nullptr,
                                                 QFileDialog::Options(), {QStringLiteral("file")});
    if (url.isEmpty())
        return std::nullopt;
    DialogFolders::remember(url, false);
    return url;
}

std::optional<QUrl> QtFilePanels::chooseSaveLocation(const QString& suggestedName)
{
    QFileDialog dialog(parent_ ? parent_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterFor(Kind::svg));
    dialog.setDefaultSuffix(QStringLiteral("svg"));
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::document));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    const QUrl url = dialog.selectedUrls().first();
    if (!url.isLocalFile())
        return std::nullopt;
    DialogFolders::remember(url, false);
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
    if (!mime || !mime->hasUrls())
        return {};
    return mime->urls();
}

} // namespace norv
