/*
 * Exercises the preset store against real files, with each test in a temporary folder of its own.
 * A test puts content into presets.json by hand or through the store, then loads, saves or
 * removes, and compares up to three things: the list in memory, the bytes on disk and the files
 * left in the folder. Problems met while loading come back in the result's errors, whereas a
 * failed save throws PresetStoreError. The order of calls matters: a save keeps the existing file
 * aside if the store has not loaded it or could not read all of it.
 */
#include "export/export_json.h"
#include "export/preset_store.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <chrono>

#include <clocale>
#include <fstream>

using namespace norv;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Starting from a built-in fills the fields that are not set here. Without an id each call makes a
// new identity, so two presets of the same name stay separate. A given id must parse, as the
// result is dereferenced unchecked.
ExportPreset user(const char* name, const char* id = nullptr)
{
    ExportPreset p = ExportPreset::builtinAndroid();
    p.id = id ? *Uuid::parse(id) : Uuid::random();
    p.name = name;
    p.isBuiltin = false;
    p.formats = {RasterFormat::png, RasterFormat::jpg};
    p.baseSize = BaseSize::custom(64);
    return p;
}

// Binary mode keeps the bytes exact for later comparison, and the temporary stream closes at the
// end of the statement, so the content is in the file before the store opens it.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> names(const std::vector<ExportPreset>& list)
{
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p.name);
    return out;
}

// Expected lists put the built-ins first and take them from ExportPreset itself, so the tests hold
// when a built-in is added or renamed.
std::vector<std::string> withBuiltins(std::vector<std::string> userNames)
{
    std::vector<std::string> out = names(ExportPreset::builtins());
    out.insert(out.end(), userNames.begin(), userNames.end());
    return out;
}

// Starting from json::array() makes an empty list come out as [] instead of null.
std::string fileArray(const std::vector<json>& entries)
{
    json a = json::array();
    for (const auto& e : entries)
        a.push_back(e);
    return a.dump(2);
}

// Directory iteration has no defined order, hence the sort. Names with a leading dot are listed
// too, so a temporary file left behind would show.
std::vector<std::string> folderListing(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ExportPresetStore, NoFileGivesTheBuiltinsAndCreatesNothing)
{
    test::TempDir tmp;
    // Neither of the two levels is created by the test, so opening the store has to make the
    // parent as well.
    const fs::path support = tmp.path() / "share" / "Norv";
    ExportPresetStore store(support);
    EXPECT_TRUE(fs::is_directory(support));
    EXPECT_EQ(store.fileURL(), support / "presets.json");
    const PresetLoadResult r = store.load();
    EXPECT_EQ(r.presets, ExportPreset::builtins());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_FALSE(fs::exists(store.fileURL()));
}

// Temporaries a killed save left behind (ours by exact name, older than this process) go
// when the store opens; anything else stays.
TEST(ExportPresetStore, StaleTemporariesOfAKilledSaveGoAtStart)
{
    test::TempDir tmp;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The first two names have the forms the store gives its temporaries. The third lacks the
    // leading dot, so it must survive although it is just as old.
    for (const char* name : {".norv-0123456789ab.tmp", ".presets.json.tmp-Ab12", "presets.json.tmp-keep"}) {
        writeText(tmp.path() / name, "{\"half");
        fs::last_write_time(tmp.path() / name, old);
    }
    // Opening alone does the cleaning; no load is needed.
    ExportPresetStore store(tmp.path());
    EXPECT_FALSE(fs::exists(tmp.path() / ".norv-0123456789ab.tmp"));
    EXPECT_FALSE(fs::exists(tmp.path() / ".presets.json.tmp-Ab12"));
    EXPECT_TRUE(fs::exists(tmp.path() / "presets.json.tmp-keep"));
}

TEST(ExportPresetStore, ConstructionFailsWhenTheFolderCannotBeMade)
{
    test::TempDir tmp;
    // A regular file where the folder should be makes creating the directory fail, and the
    // constructor passes that error on.
    writeText(tmp.path() / "Norv", "a file in the way");
    EXPECT_THROW(ExportPresetStore(tmp.path() / "Norv"), fs::filesystem_error);
}

TEST(ExportPresetStore, LoadsUserPresetsAfterTheBuiltinsAndDropsBuiltinMarkedOnes)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    // An entry that claims to be built-in is dropped without an error, so a file cannot add to the
    // built-ins.
    ExportPreset marked = user("Marked");
    marked.isBuiltin = true;
    writeText(store.fileURL(), fileArray({toJSON(user("First")), toJSON(marked), toJSON(user("Second"))}));
    const PresetLoadResult r = store.load();
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(names(r.presets), withBuiltins({"First", "Second"}));
    EXPECT_EQ(names(store.all()), names(r.presets));

    // A valid empty array is a successful read and clears the user presets, unlike an unreadable
    // file, which leaves them in memory.
    writeText(store.fileURL(), "[]");
    EXPECT_EQ(store.load().presets, ExportPreset::builtins());
}

TEST(ExportPresetStore, WritesSortedPrettyJSONWithUpperCaseIdsAndNoTemporaryFiles)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    store.load();
    // The id is given in lower case and expected in upper case in the file.
    ExportPreset p = user("Sorted", "0f8fad5b-d9cb-469f-a165-70867728950e");
    p.baseSize = BaseSize::fixed(48);
    store.save(p);

    const std::string text = test::readFile(store.fileURL());
    EXPECT_NE(text.find("\"id\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\""), std::string::npos) << text;
    // Four spaces are two levels of indentation: one for the array and one for the object in it.
    EXPECT_NE(text.find("\n    \"adaptiveIconBackgroundHex\""), std::string::npos) << text; // indented
    const json parsed = json::parse(text);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]["baseSize"], json::parse(R"({"fixed":{"_0":48}})"));
    // This pins the number of keys a preset is written with, so a new field has to be counted
    // here.
    EXPECT_EQ(parsed[0].size(), 12u);

    // Keys appear in sorted order in the text itself.
    std::vector<std::size_t> positions;
    // The parsed object hands out its keys in sorted order whatever the file's order was. Looking
    // up where each one stands in the raw text is what tests the written order.
    for (const auto& [key, value] : parsed[0].items())
        positions.push_back(text.find("\"" + key + "\":"));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(folderListing(tmp.path()), std::vector<std::string>{"presets.json"});

    // A second store has nothing in memory, so equality here proves that the file carries every
    // compared field.
    ExportPresetStore reopened(tmp.path());
    EXPECT_EQ(reopened.load().presets.back(), p);
}

TEST(ExportPresetStore, SaveReplacesInPlaceAppendsNewAndIgnoresBuiltins)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    store.load();
    // Saving a built-in is ignored without an error and does not even create the file.
    store.save(ExportPreset::builtinWeb());
    EXPECT_FALSE(fs::exists(store.fileURL()));

    ExportPreset a = user("A"), b = user("B");
    store.save(a);
    store.save(b);
    // Only the name changes. The id still matches, so the save replaces the first entry where it
    // stands instead of appending a third.
    a.name = "A renamed";
    store.save(a);
    EXPECT_EQ(names(store.all()), withBuiltins({"A renamed", "B"}));

    ExportPresetStore reopened(tmp.path());
    EXPECT_EQ(names(reopened.load().presets), withBuiltins({"A renamed", "B"}));
}

TEST(ExportPresetStore, DuplicateIdsSaveReplacesTheFirstAndRemoveDropsAll)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    const char* id = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
    writeText(store.fileURL(), fileArray({toJSON(user("One", id)), toJSON(user("Other")), toJSON(user("Two", id))}));
    store.load();
    store.save(user("Replaced", id));
    // Saving touches only the first entry with the id, so "Two" stays although it shares it.
    // Removing, below, drops both.
    EXPECT_EQ(names(store.all()), withBuiltins({"Replaced", "Other", "Two"}));
    store.remove(*Uuid::parse(id));
    EXPECT_EQ(names(store.all()), withBuiltins({"Other"}));
    // One entry remains in the file because built-ins are never written to it.
    EXPECT_EQ(json::parse(test::readFile(store.fileURL())).size(), 1u);
}

TEST(ExportPresetStore, RemovingAnUnknownIdRewritesTheSameContent)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    store.load();
    store.save(user("Kept"));
    const std::string before = test::readFile(store.fileURL());
    // With the file gone, finding the same text again shows that remove wrote it from memory even
    // though no preset matched.
    fs::remove(store.fileURL());
    store.remove(Uuid::random());
    EXPECT_EQ(test::readFile(store.fileURL()), before);
}

TEST(ExportPresetStore, MissingOptionalKeysAreFilledAndWrittenBack)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    json old = toJSON(user("Old"));
    old.erase("manifest");
    old.erase("adaptiveIconBackgroundHex");
    writeText(store.fileURL(), fileArray({old}));
    const PresetLoadResult r = store.load();
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.presets.back().manifest, ManifestKind::none);
    EXPECT_EQ(r.presets.back().adaptiveIconBackgroundHex, "#FFFFFFFF");
    // Removing an id that no preset has changes nothing in the list but forces a write, which puts
    // the filled-in defaults into the file.
    store.remove(Uuid::random());
    const json written = json::parse(test::readFile(store.fileURL()))[0];
    EXPECT_EQ(written["manifest"], "none");
    EXPECT_EQ(written["adaptiveIconBackgroundHex"], "#FFFFFFFF");
    EXPECT_FALSE(store.lastBackup()); // nothing was lost, so nothing was kept aside
}

// One bad preset must cost only itself: the rest load, the error names it, and the next
// write keeps the original file aside instead of dropping the bad entry silently.
TEST(ExportPresetStore, BadEntriesAreSkippedReportedAndKeptAside)
{
    // The entry is built by a function, so each case makes its own when it runs. inMessage is a
    // piece the error text must contain, usually the key or path at fault.
    struct Case { const char* what; std::function<json()> bad; const char* inMessage; };
    const Case cases[] = {
        {"missing name", [] { json j = toJSON(user("x")); j.erase("name"); return j; }, "\"name\""},
        {"wrong type", [] { json j = toJSON(user("x")); j["jpgQuality"] = "high"; return j; }, "jpgQuality"},
        {"bad key count", [] { json j = toJSON(user("x")); j["baseSize"] = json::object(); return j; },
         "Invalid number of keys found, expected one."},
        {"upper-case format", [] { json j = toJSON(user("x")); j["formats"] = {"PNG"}; return j; }, "formats[0]"},
        {"not an object", [] { return json("preset"); }, "[1]"},
        {"escaping template", [] { json j = toJSON(user("x")); j["nameTemplate"]["pattern"] = "../../{basename}"; return j; }, "template"},
        {"escaping folder", [] { json j = toJSON(user("x")); j["scales"][0]["folderName"] = "/etc"; return j; }, "folder name"},
        {"huge base width", [] { json j = toJSON(user("x")); j["baseSize"] = {{"custom", {{"_0", 9000000000000}}}}; return j; }, "base width"},
        {"huge factor", [] { json j = toJSON(user("x")); j["scales"][0]["factor"] = 1e12; return j; }, "factor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        ExportPresetStore store(tmp.path());
        // The bad entry sits between two good ones, so the test also shows that reading goes on
        // after it.
        const std::string original = fileArray({toJSON(user("Good 1")), c.bad(), toJSON(user("Good 2"))});
        writeText(store.fileURL(), original);

        const PresetLoadResult r = store.load();
        EXPECT_EQ(names(r.presets), withBuiltins({"Good 1", "Good 2"}));
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].kind, PresetStoreError::Kind::unreadableEntry);
        // The index counts from zero while the message counts from one, so index 1 reads as
        // "Preset 2".
        EXPECT_EQ(r.errors[0].index, 1u);
        EXPECT_NE(r.errors[0].description().find(c.inMessage), std::string::npos) << r.errors[0].description();
        EXPECT_NE(r.errors[0].description().find("Preset 2 in presets.json"), std::string::npos);
        EXPECT_EQ(test::readFile(store.fileURL()), original); // loading changes nothing

        store.save(user("New"));
        ASSERT_TRUE(store.lastBackup());
        EXPECT_EQ(store.lastBackup()->filename(), "presets.unreadable.json");
        EXPECT_EQ(test::readFile(*store.lastBackup()), original);
        // The rewritten file holds the good entries and the new one; the bad entry lives on only
        // in the backup, which equals the original byte for byte.
        ExportPresetStore reopened(tmp.path());
        EXPECT_EQ(names(reopened.load().presets), withBuiltins({"Good 1", "Good 2", "New"}));
    }
}

TEST(ExportPresetStore, UnreadableFilesKeepTheUserPresetsInMemoryAndAreKeptAside)
{
    struct Case { const char* what; std::string content; };
    // An empty file counts as unreadable, not as an empty list. The binary case passes its length
    // of 10 because it ends in two zero bytes, which a plain string literal would lose.
    const Case cases[] = {
        {"truncated", fileArray({toJSON(user("Lost 1")), toJSON(user("Lost 2"))}).substr(0, 200)},
        {"not an array", toJSON(user("Lost")).dump()},
        {"empty", ""},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        ExportPresetStore store(tmp.path());
        writeText(store.fileURL(), fileArray({toJSON(user("Earlier"))}));
        store.load();

        // The file changes after a good load. The failed reload must keep "Earlier", and the next
        // save writes it back together with the new preset.
        writeText(store.fileURL(), c.content);
        const PresetLoadResult r = store.load();
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].kind, PresetStoreError::Kind::unreadableFile);
        EXPECT_EQ(names(r.presets), withBuiltins({"Earlier"}));
        EXPECT_EQ(test::readFile(store.fileURL()), c.content);

        store.save(user("New"));
        ASSERT_TRUE(store.lastBackup());
        EXPECT_EQ(test::readFile(*store.lastBackup()), c.content);
        EXPECT_EQ(names(store.all()), withBuiltins({"Earlier", "New"}));
    }
}

TEST(ExportPresetStore, BackupsNeverReplaceEarlierBackups)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    // Each round breaks the file, lets the load fail and saves, which makes one backup. The first
    // takes the plain name and later ones count up from 2.
    for (const char* broken : {"[1", "[2", "[3"}) {
        writeText(store.fileURL(), broken);
        ASSERT_EQ(store.load().errors.size(), 1u);
        store.save(user("x"));
    }
    // The numbered names come before the plain one because '-' sorts before '.'.
    EXPECT_EQ(folderListing(tmp.path()), (std::vector<std::string>{"presets.json", "presets.unreadable-2.json",
                                                                   "presets.unreadable-3.json",
                                                                   "presets.unreadable.json"}));
    EXPECT_EQ(test::readFile(tmp.path() / "presets.unreadable.json"), "[1");
    EXPECT_EQ(test::readFile(tmp.path() / "presets.unreadable-3.json"), "[3");
}

TEST(ExportPresetStore, SavingWithoutLoadingKeepsTheExistingFile)
{
    test::TempDir tmp;
    const std::string original = fileArray({toJSON(user("Never loaded"))});
    writeText(tmp.path() / "presets.json", original);
    ExportPresetStore store(tmp.path());
    // Without a load the store does not know what the file holds, so it keeps the file aside
    // before writing its own list.
    store.save(user("New"));
    ASSERT_TRUE(store.lastBackup());
    EXPECT_EQ(test::readFile(*store.lastBackup()), original);
}

TEST(ExportPresetStore, OversizedFileIsUnreadable)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    writeText(store.fileURL(), "[");
    // Growing the file sets its size to one byte past the limit without the test having to build
    // that much text.
    fs::resize_file(store.fileURL(), ExportPresetStore::kMaxFileBytes + 1);
    const PresetLoadResult r = store.load();
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].kind, PresetStoreError::Kind::unreadableFile);
}

TEST(ExportPresetStore, AFileThatCannotBeKeptAsideIsNotReplaced)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    fs::create_directory(store.fileURL()); // something unreadable that cannot be linked or copied
    writeText(store.fileURL() / "inside", "x");
    const PresetLoadResult r = store.load();
    ASSERT_EQ(r.errors.size(), 1u);
    // Failing to read at all is a kind of its own, separate from unreadableFile, which stands for
    // content that was read but not understood.
    EXPECT_EQ(r.errors[0].kind, PresetStoreError::Kind::readFailed);
    try {
        store.save(user("New"));
        ADD_FAILURE() << "saved over an unreadable file";
    } catch (const PresetStoreError& e) {
        // The backup comes before the write, so its failure stops the save while whatever stands
        // at the path is untouched.
        EXPECT_EQ(e.kind, PresetStoreError::Kind::backupFailed);
    }
    EXPECT_TRUE(fs::is_directory(store.fileURL()));
    EXPECT_EQ(names(store.all()), withBuiltins({"New"})); // kept in memory
}

TEST(ExportPresetStore, WriteFailureKeepsTheChangeInMemoryAndTheOldFile)
{
    test::TempDir tmp;
    const fs::path support = tmp.path() / "Norv";
    ExportPresetStore store(support);
    store.load();
    // The folder goes after a successful load, so there is no file to keep aside and the save
    // fails at the write itself. It must not create the folder again.
    fs::remove_all(support); // the folder vanished under the store
    try {
        store.save(user("Unsaved"));
        ADD_FAILURE() << "write into a missing folder succeeded";
    } catch (const PresetStoreError& e) {
        EXPECT_EQ(e.kind, PresetStoreError::Kind::writeFailed);
        EXPECT_NE(e.description().find("presets.json could not be written"), std::string::npos);
    }
    EXPECT_EQ(names(store.all()), withBuiltins({"Unsaved"}));
    EXPECT_FALSE(fs::exists(support));
}

TEST(ExportPresetStore, UnsafePresetsAreRefusedAndNothingChanges)
{
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    store.load();
    store.save(user("Safe"));
    const std::string before = test::readFile(store.fileURL());

    ExportPreset bad = user("Escape");
    // The pattern would lead out of the export folder. The preset is checked before the list
    // changes, so this refusal leaves memory as it was, unlike a failed write, which keeps the new
    // preset there.
    bad.nameTemplate.pattern = "../{basename}.{ext}";
    try {
        store.save(bad);
        ADD_FAILURE() << "saved";
    } catch (const PresetStoreError& e) {
        EXPECT_EQ(e.kind, PresetStoreError::Kind::invalidPreset);
        EXPECT_NE(e.description().find("\"/\""), std::string::npos) << e.description();
    }
    EXPECT_EQ(names(store.all()), withBuiltins({"Safe"}));
    EXPECT_EQ(test::readFile(store.fileURL()), before);
}

TEST(ExportPresetStore, RoundTripUnderACommaLocale)
{
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    test::TempDir tmp;
    ExportPresetStore store(tmp.path());
    store.load();
    ExportPreset p = user("Komma");
    // A comma locale would print this as 0,85 through locale-aware formatting, which is not a JSON
    // number. The comma in "1,25x" is plain text and must survive.
    p.jpgQuality = 0.85;
    p.scales = {{1.25, "1,25x", std::nullopt}};
    store.save(p);
    const std::string text = test::readFile(store.fileURL());
    EXPECT_NE(text.find("0.85"), std::string::npos) << text;
    ExportPresetStore reopened(tmp.path());
    EXPECT_EQ(reopened.load().presets.back(), p);
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}
