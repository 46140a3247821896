/*
 * Helpers for export tests: they run shell commands, decode image files through ImageMagick, look
 * for temporary files and change the process's privileges. Decoding asks identify for the frame
 * sizes, then fills bitmaps of those sizes from a raw pixel dump. Failures come back as empty
 * results, not exceptions.
 */
#include "export_test_tools.h"

#include <grp.h>

#include <array>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {
// GoogleTest finds this by argument-dependent lookup, so it must stay in Bitmap's namespace.
void PrintTo(const Bitmap& bitmap, std::ostream* os)
{
    *os << bitmap.width << "x" << bitmap.height;
    if (bitmap.isValid() && !bitmap.rgba.empty())
        *os << " first pixel " << int(bitmap.rgba[0]) << "," << int(bitmap.rgba[1]) << "," << int(bitmap.rgba[2])
            << "," << int(bitmap.rgba[3]);
}
} // namespace norv

namespace norv::test {

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 65536> buffer {};
    std::size_t n = 0;
    // Reads to the end before pclose, so the command cannot stall on a full pipe.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A command killed by a signal has no exit code and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const fs::path& path)
{
    std::string out = "'";
    for (char c : path.string()) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::vector<std::string> identifyFrames(const fs::path& file)
{
    const CommandResult r = runCommand("identify -format '%wx%h\\n' " + shellQuote(file));
    std::vector<std::string> frames;
    if (r.status != 0)
        return frames;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            frames.push_back(line);
    return frames;
}

std::vector<Bitmap> decodeFramesWithImageMagick(const fs::path& file)
{
    const std::vector<std::string> frames = identifyFrames(file);
    std::vector<Bitmap> out;
    for (const std::string& frame : frames) {
        int w = 0;
        int h = 0;
        if (std::sscanf(frame.c_str(), "%dx%d", &w, &h) != 2)
            return {};
        out.emplace_back(w, h);
    }
    if (out.empty())
        return {};
    // ImageMagick's raw stream: 8-bit R, G, B, A per pixel, straight alpha, every frame
    // one after the other.
    const fs::path raw = file.string() + ".rgba";
    const CommandResult r = runCommand("stream -map rgba -storage-type char " + shellQuote(file) + " " + shellQuote(raw));
    if (r.status != 0)
        return {};
    FILE* in = std::fopen(raw.c_str(), "rb");
    if (!in)
        return {};
    bool complete = true;
    for (Bitmap& frame : out)
        complete = complete && std::fread(frame.rgba.data(), 1, frame.rgba.size(), in) == frame.rgba.size();
    // A leftover byte means that the sizes and the dump disagree, so nothing is returned.
    complete = complete && std::fgetc(in) == EOF;
    std::fclose(in);
    fs::remove(raw);
    if (!complete)
        return {};
    return out;
}

std::optional<Bitmap> decodeWithImageMagick(const fs::path& file)
{
    std::vector<Bitmap> frames = decodeFramesWithImageMagick(file);
    // Files with several frames are refused, not cut to the first.
    if (frames.size() != 1)
        return std::nullopt;
    return std::move(frames[0]);
}

std::vector<fs::path> temporaryLeftovers(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(".norv-", 0) == 0)
            out.push_back(entry.path());
    return out;
}

// Root bypasses file permission checks, so tests that rely on a denied access mean nothing there.
bool permissionsApply() { return ::geteuid() != 0; }

bool dropToNobody()
{
    constexpr uid_t nobody = 65534;
    // The user id must go last, since without root the two group calls would fail. The change
    // cannot be undone in this process.
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
           ::geteuid() == nobody;
}

} // namespace norv::test
