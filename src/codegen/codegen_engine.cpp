#include "codegen/codegen_engine.h"
#include "base/fd_write.h"
#include "base/parallel_for.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"

#include "codegen/attribute_families.h"
#include "codegen/codegen_warnings.h"
#include "codegen/readme_emitter.h"
#include "codegen/svg_sanitizer.h"
#include "codegen/targets/web_support.h"
#include "document/canon_hex.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cerrno>
#include <random>
#include <map>
#include <set>
#include <tuple>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

namespace CodegenColorBinding {

std::optional<Resolved> resolve(std::string_view rawPaint, const CodegenOptions& options)
{
    auto hex = CanonHex::canonical(rawPaint);
    if (!hex)
        return std::nullopt;
    switch (options.colorMode) {
    case CodegenColorMode::frozen:
        return Resolved{std::nullopt, *hex};
    case CodegenColorMode::tokenBound: {
        auto it = options.tokenMap.find(*hex);
        return Resolved{it == options.tokenMap.end() ? std::nullopt : std::optional<std::string>(it->second), *hex};
    }
    case CodegenColorMode::singleTint:
        return Resolved{std::string("tint"), *hex};
    }
    return std::nullopt;
}

} // namespace CodegenColorBinding

namespace {

bool isValidUTF8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The whole text of a regular file (symbolic links followed) when it is valid UTF-8;
// nullopt for anything else: missing, folders, devices, pipes, unreadable or binary files.
// Pipes are never opened, so a FIFO at a path cannot block a run.
std::optional<std::string> readUTF8File(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(path, ec)))
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!isValidUTF8(text))
        return std::nullopt;
    return text;
}

bool containsMarker(std::string_view text) { return text.find(CodegenBanner::marker) != std::string_view::npos; }

// Whether a safe relative path fits the file system under a destination whose absolute path
// has the given length: no name longer than NAME_MAX bytes, the whole shorter than PATH_MAX.
bool fitsFileSystem(std::string_view rel, std::size_t destinationLength)
{
    if (destinationLength + 1 + rel.size() >= PATH_MAX)
        return false;
    for (std::size_t start = 0; start <= rel.size();) {
        std::size_t end = rel.find('/', start);
        if (end == std::string_view::npos)
            end = rel.size();
        // Room for the hidden temporary a file is staged as beside it.
        if (end - start > NAME_MAX)
            return false;
        start = end + 1;
    }
    return true;
}

// A relative path that stays inside the destination: not empty, not absolute, no empty,
// "." or ".." component and no NUL.
bool isSafeRelativePath(std::string_view rel)
{
    if (rel.empty() || rel.front() == '/' || rel.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string_view::npos)
            end = rel.size();
        const auto part = rel.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Writes the bytes to a new hidden temporary file beside the target and returns its path.
// Nothing is synced here: the run syncs once for all its files before any is renamed.
std::error_code writeTemporary(const fs::path& target, std::string_view bytes, fs::path& temp)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = folder / newTemporaryName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return std::error_code(errno, std::generic_category());
    }
    if (fd < 0)
        return std::make_error_code(std::errc::file_exists);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::error_code(error, std::generic_category());
    };
    if (const int error = writeFully(fd, bytes))
        return fail(error);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return std::error_code(error, std::generic_category());
    }
    return {};
}

// One sync of the file system that holds the folder: every temporary file's data reaches
// the disk before the first rename, so a crash leaves each target old or whole, never empty.
std::error_code syncFileSystem(const fs::path& folder)
{
#ifdef __linux__
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    const int rc = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        return std::error_code(error, std::generic_category());
    return {};
#else
    (void)folder;
    ::sync();
    return {};
#endif
}

} // namespace

CodegenEngine::CodegenEngine() : factory_(makeCodegenTarget) {}

CodegenEngine::CodegenEngine(CodegenTargetFactory factory) : factory_(std::move(factory))
{
    if (!factory_)
        factory_ = makeCodegenTarget;
}

std::unique_ptr<CodegenTarget> CodegenEngine::target(CodegenTargetKind kind) const { return factory_(kind); }

CodegenEngine::Preview CodegenEngine::preview(const std::vector<CodegenJob>& jobs,
                                              const std::vector<CodegenTargetKind>& targets,
                                              const CodegenOptions& options, const std::optional<CodegenPreset>& preset,
                                              bool emitReadme) const
{
    Preview result;
    // Errors by job index, so an icon refused by several targets is reported once.
    std::map<std::size_t, CodegenError> refused;
    // A kind listed twice warns once.
    std::set<std::tuple<CodegenTargetKind, std::string, CodegenWarning::Kind, std::string>> warned;
    const auto warn = [&](CodegenWarning&& w) {
        if (warned.insert({w.target, w.icon, w.kind, w.removed.what}).second)
            result.warnings.push_back(std::move(w));
    };
    // The jobs as the targets take them: each carries its shapes once the walk below is done.
    std::vector<CodegenJob> shaped(jobs);
    // The target's outputs of every job it takes, the indices of those jobs, and what they lose.
    const auto emitted = [&](const CodegenTarget& t, std::vector<std::size_t>& kept,
                             std::vector<CodegenWarning>& found) {
        kept.resize(jobs.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            kept[i] = i;
        // Each pass leaves out one more icon, so there are at most jobs.size() + 1 of them.
        for (;;) {
            std::vector<CodegenJob> subset;
            subset.reserve(kept.size());
            for (std::size_t i : kept)
                subset.push_back(shaped[i]);
            try {
                found.clear();
                return t.emitWithWarnings(subset, options, found);
            } catch (const CodegenError& error) {
                const auto failed = std::find_if(kept.begin(), kept.end(), [&](std::size_t i) {
                    return jobs[i].basename == error.file();
                });
                if (error.kind() != CodegenError::Kind::parseFailed || failed == kept.end())
                    throw;
                refused.emplace(*failed, error);
                kept.erase(failed);
            }
        }
    };
    // The shapes and what the shape walk leaves out, once per icon for all the targets that
    // draw it (a large drawing's walk costs more than a target's writing), the icons on
    // several cores.
    std::vector<std::vector<CodegenLoss>> walked(jobs.size());
    // And what the targets that keep none of the icon's role, labels, data and language lose.
    std::vector<std::vector<CodegenLoss>> unkept(jobs.size());
    const bool anyUnkept = std::any_of(targets.begin(), targets.end(), AttributeFamilies::runNamesLosses);
    const bool anyDrawn = std::any_of(targets.begin(), targets.end(), drawsWalkedShapes);
    // The allow-list copy, likewise once per icon for the targets that read it or change a
    // duplicate of it (each made its own before: a large drawing's sanitising costs about as
    // much as its walk, and more than duplicating the copy).
    const bool anyReadsCopy = std::any_of(targets.begin(), targets.end(), [](CodegenTargetKind kind) {
        return kind == CodegenTargetKind::vueSFC || kind == CodegenTargetKind::reactNative ||
               kind == CodegenTargetKind::swiftUIAsset || kind == CodegenTargetKind::cssVarSVG ||
               kind == CodegenTargetKind::reactTSX;
    });
    if (anyDrawn || anyUnkept || anyReadsCopy)
        parallelFor(jobs.size(), [&](std::size_t i) {
            if (!jobs[i].document)
                return;
            // What the walk leaves out is only told of targets that draw its shapes.
            if (anyDrawn)
                shaped[i].shapeWalk = WebSupport::walkJobShapes(jobs[i], walked[i]);
            if (anyUnkept)
                unkept[i] = AttributeFamilies::unkeptLosses(*jobs[i].document);
            if (anyReadsCopy)
                shaped[i].sanitized = SVGSanitizer::copyOf(jobs[i]);
        });
    std::unordered_map<std::string, std::size_t> byPath;
    for (const CodegenTargetKind kind : targets) {
        auto t = target(kind);
        if (!t)
            continue;
        std::vector<std::size_t> kept;
        std::vector<CodegenWarning> found;
        for (auto& output : emitted(*t, kept, found)) {
            // A path already stored keeps its first output: the same file from a kind
            // listed twice, or (a target fault) different contents for one path.
            if (byPath.count(output.relativePath))
                continue;
            byPath.emplace(output.relativePath, result.outputs.size());
            result.outputs.push_back(std::move(output));
        }
        if (drawsWalkedShapes(kind))
            for (std::size_t i : kept)
                for (const auto& loss : walked[i])
                    warn({kind, jobs[i].basename, CodegenWarning::Kind::removed, loss});
        if (AttributeFamilies::runNamesLosses(kind))
            for (std::size_t i : kept)
                for (const auto& loss : unkept[i])
                    warn({kind, jobs[i].basename, CodegenWarning::Kind::removed, loss});
        for (auto& w : found)
            warn(std::move(w));
    }
    if (emitReadme && preset) {
        std::set<std::string> tokenNames;
        for (const auto& [colour, name] : options.tokenMap)
            tokenNames.insert(name);
        CodegenOutput readme{"README.md",
                             ReadmeEmitter::emit(*preset, static_cast<int>(jobs.size()),
                                                 static_cast<int>(tokenNames.size())),
                             // Guarded like every generated file: a user's own README.md in
                             // the folder is a hand-written file, never replaced.
                             true};
        if (auto it = byPath.find(readme.relativePath); it != byPath.end())
            result.outputs[it->second] = std::move(readme);
        else
            result.outputs.push_back(std::move(readme));
    }
    for (auto& [index, error] : refused)
        result.failures.push_back(std::move(error));
    return result;
}

CodegenReport CodegenEngine::run(const std::vector<CodegenJob>& jobs, const std::vector<CodegenTargetKind>& targets,
                                 const CodegenOptions& options, const fs::path& destination,
                                 const std::optional<CodegenPreset>& preset, bool emitReadme) const
{
    auto previewed = preview(jobs, targets, options, preset, emitReadme);
    if (!previewed.failures.empty())
        throw previewed.failures.front();
    write(previewed.outputs, destination);
    return CodegenReport{static_cast<int>(previewed.outputs.size()), 0, destination, std::move(previewed.warnings)};
}

void CodegenEngine::check(const std::vector<CodegenOutput>& outputs, const fs::path& destination)
{
    for (const auto& output : outputs)
        if (!isSafeRelativePath(output.relativePath))
            throw CodegenError::fileWriteFailed(output.relativePath, "path leaves the destination folder");
    // Names the file system cannot hold fail here, not halfway through the writes.
    std::error_code ec;
    const std::size_t destinationLength = fs::absolute(destination, ec).string().size();
    for (const auto& output : outputs)
        if (!fitsFileSystem(output.relativePath, destinationLength))
            throw CodegenError::fileWriteFailed(output.relativePath,
                                                std::make_error_code(std::errc::filename_too_long).message());

    std::vector<std::string> conflicts;
    for (const auto& output : outputs) {
        if (!output.isGenerated)
            continue;
        const fs::path path = destination / output.relativePath;
        std::error_code ec;
        const auto status = fs::symlink_status(path, ec);
        // Nothing there, or nothing that can be looked at (the write itself will fail).
        if (status.type() == fs::file_type::not_found || (ec && status.type() == fs::file_type::none))
            continue;
        auto text = readUTF8File(path);
        if (!text || !containsMarker(*text))
            conflicts.push_back(output.relativePath);
    }
    if (!conflicts.empty())
        throw CodegenError::overwriteConflict(std::move(conflicts));

    // A folder on the way that is a symbolic link must not carry files out of the
    // destination: every folder is checked, links resolved, before anything is made.
    const FolderBoundary boundary(destination);
    std::unordered_set<std::string> checked;
    for (const auto& output : outputs) {
        const fs::path folder = (destination / output.relativePath).parent_path();
        if (checked.insert(folder.string()).second && !boundary.contains(folder))
            throw CodegenError::fileWriteFailed(output.relativePath,
                                                "a symbolic link leads outside the destination folder");
    }
}

void CodegenEngine::write(const std::vector<CodegenOutput>& outputs, const fs::path& destination)
{
    check(outputs, destination);

    // Folders this run makes, in the order made: a run that fails before its first rename
    // takes them away again, so it leaves no empty folder behind.
    std::vector<fs::path> made;
    const auto makeFolder = [&](const fs::path& folder) {
        std::vector<fs::path> missing;
        for (fs::path f = folder; !f.empty(); f = f.parent_path()) {
            std::error_code ec;
            if (fs::exists(fs::symlink_status(f, ec)) || f == f.parent_path())
                break;
            missing.push_back(f);
        }
        fs::create_directories(folder);
        made.insert(made.end(), missing.rbegin(), missing.rend());
    };
    const auto unmake = [&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            std::error_code ec;
            fs::remove(*it, ec); // only removes a folder that is empty
        }
    };

    try {
        makeFolder(destination);
    } catch (...) {
        unmake();
        throw;
    }
    // A file that already holds these exact bytes is left alone: rewriting it would only
    // give it a new modification time, and build tools watching the folder would rebuild.
    std::vector<std::size_t> pending;
    pending.reserve(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto existing = readUTF8File(destination / outputs[i].relativePath);
        if (!existing || *existing != outputs[i].contents)
            pending.push_back(i);
    }
    if (pending.empty())
        return;

    // Stage every file as a temporary beside its target, sync once, then rename in list
    // order. A failure while staging writes nothing; a failed rename stops there.
    // Folders first, in order, so their errors come in list order too. Temporaries a
    // killed run left there go first.
    try {
        std::unordered_set<std::string> seen;
        for (const std::size_t i : pending) {
            const fs::path folder = (destination / outputs[i].relativePath).parent_path();
            if (seen.insert(folder.string()).second) {
                makeFolder(folder);
                removeStaleTemporaries(folder);
            }
        }
    } catch (...) {
        unmake();
        throw;
    }
    // Creating files is what costs (a new inode each); a few workers overlap that waiting.
    std::vector<fs::path> temps(pending.size());
    std::vector<std::error_code> errors(pending.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto stage = [&] {
        for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < pending.size();) {
            const CodegenOutput& output = outputs[pending[i]];
            if ((errors[i] = writeTemporary(destination / output.relativePath, output.contents, temps[i]))) {
                temps[i].clear();
                failed = true;
            }
        }
    };
    const std::size_t workers = std::min<std::size_t>(4, (pending.size() + 63) / 64);
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < workers; ++t)
            threads.emplace_back(stage);
        stage();
        for (auto& t : threads)
            t.join();
    }
    auto discardFrom = [&](std::size_t first) {
        for (std::size_t k = first; k < temps.size(); ++k)
            if (!temps[k].empty())
                ::unlink(temps[k].c_str());
    };
    if (failed) {
        discardFrom(0);
        unmake();
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (errors[i])
                throw CodegenError::fileWriteFailed(outputs[pending[i]].relativePath, errors[i].message());
    }
    if (auto ec = syncFileSystem(destination)) {
        discardFrom(0);
        unmake();
        throw CodegenError::fileWriteFailed(outputs[pending.front()].relativePath, ec.message());
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const CodegenOutput& output = outputs[pending[i]];
        const fs::path path = destination / output.relativePath;
        if (::rename(temps[i].c_str(), path.c_str()) != 0) {
            const std::error_code ec(errno, std::generic_category());
            discardFrom(i);
            if (i == 0)
                unmake();
            throw CodegenError::fileWriteFailed(output.relativePath, ec.message());
        }
    }
}

CodegenEngine::DiffReport CodegenEngine::diff(const fs::path& destination, const std::vector<CodegenOutput>& outputs)
{
    DiffReport report;
    std::unordered_set<std::string> produced;
    for (const auto& output : outputs) {
        produced.insert(output.relativePath);
        if (!isSafeRelativePath(output.relativePath)) {
            report.added.push_back(output.relativePath);
            continue;
        }
        const fs::path path = destination / output.relativePath;
        std::error_code ec;
        const auto status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::not_found || (ec && status.type() == fs::file_type::none)) {
            report.added.push_back(output.relativePath);
            continue;
        }
        auto text = readUTF8File(path);
        (text && *text == output.contents ? report.unchanged : report.changed).push_back(output.relativePath);
    }

    std::string prefix = destination.string();
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix != "/")
        prefix += '/';
    std::error_code ec;
    fs::recursive_directory_iterator it(destination, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string full = it->path().string();
        if (full.size() <= prefix.size() || full.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rel = full.substr(prefix.size());
        if (produced.count(rel))
            continue;
        auto text = readUTF8File(it->path());
        if (text && containsMarker(*text))
            report.removed.push_back(std::move(rel));
    }

    for (auto* list : {&report.added, &report.changed, &report.removed, &report.unchanged})
        std::sort(list->begin(), list->end());
    return report;
}

} // namespace norv
