#include "model/export/apply_to_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error_text.h"
#include "base/stale_temporaries.h"
#include "base/usable_cpus.h"
#include "document/svg_parser.h"
#include "model/export/not_done_summary.h"
#include "model/file_text.h"

namespace norv::ApplyToFolder {
namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// A file that was not written, and why.
FileOutcome notWritten(FileOutcome::Kind kind, std::string cause, std::string detail = {})
{
    FileOutcome outcome;
    outcome.kind = kind;
    outcome.detail = detail.empty() ? cause : std::move(detail);
    outcome.cause = std::move(cause);
    return outcome;
}

// Why a write failed, without the path (the toast groups files by it): the system's reason
// for a file-system error, else the error's own line.
std::string writeCause(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        return e.code().message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

// Reads, processes strictly and writes one file; nothing written when any step fails.
FileOutcome processOne(const std::string& input, const std::filesystem::path& name, const BatchRunSettings& settings,
                       const std::function<void(std::string_view)>& write)
{
    if (name.empty() || name == "." || name == "..")
        return notWritten(FileOutcome::Kind::unusable, "no file name");
    const FileText read = readFileText(input);
    if (!read.bytes)
        return notWritten(FileOutcome::Kind::unusable, read.reason);
    const std::string& text = *read.bytes;
    BatchProcessing::Processed processed = BatchProcessing::process(text, settings);
    if (!processed.text)
        return notWritten(FileOutcome::Kind::unusable, kParseFailedReason,
                          std::string(kParseFailedReason) + ": " + processed.parseError);
    try {
        write(*processed.text);
    } catch (...) {
        return notWritten(FileOutcome::Kind::writeFailed, writeCause(std::current_exception()));
    }
    FileOutcome outcome;
    outcome.kind = FileOutcome::Kind::written;
    outcome.bytesIn = static_cast<std::int64_t>(text.size());
    outcome.bytesOut = static_cast<std::int64_t>(processed.text->size());
    return outcome;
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
    // Plain code point order: UTF-8 byte order equals Unicode scalar order. Each path is
    // converted once, not at every comparison.
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files)
        keys.push_back(file.toStdString());
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    QStringList sorted;
    sorted.reserve(files.size());
    for (std::size_t i : order)
        sorted.append(files[static_cast<qsizetype>(i)]);
    return sorted;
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
    return processOne(file.toStdString(), name, settings,
                      [&](std::string_view text) { writeExportFile(outputFolder / name, text, sync); });
}

int workerCount()
{
    // The processors this process may use (its affinity and its control group's quota), at
    // most 8.
    return std::clamp(usableCpuCount(), 1, 8);
}

Result run(const QStringList& files, const QString& chosenFolder, const BatchRunSettings& settings,
           std::stop_token stop, const Progress& progress, int workers)
{
    Result result;
    result.total = static_cast<int>(files.size());
    result.files.resize(static_cast<std::size_t>(files.size()));
    result.outputFolder = outputFolder(chosenFolder);
    const std::filesystem::path out = fsPath(result.outputFolder);
    std::error_code error;
    // An output folder that is a link leads the files elsewhere: refused before writing.
    if (std::filesystem::is_symlink(out, error)) {
        result.ending = Result::Ending::outputFolderIsLink;
        return result;
    }
    const bool madeHere = !std::filesystem::exists(std::filesystem::symlink_status(out, error));
    std::filesystem::create_directories(out, error);
    if (error || !std::filesystem::is_directory(out)) {
        result.ending = Result::Ending::outputFolderFailed;
        return result;
    }
    std::unique_ptr<RunFolder> folder;
    try {
        folder = std::make_unique<RunFolder>(out);
    } catch (const std::exception&) {
        result.ending = Result::Ending::outputFolderFailed;
        return result;
    }
    removeStaleTemporaries(out);

    // Each file's path and output name, worked out before any worker starts: names are
    // unique, so no two files of the run write the same output.
    const auto n = static_cast<std::size_t>(files.size());
    std::vector<std::string> inputs(n);
    std::vector<std::filesystem::path> own(n);
    for (std::size_t i = 0; i < n; ++i) {
        inputs[i] = files[static_cast<qsizetype>(i)].toStdString();
        // Only the last path component: never a path that could lead out of the folder.
        own[i] = std::filesystem::path(inputs[i]).filename();
    }
    const std::vector<std::filesystem::path> names = outputNames(own);

    // Workers take the next file themselves: files start in list order, one at a time under
    // a short lock that also tells progress; a worker that the machine's load holds up
    // delays only its own file, and no file waits for a hand-over between threads.
    std::mutex starting;
    std::size_t next = 0;
    bool stopped = false;
    const auto work = [&] {
        Counters counted;
        for (;;) {
            std::size_t i;
            {
                const std::lock_guard lock(starting);
                if (next == n || stopped)
                    break;
                if (stop.stop_requested()) {
                    stopped = true;
                    break;
                }
                i = next++;
                if (progress)
                    progress(static_cast<int>(i), result.total);
            }
            FileOutcome outcome = processOne(inputs[i], names[i], settings,
                                             [&](std::string_view text) { folder->write(names[i], text); });
            const bool written = outcome.written();
            if (written && names[i] != own[i]) {
                outcome.writtenAs = names[i].string();
                outcome.detail = "an earlier file of the run is named " + own[i].string();
                ++counted.renamed;
            }
            // Each file's slot is its own: no other worker touches it.
            result.files[i] = std::move(outcome);
            if (!written) {
                ++counted.skipped;
                continue;
            }
            const FileOutcome& done = result.files[i];
            ++counted.written;
            counted.bytesIn += done.bytesIn;
            counted.bytesOut += done.bytesOut;
        }
        const std::lock_guard lock(starting);
        result.counters.written += counted.written;
        result.counters.skipped += counted.skipped;
        result.counters.renamed += counted.renamed;
        result.counters.bytesIn += counted.bytesIn;
        result.counters.bytesOut += counted.bytesOut;
    };
    {
        // The calling thread is one of the workers.
        const std::size_t helpers = n == 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(std::max(1, workers)), n) - 1;
        std::vector<std::jthread> threads;
        threads.reserve(helpers);
        for (std::size_t k = 0; k < helpers; ++k)
            threads.emplace_back(work);
        work();
    }
    // One sync for every file the run wrote into the folder; a failure is said, since the
    // files may then not be on the disk.
    if (const std::error_code synced = folder->sync(); synced && result.counters.written > 0)
        result.syncError = synced.message();
    // A folder this run made and wrote nothing into (a full disk, nothing usable) goes
    // again; only while empty, so anything put there meanwhile keeps it.
    if (madeHere && result.counters.written == 0) {
        folder.reset();
        removeStaleTemporaries(out);
        result.outputFolderRemoved = ::rmdir(out.c_str()) == 0;
    }
    if (stopped)
        result.ending = Result::Ending::cancelled;
    return result;
}

std::vector<std::filesystem::path> outputNames(const std::vector<std::filesystem::path>& fileNames)
{
    std::unordered_set<std::string> listed, given;
    for (const std::filesystem::path& name : fileNames)
        listed.insert(name.native());
    std::vector<std::filesystem::path> names;
    names.reserve(fileNames.size());
    for (const std::filesystem::path& name : fileNames) {
        std::filesystem::path chosen = name;
        if (given.count(name.native())) {
            const std::string stem = name.stem().native(), extension = name.extension().native();
            for (int k = 2;; ++k) {
                chosen = stem + "_" + std::to_string(k) + extension;
                if (!listed.count(chosen.native()) && !given.count(chosen.native()))
                    break;
            }
        }
        given.insert(chosen.native());
        names.push_back(std::move(chosen));
    }
    return names;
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
    std::vector<QString> causes;
    for (const FileOutcome& file : result.files)
        if (!file.cause.empty())
            causes.push_back(QString::fromStdString(file.cause));
    QString notWritten = NotDoneSummary::toastPart(causes, QStringLiteral("not written"));
    // A run whose outcomes were not kept (none listed) still counts what it skipped.
    if (causes.empty() && c.skipped >= 1)
        notWritten = QStringLiteral(" · ") + QString::number(c.skipped) + QStringLiteral(" skipped");
    if (c.renamed >= 1)
        notWritten += QStringLiteral(" \u00B7 ") + QString::number(c.renamed) +
                      QStringLiteral(" renamed: same name as an earlier file");
    if (!result.syncError.empty())
        notWritten += QStringLiteral(" · not synced to disk: ") + QString::fromStdString(result.syncError);
    if (result.outputFolderRemoved)
        notWritten += QStringLiteral(" \u00B7 empty ") + QFileInfo(result.outputFolder).fileName() +
                      QStringLiteral(" removed");
    switch (result.ending) {
    case Result::Ending::outputFolderFailed:
        return QStringLiteral("Batch failed: could not create output ") + QFileInfo(result.outputFolder).fileName();
    case Result::Ending::outputFolderIsLink:
        return QStringLiteral("Batch failed: output ") + QFileInfo(result.outputFolder).fileName() +
               QStringLiteral(" is a link to another folder; nothing was written");
    case Result::Ending::cancelled:
        return QStringLiteral("Batch cancelled · ") + QString::number(c.written) + QLatin1Char('/') +
               QString::number(result.total) + QStringLiteral(" written") + notWritten;
    case Result::Ending::done:
        break;
    }
    return QStringLiteral("Batch done · ") + QString::number(c.written) + QLatin1Char('/') + QString::number(result.total) +
           QStringLiteral(" → ") + QFileInfo(result.outputFolder).fileName() + savingPart(c.bytesIn, c.bytesOut) +
           notWritten;
}

std::optional<QString> fileReport(const FileOutcome& outcome)
{
    if (outcome.detail.empty())
        return std::nullopt;
    if (outcome.written())
        return QStringLiteral("Written as ") + QString::fromStdString(outcome.writtenAs) + QStringLiteral(": ") +
               QString::fromStdString(outcome.detail);
    return QStringLiteral("Not written: ") + QString::fromStdString(outcome.detail);
}

std::vector<BatchFileStatus> batchReport(const QStringList& files, const Result& result,
                                         const std::vector<BatchFile>& batch)
{
    QHash<QString, std::size_t> index;
    for (qsizetype i = 0; i < files.size() && static_cast<std::size_t>(i) < result.files.size(); ++i)
        index.insert(QDir::cleanPath(files[i]), static_cast<std::size_t>(i));
    std::vector<BatchFileStatus> report;
    for (const BatchFile& file : batch) {
        const auto found = index.constFind(QDir::cleanPath(file.id));
        if (found == index.constEnd())
            continue;
        const FileOutcome& outcome = result.files[*found];
        switch (outcome.kind) {
        case FileOutcome::Kind::notStarted:
            break;
        case FileOutcome::Kind::written:
            report.emplace_back(file.id, BatchFileStatus::Outcome::ok, fileReport(outcome));
            break;
        case FileOutcome::Kind::unusable:
            report.emplace_back(file.id, BatchFileStatus::Outcome::skipped, fileReport(outcome));
            break;
        case FileOutcome::Kind::writeFailed:
            report.emplace_back(file.id, BatchFileStatus::Outcome::failed, fileReport(outcome));
            break;
        }
    }
    return report;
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
