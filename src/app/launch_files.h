#pragma once
// The files a launch was asked to open, as the file manager's "open with" or a shell passes
// them (after the command line's options: app/command_line.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

namespace norv {

// Each file argument becomes a local file URL: a path (relative ones resolved against
// `workingDir`) or a "file:" URL. Empty arguments are skipped, and so are URLs of any other
// scheme (nothing is ever fetched). Order is kept.
QList<QUrl> urlsFromArguments(const QStringList& files, const QString& workingDir);
// The same for the command line's files (in the locale's encoding, as the system gave them).
QList<QUrl> urlsFromArguments(const std::vector<std::string>& files, const QString& workingDir);

} // namespace norv
