#include "export_test_tools.h"

#include <array>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv::test {

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 65536> buffer {};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const fs::path& path)
{
    std::string out = "'";
    for (char c : path.string()) {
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

std::optional<Bitmap> decodeWithImageMagick(const fs::path& file)
{
    const std::vector<std::string> frames = identifyFrames(file);
    if (frames.size() != 1)
        return std::nullopt;
    int w = 0;
    int h = 0;
    if (std::sscanf(frames[0].c_str(), "%dx%d", &w, &h) != 2)
        return std::nullopt;
    // ImageMagick's raw stream: 8-bit R, G, B, A per pixel, straight alpha.
    const fs::path raw = file.string() + ".rgba";
    const CommandResult r = runCommand("stream -map rgba -storage-type char " + shellQuote(file) + " " + shellQuote(raw));
    if (r.status != 0)
        return std::nullopt;
    FILE* in = std::fopen(raw.c_str(), "rb");
    if (!in)
        return std::nullopt;
    Bitmap out(w, h);
    const std::size_t got = std::fread(out.rgba.data(), 1, out.rgba.size(), in);
    std::fclose(in);
    fs::remove(raw);
    if (got != out.rgba.size())
        return std::nullopt;
    return out;
}

std::vector<fs::path> temporaryLeftovers(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(".norv-", 0) == 0)
            out.push_back(entry.path());
    return out;
}

bool permissionsApply() { return ::geteuid() != 0; }

} // namespace norv::test
