#pragma once
// The rules of a batch folder as plain functions: which files of a folder tree belong to
// the set, reading and scanning them, their order, the merged palette of the whole set and
// the texts that report the outcome. AppModel adds the state changes and the canvas.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <vector>

#include "model/palette_logic.h"
#include "model/value_types.h"

namespace norv {

// A file of the folder that looked like an SVG but could not be taken, and why.
struct BatchSkippedFile {
    QString path;
    QString reason;

    bool operator==(const BatchSkippedFile&) const = default;
};

// What reading a folder gave.
struct BatchFolderRead {
    enum class Outcome { ok, notAFolder, unreadableFolder };

    Outcome outcome = Outcome::ok;
    std::vector<BatchFile> files;          // in path order
    std::vector<BatchSkippedFile> skipped; // in path order
};

namespace BatchLogic {

// True when the last extension, lower-cased, is "svg" ("A.SVG" yes, "a.svgz" no).
bool hasSvgExtension(const QString& fileName);

// Every non-hidden file under the folder (recursively, not into hidden folders nor through
// links to folders) whose name has the svg extension, read as UTF-8 and scanned; files that
// cannot be read or are no UTF-8 text are listed as skipped with their reason. The files
// are read and scanned on worker threads; the call returns when all are done.
BatchFolderRead readFolder(const QString& folderPath);

// Sorts stably by path: Unicode scalar values of the canonically composed text, so the
// order is case-sensitive ("Z.svg" before "a.svg").
void sortByPath(std::vector<BatchFile>& files);

// One item per distinct colour text over all files: the five counts summed, the smallest
// first position kept; ordered by first position, ties by colour text.
std::vector<PaletteRaw> mergePalettes(const std::vector<BatchFile>& files);

// The entries of the table for the file's colours: what a save through it changes there.
std::unordered_map<std::string, std::string> remapOf(const BatchFile& file, const RemapTable& table);

// True when the table maps some file's colours otherwise than its bytes on disk were
// written with (savedRemap), so a save would change that file.
bool remapDiffersFromDisk(const std::vector<BatchFile>& files, const RemapTable& table);

// The sum of the items' counts.
std::int64_t elementCount(const std::vector<PaletteRaw>& palette);

// "Batch · " files " files · " colours " colors".
QString statusLine(std::size_t fileCount, std::size_t colorCount);

// "Loaded " files " SVGs from " folder name, and what was left out when something was, by
// reason (`leftOut`: one reason per file left out).
QString loadedToast(std::size_t fileCount, const QString& folderName, const std::vector<QString>& leftOut);

// "No SVG files found in folder", and what was left out when something was, by reason.
QString noFilesToast(const std::vector<QString>& leftOut);

// The outcome of saving a batch: "Saved a.svg" when one file was written and none failed,
// else "Saved 3 files" with " · 2 unchanged" and " · 1 failed (b.svg: reason)".
QString savedToast(const QStringList& written, int unchanged, int failed, const QString& firstFailure);

// A save stopped by Cancel: "Save cancelled · 3 of 40 files written".
QString cancelledSaveToast(std::size_t written, std::size_t total);

// The files left out grouped by reason, in the words every run uses for them
// (" · 2 left out: not UTF-8 text · 1 left out: unreadable (Permission denied)"); empty for none.
QString skippedSuffix(const std::vector<QString>& leftOut);

} // namespace BatchLogic
} // namespace norv
