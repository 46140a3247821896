#include "base/path_containment.h"

#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace norv {

struct FolderBoundary::State {
    fs::path folder; // as given, made absolute
    bool given = false;
    std::once_flag once;
    fs::path resolved;
    bool valid = false;

    // The folder with every link resolved, once.
    void resolve()
    {
        std::call_once(once, [this] {
            std::error_code ec;
            resolved = fs::weakly_canonical(folder, ec);
            valid = !ec && given;
        });
    }
};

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

// Settles the common case without resolving anything: `path` is the folder as written
// followed by plain names, none of which is a link (looked at from the top down; a name
// that does not exist ends the look, as nothing below it exists either). Such a path lies
// strictly below the folder wherever the folder's own links lead. The folder itself is not
// of that kind: it is resolved, so that a folder that cannot be is not taken.
bool plainlyBelow(const fs::path& folder, const fs::path& path)
{
    const std::vector<fs::path> base = pathComponents(folder), full = pathComponents(path);
    if (full.size() <= base.size())
        return false;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (base[i] != full[i])
            return false;
    for (std::size_t i = base.size(); i < full.size(); ++i)
        if (full[i] == "." || full[i] == "..")
            return false;
    std::string at = folder.native();
    for (std::size_t i = base.size(); i < full.size(); ++i) {
        if (at.empty() || at.back() != '/')
            at += '/';
        at += full[i].native();
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (errno == ENOENT)
                break;
            return false;
        }
        if (S_ISLNK(info.st_mode))
            return false;
    }
    return true;
}

} // namespace

FolderBoundary::FolderBoundary(const fs::path& folder) : state_(std::make_shared<State>())
{
    std::error_code ec;
    state_->folder = fs::absolute(folder, ec);
    state_->given = !ec && !folder.empty();
}

bool FolderBoundary::within(const fs::path& path, bool& below) const
{
    State& state = *state_;
    below = false;
    if (!state.given)
        return false;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return false;
    if (plainlyBelow(state.folder, absolute)) {
        below = true;
        return true;
    }
    state.resolve();
    if (!state.valid)
        return false;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return !ec && prefixLength(state.resolved, resolved, below) >= 0;
}

bool FolderBoundary::contains(const fs::path& path) const
{
    bool below = false;
    return within(path, below);
}

bool FolderBoundary::containsBelow(const fs::path& path) const
{
    bool below = false;
    return within(path, below) && below;
}

bool staysInside(const fs::path& path, const fs::path& folder) { return FolderBoundary(folder).contains(path); }

std::vector<fs::path> pathComponents(const fs::path& p)
{
    std::vector<fs::path> out;
    for (const auto& part : p)
        if (!part.empty())
            out.push_back(part);
    return out;
}

} // namespace norv
