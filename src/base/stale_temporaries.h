#pragma once
// Temporary files of our own naming that a killed run left behind (an atomic write or a
// code generation run stopped before its rename): recognised by their exact names and
// removed at the next run that writes into the same folder.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace norv {

// Whether a file name is one of ours: ".norv-" + 12 lower-case hex digits + ".tmp" (atomic
// writes, code generation staging) or ".presets.json.tmp-" + letters and digits (the
// preset store's writes of earlier versions).
bool isOwnTemporaryName(std::string_view name);

// A fresh temporary file name of ours: ".norv-" + 12 random lower-case hex digits + ".tmp".
// A forked child draws other names than its parent.
std::string newTemporaryName();

// The moment this process started, on the file system's clock.
std::filesystem::file_time_type processStartTime();

// Removes from the folder itself (not below it) every regular file with one of our
// temporary names that was last modified a minute or more before this process started, so
// a temporary of a write in progress is never touched — also one of another copy of the
// program, and also when the file system stamps times more coarsely than the clock. Follows no link; ignores every failure. Returns how
// many files were removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder);

} // namespace norv
