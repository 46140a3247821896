#pragma once
// Showing files in the desktop's file manager.
#include <QUrl>

namespace norv {

// Asks the desktop's file manager to show the item selected in its folder (the
// org.freedesktop.FileManager1 service on the session bus); where no file manager answers,
// opens the item's folder with the desktop's default handler. Returns at once.
void revealInFileManager(const QUrl& item);

} // namespace norv
