/*
 * Brings a list of files on disk in line with the batch's text. run() clears stale temporaries
 * from the folders involved, hands each file to save() on the page pool and syncs once the pool
 * has returned. save() gets the new bytes from newBytes(), holds them against readAll() and the
 * remembered digest, and reports one outcome. Workers share the input list, the table and a result
 * vector in which each file has its own slot.
 */
#include "model/batch_save.h"

#include <QCryptographicHash>

#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include <sys/stat.h>

#include "base/error_text.h"
#include "base/stale_temporaries.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "export/run_file_writer.h"
#include "model/export/page_pool.h"

namespace norv::BatchSave {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The whole file, or none when it cannot be read as a file (gone, a folder, unreadable).
std::optional<std::string> readAll(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload answers false instead of throwing when the status query fails, so a
    // missing path ends as nullopt too.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

FileOutcome save(const File& file, const RemapTable& table)
{
    FileOutcome outcome;
    std::string bytes;
    try {
        // Built before the disk is touched, so text that does not parse leaves the old file as it
        // was.
        bytes = newBytes(file, table);
    } catch (const SVGParseError& error) {
        outcome.kind = FileOutcome::Kind::failed;
        outcome.error = "SVG parse failed: " + error.description();
        return outcome;
    }
    const std::optional<std::string> onDisk = readAll(file.path);
    // Tested before the digest guard: a file changed elsewhere to exactly these bytes counts as
    // unchanged, not as a conflict.
    if (onDisk && *onDisk == bytes) {
        outcome.kind = FileOutcome::Kind::unchanged;
        outcome.digest = digest(bytes);
        return outcome;
    }
    // Someone else's change is not the user's to overwrite: the batch shows what it read.
    if (!file.knownDigest.isEmpty() && (!onDisk || digest(*onDisk) != file.knownDigest)) {
        outcome.kind = FileOutcome::Kind::failed;
        outcome.error = onDisk ? "changed on disk since the batch read it; not overwritten"
                               : "no longer a readable file on disk; not written";
        return outcome;
    }
    try {
        // atRunEnd leaves the syncing to run(), which does it after the pool has finished.
        writeExportFile(file.path, bytes, FileSync::atRunEnd);
    } catch (...) {
        outcome.kind = FileOutcome::Kind::failed;
        outcome.error = errorText(std::current_exception());
        return outcome;
    }
    outcome.kind = FileOutcome::Kind::written;
    outcome.digest = digest(bytes);
    return outcome;
}

} // namespace

QByteArray digest(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256);
}

std::string newBytes(const File& file, const RemapTable& table)
{
    // Without remap, or with an empty table, the text passes through unparsed, so even malformed
    // SVG cannot throw SVGParseError here.
    std::string bytes = file.remap && !table.empty() ? processSVG(file.text, SVGProcessing{table}) : file.text;
    if (file.byteOrderMark)
        bytes.insert(0, kByteOrderMark);
    return bytes;
}

Result run(const std::vector<File>& files, const RemapTable& table, std::stop_token stop, const Progress& progress,
           int workers)
{
    Result result;
    // Sized up front so that workers can fill separate elements without a lock or reallocation; a
    // file that never starts keeps notStarted.
    result.files.resize(files.size());
    std::set<std::filesystem::path> folders;
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const File& file : files) {
        folders.insert(file.path.parent_path());
        keys.push_back(file.path.string());
    }
    // What a run killed in these folders left behind goes before this one writes.
    for (const auto& folder : folders)
        removeStaleTemporaries(folder);
    const int total = static_cast<int>(files.size());
    result.cancelled = PagePool::run(
        keys, workers, stop, [&](int i, int) { result.files[static_cast<std::size_t>(i)] = save(files[i], table); },
        [&](int i, std::exception_ptr error) {
            // An exception that save() does not catch, such as a processing error other than
            // SVGParseError, becomes this file's failure.
            if (!error)
                return;
            FileOutcome& outcome = result.files[static_cast<std::size_t>(i)];
            outcome.kind = FileOutcome::Kind::failed;
            outcome.error = errorText(error);
        },
        [&](int i) {
            // Progress is empty by default, and calling an empty std::function throws.
            if (progress)
                progress(i, total, files[static_cast<std::size_t>(i)].path);
        });
    // One sync per file system the files live on makes every rename durable.
    std::set<dev_t> synced;
    for (const auto& folder : folders) {
        struct stat status {};
        // insert().second is true for the first folder of a device only: three folders on two
        // devices give two syncs.
        if (::stat(folder.c_str(), &status) == 0 && synced.insert(status.st_dev).second)
            (void)syncRunFiles(folder);
    }
    return result;
}

} // namespace norv::BatchSave
