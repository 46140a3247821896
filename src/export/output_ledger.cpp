/*
 * Keeps two lists of normalized paths, files and folders, that were absent when an item noted
 * them, and deletes whatever of them exists when the item fails. A path must be noted before it is
 * written, because newness is judged by looking at the disk at that moment. Folders already known
 * as missing spare further lookups below them.
 */
#include "export/output_ledger.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

namespace {

bool missing(const fs::path& path)
{
    // With lstat a dangling link counts as present. Any error but ENOENT does too, so a path that
    // could not be examined is not noted for removal.
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Counts path components, root included: /a/b gives 3.
std::size_t depth(const fs::path& path)
{
    return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
}

} // namespace

OutputLedger::OutputLedger(const fs::path& root) : root_(root.lexically_normal()), boundary_(root_) {}

bool OutputLedger::knownMissing(const fs::path& folder) const
{
    return std::find(folders_.begin(), folders_.end(), folder) != folders_.end();
}

void OutputLedger::noteFolders(fs::path folder)
{
    // The climb stops at the first folder that exists or is already listed. The depth test ends it
    // for a path that does not lie under the root.
    for (; folder != root_ && depth(folder) > depth(root_); folder = folder.parent_path()) {
        if (knownMissing(folder) || !missing(folder))
            return;
        folders_.push_back(folder);
    }
}

void OutputLedger::note(const fs::path& path)
{
    const fs::path normal = path.lexically_normal();
    // Below a folder already noted as missing, everything is missing: no need to look.
    if (!knownMissing(normal.parent_path()) && !missing(normal))
        return;
    if (std::find(files_.begin(), files_.end(), normal) == files_.end())
        files_.push_back(normal);
    noteFolders(normal.parent_path());
}

void OutputLedger::noteFolder(const fs::path& folder)
{
    noteFolders(folder.lexically_normal());
}

void OutputLedger::noteMadeFolder(const fs::path& folder)
{
    const fs::path normal = folder.lexically_normal();
    if (!knownMissing(normal))
        folders_.push_back(normal);
}

std::size_t OutputLedger::takeBack()
{
    std::size_t removed = 0;
    for (const fs::path& file : files_) {
        // Links are unlinked themselves, not their targets; a directory now standing at a noted
        // file path is left.
        struct stat info {};
        if (::lstat(file.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && boundary_.containsBelow(file) &&
            ::unlink(file.c_str()) == 0)
            ++removed;
    }
    std::vector<fs::path> folders = folders_;
    // Children must go before parents, since rmdir refuses a folder that still holds anything.
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
    for (const fs::path& folder : folders)
        if (boundary_.containsBelow(folder) && ::rmdir(folder.c_str()) == 0)
            ++removed;
    // With both lists emptied, a second call removes nothing and returns 0.
    files_.clear();
    folders_.clear();
    return removed;
}

} // namespace norv
