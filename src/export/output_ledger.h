#pragma once
// What one item of an export run (a file's images and manifests) adds to the disk, so that
// an item that does not complete takes back what it made: no folder it made is left empty
// or half filled, no image set without its manifest. Files it replaced stay: their old
// bytes are gone, and the new ones are whole.
#include <cstddef>
#include <filesystem>
#include <vector>

#include "base/path_containment.h"

namespace norv {

class OutputLedger {
public:
    // An item whose outputs all lie below `root` (the folder the user chose), which it
    // never takes back.
    explicit OutputLedger(const std::filesystem::path& root);

    // Remembers `path` when nothing is there yet, and each folder above it up to `root`
    // that is missing too, before the item writes it. Reads the file system only.
    void note(const std::filesystem::path& path);
    // The same for a folder the item makes (and those above it).
    void noteFolder(const std::filesystem::path& folder);
    // Remembers a folder the item has just made itself (it was not there), without looking:
    // what is noted below it afterwards is known to be new too, and is not looked for.
    void noteMadeFolder(const std::filesystem::path& folder);

    // Removes what was noted and now exists: files first, then folders deepest first, each
    // only while it lies below `root` (no link leads it out) and a folder only when empty.
    // Returns how many were removed; failures to remove are skipped.
    std::size_t takeBack();

    // Whether anything was noted as new.
    bool empty() const { return files_.empty() && folders_.empty(); }

private:
    bool knownMissing(const std::filesystem::path& folder) const;
    void noteFolders(std::filesystem::path folder);

    std::filesystem::path root_;
    FolderBoundary boundary_;
    std::vector<std::filesystem::path> files_;
    std::vector<std::filesystem::path> folders_;
};

} // namespace norv
