#pragma once
// Applying the palette mappings (and the optimizer when switched on) to every SVG file of
// a folder, written as SVG text into the sibling folder "<name>-norv". The listing, the
// run, one file's work and the outcome texts are plain functions; the run itself blocks and
// is meant for a worker thread, doing files on a few threads of its own, reporting progress
// through a callback and stopping when asked.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "export/run_file_writer.h"
#include "model/export/batch_processing.h"
#include "model/value_types.h"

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
    int renamed = 0;           // written under a name of their own: an earlier file has theirs
};

// What one file came to.
struct FileOutcome {
    enum class Kind {
        notStarted, // the run was cancelled first
        written,
        unusable,   // not read or not parsed: there was nothing to write
        writeFailed,
    };
    Kind kind = Kind::notStarted;
    bool written() const { return kind == Kind::written; }
    std::int64_t bytesIn = 0;  // UTF-8 length of the text read (when written)
    std::int64_t bytesOut = 0; // UTF-8 length of the text written
    // Not written: why, as the same few words for every file it befalls ("No space left on
    // device", "SVG parse failed"), and this file's whole account ("SVG parse failed: …").
    std::string cause;
    std::string detail;
    // Written under another name than its own, since an earlier file of the run (in another
    // subfolder) has its name: that name ("home_2.svg"); `detail` then says why.
    std::string writtenAs;
};

struct Result {
    enum class Ending { done, cancelled, outputFolderFailed, outputFolderIsLink };
    Ending ending = Ending::done;
    Counters counters;
    int total = 0;
    QString outputFolder;
    bool outputFolderRemoved = false; // the run made the folder, wrote nothing and removed it
    std::vector<FileOutcome> files; // one per file of the list, in its order
    std::string syncError;          // the run's closing sync failed: why (the files may not be on disk)
};

// Called before each file starts with its 0-based index and the number of files, in order,
// one call at a time, from whichever of the run's threads starts the file.
using Progress = std::function<void(int index, int total)>;

// Reads the file, processes it strictly and writes the result into the output folder under
// the file's own name (only its last path component), through a temporary file renamed
// over any file of that name, synced on its own or left for its run's one sync as `sync`
// says. Unreadable, not UTF-8, not parseable or not writable: nothing written, and the
// outcome says why. Never throws.
FileOutcome processFile(const QString& file, const std::filesystem::path& outputFolder,
                        const BatchRunSettings& settings, FileSync sync);

// How many files a folder run works on at once: one per core this process may use, at
// most 8.
int workerCount();

// Creates the output folder, then reads, processes strictly and writes every file (each
// whole or not at all, replacing a file of the same name from before the run) on `workers`
// threads (the calling one among them), files started in list order. Subfolders are not
// reproduced: each file is written under its own name, or, when an earlier file of the
// list has that name, under the first free "stem_N.ext" (N from 2; no name another file of
// the list has), so no output of the run replaces another. Looks for stop before starting
// each file; files already written stay. Every written file is on disk (one file-system
// sync) when it returns; an output folder the run made and wrote nothing into is removed.
// Nothing is written outside the output folder. Blocks: call from a worker.
Result run(const QStringList& files, const QString& chosenFolder, const BatchRunSettings& settings,
           std::stop_token stop = {}, const Progress& progress = {}, int workers = workerCount());

// The output name of each file of the list, in its order: its last path component, or for
// a later file of a name already given, the first "stem_N.ext" (N = 2, 3…) that no file of
// the list is named and no earlier file was given.
std::vector<std::filesystem::path> outputNames(const std::vector<std::filesystem::path>& fileNames);

// " · -P%" for a saving P (rounded half away from zero) of at least 1 %, else empty.
QString savingPart(std::int64_t bytesIn, std::int64_t bytesOut);

// The toast for a finished, cancelled or failed run: the files not written grouped by
// cause ("Batch done · 3/40 → in-norv · 37 not written: No space left on device").
QString resultToast(const Result& result);

// What the batch strip says of a file the run did not write ("Not written: " and its
// account) or wrote under another name ("Written as home_2.svg: " and why); none for a file
// written under its own name or not started.
std::optional<QString> fileReport(const FileOutcome& outcome);

// The run's outcome for each file of the open batch it worked on, for the batch strip:
// written ok (with its new name when it has one), unreadable or unparsable skipped, a failed
// write failed, each with its reason;
// files it did not reach have none. Empty when it worked on no file of the batch.
std::vector<BatchFileStatus> batchReport(const QStringList& files, const Result& result,
                                         const std::vector<BatchFile>& batch);

// "Could not read folder \"<name>\" at <path>".
QString unreadableFolderToast(const QString& folder);

// "No SVG files found in selected folder".
QString noFilesToast();

} // namespace ApplyToFolder
} // namespace norv
