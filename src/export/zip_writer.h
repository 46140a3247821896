#pragma once
// Packs one folder into a plain ZIP archive: regular files only, names relative to the
// folder's parent with "/" between levels, raw DEFLATE where it makes an entry smaller,
// no timestamps, no ZIP64. The archive is streamed into a temporary file beside the
// target and renamed over it only when complete.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "base/error_text.h"

namespace norv {

// The writer's failures; `path` is the folder, file or archive concerned.
struct ZipError : std::exception, DescribedError {
    enum class Kind {
        cannotEnumerate, // a folder of the tree cannot be listed
        fileTooLarge,    // a file is over 1 GiB
        tooManyEntries,  // more than 65535 files
        nameTooLong,     // an entry name over 65535 bytes
        unsafeName,      // a name that is not UTF-8 or holds a backslash
        archiveTooLarge, // offsets would pass the format's 32 bits
        readFailed,      // a file cannot be read
        writeFailed,     // the archive cannot be written
    };
    Kind kind;
    std::filesystem::path path;
    std::error_code cause;
    std::string message;

    ZipError(Kind kind, std::filesystem::path path, std::error_code cause = {});
    // One line, ending with the path (and the system's reason for read and write failures).
    const std::string& description() const { return message; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return message.c_str(); }
};

struct ZipWriter {
    ZipWriter() = delete;

    static constexpr std::uint64_t kMaxFileSize = 1073741824; // 1 GiB, accepted exactly
    static constexpr std::size_t kMaxEntries = 0xffff;
    static constexpr std::size_t kMaxNameBytes = 0xffff;
    // Offsets and sizes stay below 0xFFFFFFFF, which readers take as a ZIP64 marker.
    static constexpr std::uint64_t kMaxOffset = 0xfffffffe;

    // What is kept of each written entry for the central directory.
    struct CentralDirectoryEntry {
        std::uint16_t method = 0; // 0 stored, 8 deflated
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
        std::string pathBytes; // UTF-8 entry name
        std::uint32_t localHeaderOffset = 0;
    };

    // Packs `directory` (its name heads every entry name) into the archive `to`, replacing
    // an existing file there only on success. Skips names starting with "." and everything
    // that is not a regular file, symbolic links included (never followed). Throws ZipError.
    static void zip(const std::filesystem::path& directory, const std::filesystem::path& to);
};

namespace detail {
// zip() with a lower offset limit, so that tests reach the archive size limit without
// gigabytes of data.
void zipWithOffsetLimit(const std::filesystem::path& directory, const std::filesystem::path& to,
                        std::uint64_t maxOffset);
} // namespace detail

} // namespace norv
