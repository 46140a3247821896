#pragma once
// Independent checkers for export outputs: runs the system's image and archive tools
// (ImageMagick, pngcheck, avifdec, unzip, python3) on written files.
#include "export/bitmap.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace norv {
// gtest printer: size and the first pixel instead of raw object bytes.
void PrintTo(const Bitmap& bitmap, std::ostream* os);
} // namespace norv

namespace norv::test {

struct CommandResult {
    int status = -1;    // exit status, -1 when the command could not run
    std::string output; // stdout and stderr together
};

// Runs a shell command line and collects its output.
CommandResult runCommand(const std::string& command);
// The path in single quotes for a shell command line.
std::string shellQuote(const std::filesystem::path& path);

// Decodes a one-image file with ImageMagick into straight RGBA; nothing when it fails.
std::optional<Bitmap> decodeWithImageMagick(const std::filesystem::path& file);
// Every frame of an image file (an icon's sizes), in file order; empty when it fails.
std::vector<Bitmap> decodeFramesWithImageMagick(const std::filesystem::path& file);
// "WxH" of every frame that ImageMagick's identify sees in a file, in order.
std::vector<std::string> identifyFrames(const std::filesystem::path& file);

// Files in a folder (not recursive) whose names start with ".norv-": leftovers of writers.
std::vector<std::filesystem::path> temporaryLeftovers(const std::filesystem::path& folder);

// Whether the process can be refused by file permissions (not root).
bool permissionsApply();

// Gives up root for the unprivileged "nobody" user (uid/gid 65534) so that file
// permissions apply; for use inside a forked child only. Returns false when it cannot.
bool dropToNobody();

// Runs body where file permissions apply: directly when not root, else in a forked child
// that has dropped to "nobody" (the child's failures fail the test). The folder must be
// writable by that user; body creates its own files there.
#define NORV_WITH_FILE_PERMISSIONS(body)                                                          \
    do {                                                                                          \
        if (::norv::test::permissionsApply()) {                                                  \
            body();                                                                               \
        } else {                                                                                  \
            EXPECT_EXIT(                                                                          \
                {                                                                                 \
                    if (!::norv::test::dropToNobody())                                           \
                        std::_Exit(2);                                                            \
                    body();                                                                       \
                    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                            \
                },                                                                                \
                ::testing::ExitedWithCode(0), "");                                                \
        }                                                                                         \
    } while (false)

} // namespace norv::test
