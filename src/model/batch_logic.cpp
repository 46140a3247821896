/*
 * Reads a folder of SVG files into memory and answers questions about the set: its merged palette,
 * which colours a mapping touches and whether that mapping differs from what was last saved. Files
 * are found by one walk, read in parallel and then gathered and sorted on the calling thread, so
 * the result does not depend on thread timing. The palette functions work on the per-file scans
 * made during reading and do not go back to disk. The remaining functions word the status line and
 * the toasts.
 */
#include "model/batch_logic.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <thread>

#include "base/usable_cpus.h"
#include "document/palette_scanner.h"
#include "document/svg_parser.h"
#include "model/batch_save.h"
#include "model/export/not_done_summary.h"
#include "model/file_text.h"
#include "model/recent_files.h"

namespace norv::BatchLogic {

namespace {

// One candidate's outcome: the file, or why it was left out (a folder named *.svg is
// neither: it is not a file at all).
struct ReadResult {
    std::optional<BatchFile> file;
    std::optional<QString> skipReason;
};

// Runs on several threads at once, so it works only on its argument and its own result. A failed
// read becomes a skip reason and does not stop the rest of the folder.
ReadResult readCandidate(const QUrl& url)
{
    ReadResult result;
    const QString path = RecentFiles::pathOf(url);
    if (QFileInfo(path).isDir())
        return result;
    // Left out for the reasons a folder run gives for the same file.
    FileText read = readFileText(QFile::encodeName(path).toStdString());
    if (!read.bytes) {
        result.skipReason = QString::fromStdString(read.reason);
        return result;
    }
    const QByteArray bytes = QByteArray::fromStdString(*read.bytes);
    // The palette scan and the digest both use the raw bytes as read from disk, not the decoded
    // string. The view borrows from bytes, which therefore has to stay unchanged until the end.
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    BatchFile batchFile;
    batchFile.id = path;
    batchFile.url = url;
    batchFile.sourceSVG = QString::fromUtf8(bytes);
    batchFile.paletteRaw = SVGPaletteScanner::scan(view);
    batchFile.diskDigest = BatchSave::digest(view);
    // Taken from the raw bytes because fromUtf8 drops a leading byte order mark.
    batchFile.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    result.file = std::move(batchFile);
    return result;
}

// Runs work(i) for every i below count on a few threads; returns when all are done.
template <typename Work>
void parallelFor(std::size_t count, Work work)
{
    // At least one thread per usable CPU count, at most 8, and no more than there are items: 3
    // files on 16 CPUs use 3 threads, 100 files use 8. A count of 0 gives 0 and falls into the
    // plain loop, which does nothing.
    const std::size_t threads =
        std::min<std::size_t>(count, std::clamp<std::size_t>(std::size_t(usableCpuCount()), 1, 8));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Declared before the pool on purpose: locals are destroyed in reverse order, so the jthreads
    // are joined while the counter still exists. That join is also what makes the function wait
    // for the work.
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Each fetch of the counter hands out an index once, so no item is done twice and a
            // slow file does not hold up the other threads.
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
}

// Composed and decomposed spellings of a letter get the same key. UCS-4 orders by code point:
// U+1F600 sorts after U+FF5E, while its UTF-16 surrogates would put it before.
std::u32string sortKey(const QString& path)
{
    const QList<uint> scalars = path.normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(scalars.begin(), scalars.end());
}

} // namespace

// Only the part after the last dot counts, in any case: "a.b.SVG" passes, "a.svg.gz" and a bare
// "svg" do not.
bool hasSvgExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && fileName.mid(dot + 1).toLower() == QLatin1String("svg");
}

BatchFolderRead readFolder(const QString& folderPath)
{
    BatchFolderRead read;
    const QFileInfo folder(folderPath);
    if (!folder.exists() || !folder.isDir()) {
        read.outcome = BatchFolderRead::Outcome::notAFolder;
        return read;
    }
    // The execute permission is needed as well, because on Unix a folder without it can be listed
    // but its files cannot be opened.
    if (!folder.isReadable() || !folder.isExecutable() || !QDir(folderPath).isReadable()) {
        read.outcome = BatchFolderRead::Outcome::unreadableFolder;
        return read;
    }

    // Without QDir::Hidden the iterator neither lists hidden entries nor descends into hidden
    // folders; without FollowSymlinks it does not descend through links (no loops). System
    // entries are listed so that a broken link named *.svg is reported, not passed over.
    std::vector<QUrl> candidates;
    QDirIterator it(folderPath, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (hasSvgExtension(it.fileName()))
            candidates.push_back(QUrl::fromLocalFile(path));
    }

    // One slot per candidate, allocated up front: each thread writes only its own index, so no
    // lock is needed and results[i] still belongs to candidates[i].
    std::vector<ReadResult> results(candidates.size());
    parallelFor(candidates.size(), [&](std::size_t i) { results[i] = readCandidate(candidates[i]); });

    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].file)
            read.files.push_back(std::move(*results[i].file));
        else if (results[i].skipReason)
            read.skipped.push_back({RecentFiles::pathOf(candidates[i]), *results[i].skipReason});
    }
    sortByPath(read.files);
    std::stable_sort(read.skipped.begin(), read.skipped.end(),
                     [](const BatchSkippedFile& a, const BatchSkippedFile& b) { return sortKey(a.path) < sortKey(b.path); });
    return read;
}

// Each key is built once, not at every comparison, and the sort moves small key and index pairs
// instead of whole files. Each index occurs once, so no file is moved from twice.
void sortByPath(std::vector<BatchFile>& files)
{
    std::vector<std::pair<std::u32string, std::size_t>> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        keys.emplace_back(sortKey(files[i].id), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BatchFile> sorted;
    sorted.reserve(files.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(files[key.second]));
    files = std::move(sorted);
}

std::vector<PaletteRaw> mergePalettes(const std::vector<BatchFile>& files)
{
    std::map<std::string, PaletteRaw> merged;
    for (const BatchFile& file : files) {
        for (const PaletteRaw& item : file.paletteRaw) {
            // The first sighting of a colour copies the whole item, counts included, so it must
            // not be added again. A colour with count 2 and order 5 in one file and count 3 and
            // order 1 in another merges to count 5, order 1.
            auto [slot, inserted] = merged.try_emplace(item.color, item);
            if (inserted)
                continue;
            PaletteRaw& sum = slot->second;
            sum.count += item.count;
            sum.fill += item.fill;
            sum.stroke += item.stroke;
            sum.stop += item.stop;
            sum.other += item.other;
            sum.firstOrder = std::min(sum.firstOrder, item.firstOrder);
        }
    }
    std::vector<PaletteRaw> palette;
    palette.reserve(merged.size());
    for (auto& entry : merged)
        palette.push_back(std::move(entry.second));
    // The map is ordered by colour, so a stable sort leaves ties in colour order.
    std::stable_sort(palette.begin(), palette.end(),
                     [](const PaletteRaw& a, const PaletteRaw& b) { return a.firstOrder < b.firstOrder; });
    return palette;
}

// Narrows the table to the colours this file contains; a file with none of them gets an empty map.
std::unordered_map<std::string, std::string> remapOf(const BatchFile& file, const RemapTable& table)
{
    std::unordered_map<std::string, std::string> remap;
    if (table.empty())
        return remap;
    for (const PaletteRaw& raw : file.paletteRaw) {
        if (const auto target = table.find(raw.color); target != table.end())
            remap.insert(*target);
    }
    return remap;
}

bool remapDiffersFromDisk(const std::vector<BatchFile>& files, const RemapTable& table)
{
    return std::any_of(files.begin(), files.end(), [&](const BatchFile& file) {
        // As cheap as the common case allows: a file read and never written, with none of
        // its colours mapped, is the whole of a fresh batch.
        std::size_t mapped = 0;
        for (const PaletteRaw& raw : file.paletteRaw) {
            const auto target = table.find(raw.color);
            if (target == table.end())
                continue;
            ++mapped;
            const auto saved = file.savedRemap.find(raw.color);
            if (saved == file.savedRemap.end() || saved->second != target->second)
                return true;
        }
        // Every mapped colour matched its saved target by now, so only a saved mapping that has
        // since gone can differ: two saved and one still mapped gives 1 against 2, a difference.
        return mapped != file.savedRemap.size();
    });
}

std::int64_t elementCount(const std::vector<PaletteRaw>& palette)
{
    return std::accumulate(palette.begin(), palette.end(), std::int64_t(0),
                           [](std::int64_t sum, const PaletteRaw& item) { return sum + item.count; });
}

QString statusLine(std::size_t fileCount, std::size_t colorCount)
{
    return QStringLiteral("Batch \u00B7 %1 files \u00B7 %2 colors")
        .arg(QString::number(static_cast<qulonglong>(fileCount)), QString::number(static_cast<qulonglong>(colorCount)));
}

QString skippedSuffix(const std::vector<QString>& leftOut)
{
    return NotDoneSummary::toastPart(leftOut, QStringLiteral("left out"));
}

QString loadedToast(std::size_t fileCount, const QString& folderName, const std::vector<QString>& leftOut)
{
    // Both values go into one arg() call, which fills them in a single pass, so a folder name
    // containing "%1" is left as it is.
    return QStringLiteral("Loaded %1 SVGs from %2").arg(QString::number(static_cast<qulonglong>(fileCount)), folderName) +
           skippedSuffix(leftOut);
}

QString cancelledSaveToast(std::size_t written, std::size_t total)
{
    return QStringLiteral("Save cancelled \u00B7 %1 of %2 files written")
        .arg(QString::number(static_cast<qulonglong>(written)), QString::number(static_cast<qulonglong>(total)));
}

QString noFilesToast(const std::vector<QString>& leftOut)
{
    return QStringLiteral("No SVG files found in folder") + skippedSuffix(leftOut);
}

QString savedToast(const QStringList& written, int unchanged, int failed, const QString& firstFailure)
{
    // A single written file is named and the unchanged count left out. Otherwise counts are given:
    // 3 written, 2 unchanged and 1 failed reads "Saved 3 files", then "2 unchanged", then "1
    // failed" with the first reason.
    if (written.size() == 1 && failed == 0)
        return QStringLiteral("Saved ") + written.first();
    QString toast = QStringLiteral("Saved %1 %2").arg(written.size()).arg(written.size() == 1 ? "file" : "files");
    if (unchanged > 0)
        toast += QStringLiteral(" \u00B7 %1 unchanged").arg(unchanged);
    // The reason is filled in last, so a percent sign in it is not taken for a placeholder.
    if (failed > 0)
        toast += QStringLiteral(" \u00B7 %1 failed (%2)").arg(failed).arg(firstFailure);
    return toast;
}

} // namespace norv::BatchLogic
