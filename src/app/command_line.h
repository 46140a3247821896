#pragma once
// The files a launch was asked to open: the arguments after the program name, as the file
// manager's "open with" or a shell passes them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace norv {

// Each argument becomes a local file URL: a path (relative ones resolved against
// `workingDir`) or a "file:" URL. A lone "--" and empty arguments are skipped, and so are
// URLs of any other scheme (nothing is ever fetched). Order is kept.
QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDir);

} // namespace norv
