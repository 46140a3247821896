/*
 * Packs the regular files below a folder into one ZIP archive, ordered by name.
 * zipWithOffsetLimit() lists the files and checks their names first, then feeds them to an
 * ArchiveBuilder, which writes each local header and its data and remembers the entry. finish()
 * has to come last: it writes the remembered entries as the central directory and commits the
 * output. Files that fit in one chunk are compressed in memory; larger ones are streamed and their
 * header is patched afterwards. One Deflater and one pair of buffers serve the files in turn, so
 * they are added one at a time.
 */
#include "export/zip_writer.h"

#include "document/svg_parser.h" // isValidUtf8
#include "base/atomic_file_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

namespace {

// A file of 1,048,576 bytes still goes through addWhole(); one byte more sends it to
// addStreamed().
constexpr std::size_t kChunk = 1 << 20; // read size; files up to this are packed in one go
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr int kDeflateLevel = 5;

std::error_code systemError(int error) { return std::error_code(error, std::generic_category()); }

// The cause is spelt out only for failed reads and writes; for the other kinds it is found in the
// error's cause field alone.
std::string messageFor(ZipError::Kind kind, const fs::path& path, std::error_code cause)
{
    const std::string p = path.string();
    switch (kind) {
    case ZipError::Kind::cannotEnumerate:
        return "Cannot enumerate directory: " + p;
    case ZipError::Kind::fileTooLarge:
        return "File exceeds 1 GB limit: " + p;
    case ZipError::Kind::tooManyEntries:
        return "Too many files for a zip archive (at most 65535): " + p;
    case ZipError::Kind::nameTooLong:
        return "File name too long for a zip archive: " + p;
    case ZipError::Kind::unsafeName:
        return "File name cannot be stored in a zip archive: " + p;
    case ZipError::Kind::archiveTooLarge:
        return "Archive exceeds the 4 GB zip limit: " + p;
    case ZipError::Kind::readFailed:
        return "Cannot read file: " + p + (cause ? " (" + cause.message() + ")" : "");
    case ZipError::Kind::writeFailed:
        return "Cannot write archive: " + p + (cause ? " (" + cause.message() + ")" : "");
    }
    return "Zip failed: " + p;
}

// Zipping /tmp/Icons gives the file /tmp/Icons/a/z.svg the name Icons/a/z.svg.
struct FileItem {
    std::string path; // file-system path
    std::string name; // entry name: folder name, "/", path below the folder
};

// Lists the regular files below `root` without following symbolic links or entering
// hidden folders. An explicit stack keeps deep trees off the call stack.
std::vector<FileItem> walk(const std::string& root, const std::string& rootName)
{
    std::vector<FileItem> files;
    // Folders wait here as path and entry name together. The last one added is visited first, an
    // order that does not matter because the result is sorted at the end.
    std::vector<std::pair<std::string, std::string>> pending{{root, rootName}};
    while (!pending.empty()) {
        auto [dirPath, dirName] = std::move(pending.back());
        pending.pop_back();
        DIR* dir = ::opendir(dirPath.c_str());
        if (!dir)
            throw ZipError(ZipError::Kind::cannotEnumerate, dirPath, systemError(errno));
        const int dfd = ::dirfd(dir);
        for (;;) {
            // readdir() returns null both at the end and on an error, and only a changed errno
            // tells them apart.
            errno = 0;
            dirent* entry = ::readdir(dir);
            if (!entry) {
                const int error = errno;
                ::closedir(dir);
                if (error != 0)
                    throw ZipError(ZipError::Kind::cannotEnumerate, dirPath, systemError(error));
                break;
            }
            const char* leaf = entry->d_name;
            // Skipping "." and ".." is also what keeps the walk from circling or climbing out of
            // the root.
            if (leaf[0] == '.') // hidden (".DS_Store" included), ".", ".."
                continue;
            std::string childPath = dirPath + "/" + leaf;
            // The name is empty when the root is "/"; without this case the entries would begin
            // with a slash.
            std::string childName = dirName.empty() ? std::string(leaf) : dirName + "/" + leaf;
            struct stat st {};
            // Looked up relative to the open folder and without following a link, so a link shows
            // up as a link and falls through both branches below.
            if (::fstatat(dfd, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                const int error = errno;
                ::closedir(dir);
                throw ZipError(ZipError::Kind::cannotEnumerate, childPath, systemError(error));
            }
            if (S_ISDIR(st.st_mode)) {
                pending.emplace_back(std::move(childPath), std::move(childName));
            } else if (S_ISREG(st.st_mode)) {
                // An early refusal before anything is written. The file may still grow before it
                // is read, so addStreamed() counts the bytes again.
                if (static_cast<std::uint64_t>(st.st_size) > ZipWriter::kMaxFileSize) {
                    ::closedir(dir);
                    throw ZipError(ZipError::Kind::fileTooLarge, childPath);
                }
                files.push_back({std::move(childPath), std::move(childName)});
            }
            // Symbolic links, sockets, pipes and devices are left out.
        }
    }
    // Sorted by path as bytes: "Icons/B.svg" < "Icons/a.svg" < "Icons/a/z.svg".
    std::stable_sort(files.begin(), files.end(),
                     [](const FileItem& a, const FileItem& b) { return a.name < b.name; });
    return files;
}

void checkName(const FileItem& file)
{
    // The length goes into a 16-bit field in putEntryFields(), and the name is counted in bytes,
    // not characters.
    if (file.name.size() > ZipWriter::kMaxNameBytes)
        throw ZipError(ZipError::Kind::nameTooLong, file.path);
    // A backslash is a folder separator to many unpackers, and the UTF-8 flag promises
    // valid UTF-8; names failing either could unpack somewhere else or not at all.
    if (!isValidUtf8(file.name) || file.name.find('\\') != std::string::npos)
        throw ZipError(ZipError::Kind::unsafeName, file.path);
}

// Low byte first, whatever the machine's own order: 0x0800 becomes 00 08. Higher bits are dropped,
// so callers must pass values that fit.
void put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

// Takes 64 bits but writes the low 32, low byte first: 0x04034b50 becomes 50 4b 03 04. Sizes and
// offsets have to be checked before they get here.
void put32(std::string& out, std::uint64_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The fields a local header and its central directory entry share, in the same order: from
// the version needed to the extra field's length.
void putEntryFields(std::string& h, const ZipWriter::CentralDirectoryEntry& e)
{
    put16(h, kVersion); // needed
    put16(h, kUtf8Flag);
    put16(h, e.method);
    // With time and date left at zero, touching a file without changing its contents does not
    // change the archive.
    put16(h, 0); // time
    put16(h, 0); // date
    put32(h, e.crc);
    put32(h, e.compressedSize);
    put32(h, e.uncompressedSize);
    put16(h, static_cast<std::uint32_t>(e.pathBytes.size()));
    put16(h, 0); // extra field length
}

// The fixed part is 30 bytes: 4 of signature and 26 from putEntryFields(). Its length depends on
// the name alone, which is what lets addStreamed() write it again in place.
std::string localHeader(const ZipWriter::CentralDirectoryEntry& e)
{
    std::string h;
    h.reserve(30 + e.pathBytes.size());
    put32(h, kLocalSignature);
    putEntryFields(h, e);
    h += e.pathBytes;
    return h;
}

// The fixed part is 46 bytes: 4 of signature, 2 for the maker's version, 26 shared and 14 after
// them. The name follows the offset here, not the shared fields.
std::string centralHeader(const ZipWriter::CentralDirectoryEntry& e)
{
    std::string h;
    h.reserve(46 + e.pathBytes.size());
    put32(h, kCentralSignature);
    put16(h, kVersion); // made by
    putEntryFields(h, e);
    put16(h, 0); // comment length
    put16(h, 0); // disk number
    put16(h, 0); // internal attributes
    put32(h, 0); // external attributes
    put32(h, e.localHeaderOffset);
    h += e.pathBytes;
    return h;
}

// Owns the descriptor of one regular file. The constructor closes it by hand before throwing,
// since the destructor does not run for an object that was never completed.
class FileReader {
public:
    explicit FileReader(const std::string& path)
        : path_(path)
    {
        // O_NOFOLLOW: a file swapped for a link after the walk is not followed either.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd_ < 0)
            throw ZipError(ZipError::Kind::readFailed, path_, systemError(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int error = errno;
            ::close(fd_);
            throw ZipError(ZipError::Kind::readFailed, path_, systemError(error));
        }
        // The path may have changed since the walk. O_NONBLOCK above keeps the open from hanging
        // on a pipe put in the file's place, and this check then turns it away.
        if (!S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw ZipError(ZipError::Kind::readFailed, path_, systemError(EINVAL));
        }
    }
    ~FileReader() { ::close(fd_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Fills `buffer` with up to `size` bytes; returns how many (0 at the end of the file).
    std::size_t read(unsigned char* buffer, std::size_t size)
    {
        // Short reads are continued until the buffer is full, so a count below `size` means the
        // end of the file. add() and addStreamed() depend on that.
        std::size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd_, buffer + got, size - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw ZipError(ZipError::Kind::readFailed, path_, systemError(errno));
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    // Lets addStreamed() read the same open file a second time, to store it after compression did
    // not pay.
    void rewind()
    {
        if (::lseek(fd_, 0, SEEK_SET) < 0)
            throw ZipError(ZipError::Kind::readFailed, path_, systemError(errno));
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Owns one zlib stream that is reused for the whole archive, which saves allocating its window and
// tables for each file. It cannot be copied, because zlib's internal state points back to its
// z_stream.
class Deflater {
public:
    Deflater()
    {
        // Raw DEFLATE (no zlib header or checksum), as ZIP entries hold it. Level 5: on icon
        // sources 1.5 to 2 times the speed of zlib's default 6 for about 1% more bytes.
        if (deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // To be called before each new file; otherwise the stream would still be in the finished state
    // of the last one.
    void reset() { deflateReset(&z_); }
    z_stream& stream() { return z_; }
    // The most that `size` bytes can take when deflated with a single finishing call.
    std::size_t bound(std::size_t size) { return deflateBound(&z_, size); }

private:
    z_stream z_ {};
};

// Writes the archive front to back and keeps in entries_ what the central directory will need.
// Errors of the output file are turned into ZipError with the target's path. When add() throws,
// the caller never gets to finish(), so nothing is committed.
class ArchiveBuilder {
public:
    ArchiveBuilder(const fs::path& target, std::uint64_t maxOffset)
        : target_(target), maxOffset_(maxOffset)
    {
        try {
            out_.emplace(target);
        } catch (const fs::filesystem_error& e) {
            throw ZipError(ZipError::Kind::writeFailed, target_, e.code());
        }
        input_.resize(kChunk);
        // Sized for a full chunk, so addWhole() can deflate its input in one call.
        output_.resize(deflater_.bound(kChunk));
    }

    void add(const FileItem& file)
    {
        FileReader reader(file.path);
        ZipWriter::CentralDirectoryEntry entry;
        entry.pathBytes = file.name;
        // The offset is taken before the header is written, because the central directory must
        // point at the header's first byte.
        entry.localHeaderOffset = checkedOffset(out_->size());
        // Read one byte past a chunk to learn whether the file fits in one.
        input_.resize(kChunk + 1);
        const std::size_t got = reader.read(input_.data(), input_.size());
        if (got <= kChunk)
            addWhole(entry, got);
        else
            addStreamed(entry, reader, file);
        entries_.push_back(std::move(entry));
    }

    void finish()
    {
        const std::uint64_t directoryOffset = out_->size();
        // Both ends of the directory are checked before its bytes are written, since the end
        // record holds offset and size in 32 bits each.
        checkedOffset(directoryOffset);
        std::string directory;
        for (const auto& e : entries_)
            directory += centralHeader(e);
        const std::uint64_t directorySize = directory.size();
        checkedOffset(directoryOffset + directorySize);
        std::string end;
        put32(end, kEndSignature);
        put16(end, 0); // this disk
        put16(end, 0); // disk of the central directory
        // Fits 16 bits because zipWithOffsetLimit() refuses longer lists before the builder
        // exists. The count appears twice, for this disk and for all of them, which are the same
        // here.
        put16(end, static_cast<std::uint32_t>(entries_.size()));
        put16(end, static_cast<std::uint32_t>(entries_.size()));
        put32(end, directorySize);
        put32(end, directoryOffset);
        put16(end, 0); // comment length
        directory += end;
        write(directory.data(), directory.size());
        try {
            out_->commit();
        } catch (const fs::filesystem_error& e) {
            throw ZipError(ZipError::Kind::writeFailed, target_, e.code());
        }
    }

private:
    // The single place where offsets are narrowed to 32 bits. The limit itself is allowed; the
    // cast loses nothing as long as maxOffset_ fits in 32 bits.
    std::uint32_t checkedOffset(std::uint64_t offset) const
    {
        if (offset > maxOffset_)
            throw ZipError(ZipError::Kind::archiveTooLarge, target_);
        return static_cast<std::uint32_t>(offset);
    }

    void write(const void* data, std::size_t size)
    {
        try {
            out_->write(data, size);
        } catch (const fs::filesystem_error& e) {
            throw ZipError(ZipError::Kind::writeFailed, target_, e.code());
        }
        // Checked after every write, so an archive that grows too large stops at that write and
        // not at the end.
        checkedOffset(out_->size());
    }

    // A file held in memory: compressed in one call, stored when that does not shrink it.
    void addWhole(ZipWriter::CentralDirectoryEntry& entry, std::size_t size)
    {
        // The checksum covers the original bytes, whichever way they are stored.
        entry.crc = static_cast<std::uint32_t>(crc32_z(0, input_.data(), size));
        entry.uncompressedSize = static_cast<std::uint32_t>(size);
        std::size_t compressed = 0;
        if (size > 0) {
            deflater_.reset();
            z_stream& z = deflater_.stream();
            z.next_in = input_.data();
            z.avail_in = static_cast<uInt>(size);
            z.next_out = output_.data();
            z.avail_out = static_cast<uInt>(output_.size());
            // If the stream does not end in this one call, compressed stays 0 and the file is
            // stored as it is.
            if (deflate(&z, Z_FINISH) == Z_STREAM_END)
                compressed = output_.size() - z.avail_out;
        }
        // 1000 bytes that deflate to 400 are written deflated; at 1000 or more they are stored. An
        // empty file skips deflate and is stored with both sizes 0.
        const bool deflated = compressed > 0 && compressed < size;
        entry.method = deflated ? 8 : 0;
        entry.compressedSize = static_cast<std::uint32_t>(deflated ? compressed : size);
        // The sizes are already known, so this header is final. If Icons/a.svg, an 11-byte name,
        // is the first entry and 100 bytes are stored, the next header starts at 30 + 11 + 100 =
        // 141.
        const std::string header = localHeader(entry);
        write(header.data(), header.size());
        write(deflated ? output_.data() : input_.data(), entry.compressedSize);
    }

    // A larger file: deflated chunk by chunk straight into the archive; when that does not
    // shrink it, the deflated bytes are cut off and the file is copied stored. The header
    // is patched with the sizes and CRC once they are known.
    void addStreamed(ZipWriter::CentralDirectoryEntry& entry, FileReader& reader, const FileItem& file)
    {
        // Assumes deflate will pay. The header written now only holds the place, as the checksum
        // and sizes come out of the loop below.
        entry.method = 8;
        const std::uint64_t headerOffset = out_->size();
        std::string header = localHeader(entry);
        write(header.data(), header.size());
        const std::uint64_t dataOffset = out_->size();

        std::uint64_t total = 0;
        std::uint32_t crc = 0;
        deflater_.reset();
        z_stream& z = deflater_.stream();
        // add() read one byte past a chunk to choose this path, and that byte belongs to the first
        // round.
        std::size_t pending = kChunk + 1; // bytes already in input_
        bool atEnd = false;
        while (true) {
            total += pending;
            if (total > ZipWriter::kMaxFileSize)
                throw ZipError(ZipError::Kind::fileTooLarge, file.path);
            crc = static_cast<std::uint32_t>(crc32_z(crc, input_.data(), pending));
            z.next_in = input_.data();
            z.avail_in = static_cast<uInt>(pending);
            // The stream is finished only after a short read. A file of 2,621,440 bytes takes
            // three rounds: 1,048,577, then 1,048,576, then 524,287 bytes, the last with Z_FINISH.
            // When the data ends exactly on a full read, the next read gives 0 bytes and that
            // empty round finishes the stream.
            const int flush = atEnd ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer means zlib may hold more, so deflate is called again until it
            // leaves room, or when finishing until the stream ends. By then the input is used up
            // and input_ can be filled anew.
            int result = Z_OK;
            do {
                z.next_out = output_.data();
                z.avail_out = static_cast<uInt>(output_.size());
                result = deflate(&z, flush);
                if (result == Z_STREAM_ERROR)
                    throw ZipError(ZipError::Kind::readFailed, file.path, systemError(EIO));
                write(output_.data(), output_.size() - z.avail_out);
            } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
            if (atEnd)
                break;
            input_.resize(kChunk);
            pending = reader.read(input_.data(), kChunk);
            atEnd = pending < kChunk;
        }
        // Counts the data alone, without the header. A tie goes to storing, as in addWhole().
        std::uint64_t compressed = out_->size() - dataOffset;
        if (compressed >= total) {
            // Cuts back to just behind the header, which stays in place. Total and checksum start
            // again from zero, so that they describe the bytes of this second reading even if the
            // file changed in between.
            truncate(dataOffset);
            reader.rewind();
            total = 0;
            crc = 0;
            input_.resize(kChunk);
            while (std::size_t got = reader.read(input_.data(), kChunk)) {
                total += got;
                if (total > ZipWriter::kMaxFileSize)
                    throw ZipError(ZipError::Kind::fileTooLarge, file.path);
                crc = static_cast<std::uint32_t>(crc32_z(crc, input_.data(), got));
                write(input_.data(), got);
            }
            entry.method = 0;
            compressed = total;
        }
        entry.crc = crc;
        entry.uncompressedSize = static_cast<std::uint32_t>(total);
        entry.compressedSize = static_cast<std::uint32_t>(compressed);
        // The same name gives the same length, so the patch covers exactly the header and no data.
        // The entry then goes into entries_, which keeps the central directory in step with it.
        header = localHeader(entry);
        try {
            out_->patch(headerOffset, header.data(), header.size());
        } catch (const fs::filesystem_error& e) {
            throw ZipError(ZipError::Kind::writeFailed, target_, e.code());
        }
    }

    void truncate(std::uint64_t offset)
    {
        try {
            out_->truncate(offset);
        } catch (const fs::filesystem_error& e) {
            throw ZipError(ZipError::Kind::writeFailed, target_, e.code());
        }
    }

    fs::path target_;
    std::uint64_t maxOffset_;
    // Optional so that it can be opened inside the constructor's try block, where a failure
    // becomes a ZipError.
    std::optional<AtomicFileWriter> out_;
    Deflater deflater_;
    std::vector<unsigned char> input_;
    std::vector<unsigned char> output_;
    std::vector<ZipWriter::CentralDirectoryEntry> entries_;
};

} // namespace

// `p` is moved from by the time the message is made, so the message reads the member `path`. That
// member, like the others used here, must therefore be declared before `message`.
ZipError::ZipError(Kind k, fs::path p, std::error_code c)
    : kind(k), path(std::move(p)), cause(c), message(messageFor(k, path, c))
{
}

void ZipWriter::zip(const fs::path& directory, const fs::path& to)
{
    detail::zipWithOffsetLimit(directory, to, kMaxOffset);
}

// The offset limit is a parameter, so the too-large case can be reached with a small archive. All
// names are checked before the builder opens the output.
void detail::zipWithOffsetLimit(const fs::path& directory, const fs::path& to, std::uint64_t maxOffset)
{
    // A trailing slash leaves an empty last component: "/tmp/Icons/" would give the entries no
    // folder name, and its parent path "/tmp/Icons" gives "Icons". The root "/" is left alone.
    fs::path root = fs::absolute(directory).lexically_normal();
    if (root.filename().empty() && root.has_parent_path() && root != root.root_path())
        root = root.parent_path();
    std::string rootPath = root.native();
    if (rootPath.size() > 1 && rootPath.back() == '/')
        rootPath.pop_back();
    const std::string rootName = root.filename().native();

    // The walk comes first, so the new archive can never contain itself.
    struct stat st {};
    // Unlike the entries below it, the folder itself may be a symbolic link, since stat() follows
    // it.
    if (::stat(rootPath.c_str(), &st) != 0)
        throw ZipError(ZipError::Kind::cannotEnumerate, directory, systemError(errno));
    if (!S_ISDIR(st.st_mode))
        throw ZipError(ZipError::Kind::cannotEnumerate, directory, systemError(ENOTDIR));
    const std::vector<FileItem> files = walk(rootPath, rootName);
    if (files.size() > ZipWriter::kMaxEntries)
        throw ZipError(ZipError::Kind::tooManyEntries, directory);
    for (const FileItem& file : files)
        checkName(file);

    ArchiveBuilder archive(to, maxOffset);
    for (const FileItem& file : files)
        archive.add(file);
    archive.finish();
}

} // namespace norv
