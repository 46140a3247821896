/*
 * Answers code generation's requests for folders, files, the clipboard and the file manager with
 * the desktop's own means. The choosers return nothing when no usable choice was made. Revealing a
 * file first tries the session bus and opens the containing folder only if that call gets no
 * proper reply.
 */
#include "ui/export/code_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

#include "ui/main/export_prompt_dialogs.h"
#include "ui/main/file_dialog.h"

namespace norv {

std::optional<QUrl> DesktopCodegenServices::chooseFolder(const QString& title, const QString& confirmLabel)
{
    // The export actions' folder panel: the same question, the same dialog.
    const auto folder = DialogExportPrompts().chooseExportFolder(title, confirmLabel);
    // Cancelling and picking a remote location look the same to the caller: no folder.
    if (!folder || !folder->isLocalFile())
        return std::nullopt;
    return folder;
}

std::optional<QUrl> DesktopCodegenServices::chooseJSONFile(const QString& title)
{
    FileDialog dialog(QApplication::activeWindow(), title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog.setSupportedSchemes({QStringLiteral("file")});
    return dialog.choose();
}

void DesktopCodegenServices::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

bool DesktopCodegenServices::showItemsOnSessionBus(const QUrl& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The argument types must match the D-Bus method's signature: an array of URI strings, then
    // one string.
    call << QStringList{file.toString()} << QString();
    // A short wait: without a file manager on the bus the answer is an error at once.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    // An error reply and a timeout both count as not shown, which sends revealInFileManager() to
    // its fallback.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopCodegenServices::revealInFileManager(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    if (showItems && showItems(file))
        return;
    // For /a/b.zip this opens /a, without selecting the file.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (openFolder)
        openFolder(folder);
    else
        QDesktopServices::openUrl(folder);
}

} // namespace norv
