#pragma once
// Applying the palette mappings (and the optimizer when switched on) to every SVG file of
// a folder, written as SVG text into the sibling folder "<name>-norv". The listing, the
// run and the outcome texts are plain functions; the run itself blocks and is meant for a
// worker thread, reporting progress through a callback and stopping when asked.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "model/export/batch_processing.h"

namespace norv {

namespace ApplyToFolder {

// Every file under the folder, at any depth, whose last extension lower-cased is "svg",
// hidden files and the contents of hidden folders left out, links to folders not followed;
// sorted by path as plain Unicode text (upper case before lower case). None when the
// folder cannot be listed.
std::optional<QStringList> listSvgFiles(const QString& folder);

// The chosen folder's parent / (its name + "-norv").
QString outputFolder(const QString& chosenFolder);

struct Counters {
    int written = 0;
    int skipped = 0;        // unreadable, not UTF-8, not parseable or not writable
    std::int64_t bytesIn = 0;  // UTF-8 length of the texts read, written files only
    std::int64_t bytesOut = 0; // UTF-8 length of the texts written
};

struct Result {
    enum class Ending { done, cancelled, outputFolderFailed, outputFolderIsLink };
    Ending ending = Ending::done;
    Counters counters;
    int total = 0;
    QString outputFolder;
};

// Called before each file with its 0-based index and the number of files.
using Progress = std::function<void(int index, int total)>;

// Creates the output folder, then reads, processes strictly and writes each file in order
// (atomically, replacing a file of the same name; subfolders are not reproduced, so a later
// file of the same name wins). Looks for stop before each file; files already written stay.
// Nothing is written outside the output folder. Blocks: call from a worker.
Result run(const QStringList& files, const QString& chosenFolder, const BatchRunSettings& settings,
           std::stop_token stop = {}, const Progress& progress = {});

// " · -P%" for a saving P (rounded half away from zero) of at least 1 %, else empty.
QString savingPart(std::int64_t bytesIn, std::int64_t bytesOut);

// The toast for a finished, cancelled or failed run.
QString resultToast(const Result& result);

// "Could not read folder \"<name>\" at <path>".
QString unreadableFolderToast(const QString& folder);

// "No SVG files found in selected folder".
QString noFilesToast();

} // namespace ApplyToFolder
} // namespace norv
