/*
 * Checks the ELF structure of a shared library and loads it through a descriptor whose contents
 * were checked. CheckedLibrary::open picks a guard for the opened file (a read lease, its
 * identity, or a sealed memory copy made by LibrarySnapshot), then runs elfDamage and the caller's
 * verifier. load() compares the identity again, turns to a fresh copy when it differs, and gives
 * dlopen the descriptor's /proc/self/fd path, so the library's own path is not looked up a second
 * time. An object owns its descriptor until release() or load() gives it up, so load() works once.
 */
#include "app/library_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

namespace norv {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);

// Norv's libraries are a few megabytes; a file many times larger is not read into memory.
constexpr std::uint64_t kLargestLibrary = std::uint64_t(256) << 20;

// Pieces a file is read in for a digest: large enough for few system calls, small enough to
// stay in the processor's cache.
constexpr std::size_t kPiece = std::size_t(256) << 10;

// [offset, offset + count * each) lies inside `size` bytes, without overflow.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t each, std::uint64_t size)
{
    // Keeps size - offset below from wrapping. An offset equal to the size passes, which lets an
    // empty range sit at the very end.
    if (offset > size)
        return false;
    // Dividing avoids the product: with offset 90, count 3, each 4 and size 100, 10 / 4 leaves
    // room for 2 entries, so 3 do not fit.
    if (each != 0 && count > (size - offset) / each)
        return false;
    return true;
}

// Reads the `i`th of an array of T at `offset`, a run of them at a time (one read per run,
// whether the bytes are in memory or in a file).
template <typename T>
class ArrayReader {
public:
    // Only a reference to `bytes` is kept, so they must outlive the reader. Callers pass the whole
    // array through fits() first, which is why offset_ + i * sizeof(T) cannot wrap.
    ArrayReader(const LibraryBytes& bytes, std::uint64_t offset, std::uint64_t count)
        : bytes_(bytes), offset_(offset), count_(count)
    {
    }
    // False when the bytes are not there (a file that shrank since its size was read).
    bool at(std::uint64_t i, T& out)
    {
        // `i` must be below the count, or count_ - i wraps. With 300 entries, index 0 reads
        // entries 0 to 127, index 128 the next 128, and index 256 the last 44.
        if (i < first_ || i >= first_ + held_) {
            first_ = i;
            held_ = std::min<std::uint64_t>(kRun, count_ - i);
            if (!bytes_.read(offset_ + i * sizeof(T), run_, std::size_t(held_) * sizeof(T))) {
                // An empty run makes the next call read again instead of serving what a failed
                // read left behind.
                held_ = 0;
                return false;
            }
        }
        std::memcpy(&out, &run_[i - first_], sizeof(T));
        return true;
    }

private:
    static constexpr std::uint64_t kRun = 128;
    const LibraryBytes& bytes_;
    std::uint64_t offset_, count_;
    std::uint64_t first_ = 0, held_ = 0;
    T run_[kRun];
};

std::string bytesText(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The machine the running program was built for, from its own header; 0 when unreadable.
Elf64_Half ownMachine()
{
    // Read once per process, on the first call. A result of 0 makes elfDamage skip the machine
    // comparison rather than refuse every library.
    static const Elf64_Half machine = [] {
        Ehdr header{};
        const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Elf64_Half(0);
        const bool read = ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header);
        ::close(fd);
        return read ? Elf64_Half(header.e_machine) : Elf64_Half(0);
    }();
    return machine;
}

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// The loaded segment that holds [address, address + size) in its file part (`fileBacked`) or
// anywhere in its memory image.
const Phdr* segmentHolding(const std::vector<Phdr>& loads, std::uint64_t address, std::uint64_t size, bool fileBacked)
{
    for (const Phdr& load : loads) {
        const std::uint64_t extent = fileBacked ? load.p_filesz : load.p_memsz;
        // Subtracting p_vaddr avoids address + size, which could wrap. For a segment at 0x1000
        // with 0x200 bytes in the file and 0x300 in memory, 16 bytes at 0x1250 lie in the memory
        // image but not in the file part; the loader fills that remainder with zeros.
        if (address >= load.p_vaddr && address - load.p_vaddr <= extent && size <= extent - (address - load.p_vaddr))
            return &load;
    }
    return nullptr;
}

const char* const kShrank = "it became shorter while it was read";

// Walks the dynamic entries up to DT_NULL, collecting the address and size of each table, and
// compares them with the segments afterwards, since the two entries of a table may come in either
// order. `dynamic` must already be known to lie inside the file.
std::optional<std::string> dynamicDamage(const LibraryBytes& bytes, const Phdr& dynamic, const std::vector<Phdr>& loads)
{
    const std::uint64_t count = dynamic.p_filesz / sizeof(Dyn);
    struct Table {
        // -1 marks an entry that was not seen, which differs from a table of size 0.
        std::int64_t address = -1, size = -1;
    };
    Table strings, rela, rel, plt, init, fini;
    bool ended = false;
    ArrayReader<Dyn> entries(bytes, dynamic.p_offset, count);
    for (std::uint64_t i = 0; i < count && !ended; ++i) {
        Dyn entry;
        if (!entries.at(i, entry))
            return std::string(kShrank);
        const auto value = std::int64_t(entry.d_un.d_val);
        switch (entry.d_tag) {
        case DT_NULL:
            ended = true;
            break;
        case DT_STRTAB: strings.address = value; break;
        case DT_STRSZ: strings.size = value; break;
        case DT_RELA: rela.address = value; break;
        case DT_RELASZ: rela.size = value; break;
        case DT_REL: rel.address = value; break;
        case DT_RELSZ: rel.size = value; break;
        case DT_JMPREL: plt.address = value; break;
        case DT_PLTRELSZ: plt.size = value; break;
        case DT_INIT_ARRAY: init.address = value; break;
        case DT_INIT_ARRAYSZ: init.size = value; break;
        case DT_FINI_ARRAY: fini.address = value; break;
        case DT_FINI_ARRAYSZ: fini.size = value; break;
        case DT_SYMTAB:
        case DT_HASH:
        case DT_GNU_HASH:
        case DT_INIT:
        case DT_FINI:
        case DT_VERSYM:
        case DT_VERNEED:
        case DT_VERDEF:
            // These entries carry no size of their own, so only the first byte is looked up, and
            // anywhere in the memory image.
            if (!segmentHolding(loads, std::uint64_t(value), 1, false))
                return "its dynamic section points outside its segments";
            break;
        default:
            break;
        }
    }
    // The loader walks the entries until DT_NULL and would run past the section without one.
    if (!ended)
        return "its dynamic section has no end";
    if (strings.address < 0 || strings.size < 0)
        return "its dynamic section has no string table";
    for (const Table& table : {strings, rela, rel, plt, init, fini}) {
        // A table that is absent, or has size 0 and no address, is fine. One with only half of its
        // pair is damage: a DT_RELASZ of 48 without DT_RELA is refused below, and so is DT_RELA
        // without its size.
        if (table.address < 0 && table.size <= 0)
            continue;
        if (table.address < 0 || table.size < 0 ||
            !segmentHolding(loads, std::uint64_t(table.address), std::uint64_t(table.size), true))
            return "a table its dynamic section names lies outside its file";
    }
    return std::nullopt;
}

bool startsAsELF(const LibraryBytes& bytes)
{
    char magic[SELFMAG];
    // Fewer than four bytes count as ELF, so an empty file is reported as cut short ("it ends at 0
    // bytes, inside its own header") and not as some other kind of file.
    return bytes.size() < SELFMAG || (bytes.read(0, magic, SELFMAG) && std::memcmp(magic, ELFMAG, SELFMAG) == 0);
}

} // namespace

// Copies exactly `n` bytes or returns false; after a failure `out` may be partly filled. The range
// is held against the size given at construction, not against the file's present size.
bool LibraryBytes::read(std::uint64_t offset, void* out, std::size_t n) const
{
    if (!fits(offset, 1, n, size_))
        return false;
    if (fd_ < 0) {
        std::memcpy(out, memory_.data() + offset, n);
        return true;
    }
    auto* to = static_cast<char*>(out);
    while (n > 0) {
        // pread leaves the descriptor's position alone, so repeated passes over one descriptor do
        // not disturb each other. A short read goes on where it stopped; 0 before `n` bytes means
        // the file has shrunk.
        const ssize_t got = ::pread(fd_, to, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += std::uint64_t(got);
        n -= std::size_t(got);
    }
    return true;
}

// Hands the range to `take` in order. On false, `take` may already have seen the earlier pieces,
// so a digest built from them must be thrown away.
bool LibraryBytes::forEachPiece(FileRange range, const std::function<void(std::string_view)>& take) const
{
    if (!fits(range.offset, 1, range.size, size_))
        return false;
    if (fd_ < 0) {
        // Bytes in memory come as one piece, even when the range is empty; an empty range of a
        // file calls `take` not at all.
        take(memory_.substr(std::size_t(range.offset), std::size_t(range.size)));
        return true;
    }
    std::vector<char> buffer(std::size_t(std::min<std::uint64_t>(range.size, kPiece)));
    for (std::uint64_t done = 0; done < range.size;) {
        // A range of 600 KiB arrives as 256, 256 and 88 KiB. The buffer is reused, so a view
        // passed to `take` holds only during that call.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(range.size - done, kPiece));
        if (!read(range.offset + done, buffer.data(), n))
            return false;
        take(std::string_view(buffer.data(), n));
        done += n;
    }
    return true;
}

// Returns the first damage found as a phrase for the user, or nothing. The checks go from the
// header outwards, and each table is shown to lie inside the file before its entries are read. The
// size is taken once; a file that shrinks later shows up as a failed read, reported as kShrank.
std::optional<std::string> elfDamage(const LibraryBytes& bytes)
{
    const std::uint64_t size = bytes.size();
    if (!startsAsELF(bytes))
        return std::string("it is not a shared library (no ELF header)");
    if (size < sizeof(Ehdr))
        return "it ends at " + bytesText(size) + ", inside its own header";
    Ehdr header;
    if (!bytes.read(0, &header, sizeof header))
        return std::string(kShrank);
    // Must pass before the other fields mean anything: Ehdr here has the word size and byte order
    // of the running program.
    if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnData ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
        return std::string("its header is damaged or of another kind of machine");
    if (header.e_type != ET_DYN)
        return std::string("it is not a shared library (ELF type ") + std::to_string(header.e_type) + ")";
    if (const Elf64_Half machine = ownMachine(); machine != 0 && header.e_machine != machine)
        return "it is built for another kind of machine (ELF machine " + std::to_string(header.e_machine) + ")";
    // ArrayReader steps by sizeof(Phdr), so a file with another entry size would be read out of
    // step.
    if (header.e_ehsize != sizeof(Ehdr) || header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0)
        return std::string("its header is damaged");
    if (!fits(header.e_phoff, header.e_phnum, sizeof(Phdr), size))
        return "it ends at " + bytesText(size) + ", before the end of its program headers";

    // Section headers: the loader does not read them, but they sit at the very end of a
    // whole file, so a file cut anywhere loses them.
    if (header.e_shoff != 0) {
        // Only the first section header is checked here, because the true count may have to be
        // read from it.
        if (header.e_shentsize != sizeof(Shdr) || !fits(header.e_shoff, 1, sizeof(Shdr), size))
            return "it ends at " + bytesText(size) + ", before its section headers";
        std::uint64_t sections = header.e_shnum;
        if (sections == 0) { // more than SHN_LORESERVE: the count is in the first header
            Shdr first;
            if (!bytes.read(header.e_shoff, &first, sizeof first))
                return std::string(kShrank);
            sections = first.sh_size;
        }
        if (!fits(header.e_shoff, sections, sizeof(Shdr), size))
            return "it ends at " + bytesText(size) + ", before the end of its section headers";
        ArrayReader<Shdr> headers(bytes, header.e_shoff, sections);
        for (std::uint64_t i = 0; i < sections; ++i) {
            Shdr section;
            if (!headers.at(i, section))
                return std::string(kShrank);
            // SHT_NOBITS sections (.bss) have a size but take no bytes in the file, so their range
            // may run past its end in a whole library.
            if (section.sh_type != SHT_NULL && section.sh_type != SHT_NOBITS && !fits(section.sh_offset, 1, section.sh_size, size))
                return "it ends at " + bytesText(size) + ", before the end of its section " + std::to_string(i);
        }
    }

    std::vector<Phdr> loads;
    std::optional<Phdr> dynamic;
    ArrayReader<Phdr> programHeaders(bytes, header.e_phoff, header.e_phnum);
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        if (!programHeaders.at(i, segment))
            return std::string(kShrank);
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (!fits(segment.p_offset, 1, segment.p_filesz, size))
            return "it ends at " + bytesText(size) + ", before the end of its segment " + std::to_string(i);
        // The file part is copied into the memory image, so it cannot be the larger of the two.
        if (segment.p_filesz > segment.p_memsz)
            return "its segment " + std::to_string(i) + " is damaged";
        if (segment.p_type == PT_DYNAMIC) {
            dynamic = segment;
            continue;
        }
        const std::uint64_t align = segment.p_align;
        // Mapping works in pages, so address and offset must agree modulo the alignment: 0x2f00
        // and 0x1f00 differ by 0x1000 and pass for an alignment of 0x1000. The mask test refuses
        // alignments that are no power of two: 0x1800 & 0x17ff leaves 0x1000. A difference that
        // wraps below zero still gives the right remainder for a power of two.
        if (align > 1 && ((align & (align - 1)) != 0 || (segment.p_vaddr - segment.p_offset) % align != 0))
            return "its segment " + std::to_string(i) + " is damaged";
        // Keeps p_vaddr + p_memsz, the end of the segment, from wrapping around.
        if (segment.p_memsz > std::numeric_limits<std::uint64_t>::max() - segment.p_vaddr)
            return "its segment " + std::to_string(i) + " is damaged";
        loads.push_back(segment);
    }
    if (loads.empty())
        return std::string("it has nothing to load");
    if (!dynamic)
        return std::string("it has no dynamic section");
    // The loader finds the dynamic section by its address, so it must lie in the file part of a
    // segment that gets mapped.
    if (!segmentHolding(loads, dynamic->p_vaddr, dynamic->p_filesz, true))
        return std::string("its dynamic section lies outside its segments");
    return dynamicDamage(bytes, *dynamic, loads);
}

std::optional<std::string> elfDamage(std::string_view bytes)
{
    return elfDamage(LibraryBytes(bytes));
}

// Lists the file part of each PT_LOAD segment, in program header order. The header's magic and
// kind are not looked at here; that is elfDamage's work.
std::vector<FileRange> loadedRanges(const LibraryBytes& bytes)
{
    std::vector<FileRange> ranges;
    Ehdr header;
    if (bytes.size() < sizeof(Ehdr) || !bytes.read(0, &header, sizeof header))
        return ranges;
    if (!fits(header.e_phoff, header.e_phnum, sizeof(Phdr), bytes.size()))
        return ranges;
    ArrayReader<Phdr> programHeaders(bytes, header.e_phoff, header.e_phnum);
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        // An empty list, not the ranges found so far: a partial one would look like a complete
        // answer.
        if (!programHeaders.at(i, segment))
            return {};
        // A segment that reaches past the end of the file is left out, not shortened.
        if (segment.p_type == PT_LOAD && fits(segment.p_offset, 1, segment.p_filesz, bytes.size()))
            ranges.push_back({segment.p_offset, segment.p_filesz});
    }
    return ranges;
}

std::vector<FileRange> loadedRanges(std::string_view bytes)
{
    return loadedRanges(LibraryBytes(bytes));
}

std::variant<LibrarySnapshot, LibraryFileError> LibrarySnapshot::take(const std::string& path)
{
    using Kind = LibraryFileError::Kind;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return LibraryFileError{errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::unreadable,
                                std::strerror(errno)};
    struct stat status {};
    // A directory opens for reading without an error, so the type is checked on the descriptor.
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        return LibraryFileError{Kind::missing, "it is not a file"};
    }
    std::variant<LibrarySnapshot, LibraryFileError> taken = take(file, path);
    ::close(file);
    return taken;
}

// The descriptor stays the caller's and is not closed on any path here. Both open() and load() of
// CheckedLibrary rely on that, closing it themselves afterwards.
std::variant<LibrarySnapshot, LibraryFileError> LibrarySnapshot::take(int file, const std::string& path)
{
    using Kind = LibraryFileError::Kind;
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return LibraryFileError{Kind::unreadable, std::strerror(errno)};
    if (std::uint64_t(status.st_size) > kLargestLibrary)
        return LibraryFileError{Kind::damaged, "it is far larger than any library of Norv"};
    // Read to the end, whatever the size said: the file may be changing under us.
    std::string bytes;
    bytes.reserve(std::size_t(std::min<std::uint64_t>(std::uint64_t(status.st_size), kLargestLibrary)));
    char buffer[1 << 16];
    while (true) {
        // The offset is the number of bytes gathered so far, so reading starts at the beginning
        // wherever the descriptor stands.
        const ssize_t got = ::pread(file, buffer, sizeof buffer, off_t(bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LibraryFileError{Kind::unreadable, std::strerror(errno)};
        if (got == 0)
            break;
        // The size check above covers only the moment of fstat; this one stops a file that keeps
        // growing.
        if (bytes.size() + std::size_t(got) > kLargestLibrary)
            return LibraryFileError{Kind::damaged, "it is far larger than any library of Norv"};
        bytes.append(buffer, std::size_t(got));
    }
    // The check runs on the gathered bytes, the same ones written to the memory file below, so
    // later changes to the original do not matter.
    if (std::optional<std::string> damage = elfDamage(bytes))
        return LibraryFileError{startsAsELF(LibraryBytes(bytes)) ? Kind::damaged : Kind::notLibrary, *damage};

    // The loader maps the memory file, named as the library (as /proc/self/maps shows it).
    const std::string name = path.substr(path.rfind('/') + 1);
    // Without MFD_ALLOW_SEALING the memory file would refuse the seals added below.
    unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
#ifdef MFD_EXEC
    flags |= MFD_EXEC; // where the system makes memory files unexecutable by default
#endif
    int memory = ::memfd_create(name.c_str(), flags);
#ifdef MFD_EXEC
    if (memory < 0 && errno == EINVAL) // a kernel older than that flag
        memory = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
#endif
    if (memory < 0)
        return LibraryFileError{Kind::unreadable, std::string("no memory file for it: ") + std::strerror(errno)};
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t put = ::write(memory, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // Saved before close(), which may change errno. A write that puts nothing sets no
            // errno, so it is reported as a full device.
            const int error = put < 0 ? errno : ENOSPC;
            ::close(memory);
            return LibraryFileError{Kind::unreadable, std::string("it cannot be copied to memory: ") + std::strerror(error)};
        }
        written += std::size_t(put);
    }
    // Nothing changes it from now on, not even through /proc.
    if (::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        const int error = errno;
        ::close(memory);
        return LibraryFileError{Kind::unreadable, std::string("its copy cannot be sealed: ") + std::strerror(error)};
    }
    // The snapshot keeps the bytes beside the descriptor, so a verifier can read them from memory.
    return LibrarySnapshot(memory, std::move(bytes));
}

LibrarySnapshot::LibrarySnapshot(LibrarySnapshot&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), bytes_(std::move(other.bytes_))
{
}

LibrarySnapshot& LibrarySnapshot::operator=(LibrarySnapshot&& other) noexcept
{
    // Without this test, assigning an object to itself would close its own descriptor.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        bytes_ = std::move(other.bytes_);
    }
    return *this;
}

LibrarySnapshot::~LibrarySnapshot()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string LibrarySnapshot::loaderPath() const
{
    // Names the descriptor, not the file, so it holds only in this process and while the
    // descriptor is open; after release() it names nothing.
    return "/proc/self/fd/" + std::to_string(fd_);
}

int LibrarySnapshot::release()
{
    // The caller must close the descriptor from now on; the destructor sees -1 and leaves it
    // alone.
    return std::exchange(fd_, -1);
}

// ---- Checked in place ----------------------------------------------------------------------

std::optional<CheckedLibrary::Identity> CheckedLibrary::identityOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    // Device and inode tell a replaced file, size and times a rewritten one. The modification time
    // can be set back by a program, the change time cannot be through the same call, so both are
    // compared.
    return Identity{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

std::variant<CheckedLibrary, LibraryFileError> CheckedLibrary::open(const std::string& path, const Options& options)
{
    using Kind = LibraryFileError::Kind;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LibraryFileError{errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::unreadable,
                                std::strerror(errno)};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return LibraryFileError{Kind::missing, "it is not a file"};
    }
    if (std::uint64_t(status.st_size) > kLargestLibrary) {
        ::close(fd);
        return LibraryFileError{Kind::damaged, "it is far larger than any library of Norv"};
    }

    // How the bytes are kept as checked until they are mapped.
    Guard guard = Guard::identity;
    if (options.mayLease) {
        // A writer's open breaks the lease, which the kernel tells with a signal: one that
        // does nothing by default, and no signal at all once the owner is cleared.
        ::fcntl(fd, F_SETSIG, SIGURG);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETOWN, 0);
            guard = Guard::lease;
        } else if (errno == EAGAIN) {
            guard = Guard::copy; // open for writing somewhere: it may change at any moment
        }
    }
    // Taken after the lease attempt and before the first read, so a change during the checks shows
    // as a difference.
    const std::optional<Identity> before = identityOf(fd);
    if (guard == Guard::identity) {
        // A file changed just now may be in the middle of a write, and a change right after
        // the check could carry the same coarse time stamp as the one before it.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const std::int64_t nowNs = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        const std::int64_t settle = std::chrono::duration_cast<std::chrono::nanoseconds>(options.settleTime).count();
        // With a settle time of 2 s, a file changed 0.5 s ago is copied and one changed 10 s ago
        // is checked in place. A change time in the future says nothing about age, so it leads to
        // a copy too.
        if (!before || nowNs - before->changed < settle || nowNs < before->changed)
            guard = Guard::copy;
    }

    // Reads the descriptor into a sealed copy and closes it on every outcome, so `fd` must not be
    // used after this call. The caller's verifier runs on the copied bytes, not on the file.
    const auto copied = [&]() -> std::variant<CheckedLibrary, LibraryFileError> {
        std::variant<LibrarySnapshot, LibraryFileError> taken = LibrarySnapshot::take(fd, path);
        ::close(fd); // (a lease goes with it)
        if (auto* refused = std::get_if<LibraryFileError>(&taken))
            return std::move(*refused);
        LibrarySnapshot& snapshot = std::get<LibrarySnapshot>(taken);
        if (options.verify) {
            if (std::optional<std::string> wrong = options.verify(LibraryBytes(snapshot.bytes())))
                return LibraryFileError{Kind::damaged, *wrong};
        }
        // release() moves the descriptor out before the snapshot is destroyed. The identity stays
        // empty because load() does not compare it for a copy.
        return CheckedLibrary(snapshot.release(), Guard::copy, Identity{}, path, options.verify);
    };
    if (guard == Guard::copy || !before)
        return copied();

    const LibraryBytes bytes(fd, std::uint64_t(before->size));
    std::optional<std::string> damage = elfDamage(bytes);
    // The verifier sees only bytes whose structure has passed, and nothing is verified twice
    // unless a copy has to be made.
    if (!damage && options.verify)
        damage = options.verify(bytes);
    // What was read is what the file holds now; a file that changed meanwhile is read again
    // whole, into a copy that cannot change.
    if (identityOf(fd) != before) {
        // Given back before the copy, so a writer waiting in open() need not wait for all of it to
        // be read.
        if (guard == Guard::lease)
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return copied();
    }
    // Judged only after the identity comparison: damage seen while the file was being rewritten
    // may be gone, and then the copy decides.
    if (damage) {
        // Reads through the descriptor, so it must come before close().
        const bool elf = startsAsELF(bytes);
        ::close(fd);
        return LibraryFileError{elf ? Kind::damaged : Kind::notLibrary, *damage};
    }
    // The descriptor passes to the object, and with it the lease when there is one.
    return CheckedLibrary(fd, guard, *before, path, options.verify);
}

CheckedLibrary::CheckedLibrary(CheckedLibrary&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), guard_(other.guard_), identity_(other.identity_), path_(std::move(other.path_)),
      verify_(std::move(other.verify_))
{
}

CheckedLibrary& CheckedLibrary::operator=(CheckedLibrary&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        guard_ = other.guard_;
        identity_ = other.identity_;
        path_ = std::move(other.path_);
        verify_ = std::move(other.verify_);
    }
    return *this;
}

CheckedLibrary::~CheckedLibrary()
{
    if (fd_ >= 0)
        ::close(fd_); // (a lease goes with it)
}

std::string CheckedLibrary::loaderPath() const
{
    return "/proc/self/fd/" + std::to_string(fd_);
}

void CheckedLibrary::giveBackLease()
{
    if (guard_ == Guard::lease && fd_ >= 0)
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

// Maps the library and returns dlopen's handle. Every return leaves fd_ at -1, whether the library
// was loaded or refused, so a second call gets an error; a new attempt starts with open().
std::variant<void*, LibraryFileError> CheckedLibrary::load(int flags)
{
    using Kind = LibraryFileError::Kind;
    if (fd_ < 0)
        return LibraryFileError{Kind::unreadable, "it was loaded once already"};
    // A file that changed since its check (cut short, written) is not mapped: it is read
    // again whole into a copy that cannot change, and checked there.
    if (guard_ != Guard::copy && identityOf(fd_) != identity_) {
        std::variant<LibrarySnapshot, LibraryFileError> taken = LibrarySnapshot::take(fd_, path_);
        ::close(std::exchange(fd_, -1));
        if (auto* refused = std::get_if<LibraryFileError>(&taken))
            return std::move(*refused);
        auto& snapshot = std::get<LibrarySnapshot>(taken);
        // The earlier verdict belonged to the old contents, so the verifier kept from open() runs
        // again on the copy.
        if (verify_) {
            if (std::optional<std::string> wrong = verify_(LibraryBytes(snapshot.bytes())))
                return LibraryFileError{Kind::damaged, *wrong};
        }
        fd_ = snapshot.release();
        guard_ = Guard::copy;
    }
    // Built only now, since the step above may have replaced fd_ and the name contains its number.
    const std::string loaderName = loaderPath();
    void* library = ::dlopen(loaderName.c_str(), flags);
    // Mapped now: the file may change from here on as any mapped library may; until here it
    // had to stay as it was checked.
    const bool changed = guard_ != Guard::copy && identityOf(fd_) != identity_;
    // Comes after the identity comparison, so a writer held back by the lease cannot get in
    // between mapping and comparison.
    giveBackLease();
    if (!library) {
        const char* error = ::dlerror();
        std::string said = error ? error : "unknown error";
        // The loader names the descriptor it opened; the user knows the file.
        for (std::size_t at = said.find(loaderName); at != std::string::npos; at = said.find(loaderName, at + path_.size()))
            said.replace(at, loaderName.size(), path_);
        ::close(std::exchange(fd_, -1));
        return LibraryFileError{Kind::unloadable, said};
    }
    // The loader knows the library by this descriptor's number: it stays open, never reused.
    fd_ = -1;
    if (changed)
        return LibraryFileError{Kind::changed, "it changed while it was being loaded"};
    return library;
}

} // namespace norv
