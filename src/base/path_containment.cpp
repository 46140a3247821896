#include "base/path_containment.h"

#include <system_error>

namespace fs = std::filesystem;

namespace norv {

namespace {

// How many leading components of `path` equal all of `folder`'s; -1 when some differ.
long prefixLength(const fs::path& folder, const fs::path& path, bool& longer)
{
    auto f = folder.begin(), p = path.begin();
    long n = 0;
    for (; f != folder.end(); ++f, ++p, ++n) {
        // A trailing separator shows as one empty last component.
        if (f->empty() && std::next(f) == folder.end())
            break;
        if (p == path.end() || *f != *p)
            return -1;
    }
    longer = false;
    for (; p != path.end(); ++p)
        if (!p->empty())
            longer = true;
    return n;
}

} // namespace

FolderBoundary::FolderBoundary(const fs::path& folder)
{
    std::error_code ec;
    resolved_ = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    valid_ = !ec && !folder.empty();
}

// Whether the path, links resolved, lies in the folder; `below` says it is not the folder itself.
static bool within(bool valid, const fs::path& folder, const fs::path& path, bool& below)
{
    below = false;
    if (!valid)
        return false;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return !ec && prefixLength(folder, resolved, below) >= 0;
}

bool FolderBoundary::contains(const fs::path& path) const
{
    bool below = false;
    return within(valid_, resolved_, path, below);
}

bool FolderBoundary::containsBelow(const fs::path& path) const
{
    bool below = false;
    return within(valid_, resolved_, path, below) && below;
}

bool staysInside(const fs::path& path, const fs::path& folder) { return FolderBoundary(folder).contains(path); }

} // namespace norv
