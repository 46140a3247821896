/*
 * Works out which folder a file dialog opens in. startFolder asks the registered callback for the
 * open document's URL, and chooseStartFolder weighs that document's folder against the one last
 * passed to remember, with the home folder as the fallback. The callback and the remembered folder
 * sit in function-local statics, so they last as long as the process and all callers share them.
 */
#include "ui/main/dialog_folders.h"

#include <QDir>
#include <QFileInfo>

namespace norv::DialogFolders {

namespace {

std::function<std::optional<QUrl>()>& documentSource()
{
    static std::function<std::optional<QUrl>()> source;
    return source;
}

std::optional<QString>& lastUsedFolder()
{
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString> existingFolder(const std::optional<QString>& folder)
{
    // The folder may have been deleted or unmounted since it was stored, so it is checked at each
    // use.
    if (folder && !folder->isEmpty() && QFileInfo(*folder).isDir())
        return folder;
    return std::nullopt;
}

} // namespace

QString chooseStartFolder(const std::optional<QString>& documentFolder, const std::optional<QString>& lastUsed,
                          Prefer prefer, const QString& home)
{
    const auto first = prefer == Prefer::document ? documentFolder : lastUsed;
    const auto second = prefer == Prefer::document ? lastUsed : documentFolder;
    if (auto folder = existingFolder(first))
        return *folder;
    if (auto folder = existingFolder(second))
        return *folder;
    return home;
}

void setDocumentSource(std::function<std::optional<QUrl>()> source)
{
    documentSource() = std::move(source);
}

void remember(const QUrl& chosen, bool isFolder)
{
    if (!chosen.isLocalFile())
        return;
    const QFileInfo info(chosen.toLocalFile());
    // Choosing /a/b/c.svg as a file keeps /a/b; choosing /a/b as a folder keeps /a/b itself.
    lastUsedFolder() = isFolder ? info.absoluteFilePath() : info.absolutePath();
}

QString startFolder(Prefer prefer)
{
    std::optional<QString> documentFolder;
    // Calling an empty std::function throws, so the source is tested before it is asked.
    if (documentSource())
        if (const auto url = documentSource()(); url && url->isLocalFile())
            documentFolder = QFileInfo(url->toLocalFile()).absolutePath();
    return chooseStartFolder(documentFolder, lastUsedFolder(), prefer, QDir::homePath());
}

} // namespace norv::DialogFolders
