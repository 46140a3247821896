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
#include <thread>
#include <vector>

#include "base/stale_temporaries.h"
#include "model/export/page_pool.h"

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

FileOutcome processFile(const QString& file, const std::filesystem::path& outputFolder,
                        const BatchRunSettings& settings, FileSync sync)
{
    // Only the last path component: never a path that could lead out of the folder.
    const std::filesystem::path name = fsPath(QFileInfo(file).fileName()).filename();
    if (name.empty() || name == "." || name == "..")
        return {};
    const std::optional<std::string> text = readUtf8(file);
    if (!text)
        return {};
    BatchProcessing::Processed processed = BatchProcessing::process(*text, settings);
    if (!processed.text)
        return {};
    try {
        writeExportFile(outputFolder / name, *processed.text, sync);
    } catch (const std::exception&) {
        return {};
    }
    return FileOutcome{true, static_cast<std::int64_t>(text->size()),
                       static_cast<std::int64_t>(processed.text->size())};
}

int workerCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

Result run(const QStringList& files, const QString& chosenFolder, const BatchRunSettings& settings,
           std::stop_token stop, const Progress& progress, int workers)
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

    // Files of the same name write the same output: the pool never runs two at once, and
    // starts them in list order, so the later one wins.
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files)
        keys.push_back(QFileInfo(file).fileName().toStdString());
    std::vector<FileOutcome> outcomes(keys.size());
    const bool cancelled = PagePool::run(
        keys, workers, stop,
        [&](int i, int) {
            outcomes[static_cast<std::size_t>(i)] =
                processFile(files[i], out, settings, FileSync::atRunEnd);
        },
        [&](int i, std::exception_ptr) {
            const FileOutcome& outcome = outcomes[static_cast<std::size_t>(i)];
            if (!outcome.written) {
                ++result.counters.skipped;
                return;
            }
            result.counters.bytesIn += outcome.bytesIn;
            result.counters.bytesOut += outcome.bytesOut;
            ++result.counters.written;
        },
        [&](int i) {
            if (progress)
                progress(i, result.total);
        });
    // One sync for every file the run renamed into the folder; a failure here loses nothing
    // already written.
    (void)syncRunFiles(out);
    if (cancelled)
        result.ending = Result::Ending::cancelled;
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
