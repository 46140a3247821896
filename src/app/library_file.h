#pragma once
// A shared library's file, checked before the dynamic loader maps it. The loader trusts the
// file's headers: a file cut short (an interrupted copy or update) has segments that end past
// its end, and touching their pages kills the process with SIGBUS. So the file is read whole
// into a sealed memory file of this process, its ELF structure is checked there, and the
// loader maps that copy: what was checked is what runs, whatever later happens to the file.
// Plain C++: the launcher uses it for the application library before anything of Qt loads.
#include <cstdint>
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
    };
    Kind kind;
    std::string detail; // what is wrong, in words, without the path
};

// One range of a file's bytes: [offset, offset + size).
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// What is wrong with `bytes` as a shared object this process's loader would map: nothing when
// its ELF header fits this machine and every header, segment and section it declares lies
// inside it, and its dynamic section is whole and points into its segments.
std::optional<std::string> elfDamage(std::string_view bytes);

// The file ranges the loader maps (its PT_LOAD segments), of bytes elfDamage() passed.
std::vector<FileRange> loadedRanges(std::string_view bytes);

// A library file's bytes, read once, held in a sealed memory file the loader can open. Keep
// it for as long as the library is loaded: the loader knows a library by the path it was
// opened by, and a closed copy's number would come back for another file.
class LibrarySnapshot {
public:
    // Reads `path` whole and checks it with elfDamage(); refuses it with the reason.
    static std::variant<LibrarySnapshot, LibraryFileError> take(const std::string& path);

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

private:
    LibrarySnapshot(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)) {}
    int fd_ = -1;
    std::string bytes_;
};

} // namespace norv
