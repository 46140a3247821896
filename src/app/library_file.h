#pragma once
// A shared library's file, checked before the dynamic loader maps it. The loader trusts the
// file's headers: a file cut short (an interrupted copy or update) has segments that end past
// its end, and touching their pages kills the process with SIGBUS. So the file's ELF
// structure (and, for a caller that asks, a digest of what the loader maps) is checked
// before anything of it is mapped, and the loader maps exactly the bytes checked.
//
// The file is opened once, checked in place through that descriptor (read, never mapped),
// and the loader opens the same file through it ("/proc/self/fd/N"): no copy of the library
// on each launch. What keeps the bytes as checked until they are mapped: a read lease, where
// the kernel grants one (the file's owner or root, and nobody has it open for writing),
// under which a writer's open waits until the library is mapped; else the file's identity
// (inode, size, change and modification times), compared before the map (a file changed
// since its check is read again whole into a copy and checked there) and after it (a file
// changed while the loader mapped it is refused). A file that is open for writing, or
// changed too recently for its coarse time stamps to tell a later change, is read whole
// into a sealed memory file and the loader maps that copy. Once mapped, the file is like
// any other library of the process. Plain C++: the launcher uses it for the application
// library before anything of Qt loads.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norv {

// Why a library file was refused.
struct LibraryFileError {
    enum class Kind : std::uint8_t {
        missing,    // no file at that path
        unreadable, // it cannot be read (permissions, an I/O error, no memory file)
        notLibrary, // it is no ELF file at all
        damaged,    // an ELF file, but not a whole shared library of this machine
        changed,    // it changed while it was being checked and loaded: start again
        unloadable, // the loader refused it (a library it needs is missing, …): its words
    };
    Kind kind;
    std::string detail; // what is wrong, in words, without the path
};

// One range of a file's bytes: [offset, offset + size).
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A library's bytes, read where they are: in memory, or in a file through its descriptor
// (never mapped: a file cut short while it is read gives a short read, not SIGBUS).
class LibraryBytes {
public:
    explicit LibraryBytes(std::string_view memory) : memory_(memory), size_(memory.size()) {}
    // The first `size` bytes of the open file `fd` (not owned).
    LibraryBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t size() const { return size_; }
    // Copies [offset, offset + n) into `out`; false when that is not all there.
    bool read(std::uint64_t offset, void* out, std::size_t n) const;
    // Hands [range.offset, range.offset + range.size) to `take` in pieces (of the memory
    // itself, or of one reused buffer); false when it is not all there.
    bool forEachPiece(FileRange range, const std::function<void(std::string_view)>& take) const;

private:
    std::string_view memory_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// What is wrong with `bytes` as a shared object this process's loader would map: nothing when
// its ELF header fits this machine and every header, segment and section it declares lies
// inside it, and its dynamic section is whole and points into its segments.
std::optional<std::string> elfDamage(const LibraryBytes& bytes);
std::optional<std::string> elfDamage(std::string_view bytes);

// The file ranges the loader maps (its PT_LOAD segments), of bytes elfDamage() passed.
std::vector<FileRange> loadedRanges(const LibraryBytes& bytes);
std::vector<FileRange> loadedRanges(std::string_view bytes);

// A library file's bytes, read once, held in a sealed memory file the loader can open. Keep
// it for as long as the library is loaded: the loader knows a library by the path it was
// opened by, and a closed copy's number would come back for another file.
class LibrarySnapshot {
public:
    // Reads `path` whole and checks it with elfDamage(); refuses it with the reason.
    static std::variant<LibrarySnapshot, LibraryFileError> take(const std::string& path);
    // The same from a file already open (read from its start; `fd` stays the caller's).
    static std::variant<LibrarySnapshot, LibraryFileError> take(int fd, const std::string& path);

    LibrarySnapshot(LibrarySnapshot&& other) noexcept;
    LibrarySnapshot& operator=(LibrarySnapshot&& other) noexcept;
    LibrarySnapshot(const LibrarySnapshot&) = delete;
    LibrarySnapshot& operator=(const LibrarySnapshot&) = delete;
    // Closes the memory file; a library the loader opened from it stays mapped.
    ~LibrarySnapshot();

    // The bytes as read (and as the memory file holds them), until forgetBytes().
    std::string_view bytes() const { return bytes_; }
    // Frees the bytes read once they are checked (the memory file keeps its copy).
    void forgetBytes() { std::string().swap(bytes_); }
    // The path the loader opens the copy by ("/proc/self/fd/N").
    std::string loaderPath() const;
    // Hands the memory file over (the loader keeps using its number); -1 after.
    int release();

private:
    LibrarySnapshot(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)) {}
    int fd_ = -1;
    std::string bytes_;
};

// A library checked and ready for the loader: the file itself, or its sealed copy when
// nothing proves that the file stays as checked until it is mapped.
class CheckedLibrary {
public:
    // A further check of bytes elfDamage() passed (a digest of what the loader maps): the
    // reason to refuse them, or nothing.
    using Verify = std::function<std::optional<std::string>(const LibraryBytes& bytes)>;
    struct Options {
        Verify verify;
        // A file whose status changed less than this long ago may be in the middle of a
        // write, and the clock ticks that stamp its times are coarse: it gets a copy.
        std::chrono::milliseconds settleTime{2000};
        // Tests turn this off to try what guards the file where the kernel grants no lease.
        bool mayLease = true;
    };
    enum class Guard : std::uint8_t {
        lease,    // the file, under a read lease: writers wait until it is mapped
        identity, // the file, its identity compared before the check and after the map
        copy,     // a sealed copy of the file
    };

    // Opens `path`, checks it (and verifies it) and chooses how the loader will map it;
    // refuses it with the reason.
    static std::variant<CheckedLibrary, LibraryFileError> open(const std::string& path, const Options& options);
    static std::variant<CheckedLibrary, LibraryFileError> open(const std::string& path) { return open(path, Options{}); }

    CheckedLibrary(CheckedLibrary&& other) noexcept;
    CheckedLibrary& operator=(CheckedLibrary&& other) noexcept;
    CheckedLibrary(const CheckedLibrary&) = delete;
    CheckedLibrary& operator=(const CheckedLibrary&) = delete;
    // Gives back a lease still held and closes what the loader did not take.
    ~CheckedLibrary();

    Guard guard() const { return guard_; }
    // The path the loader opens it by ("/proc/self/fd/N", of the file or of its copy).
    std::string loaderPath() const;

    // Maps it with dlopen(`flags`) and returns the handle, or why not: the loader's error,
    // or a file that changed while the loader mapped it (a library opened then is never to
    // be used). A file that changed after its check and before the map is read again whole
    // into a sealed copy, checked there, and the copy mapped. The descriptor the loader
    // opened stays open for the life of the process (the loader knows the library by its
    // number). Once.
    std::variant<void*, LibraryFileError> load(int flags);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    CheckedLibrary(int fd, Guard guard, Identity identity, std::string path, Verify verify)
        : fd_(fd), guard_(guard), identity_(identity), path_(std::move(path)), verify_(std::move(verify))
    {
    }
    static std::optional<Identity> identityOf(int fd);
    void giveBackLease();

    int fd_ = -1;
    Guard guard_ = Guard::copy;
    Identity identity_;
    std::string path_;
    Verify verify_;
};

} // namespace norv
