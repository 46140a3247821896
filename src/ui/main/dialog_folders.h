#pragma once
// Where the file dialogs start: beside the open document or in the folder a dialog last
// chose, never in the process's working folder (which is wherever the app was launched).
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace norv::DialogFolders {

enum class Prefer {
    document, // a save panel: beside the document first
    lastUsed, // an open or folder panel: the last folder first
};

// The first existing folder of `documentFolder` and `lastUsed` in the order `prefer` asks
// for, else `home`.
QString chooseStartFolder(const std::optional<QString>& documentFolder, const std::optional<QString>& lastUsed,
                          Prefer prefer, const QString& home);

// Tells the dialogs where the open document is (the source answers nothing without one).
void setDocumentSource(std::function<std::optional<QUrl>()> source);
// Remembers the folder a dialog chose: the folder itself, or the one holding a chosen file.
void remember(const QUrl& chosen, bool isFolder);
// The folder a dialog starts in now.
QString startFolder(Prefer prefer);

} // namespace norv::DialogFolders
