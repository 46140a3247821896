#pragma once
// Saving a batch in place, as plain work for a worker thread: each file's new bytes (the
// text the user has for it, through the palette's mapping where that applies) are compared
// with what the file holds now, and only files that differ are written. Files are written on
// a pool of workers, each to a temporary beside it and renamed over it (a kill leaves every
// file old or new), with one file-system sync at the end instead of one per file. A file
// that changed on disk since the batch last read or wrote it is not overwritten.
#include <QByteArray>

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "model/palette_logic.h"

namespace norv::BatchSave {

// One file of the batch as the save sees it.
struct File {
    std::filesystem::path path;
    std::string text;         // the text the user has for it, UTF-8 without a byte-order mark
    bool remap = false;       // written through the mapping (the targets touch it, or it was edited)
    bool byteOrderMark = false; // the file began with one: the new bytes do too
    QByteArray knownDigest;   // digest() of what the file held when last read or written; empty: unknown
};

struct FileOutcome {
    enum class Kind { notStarted, unchanged, written, failed };
    Kind kind = Kind::notStarted;
    std::string error;  // failed: the reason, for the user
    QByteArray digest;  // unchanged or written: digest() of what the file holds now
};

struct Result {
    std::vector<FileOutcome> files; // one per file, in order
    bool cancelled = false;         // a stop request kept files from starting
};

// Told on the calling thread, in list order, as each file starts.
using Progress = std::function<void(int started, int total, const std::filesystem::path& file)>;

// A file's contents as the batch remembers them (SHA-256).
QByteArray digest(std::string_view bytes);

// The bytes a save writes for the file, or throws SVGParseError when the mapping cannot
// read the text.
std::string newBytes(const File& file, const RemapTable& table);

// Saves the files on `workers` threads; blocks until every started file is finished and the
// file system is synced. A stop request starts no further file. Never throws.
Result run(const std::vector<File>& files, const RemapTable& table, std::stop_token stop = {},
           const Progress& progress = {}, int workers = 4);

} // namespace norv::BatchSave
