/*
 * Asks the session bus's file manager to select a local item, and opens the item's folder with the
 * default handler when the bus is not connected or the call fails. The call is asynchronous, so
 * that fallback may run later, from the watcher's finished signal.
 */
#include "app/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace norv {

void revealInFileManager(const QUrl& item)
{
    if (!item.isLocalFile())
        return;
    auto openFolder = [item] {
        QString path = item.toLocalFile();
        // With a trailing slash, absolutePath() would name the item itself: "/a/b/" gives "/a/b",
        // while "/a/b" gives "/a".
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, openFolder] {
        if (QDBusPendingReply<>(*watcher).isError())
            openFolder();
        watcher->deleteLater();
    });
}

} // namespace norv
