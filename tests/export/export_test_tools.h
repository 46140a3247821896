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

} // namespace norv::test
