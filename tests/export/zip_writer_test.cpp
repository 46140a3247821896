// The zip writer, checked by unzip -t, Python's zipfile and a byte-level reading.
#include "export/zip_writer.h"

#include "export_test_tools.h"
#include "render_compare.h"
#include "test_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Lists an archive with Python's zipfile as JSON; with a folder given, also compares
// every entry with the file of the same relative name under it.
const char* kZipfileScript = R"PY(
import json, sys, zipfile
path = sys.argv[1]
base = sys.argv[2] if len(sys.argv) > 2 else None
with zipfile.ZipFile(path) as zf:
    out = {"testzip": zf.testzip(), "entries": [], "mismatches": []}
    for info in zf.infolist():
        out["entries"].append({"name": info.filename, "method": info.compress_type, "crc": info.CRC,
                               "compressed": info.compress_size, "size": info.file_size,
                               "flags": info.flag_bits, "offset": info.header_offset,
                               "date_time": list(info.date_time)})
        if base is not None:
            with open(base + "/" + info.filename, "rb") as f:
                if f.read() != zf.read(info):
                    out["mismatches"].append(info.filename)
print(json.dumps(out))
)PY";

// Returns the script's JSON, or a null value when Python exits with a non-zero status. That
// failure is recorded with EXPECT because the ASSERT macros need a function returning void. Entry
// names start with the packed folder's own name, so compareBase must be the parent of that folder:
// "Icons/a.svg" is looked up under the directory that holds Icons.
nlohmann::json inspectWithPython(const fs::path& archive, const fs::path& compareBase = {})
{
    // The static initialiser writes the script once per process, and the process id in the name
    // keeps test programs running side by side from overwriting each other's copy. The stream is a
    // temporary, so it is flushed and closed before Python opens the file.
    static const fs::path script = [] {
        const fs::path p = fs::temp_directory_path() / ("norv-zipcheck-" + std::to_string(::getpid()) + ".py");
        std::ofstream(p) << kZipfileScript;
        return p;
    }();
    std::string command = shellQuote(test::python()) + " " + shellQuote(script) + " " + shellQuote(archive);
    if (!compareBase.empty())
        command += " " + shellQuote(compareBase);
    // The whole output is parsed as JSON below, so the script must print nothing besides its one
    // json.dumps line.
    const CommandResult r = runCommand(command);
    EXPECT_EQ(r.status, 0) << r.output;
    if (r.status != 0)
        return {};
    return nlohmann::json::parse(r.output);
}

// Relies on unzip's exit status alone, so it does not suit an archive without entries, for which
// unzip returns 1 even though the file is valid.
void expectUnzipAccepts(const fs::path& archive)
{
    const CommandResult r = runCommand("unzip -t -qq " + shellQuote(archive));
    EXPECT_EQ(r.status, 0) << r.output;
}

// The archive as python's reader lists it, the check value of every entry tested; unzip
// tests it again unless the first run did (the sanitizers see nothing of either reader, and
// unzip took a third of the gibibyte's test there).
nlohmann::json expectReadersAccept(const fs::path& archive)
{
    const nlohmann::json listing = inspectWithPython(archive);
    // testzip() gives the name of the first entry whose data does not match its CRC, or None,
    // which arrives here as JSON null. Streaming the listing into the message shows that name on
    // failure.
    EXPECT_TRUE(listing["testzip"].is_null()) << listing["testzip"];
    if (!judgedInFirstRun())
        expectUnzipAccepts(archive);
    return listing;
}

// Keeps the order of the central directory, which is how infolist() returns the entries, so
// callers can check sorting as well as content.
std::vector<std::string> entryNames(const nlohmann::json& listing)
{
    std::vector<std::string> names;
    for (const auto& e : listing["entries"])
        names.push_back(e["name"]);
    return names;
}

// Creates missing parent folders first, so a test can name a nested path directly. An existing
// file is replaced, and the temporary stream closes before the function returns, so the bytes are
// visible to the writer under test.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Noise that deflate cannot shrink, used to force the stored method and to make archive sizes
// predictable. The generator is seeded explicitly, so the same seed gives the same bytes on each
// run.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(rng() & 0xff);
    return out;
}

// Highly compressible text of exactly n bytes: whole lines are appended until the length is
// reached, then the surplus is cut, so the last line may be incomplete. For n = 0 the result is
// empty.
std::string repetitiveText(std::size_t n)
{
    std::string out;
    while (out.size() < n)
        out += "<path d=\"M12 2L2 7l10 5 10-5-10-5z\" fill=\"#3366cc\"/>\n";
    out.resize(n);
    return out;
}

// Turns the thrown error into a value so that tests can inspect its kind, path and description;
// nullopt means the archive was written. Exceptions of other types pass through and fail the test.
std::optional<ZipError> zipFailure(const fs::path& dir, const fs::path& to)
{
    try {
        ZipWriter::zip(dir, to);
    } catch (const ZipError& e) {
        return e;
    }
    return std::nullopt;
}

// The casts to uint8_t come before widening because char may be signed, and a byte such as 0xff
// would otherwise spread its sign bit over the upper byte. The bytes 50 4b read as 0x4b50. The
// caller keeps the offset inside the string.
std::uint32_t le16(const std::string& b, std::size_t at)
{
    return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}
// Joins two 16-bit halves, low half first: the bytes 50 4b 03 04 give 0x4b50 and 0x0403, hence
// 0x04034b50, the local header signature.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

} // namespace

// Hidden files are left out, and a hidden folder is left out with its contents, although
// .git/config itself has no leading dot in its file name. Folders get no entries of their own, so
// the empty one leaves no trace in the listing.
TEST(ZipWriter, PacksRegularFilesAndSkipsHiddenOnes)
{
    TempDir tmp;
    const fs::path icons = tmp.path() / "Icons";
    writeFile(icons / "a.svg", "<svg/>");
    writeFile(icons / "sub" / "b.svg", "<svg><g/></svg>");
    writeFile(icons / ".hidden", "secret");
    writeFile(icons / ".DS_Store", "junk");
    writeFile(icons / ".git" / "config", "hidden folder");
    fs::create_directories(icons / "empty");
    const fs::path archive = tmp.path() / "icons.zip";
    ZipWriter::zip(icons, archive);

    expectUnzipAccepts(archive);
    const auto listing = inspectWithPython(archive, tmp.path());
    EXPECT_TRUE(listing["testzip"].is_null());
    EXPECT_EQ(entryNames(listing), (std::vector<std::string>{"Icons/a.svg", "Icons/sub/b.svg"}));
    EXPECT_TRUE(listing["mismatches"].empty()) << listing.dump();
    EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
}

// The expected order compares the full relative path byte by byte. Capitals come first (B is 0x42,
// Z 0x5a, a 0x61), and after the shared "a" the next byte decides: "-" 0x2d, "." 0x2e, "/" 0x2f.
// Comparing fs::path objects would give another order, because they compare component by component
// and would put a/z.svg before a-b.svg.
TEST(ZipWriter, OrdersEntriesByPathBytes)
{
    TempDir tmp;
    const fs::path icons = tmp.path() / "Icons";
    for (const char* name : {"a/z.svg", "a.svg", "B.svg", "a-b.svg", "Z/0.svg"})
        writeFile(icons / name, name);
    const fs::path archive = tmp.path() / "out.zip";
    ZipWriter::zip(icons, archive);
    EXPECT_EQ(entryNames(inspectWithPython(archive)),
              (std::vector<std::string>{"Icons/B.svg", "Icons/Z/0.svg", "Icons/a-b.svg", "Icons/a.svg", "Icons/a/z.svg"}));
}

// A folder holding nothing but another empty folder still yields a valid archive of 22 bytes: the
// four-byte end signature and 18 zero bytes for counts, sizes, offset and comment length.
TEST(ZipWriter, EmptyFolderGivesTheBareEndRecord)
{
    TempDir tmp;
    fs::create_directories(tmp.path() / "Empty" / "nested");
    const fs::path archive = tmp.path() / "empty.zip";
    ZipWriter::zip(tmp.path() / "Empty", archive);
    std::string expected = "PK\x05\x06";
    // The zeros are added as a counted string because a plain literal would end at its first null
    // byte.
    expected += std::string(18, '\0');
    EXPECT_EQ(readFile(archive), expected);
    // unzip -t only warns "zipfile is empty" (status 1) here; Python reads it as valid.
    const auto listing = inspectWithPython(archive);
    EXPECT_TRUE(listing["testzip"].is_null());
    EXPECT_TRUE(listing["entries"].empty());
}

// Deflated only when it shrinks the entry; small files go in one piece, large ones are
// streamed, and both sides of the 1 MiB border are covered.
TEST(ZipWriter, StoresWhatDeflateCannotShrink)
{
    // The method is the number stored in the zip headers: 0 for stored, 8 for deflated.
    struct Case {
        const char* name;
        std::string bytes;
        int method;
    };
    // 1 << 20 is 1,048,576 bytes, the border itself, and the +1 cases lie just past it. Noise and
    // text appear on both sides, so the small and the streamed path each have to make both
    // choices. The empty and one-byte files are stored because deflate output would be longer than
    // they are.
    const Case cases[] = {
        {"empty.txt", "", 0},
        {"one.txt", "x", 0},
        {"text.svg", repetitiveText(5000), 8},
        {"noise.png", randomBytes(4096, 1), 0},
        {"noise-1m.bin", randomBytes(1 << 20, 2), 0},
        {"noise-1m1.bin", randomBytes((1 << 20) + 1, 3), 0},
        {"text-1m1.svg", repetitiveText((1 << 20) + 1), 8},
        {"noise-3m.bin", randomBytes(3 << 20, 4), 0},
        {"text-3m.svg", repetitiveText(3 << 20), 8},
    };
    TempDir tmp;
    const fs::path root = tmp.path() / "Bundle";
    for (const Case& c : cases)
        writeFile(root / c.name, c.bytes);
    const fs::path archive = tmp.path() / "bundle.zip";
    ZipWriter::zip(root, archive);

    expectUnzipAccepts(archive);
    const auto listing = inspectWithPython(archive, tmp.path());
    EXPECT_TRUE(listing["testzip"].is_null());
    EXPECT_TRUE(listing["mismatches"].empty()) << listing.dump();
    // The count is checked first, then entries are looked up by name, because the archive is
    // sorted by path and does not follow the table's order.
    ASSERT_EQ(listing["entries"].size(), std::size(cases));
    for (const Case& c : cases) {
        const std::string name = std::string("Bundle/") + c.name;
        const auto it = std::find_if(listing["entries"].begin(), listing["entries"].end(),
                                     [&](const auto& e) { return e["name"] == name; });
        ASSERT_NE(it, listing["entries"].end()) << name;
        EXPECT_EQ((*it)["method"], c.method) << name;
        EXPECT_EQ((*it)["size"], c.bytes.size()) << name;
        // A stored entry must report equal sizes, while a deflated one must be strictly smaller; a
        // deflate result of equal length would not justify method 8.
        if (c.method == 0) {
            EXPECT_EQ((*it)["compressed"], c.bytes.size()) << name;
        } else {
            EXPECT_LT((*it)["compressed"], c.bytes.size()) << name;
        }
        // The CRC-32 of no bytes is 0, so an empty file must carry 0 in its header.
        if (c.bytes.empty()) {
            EXPECT_EQ((*it)["crc"], 0) << name;
        }
    }
}

// The names are not ASCII on purpose. Lengths in the headers count UTF-8 bytes, not characters:
// "Ícônes/ß.svg" has 12 characters but takes 15 bytes.
TEST(ZipWriter, HeadersFollowTheFixedLayout)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Ícônes";
    writeFile(root / "ß.svg", repetitiveText(3000));
    writeFile(root / "plain.txt", "ab");
    const fs::path archive = tmp.path() / "layout.zip";
    ZipWriter::zip(root, archive);
    const std::string zip = readFile(archive);

    // Walk the local headers from offset 0, each right after the previous entry's data.
    std::size_t at = 0;
    std::vector<std::size_t> localOffsets;
    std::vector<std::string> names;
    // The loop ends at the first signature that is not a local header, which leaves "at" where the
    // central directory should begin.
    while (le32(zip, at) == 0x04034b50) {
        localOffsets.push_back(at);
        EXPECT_EQ(le16(zip, at + 4), 20u);
        EXPECT_EQ(le16(zip, at + 6), 0x0800u); // UTF-8 names, no data descriptor
        EXPECT_EQ(le16(zip, at + 10), 0u);     // time
        EXPECT_EQ(le16(zip, at + 12), 0u);     // date
        EXPECT_EQ(le16(zip, at + 28), 0u);     // no extra field
        const std::size_t nameLength = le16(zip, at + 26);
        names.push_back(zip.substr(at + 30, nameLength));
        // The step is the 30 fixed bytes, the name and the compressed size at +18. That size must
        // be filled in here, since no data descriptor follows the data. For plain.txt it is 30 +
        // 18 + 2 = 50, so the second header starts at offset 50.
        at += 30 + nameLength + le32(zip, at + 18);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ícônes/plain.txt", "Ícônes/ß.svg"}));

    // The end record is 22 bytes when it has no comment, so finding its signature exactly there
    // also shows that nothing trails it.
    const std::size_t end = zip.size() - 22;
    ASSERT_EQ(le32(zip, end), 0x06054b50u);
    // The count appears twice, once for this disk and once for the whole archive; in a single-file
    // archive they must agree.
    EXPECT_EQ(le16(zip, end + 8), 2u);
    EXPECT_EQ(le16(zip, end + 10), 2u);
    EXPECT_EQ(le32(zip, end + 16), at); // central directory right after the last entry's data
    // The recorded directory size must fill the whole gap up to the end record.
    EXPECT_EQ(le32(zip, end + 12), end - at);

    std::size_t c = at;
    // Central headers must come in the same order as the local ones, because index i selects the
    // matching local offset below.
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(le32(zip, c), 0x02014b50u);
        EXPECT_EQ(le16(zip, c + 4), 20u);
        EXPECT_EQ(le16(zip, c + 6), 20u);
        EXPECT_EQ(le16(zip, c + 8), 0x0800u);
        EXPECT_EQ(le16(zip, c + 12), 0u);
        EXPECT_EQ(le16(zip, c + 14), 0u);
        // A central header has an extra two-byte version field near its start, so these fields sit
        // two bytes later than in the local header: the CRC is at 14 locally and at 16 centrally.
        // The name length has two bytes where the others have four, hence the shorter comparison
        // for 26.
        for (std::size_t field : {14u, 18u, 22u, 26u}) // crc, sizes, name length
            EXPECT_EQ(zip.substr(c + field + 2, 4).substr(0, field == 26u ? 2 : 4),
                      zip.substr(localOffsets[i] + field, field == 26u ? 2 : 4));
        EXPECT_EQ(le32(zip, c + 38), 0u);
        EXPECT_EQ(le32(zip, c + 42), localOffsets[i]);
        // The step is 46 fixed bytes plus the name, here 64 and then 61. Landing exactly on the
        // end record afterwards shows that the headers carry no extra fields or comments.
        c += 46 + le16(zip, c + 28);
    }
    EXPECT_EQ(c, end);
    const auto listing = inspectWithPython(archive);
    EXPECT_EQ(entryNames(listing), names); // Python reads the names as UTF-8
}

// Covers links to a file, to a folder, to a file inside the packed folder and to nothing, plus a
// named pipe. They are skipped without an error, so one real file is the complete listing.
TEST(ZipWriter, NeverFollowsSymbolicLinks)
{
    TempDir tmp;
    const fs::path outside = tmp.path() / "outside";
    writeFile(outside / "secret.txt", "not for the archive");
    const fs::path root = tmp.path() / "Pack";
    writeFile(root / "real.svg", "<svg/>");
    fs::create_symlink(outside / "secret.txt", root / "file-link.txt");
    fs::create_symlink(outside, root / "folder-link");
    fs::create_symlink(root / "real.svg", root / "inside-link.svg");
    fs::create_symlink(tmp.path() / "nowhere", root / "broken-link");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0); // would block a reader
    const fs::path archive = tmp.path() / "pack.zip";
    ZipWriter::zip(root, archive);
    expectUnzipAccepts(archive);
    EXPECT_EQ(entryNames(inspectWithPython(archive)), std::vector<std::string>{"Pack/real.svg"});
}

// A missing folder, a regular file and a dangling link given as the root must fail alike, before
// an archive appears. This differs from a dangling link inside the folder, which is merely
// skipped.
TEST(ZipWriter, FolderThatCannotBeWalkedIsAnError)
{
    TempDir tmp;
    writeFile(tmp.path() / "file.txt", "x");
    fs::create_symlink(tmp.path() / "gone", tmp.path() / "broken");
    const fs::path archive = tmp.path() / "out.zip";
    for (const fs::path& dir : {tmp.path() / "missing", tmp.path() / "file.txt", tmp.path() / "broken"}) {
        const auto error = zipFailure(dir, archive);
        ASSERT_TRUE(error) << dir;
        EXPECT_EQ(error->kind, ZipError::Kind::cannotEnumerate);
        EXPECT_EQ(error->description(), "Cannot enumerate directory: " + dir.string());
        EXPECT_FALSE(fs::exists(archive));
    }
}

TEST(ZipWriter, UnreadableItemsFailWithoutAnArchive)
{
    TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::all);
    // The body is a lambda without a return value, which the ASSERT macros need; a failed one
    // leaves the lambda, not the test function.
    auto body = [&] {
        const fs::path root = tmp.path() / "Pack";
        writeFile(root / "ok.txt", "fine");
        writeFile(root / "locked" / "inner.txt", "x");
        const fs::path archive = tmp.path() / "out.zip";
        ::chmod((root / "locked").c_str(), 0);
        // The mode is restored before the first ASSERT, which could otherwise return early and
        // leave behind a folder that cannot be listed or emptied.
        auto error = zipFailure(root, archive);
        ::chmod((root / "locked").c_str(), 0755);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, ZipError::Kind::cannotEnumerate);
        EXPECT_EQ(error->path, root / "locked");

        ::chmod((root / "ok.txt").c_str(), 0);
        // With the folder readable again the walk succeeds, so the error now comes from reading
        // the file and its kind changes to readFailed.
        error = zipFailure(root, archive);
        ::chmod((root / "ok.txt").c_str(), 0644);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, ZipError::Kind::readFailed);
        // rfind with position 0 is a prefix test. What follows the path in the message is left
        // open.
        EXPECT_EQ(error->description().rfind("Cannot read file: " + (root / "ok.txt").string(), 0), 0u);
        EXPECT_FALSE(fs::exists(archive));
        EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
    };
    NORV_WITH_FILE_PERMISSIONS(body);
}

// One byte above the limit must fail the whole run, even though a.txt is small enough and sorts
// before the big file. The earlier archive must keep its bytes, so a target may be replaced only
// after a complete success.
TEST(ZipWriter, FilesOverOneGibibyteFailAndLeaveTheOldArchive)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Pack";
    writeFile(root / "a.txt", "small");
    {
        std::ofstream(root / "huge.bin");
    }
    fs::resize_file(root / "huge.bin", ZipWriter::kMaxFileSize + 1); // sparse: no disk used
    const fs::path archive = tmp.path() / "pack.zip";
    writeFile(archive, "previous archive");
    const auto error = zipFailure(root, archive);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, ZipError::Kind::fileTooLarge);
    EXPECT_EQ(error->description(), "File exceeds 1 GB limit: " + (root / "huge.bin").string());
    EXPECT_EQ(readFile(archive), "previous archive");
    EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
}

// The limit is inclusive. The file is a hole that reads as zeros, and deflate reaches at most
// about 1032 to 1, so a gibibyte shrinks to roughly 1 MiB and fits under the 2 MiB bound below.
TEST(ZipWriter, AFileOfExactlyOneGibibyteIsPacked)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Pack";
    fs::create_directories(root);
    {
        std::ofstream(root / "limit.bin");
    }
    fs::resize_file(root / "limit.bin", ZipWriter::kMaxFileSize);
    const fs::path archive = tmp.path() / "pack.zip";
    ZipWriter::zip(root, archive);
    // No comparison folder is used here: the script would load the file and the entry whole, a
    // gibibyte each, whereas testzip() reads in chunks.
    const auto listing = expectReadersAccept(archive);
    ASSERT_EQ(listing["entries"].size(), 1u);
    EXPECT_EQ(listing["entries"][0]["size"], ZipWriter::kMaxFileSize);
    EXPECT_EQ(listing["entries"][0]["method"], 8);
    EXPECT_LT(fs::file_size(archive), 2u << 20); // streamed and compressed, never held whole
}

// 65535 is 0xffff, the largest value the 16-bit entry counts in the end record can hold. The exact
// limit must succeed and one more file must fail.
TEST(ZipWriter, EntryCountIsLimitedToSixtyFiveThousandFiveHundredThirtyFive)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Many";
    fs::create_directories(root);
    for (int i = 0; i < 65535; ++i)
        std::ofstream(root / ("f" + std::to_string(i)));
    const fs::path archive = tmp.path() / "many.zip";
    ZipWriter::zip(root, archive);
    EXPECT_EQ(expectReadersAccept(archive)["entries"].size(), 65535u);

    std::ofstream(root / "one-more");
    // The good archive is removed first so that the final existence check speaks about the failing
    // run alone.
    fs::remove(archive);
    const auto error = zipFailure(root, archive);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, ZipError::Kind::tooManyEntries);
    EXPECT_FALSE(fs::exists(archive));
}

// A backslash is an ordinary character in a Linux file name but a separator on Windows, where the
// first name would climb out of the target folder. The byte 0xff cannot occur in UTF-8, so the
// third name could not honestly carry the UTF-8 flag.
TEST(ZipWriter, NamesThatCouldUnpackElsewhereAreRefused)
{
    // (Names starting with "." are hidden and skipped before any check.)
    const char* names[] = {"x\\..\\..\\evil.txt", "a\\b.svg", "bad\xff.svg"};
    for (const char* name : names) {
        // A new folder for each name ensures that the error stems from that name and not from one
        // left by an earlier round.
        TempDir tmp;
        const fs::path root = tmp.path() / "Pack";
        writeFile(root / "ok.svg", "x");
        writeFile(root / name, "y");
        const fs::path archive = tmp.path() / "out.zip";
        const auto error = zipFailure(root, archive);
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->kind, ZipError::Kind::unsafeName);
        EXPECT_EQ(error->path, root / name);
        EXPECT_FALSE(fs::exists(archive));
    }
}

TEST(ZipWriter, ArchivesPastTheOffsetLimitFail)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Pack";
    writeFile(root / "a.bin", randomBytes(3000, 7));
    writeFile(root / "b.bin", randomBytes(3000, 8));
    writeFile(root / "big.bin", randomBytes(3 << 20, 9)); // streamed: fails mid-file
    const fs::path archive = tmp.path() / "out.zip";
    // Noise is stored, so offsets can be worked out: a.bin takes 30 + 10 + 3000 = 3040 bytes,
    // b.bin ends at 6080 and big.bin follows. The limits therefore fall within a.bin, b.bin, the
    // beginning of big.bin and its middle.
    for (std::uint64_t limit : {std::uint64_t(100), std::uint64_t(4000), std::uint64_t(7000), std::uint64_t(1 << 20)}) {
        try {
            detail::zipWithOffsetLimit(root, archive, limit);
            ADD_FAILURE() << "no error at limit " << limit;
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind, ZipError::Kind::archiveTooLarge) << limit;
            EXPECT_EQ(e.description(), "Archive exceeds the 4 GB zip limit: " + archive.string());
        }
        EXPECT_FALSE(fs::exists(archive));
    }
    // The full archive is 3,152,042 bytes, headers and end record included, so it fits under 4 <<
    // 20 = 4,194,304.
    detail::zipWithOffsetLimit(root, archive, 4 << 20);
    expectUnzipAccepts(archive);
    EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
}

TEST(ZipWriter, UnwritableTargetFailsAndKeepsWhatWasThere)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Pack";
    writeFile(root / "a.svg", "x");
    fs::create_directories(tmp.path() / "folder-target");
    // Four reasons for failure: the parent folder is missing, /proc accepts no new files, a
    // 300-byte name exceeds the usual 255-byte limit, and the target is itself a folder.
    const fs::path targets[] = {tmp.path() / "missing" / "out.zip", "/proc/norv-out.zip",
                                tmp.path() / std::string(300, 'z'), tmp.path() / "folder-target"};
    for (const fs::path& target : targets) {
        const auto error = zipFailure(root, target);
        ASSERT_TRUE(error) << target;
        EXPECT_EQ(error->kind, ZipError::Kind::writeFailed);
        EXPECT_EQ(error->description().rfind("Cannot write archive: " + target.string() + " (", 0), 0u)
            << error->description();
    }
    EXPECT_TRUE(fs::is_directory(tmp.path() / "folder-target"));
    EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
}

// The result lands in the folder being walked, so neither the archive nor a temporary file for it
// may be picked up as an entry.
TEST(ZipWriter, ArchiveWrittenIntoThePackedFolderDoesNotContainItself)
{
    TempDir tmp;
    const fs::path root = tmp.path() / "Pack";
    writeFile(root / "a.svg", "<svg/>");
    ZipWriter::zip(root, root / "Pack.zip");
    EXPECT_EQ(entryNames(inspectWithPython(root / "Pack.zip")), std::vector<std::string>{"Pack/a.svg"});
    EXPECT_TRUE(temporaryLeftovers(root).empty());
}

TEST(ZipWriter, RealIconFoldersRoundTrip)
{
    const fs::path icons = sharedDir() / "data" / "icons";
    ASSERT_TRUE(fs::is_directory(icons));
    std::size_t regular = 0;
    // Counts the expected entries independently of the writer, by the same rules: hidden names and
    // links are out. The iterator does not enter linked folders by default.
    for (auto it = fs::recursive_directory_iterator(icons); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string().front() == '.') {
            // Without this the walk would still descend into a hidden folder and count files whose
            // own names are not hidden.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        // is_regular_file() follows links, so a link to a file needs the second test to be
        // excluded.
        if (it->is_regular_file() && !it->is_symlink())
            ++regular;
    }
    TempDir tmp;
    const fs::path archive = tmp.path() / "icons.zip";
    ZipWriter::zip(icons, archive);
    expectUnzipAccepts(archive);
    const auto listing = inspectWithPython(archive, icons.parent_path());
    EXPECT_TRUE(listing["testzip"].is_null());
    EXPECT_EQ(listing["entries"].size(), regular);
    EXPECT_TRUE(listing["mismatches"].empty());
    for (const auto& e : listing["entries"]) {
        const std::string name = e["name"];
        EXPECT_EQ(name.rfind("icons/", 0), 0u) << name;
        // Splits the name at slashes. For "icons/a.svg" the parts start at 0 and 6, then start
        // becomes 12, past the size of 11, and the loop ends. The <= matters for a trailing slash:
        // it yields one more, empty part, which fails the check.
        for (std::size_t start = 0, slash; start <= name.size(); start = slash + 1) {
            slash = std::min(name.find('/', start), name.size());
            const std::string part = name.substr(start, slash - start);
            EXPECT_TRUE(!part.empty() && part != "." && part != "..") << name;
        }
        EXPECT_EQ(e["flags"], 0x0800);
        // Python adds 1980 to the year bits, so a zero date and time field reads as year 1980,
        // month 0, day 0.
        EXPECT_EQ(e["date_time"], nlohmann::json::array({1980, 0, 0, 0, 0, 0}));
    }
}
