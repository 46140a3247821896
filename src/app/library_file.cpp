#include "app/library_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// [offset, offset + count * each) lies inside `size` bytes, without overflow.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t each, std::uint64_t size)
{
    if (offset > size)
        return false;
    if (each != 0 && count > (size - offset) / each)
        return false;
    return true;
}

template <typename T>
T readAt(std::string_view bytes, std::uint64_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string bytesText(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The machine the running program was built for, from its own header; 0 when unreadable.
Elf64_Half ownMachine()
{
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
        if (address >= load.p_vaddr && address - load.p_vaddr <= extent && size <= extent - (address - load.p_vaddr))
            return &load;
    }
    return nullptr;
}

std::optional<std::string> dynamicDamage(std::string_view bytes, const Phdr& dynamic, const std::vector<Phdr>& loads)
{
    const std::uint64_t count = dynamic.p_filesz / sizeof(Dyn);
    struct Table {
        std::int64_t address = -1, size = -1;
    };
    Table strings, rela, rel, plt, init, fini;
    bool ended = false;
    for (std::uint64_t i = 0; i < count && !ended; ++i) {
        const Dyn entry = readAt<Dyn>(bytes, dynamic.p_offset + i * sizeof(Dyn));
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
            if (!segmentHolding(loads, std::uint64_t(value), 1, false))
                return "its dynamic section points outside its segments";
            break;
        default:
            break;
        }
    }
    if (!ended)
        return "its dynamic section has no end";
    if (strings.address < 0 || strings.size < 0)
        return "its dynamic section has no string table";
    for (const Table& table : {strings, rela, rel, plt, init, fini}) {
        if (table.address < 0 && table.size <= 0)
            continue;
        if (table.address < 0 || table.size < 0 ||
            !segmentHolding(loads, std::uint64_t(table.address), std::uint64_t(table.size), true))
            return "a table its dynamic section names lies outside its file";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> elfDamage(std::string_view bytes)
{
    const std::uint64_t size = bytes.size();
    if (size >= SELFMAG && std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        return std::string("it is not a shared library (no ELF header)");
    if (size < sizeof(Ehdr))
        return "it ends at " + bytesText(size) + ", inside its own header";
    const Ehdr header = readAt<Ehdr>(bytes, 0);
    if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnData ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
        return std::string("its header is damaged or of another kind of machine");
    if (header.e_type != ET_DYN)
        return std::string("it is not a shared library (ELF type ") + std::to_string(header.e_type) + ")";
    if (const Elf64_Half machine = ownMachine(); machine != 0 && header.e_machine != machine)
        return "it is built for another kind of machine (ELF machine " + std::to_string(header.e_machine) + ")";
    if (header.e_ehsize != sizeof(Ehdr) || header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0)
        return std::string("its header is damaged");
    if (!fits(header.e_phoff, header.e_phnum, sizeof(Phdr), size))
        return "it ends at " + bytesText(size) + ", before the end of its program headers";

    // Section headers: the loader does not read them, but they sit at the very end of a
    // whole file, so a file cut anywhere loses them.
    if (header.e_shoff != 0) {
        if (header.e_shentsize != sizeof(Shdr) || !fits(header.e_shoff, 1, sizeof(Shdr), size))
            return "it ends at " + bytesText(size) + ", before its section headers";
        std::uint64_t sections = header.e_shnum;
        if (sections == 0) // more than SHN_LORESERVE: the count is in the first header
            sections = readAt<Shdr>(bytes, header.e_shoff).sh_size;
        if (!fits(header.e_shoff, sections, sizeof(Shdr), size))
            return "it ends at " + bytesText(size) + ", before the end of its section headers";
        for (std::uint64_t i = 0; i < sections; ++i) {
            const Shdr section = readAt<Shdr>(bytes, header.e_shoff + i * sizeof(Shdr));
            if (section.sh_type != SHT_NULL && section.sh_type != SHT_NOBITS && !fits(section.sh_offset, 1, section.sh_size, size))
                return "it ends at " + bytesText(size) + ", before the end of its section " + std::to_string(i);
        }
    }

    std::vector<Phdr> loads;
    std::optional<Phdr> dynamic;
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        const Phdr segment = readAt<Phdr>(bytes, header.e_phoff + i * sizeof(Phdr));
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (!fits(segment.p_offset, 1, segment.p_filesz, size))
            return "it ends at " + bytesText(size) + ", before the end of its segment " + std::to_string(i);
        if (segment.p_filesz > segment.p_memsz)
            return "its segment " + std::to_string(i) + " is damaged";
        if (segment.p_type == PT_DYNAMIC) {
            dynamic = segment;
            continue;
        }
        const std::uint64_t align = segment.p_align;
        if (align > 1 && ((align & (align - 1)) != 0 || (segment.p_vaddr - segment.p_offset) % align != 0))
            return "its segment " + std::to_string(i) + " is damaged";
        if (segment.p_memsz > std::numeric_limits<std::uint64_t>::max() - segment.p_vaddr)
            return "its segment " + std::to_string(i) + " is damaged";
        loads.push_back(segment);
    }
    if (loads.empty())
        return std::string("it has nothing to load");
    if (!dynamic)
        return std::string("it has no dynamic section");
    if (!segmentHolding(loads, dynamic->p_vaddr, dynamic->p_filesz, true))
        return std::string("its dynamic section lies outside its segments");
    return dynamicDamage(bytes, *dynamic, loads);
}

std::vector<FileRange> loadedRanges(std::string_view bytes)
{
    std::vector<FileRange> ranges;
    if (bytes.size() < sizeof(Ehdr))
        return ranges;
    const Ehdr header = readAt<Ehdr>(bytes, 0);
    if (!fits(header.e_phoff, header.e_phnum, sizeof(Phdr), bytes.size()))
        return ranges;
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        const Phdr segment = readAt<Phdr>(bytes, header.e_phoff + i * sizeof(Phdr));
        if (segment.p_type == PT_LOAD && fits(segment.p_offset, 1, segment.p_filesz, bytes.size()))
            ranges.push_back({segment.p_offset, segment.p_filesz});
    }
    return ranges;
}

std::variant<LibrarySnapshot, LibraryFileError> LibrarySnapshot::take(const std::string& path)
{
    using Kind = LibraryFileError::Kind;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return LibraryFileError{errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::unreadable,
                                std::strerror(errno)};
    struct stat status {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        return LibraryFileError{Kind::missing, "it is not a file"};
    }
    if (std::uint64_t(status.st_size) > kLargestLibrary) {
        ::close(file);
        return LibraryFileError{Kind::damaged, "it is far larger than any library of Norv"};
    }
    // Read to the end, whatever the size said: the file may be changing under us.
    std::string bytes;
    bytes.reserve(std::size_t(std::min<std::uint64_t>(std::uint64_t(status.st_size), kLargestLibrary)));
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(file);
            return LibraryFileError{Kind::unreadable, std::strerror(error)};
        }
        if (got == 0)
            break;
        if (bytes.size() + std::size_t(got) > kLargestLibrary) {
            ::close(file);
            return LibraryFileError{Kind::damaged, "it is far larger than any library of Norv"};
        }
        bytes.append(buffer, std::size_t(got));
    }
    ::close(file);
    if (std::optional<std::string> damage = elfDamage(bytes))
        return LibraryFileError{bytes.size() >= SELFMAG && std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ? Kind::notLibrary
                                                                                                        : Kind::damaged,
                                *damage};

    // The loader maps the memory file, named as the library (as /proc/self/maps shows it).
    const std::string name = path.substr(path.rfind('/') + 1);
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
    return LibrarySnapshot(memory, std::move(bytes));
}

LibrarySnapshot::LibrarySnapshot(LibrarySnapshot&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), bytes_(std::move(other.bytes_))
{
}

LibrarySnapshot& LibrarySnapshot::operator=(LibrarySnapshot&& other) noexcept
{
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
    return "/proc/self/fd/" + std::to_string(fd_);
}

} // namespace norv
