// The check before the loader maps a library, in place: the loader maps the very bytes that
// were checked, whatever happens to the file between the check and the map. Each case loads
// a copy of a small library of its own (a new file, so a new library for the loader).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "app/library_file.h"
#include "test_data.h"

namespace norv {
namespace {

namespace fs = std::filesystem;
using Guard = CheckedLibrary::Guard;
using Kind = LibraryFileError::Kind;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string processMaps()
{
    std::ifstream in("/proc/self/maps");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the coarse clock that stamps files has moved past the file's last change, so a
// change from now on gives it another time (the check's settle time is taken as zero).
void waitPastChangeTime(const std::string& path)
{
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    timespec now{};
    do {
        std::this_thread::yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < status.st_ctim.tv_sec ||
             (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec <= status.st_ctim.tv_nsec));
}

// A copy of the fixture library under a name of its own.
class LibraryCopy {
public:
    explicit LibraryCopy(const std::string& name) : path_((dir_.path() / ("lib" + name + ".so")).string())
    {
        writeFile(path_, fileBytes(NORV_CHECKED_LIBRARY_FIXTURE));
    }
    const std::string& path() const { return path_; }
    std::string name() const { return fs::path(path_).filename().string(); }
    // Whether anything of it (the file or a memory copy named after it) is mapped.
    bool mapped() const { return processMaps().find(name()) != std::string::npos; }
    bool mappedAsMemoryCopy() const { return processMaps().find("memfd:" + name()) != std::string::npos; }

private:
    test::TempDir dir_;
    std::string path_;
};

int fixtureValue(void* library)
{
    using Value = int (*)();
    const auto value = reinterpret_cast<Value>(dlsym(library, "norvFixtureValue"));
    return value ? value() : -1;
}

// Whether every loaded segment the loader mapped read-only holds the bytes of `expected`.
bool readOnlySegmentsHold(void* library, const std::string& expected)
{
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return false;
    ElfW(Ehdr) header;
    std::memcpy(&header, expected.data(), sizeof header);
    int compared = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, expected.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W))
            continue;
        const auto* mapped = reinterpret_cast<const char*>(map->l_addr + segment.p_vaddr);
        if (std::memcmp(mapped, expected.data() + segment.p_offset, segment.p_filesz) != 0)
            return false;
        ++compared;
    }
    return compared > 0;
}

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnvironment() { ::unsetenv(name_); }

private:
    const char* name_;
};

int& fixtureWriteResult(void* library)
{
    static int none = -2;
    auto* result = static_cast<int*>(dlsym(library, "norvFixtureWriteResult"));
    return result ? *result : none;
}

TEST(CheckedLibraryFile, TheFileItselfIsMappedWithTheBytesThatWereChecked)
{
    LibraryCopy copy("checked-in-place");
    const std::string checkedBytes = fileBytes(copy.path());
    auto opened = CheckedLibrary::open(copy.path());
    ASSERT_TRUE(std::holds_alternative<CheckedLibrary>(opened)) << std::get<LibraryFileError>(opened).detail;
    CheckedLibrary& checked = std::get<CheckedLibrary>(opened);
    // The file is this process's own: the kernel grants the lease.
    EXPECT_EQ(checked.guard(), Guard::lease);
    EXPECT_FALSE(copy.mapped()) << "mapped by its check";
    auto loaded = checked.load(RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(std::holds_alternative<void*>(loaded)) << std::get<LibraryFileError>(loaded).detail;
    void* library = std::get<void*>(loaded);
    EXPECT_EQ(fixtureValue(library), 4242);
    EXPECT_TRUE(copy.mapped());
    EXPECT_FALSE(copy.mappedAsMemoryCopy()) << "the file was copied";
    EXPECT_TRUE(readOnlySegmentsHold(library, checkedBytes));
}

TEST(CheckedLibraryFile, UnderTheLeaseAWriterWaitsUntilTheLoaderHasMappedTheFile)
{
    LibraryCopy copy("leased");
    const std::string checkedBytes = fileBytes(copy.path());
    auto opened = CheckedLibrary::open(copy.path());
    ASSERT_TRUE(std::holds_alternative<CheckedLibrary>(opened));
    CheckedLibrary& checked = std::get<CheckedLibrary>(opened);
    ASSERT_EQ(checked.guard(), Guard::lease);
    // Between the check and the map, and while the loader maps it (the library's own
    // initialiser tries): no one opens it for writing.
    const int early = ::open(copy.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const int earlyError = errno;
    EXPECT_LT(early, 0);
    EXPECT_EQ(earlyError, EWOULDBLOCK);
    if (early >= 0)
        ::close(early);
    void* library = nullptr;
    {
        ScopedEnvironment writeOnLoad("NORV_FIXTURE_WRITE_ON_LOAD", copy.path());
        auto loaded = checked.load(RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(std::holds_alternative<void*>(loaded)) << std::get<LibraryFileError>(loaded).detail;
        library = std::get<void*>(loaded);
    }
    EXPECT_EQ(fixtureWriteResult(library), EWOULDBLOCK);
    EXPECT_TRUE(readOnlySegmentsHold(library, checkedBytes));
    // Mapped: the lease is given back.
    const int later = ::open(copy.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(later, 0) << std::strerror(errno);
    if (later >= 0)
        ::close(later);
}

TEST(CheckedLibraryFile, WithoutALeaseAChangeAfterTheCheckIsNeverMappedUnchecked)
{
    struct Case {
        const char* change;
        std::function<void(const std::string& path, const std::string& bytes)> afterCheck;
        bool writeWhileMapped = false;
        std::optional<Kind> refused; // nothing: it loads, and maps the bytes checked
        const char* says = "";
    };
    const Case cases[] = {
        {"cut to half", [](const std::string& path, const std::string& bytes) { ASSERT_EQ(::truncate(path.c_str(), off_t(bytes.size() / 2)), 0); },
         false, Kind::damaged, "it ends at "},
        {"a byte of its code changed in place",
         [](const std::string& path, const std::string& bytes) {
             ElfW(Ehdr) header;
             std::memcpy(&header, bytes.data(), sizeof header);
             for (int i = 0; i < header.e_phnum; ++i) {
                 ElfW(Phdr) segment;
                 std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
                 if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
                     std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
                     file.seekp(std::streamoff(segment.p_offset + segment.p_filesz / 2));
                     file.put(char(bytes[segment.p_offset + segment.p_filesz / 2] ^ 0x5a));
                     return;
                 }
             }
             FAIL() << "no code segment";
         },
         false, Kind::damaged, "its loaded bytes differ"},
        {"written while the loader maps it", {}, true, Kind::changed, "it changed while it was being loaded"},
        {"replaced by another file",
         [](const std::string& path, const std::string&) {
             writeFile(path + ".new", "not a library");
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         false, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        LibraryCopy copy("identity-" + std::to_string(++n));
        const std::string checkedBytes = fileBytes(copy.path());
        waitPastChangeTime(copy.path());
        CheckedLibrary::Options options;
        options.mayLease = false;
        options.settleTime = std::chrono::milliseconds(0);
        // Stands for a digest: the bytes the loader maps are the fixture's.
        options.verify = [&checkedBytes](const LibraryBytes& bytes) -> std::optional<std::string> {
            for (const FileRange& range : loadedRanges(bytes)) {
                std::string read(range.size, '\0');
                if (!bytes.read(range.offset, read.data(), read.size()) ||
                    read.compare(0, read.size(), checkedBytes, range.offset, range.size) != 0)
                    return "its loaded bytes differ";
            }
            return std::nullopt;
        };
        auto opened = CheckedLibrary::open(copy.path(), options);
        ASSERT_TRUE(std::holds_alternative<CheckedLibrary>(opened)) << std::get<LibraryFileError>(opened).detail;
        CheckedLibrary& checked = std::get<CheckedLibrary>(opened);
        ASSERT_EQ(checked.guard(), Guard::identity);
        if (c.afterCheck)
            c.afterCheck(copy.path(), checkedBytes);
        std::optional<ScopedEnvironment> writeOnLoad;
        if (c.writeWhileMapped)
            writeOnLoad.emplace("NORV_FIXTURE_WRITE_ON_LOAD", copy.path());
        auto loaded = checked.load(RTLD_NOW | RTLD_LOCAL);
        writeOnLoad.reset();
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<LibraryFileError>(loaded));
            const LibraryFileError& error = std::get<LibraryFileError>(loaded);
            EXPECT_EQ(error.kind, *c.refused);
            EXPECT_NE(error.detail.find(c.says), std::string::npos) << error.detail;
            // A change found before the map leaves nothing of it mapped.
            if (!c.writeWhileMapped)
                EXPECT_FALSE(copy.mapped());
        } else {
            ASSERT_TRUE(std::holds_alternative<void*>(loaded)) << std::get<LibraryFileError>(loaded).detail;
            EXPECT_EQ(fixtureValue(std::get<void*>(loaded)), 4242);
            EXPECT_TRUE(readOnlySegmentsHold(std::get<void*>(loaded), checkedBytes));
        }
    }
}

TEST(CheckedLibraryFile, AFileThatMayBeChangingIsMappedFromASealedCopy)
{
    struct Case {
        const char* why;
        bool heldOpenForWriting;
        bool mayLease;
    };
    const Case cases[] = {
        {"open for writing elsewhere", true, true},
        {"changed just now, and no lease", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LibraryCopy copy("copied-" + std::to_string(++n));
        const int writer = c.heldOpenForWriting ? ::open(copy.path().c_str(), O_RDWR | O_CLOEXEC) : -1;
        CheckedLibrary::Options options;
        options.mayLease = c.mayLease;
        auto opened = CheckedLibrary::open(copy.path(), options);
        ASSERT_TRUE(std::holds_alternative<CheckedLibrary>(opened));
        CheckedLibrary& checked = std::get<CheckedLibrary>(opened);
        EXPECT_EQ(checked.guard(), Guard::copy);
        auto loaded = checked.load(RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(std::holds_alternative<void*>(loaded)) << std::get<LibraryFileError>(loaded).detail;
        EXPECT_TRUE(copy.mappedAsMemoryCopy());
        // Whatever the file becomes, the library runs the bytes checked.
        writeFile(copy.path(), std::string(64, '\0'));
        EXPECT_EQ(fixtureValue(std::get<void*>(loaded)), 4242);
        if (writer >= 0)
            ::close(writer);
    }
}

} // namespace
} // namespace norv
