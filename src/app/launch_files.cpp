/*
 * Turns the file arguments of a launch into local file URLs. Each argument is first tested for the
 * shape of a URL; a local one is cleaned and kept, another is dropped with a warning, and the rest
 * are taken as paths below the working directory.
 */
#include "app/launch_files.h"

#include <QDebug>
#include <QDir>

namespace norv {

namespace {

// "scheme:" with a scheme of at least two characters; one letter would be a drive.
bool looksLikeURL(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return true;
    const int colon = argument.indexOf(QLatin1Char(':'));
    if (colon < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = argument.at(i);
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (i > 0 && (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')));
        if (!ok)
            return false;
    }
    return argument.mid(colon + 1).startsWith(QLatin1String("//"));
}

} // namespace

QList<QUrl> urlsFromArguments(const QStringList& files, const QString& workingDir)
{
    QList<QUrl> urls;
    const QDir base(workingDir);
    for (const QString& argument : files) {
        if (argument.isEmpty())
            continue;
        if (looksLikeURL(argument)) {
            const QUrl url(argument);
            if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty()) {
                urls.append(QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())));
            } else {
                qWarning().noquote() << "[Norv] not opening a non-local URL:" << argument;
            }
            continue;
        }
        // An absolute argument ignores the base. With base "/home/u", "a/../b.svg" becomes
        // "/home/u/b.svg"; nothing here asks whether the file exists.
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return urls;
}

QList<QUrl> urlsFromArguments(const std::vector<std::string>& files, const QString& workingDir)
{
    QStringList arguments;
    for (const std::string& file : files)
        arguments.append(QString::fromLocal8Bit(file.data(), static_cast<qsizetype>(file.size())));
    return urlsFromArguments(arguments, workingDir);
}

} // namespace norv
