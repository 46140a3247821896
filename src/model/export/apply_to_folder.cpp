#include "model/export/apply_to_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/atomic_file_writer.h"
#include "base/stale_temporaries.h"

namespace norv::ApplyToFolder {
namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// The file's bytes when it reads and is valid UTF-8.
std::optional<std::string> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace

std::optional<QStringList> listSvgFiles(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !QDir(folder).exists())
        return std::nullopt;
    {
        QDir probe(folder);
        if (!probe.isReadable())
            return std::nullopt;
    }
    QStringList files;
    // Without QDir::Hidden the iterator neither lists hidden files nor enters hidden folders;
    // without FollowSymlinks it does not descend through links to folders.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo item = it.fileInfo();
        if (!item.isFile())
            continue;
        if (item.suffix().toLower() == QLatin1String("svg"))
            files.append(item.filePath());
    }
    // Plain code point order: UTF-8 byte order equals Unicode scalar order.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
    return files;
}

QString outputFolder(const QString& chosenFolder)
{
    QString cleaned = QDir::cleanPath(chosenFolder);
    const QFileInfo info(cleaned);
    return QDir(info.path()).filePath(info.fileName() + QStringLiteral("-norv"));
}

Result run(const QStringList& files, const QString& chosenFolder, const BatchRunSettings& settings,
           std::stop_token stop, const Progress& progress)
{
    Result result;
    result.total = static_cast<int>(files.size());
    result.outputFolder = outputFolder(chosenFolder);
    const std::filesystem::path out = fsPath(result.outputFolder);
    std::error_code error;
    // An output folder that is a link leads the files elsewhere: refused before writing.
    if (std::filesystem::is_symlink(out, error)) {
        result.ending = Result::Ending::outputFolderIsLink;
        return result;
    }
    std::filesystem::create_directories(out, error);
    if (error || !std::filesystem::is_directory(out)) {
        result.ending = Result::Ending::outputFolderFailed;
        return result;
    }
    removeStaleTemporaries(out);
    for (int i = 0; i < result.total; ++i) {
        if (stop.stop_requested()) {
            result.ending = Result::Ending::cancelled;
            return result;
        }
        if (progress)
            progress(i, result.total);
        const std::optional<std::string> text = readUtf8(files[i]);
        if (!text) {
            ++result.counters.skipped;
            continue;
        }
        BatchProcessing::Processed processed = BatchProcessing::process(*text, settings);
        if (!processed.text) {
            ++result.counters.skipped;
            continue;
        }
        // Only the last path component: never a path that could lead out of the folder.
        const std::filesystem::path name = fsPath(QFileInfo(files[i]).fileName()).filename();
        if (name.empty() || name == "." || name == "..") {
            ++result.counters.skipped;
            continue;
        }
        try {
            AtomicFileWriter writer(out / name);
            writer.write(*processed.text);
            writer.commit();
        } catch (const std::exception&) {
            ++result.counters.skipped;
            continue;
        }
        result.counters.bytesIn += static_cast<std::int64_t>(text->size());
        result.counters.bytesOut += static_cast<std::int64_t>(processed.text->size());
        ++result.counters.written;
    }
    return result;
}

QString savingPart(std::int64_t bytesIn, std::int64_t bytesOut)
{
    if (bytesIn <= 0)
        return {};
    const double percent = (1.0 - static_cast<double>(bytesOut) / static_cast<double>(bytesIn)) * 100.0;
    const double rounded = std::round(percent); // halves away from zero
    if (!(rounded >= 1))
        return {};
    return QStringLiteral(" · -") + QString::number(static_cast<long long>(rounded)) + QStringLiteral("%");
}

QString resultToast(const Result& result)
{
    const Counters& c = result.counters;
    switch (result.ending) {
    case Result::Ending::outputFolderFailed:
        return QStringLiteral("Batch failed: could not create output ") + QFileInfo(result.outputFolder).fileName();
    case Result::Ending::outputFolderIsLink:
        return QStringLiteral("Batch failed: output ") + QFileInfo(result.outputFolder).fileName() +
               QStringLiteral(" is a link to another folder; nothing was written");
    case Result::Ending::cancelled:
        return QStringLiteral("Batch cancelled · ") + QString::number(c.written) + QLatin1Char('/') +
               QString::number(result.total) + QStringLiteral(" written");
    case Result::Ending::done:
        break;
    }
    QString toast = QStringLiteral("Batch done · ") + QString::number(c.written) + QLatin1Char('/') +
                    QString::number(result.total) + QStringLiteral(" → ") +
                    QFileInfo(result.outputFolder).fileName() + savingPart(c.bytesIn, c.bytesOut);
    if (c.skipped >= 1)
        toast += QStringLiteral(" · ") + QString::number(c.skipped) + QStringLiteral(" skipped");
    return toast;
}

QString unreadableFolderToast(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    return QStringLiteral("Could not read folder \"") + QFileInfo(path).fileName() + QStringLiteral("\" at ") + path;
}

QString noFilesToast()
{
    return QStringLiteral("No SVG files found in selected folder");
}

} // namespace norv::ApplyToFolder
