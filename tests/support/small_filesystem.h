#pragma once
// A real, small file system for tests of a full disk: a tmpfs of a given size mounted over
// a folder in a mount namespace of the calling thread's own (threads it starts later share
// it; nothing is seen outside the process). Needs the privilege to mount (root in CI);
// without it, whyNot() says why and the test skips.
#include <sys/mount.h>
#include <sched.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace norv::test {

class SmallFilesystem {
public:
    SmallFilesystem(const std::filesystem::path& at, std::size_t bytes) : at_(at)
    {
        std::filesystem::create_directories(at);
        if (::unshare(CLONE_NEWNS) != 0) {
            whyNot_ = std::string("no mount namespace of its own (") + std::strerror(errno) + ")";
            return;
        }
        // Mounts made here must not reach the namespace this one was copied from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            whyNot_ = std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            whyNot_ = std::string("cannot mount a tmpfs (") + std::strerror(errno) + ")";
            return;
        }
        mounted_ = true;
    }
    ~SmallFilesystem()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }

    // Fills the file system but for `pages` pages of 4 KiB: a filler file grown until the
    // disk is full, then cut back. True when it could.
    bool fillLeaving(int pages) const
    {
        const std::filesystem::path filler = at_ / ".filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string page(4096, 'x');
            while (out.write(page.data(), static_cast<std::streamsize>(page.size())) && out.flush()) {
            }
        }
        std::error_code error;
        const auto size = std::filesystem::file_size(filler, error);
        const auto freed = static_cast<std::uintmax_t>(pages) * 4096;
        if (error || size < freed)
            return false;
        // Whole pages: a partly filled last page counts as a page.
        std::filesystem::resize_file(filler, (size - freed + 4095) / 4096 * 4096, error);
        return !error;
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace norv::test
