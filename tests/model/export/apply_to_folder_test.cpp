/*
 * Checks a folder run from its listing to its toast, on real files in temporary folders. Run tests
 * put sources under root, call runAll, which lists that folder and hands the list to
 * ApplyToFolder::run, then compare the returned Result with what stands on disk in the sibling
 * output folder. List order ties these together: progress indices, output names and entries of
 * result.files follow it, so expected values are written in sorted path order. The other tests
 * call the listing, naming, worker-count and message functions directly, without a run.
 */
#include "model/export/apply_to_folder.h"

#include "document/svg_parser.h"
#include "prolog_cases.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace norv {
namespace {
using test::readFile;
using test::TempDir;
namespace fs = std::filesystem;

// The odd spacing, the XML comment and the long decimals give a rewrite something to change. The
// upper-case #FF0000 also shows that the lower-case key #ff0000 in the settings matches regardless
// of letter case.
const char* const kIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\"   viewBox=\"0 0 24 24\">\n"
                          "  <!-- a comment the optimizer drops -->\n"
                          "  <path fill=\"#FF0000\" d=\"M 1.000000 2.000000 L 3.000000 4.000000\"/>\n</svg>\n";

// Binary mode keeps the bytes exact, which the size checks and the lone \xe9 byte need. An
// existing file is truncated, and the temporary stream closes the file before the function
// returns, so a run started next reads all of it.
void put(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Looks at one level only and includes subfolders and dot files, so a leftover temporary of any
// name would show up in a comparison. Sorting is needed because directory_iterator gives entries
// in no specified order.
std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& item : fs::directory_iterator(folder))
        out.push_back(item.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Plain order compares character codes, so capitals come first: Logo.SVG, Z.svg, a.svg. The
// extension matches in either case, while .svgz does not count as .svg.
TEST(ApplyToFolder, ListsSvgFilesInPlainPathOrderLeavingHiddenOut)
{
    TempDir dir;
    const fs::path root = dir.path() / "Icons";
    for (const char* name : {"b.svg", "Z.svg", "a.svg", "Logo.SVG", "sub/c.svg", ".hidden.svg", ".hid/x.svg",
                             "a.svgz", "notes.txt", "sub/deeper/d.svg"})
        put(root / name, kIcon);
    fs::create_directories(root / "folder.svg"); // a folder is no file
    // Following this link would list c.svg and d.svg a second time under link/, and neither path
    // is in the expected list.
    fs::create_directory_symlink(root / "sub", root / "link");

    const std::optional<QStringList> files = ApplyToFolder::listSvgFiles(q(root));
    ASSERT_TRUE(files);
    QStringList expected;
    for (const char* name : {"Logo.SVG", "Z.svg", "a.svg", "b.svg", "sub/c.svg", "sub/deeper/d.svg"})
        expected.append(q(root / name));
    EXPECT_EQ(*files, expected);

    // A folder that cannot be listed gives no value, which callers can tell apart from an empty
    // list; a path to a plain file counts as such a failure too.
    EXPECT_FALSE(ApplyToFolder::listSvgFiles(q(dir.path() / "missing")));
    EXPECT_FALSE(ApplyToFolder::listSvgFiles(q(root / "a.svg")));
}

// The trailing slash must go before the suffix is added, or the result would be a folder named
// -norv inside Icons.
TEST(ApplyToFolder, OutputFolderIsTheSiblingWithSuffix)
{
    EXPECT_EQ(ApplyToFolder::outputFolder("/tmp/x/Icons"), "/tmp/x/Icons-norv");
    EXPECT_EQ(ApplyToFolder::outputFolder("/tmp/x/Icons/"), "/tmp/x/Icons-norv");
}

// dir has to stay declared before root and out, since members are initialised in declaration order
// and both paths are built from it. The run is never handed out; it derives the same path from
// root, so the two must agree.
class ApplyRun : public ::testing::Test {
protected:
    TempDir dir;
    fs::path root = dir.path() / "Icons";
    fs::path out = dir.path() / "Icons-norv";
    // Recolours #ff0000 with the optimizer on. A test that wants other settings assigns them
    // before runAll, which reads this member at the time of the call.
    BatchRunSettings settings{{{"#ff0000", "#1a2b3d"}}, true, 3};

    // Lists the folder afresh on each call, so sources must be in place first. The listing is
    // dereferenced unchecked, which requires root to exist as a readable folder by then.
    ApplyToFolder::Result runAll(std::stop_token stop = {}, const ApplyToFolder::Progress& progress = {})
    {
        return ApplyToFolder::run(*ApplyToFolder::listSvgFiles(q(root)), q(root), settings, stop, progress);
    }
};

// The list order is a/x.svg, b/x.svg, broken.svg, good.svg, latin1.svg. Three of the five are
// written, and b/x.svg becomes x_2.svg because a/x.svg already holds the flat name.
TEST_F(ApplyRun, WritesProcessedFilesFlatAndSkipsBadOnes)
{
    put(root / "a/x.svg", kIcon);
    // The colour is given by name here, so finding #1a2b3d in the output shows that red is matched
    // with the key #ff0000.
    put(root / "b/x.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"red\"/></svg>");
    put(root / "good.svg", kIcon);
    put(root / "broken.svg", "<svg><g></svg>");
    // In UTF-8 the byte \xe9 opens a three-byte sequence, but a plain < follows it, so the text is
    // not valid UTF-8 although its markup is balanced.
    put(root / "latin1.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xe9</title></svg>");
    put(out / "good.svg", "old contents"); // an earlier run's output is replaced

    // Progress covers files that end up skipped as well, hence five calls with a total of 5. The
    // vector has no lock, so the callback relies on calls that never overlap.
    std::vector<int> seen;
    const ApplyToFolder::Result result = runAll({}, [&](int i, int n) {
        EXPECT_EQ(n, 5);
        seen.push_back(i);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::done);
    EXPECT_EQ(result.counters.written, 3);
    EXPECT_EQ(result.counters.skipped, 2);
    EXPECT_EQ(names(out), (std::vector<std::string>{"good.svg", "x.svg", "x_2.svg"}));
    // The later x.svg in path order (b/) has a name of its own, remapped.
    EXPECT_EQ(readFile(out / "x_2.svg").find("#1a2b3d") != std::string::npos, true) << readFile(out / "x_2.svg");
    EXPECT_EQ(result.counters.renamed, 1);
    const std::string good = readFile(out / "good.svg");
    EXPECT_EQ(good.find("comment"), std::string::npos) << good;
    EXPECT_NE(good.find("#1a2b3d"), std::string::npos) << good;
    // Nothing beside the source and the output folder, and the sources are untouched.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"Icons", "Icons-norv"}));
    EXPECT_EQ(readFile(root / "good.svg"), kIcon);
    EXPECT_GT(result.counters.bytesIn, result.counters.bytesOut);
    // Bytes of all three written texts.
    const std::size_t fromA = BatchProcessing::process(kIcon, settings).text->size();
    EXPECT_EQ(readFile(out / "x.svg").size(), fromA);
    EXPECT_EQ(result.counters.bytesOut,
              static_cast<std::int64_t>(2 * fromA + readFile(out / "x_2.svg").size()));
}

// Declarations, doctypes and style-sheet instructions in comments, CDATA, instructions and
// attribute values come out where they stood; a text that parses only with one cut out of
// it is skipped. Optimized, none of them ever turns into a live prolog piece.
TEST_F(ApplyRun, PrologPiecesOutsideThePrologStayWhereTheyStand)
{
    const auto cases = test::misplacedPrologCases();
    const auto refused = test::refusedPrologCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        put(root / ("case" + std::to_string(i) + ".svg"), cases[i].text);
    for (std::size_t i = 0; i < refused.size(); ++i)
        put(root / ("refused" + std::to_string(i) + ".svg"), refused[i].text);

    // With the optimizer off, recolouring is the one difference expected, so each output can be
    // compared whole with the recoloured input.
    settings = BatchRunSettings{{{"#ff0000", "#1a2b3d"}}, false, 3};
    ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.counters.written, static_cast<int>(cases.size()));
    EXPECT_EQ(result.counters.skipped, static_cast<int>(refused.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(readFile(out / ("case" + std::to_string(i) + ".svg")), test::recoloured(cases[i].text, "#1a2b3d"))
            << cases[i].label;
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_FALSE(fs::exists(out / ("refused" + std::to_string(i) + ".svg"))) << refused[i].label;

    // The second run writes into the same output folder and replaces the first run's files, so the
    // texts read below are the optimized ones.
    settings.optimize = true;
    result = runAll();
    EXPECT_EQ(result.counters.written, static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string written = readFile(out / ("case" + std::to_string(i) + ".svg"));
        // Parsing the output again is what tells a live piece from a quoted one: a plain text
        // search would also hit declarations that rightly remain inside attribute values or
        // character data.
        const SVGDocument doc = SVGParser().parse(written);
        EXPECT_FALSE(doc.xmlDeclaration) << cases[i].label << ": " << written;
        EXPECT_FALSE(doc.doctype) << cases[i].label << ": " << written;
        EXPECT_TRUE(doc.prolog.empty()) << cases[i].label << ": " << written;
    }
}

// With no colour mapping and no optimizer the bytes still change, yet the XML comment survives;
// its disappearance elsewhere is therefore the optimizer's work.
TEST_F(ApplyRun, PlainSettingsStillRewriteCompactly)
{
    settings = BatchRunSettings{{}, false, 3};
    put(root / "one.svg", kIcon);
    const ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.counters.written, 1);
    const std::string written = readFile(out / "one.svg");
    EXPECT_NE(written, kIcon);
    EXPECT_NE(written.find("comment"), std::string::npos);
    EXPECT_EQ(result.counters.bytesIn, static_cast<std::int64_t>(std::string_view(kIcon).size()));
    EXPECT_EQ(result.counters.bytesOut, static_cast<std::int64_t>(written.size()));
}

// Single-digit names make path order equal number order. The stop is requested while index 2 is
// reported; that file is still finished, so f0 to f2 exist, and the toast counts them against all
// ten listed files.
TEST_F(ApplyRun, CancellingKeepsTheFilesAlreadyWritten)
{
    for (int i = 0; i < 10; ++i)
        put(root / ("f" + std::to_string(i) + ".svg"), kIcon);
    std::stop_source stop;
    const ApplyToFolder::Result result = runAll(stop.get_token(), [&](int i, int) {
        if (i == 2)
            stop.request_stop(); // seen before the fourth file
    });
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::cancelled);
    EXPECT_EQ(result.counters.written, 3);
    EXPECT_EQ(names(out), (std::vector<std::string>{"f0.svg", "f1.svg", "f2.svg"}));
    EXPECT_EQ(ApplyToFolder::resultToast(result), "Batch cancelled · 3/10 written");
}

TEST_F(ApplyRun, OutputFolderThatCannotBeMadeEndsTheRun)
{
    put(root / "one.svg", kIcon);
    // A regular file at the output path makes creating the folder fail. The run must report that
    // and leave the file's contents alone, as the last check confirms.
    put(out, "a file where the folder should go");
    const ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::outputFolderFailed);
    EXPECT_EQ(ApplyToFolder::resultToast(result), "Batch failed: could not create output Icons-norv");
    EXPECT_EQ(readFile(out), "a file where the folder should go");
}

// An output folder that is already a link (to anywhere) receives nothing.
TEST_F(ApplyRun, AnOutputFolderThatIsALinkEndsTheRunBeforeWriting)
{
    put(root / "one.svg", kIcon);
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link's target exists and is a usable folder, so writing through it would succeed; only a
    // check of the link itself can end the run here.
    fs::create_directory_symlink(elsewhere, out);
    const ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::outputFolderIsLink);
    EXPECT_EQ(result.counters.written, 0);
    EXPECT_EQ(ApplyToFolder::resultToast(result),
              "Batch failed: output Icons-norv is a link to another folder; nothing was written");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ApplyRun, UnwritableOutputFileIsSkipped)
{
    put(root / "a.svg", kIcon);
    put(root / "b.svg", kIcon);
    // One blocked output costs that file alone: the run goes on to b.svg and still ends as done.
    fs::create_directories(out / "a.svg"); // a folder in the way of one output
    const ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::done);
    EXPECT_EQ(result.counters.written, 1);
    EXPECT_EQ(result.counters.skipped, 1);
    EXPECT_TRUE(fs::is_regular_file(out / "b.svg"));
    EXPECT_EQ(names(out), (std::vector<std::string>{"a.svg", "b.svg"})); // no temporary left
}

// Every file the run does not write has its reason, as one cause shared by the files it
// befell (the toast groups by it) and its own account (the batch strip shows it).
TEST_F(ApplyRun, EachFileNotWrittenSaysWhy)
{
    // The cause is compared whole because files are grouped by it, while the detail is matched by
    // its beginning, leaving the parser's own wording after the bracket open.
    struct Case {
        const char* name;
        std::string bytes;
        ApplyToFolder::FileOutcome::Kind kind;
        const char* cause;
        const char* detail; // starts with
    };
    // The a- to d- prefixes make path order equal array order, so result.files[i] and cases[i]
    // speak of the same file.
    const Case cases[] = {
        {"a-good.svg", kIcon, ApplyToFolder::FileOutcome::Kind::written, "", ""},
        {"b-broken.svg", "<svg><g></svg>", ApplyToFolder::FileOutcome::Kind::unusable, "SVG parse failed",
         "SVG parse failed: ["},
        {"c-latin1.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xe9</title></svg>",
         ApplyToFolder::FileOutcome::Kind::unusable, "not UTF-8 text", "not UTF-8 text"},
        {"d-blocked.svg", kIcon, ApplyToFolder::FileOutcome::Kind::writeFailed, "Is a directory", "Is a directory"},
    };
    for (const Case& c : cases)
        put(root / c.name, c.bytes);
    // The nested folder makes the obstacle non-empty, so it could not be cleared by removing an
    // empty directory either.
    fs::create_directories(out / "d-blocked.svg" / "inside"); // a folder in the way of its output
    // An earlier run's output of the file that no longer parses is not replaced by its text.
    put(out / "b-broken.svg", kIcon);

    const ApplyToFolder::Result result = runAll();
    ASSERT_EQ(result.files.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ApplyToFolder::FileOutcome& file = result.files[i];
        EXPECT_EQ(file.kind, cases[i].kind) << cases[i].name;
        EXPECT_EQ(file.cause, cases[i].cause) << cases[i].name;
        EXPECT_TRUE(file.detail.starts_with(cases[i].detail)) << cases[i].name << ": " << file.detail;
        // Here a report exists exactly for the files not written. A written file gets one too when
        // it was renamed, but these four names are distinct.
        EXPECT_EQ(ApplyToFolder::fileReport(file).has_value(), !file.written()) << cases[i].name;
    }
    // The saving is taken from the run's own counters, so the expected toast does not depend on
    // how far the icon shrinks. The causes appear in the order their files were met.
    EXPECT_EQ(ApplyToFolder::resultToast(result),
              "Batch done · 1/4 → Icons-norv" + ApplyToFolder::savingPart(result.counters.bytesIn, result.counters.bytesOut) +
                  " · 1 not written: SVG parse failed · 1 not written: not UTF-8 text · 1 not written: Is a directory");
    EXPECT_EQ(*ApplyToFolder::fileReport(result.files[3]), "Not written: Is a directory");
    EXPECT_EQ(readFile(out / "b-broken.svg"), kIcon);
}

// Many workers, files of one name in many subfolders: started and counted in list order,
// each with an output of its own, every output whole and no temporary left.
TEST_F(ApplyRun, PooledRunKeepsListOrderAndAnOutputForEachFile)
{
    // Folders are numbered from 10 so that d10 to d21 sort as text in numeric order. That makes 12
    // × 9 = 108 good files, and the broken one brings the list to 109.
    constexpr int kFolders = 12, kNames = 9;
    for (int f = 0; f < kFolders; ++f)
        for (int n = 0; n < kNames; ++n)
            put(root / ("d" + std::to_string(10 + f)) / ("n" + std::to_string(n) + ".svg"),
                "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>" + std::to_string(f) + "</title><rect/></svg>");
    // Placed amid the good files, this one takes a progress index but no output, and its different
    // name leaves the numbering of the n files undisturbed.
    put(root / "d15" / "broken.svg", "<svg><g></svg>");
    std::vector<int> seen;
    // Calls run directly instead of runAll to ask for four workers. The callback still appends
    // without a lock, so indices rising from 0 without gaps show that reports are serialised and
    // ordered.
    const ApplyToFolder::Result result =
        ApplyToFolder::run(*ApplyToFolder::listSvgFiles(q(root)), q(root), settings, {},
                           [&](int i, int) { seen.push_back(i); }, 4);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFolders * kNames + 1));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], static_cast<int>(i));
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::done);
    EXPECT_EQ(result.counters.written, kFolders * kNames);
    EXPECT_EQ(result.counters.skipped, 1);
    // The first folder's nine files keep their names and the other eleven folders' files are
    // renamed: 11 × 9 = 99.
    EXPECT_EQ(result.counters.renamed, (kFolders - 1) * kNames);
    // For n0 the names run n0.svg, n0_2.svg up to n0_12.svg. They need the same text sort as the
    // directory listing, where n0_10.svg comes before n0_2.svg.
    std::vector<std::string> expected;
    for (int n = 0; n < kNames; ++n)
        for (int f = 0; f < kFolders; ++f)
            expected.push_back("n" + std::to_string(n) + (f == 0 ? "" : "_" + std::to_string(f + 1)) + ".svg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(out), expected);
    // The f-th folder's file (in list order) is the f-th of its name.
    for (int n = 0; n < kNames; ++n)
        for (int f = 0; f < kFolders; ++f) {
            const std::string name = "n" + std::to_string(n) + (f == 0 ? "" : "_" + std::to_string(f + 1)) + ".svg";
            EXPECT_NE(readFile(out / name).find("<title>" + std::to_string(f) + "</title>"), std::string::npos)
                << name << ": " << readFile(out / name);
        }
}

// An icon library's subfolders share names: the flat output folder gives each later file of
// a name a name of its own (never one another input has), and the outcome says so.
TEST_F(ApplyRun, SameNamesInSubfoldersEachGetTheirOwnOutput)
{
    // Each text carries its own source path as title, so the content of an output tells which
    // input it came from.
    const auto marked = [](const std::string& mark) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>" + mark + "</title><rect/></svg>";
    };
    // In list order: filled/home, filled/home_2, filled/star, outline/home, outline/star.
    for (const char* name : {"outline/home.svg", "filled/home.svg", "filled/home_2.svg", "outline/star.svg",
                             "filled/star.svg"})
        put(root / name, marked(name));
    const ApplyToFolder::Result result = runAll();
    EXPECT_EQ(result.ending, ApplyToFolder::Result::Ending::done);
    EXPECT_EQ(result.counters.written, 5);
    EXPECT_EQ(result.counters.renamed, 2);
    // Pairs stand in list order to match result.files. outline/home.svg gets home_3.svg because
    // home_2.svg is the name of a listed input, which keeps it.
    const std::pair<const char*, const char*> expected[] = {{"home.svg", "filled/home.svg"},
                                                            {"home_2.svg", "filled/home_2.svg"},
                                                            {"star.svg", "filled/star.svg"},
                                                            {"home_3.svg", "outline/home.svg"},
                                                            {"star_2.svg", "outline/star.svg"}};
    EXPECT_EQ(names(out), (std::vector<std::string>{"home.svg", "home_2.svg", "home_3.svg", "star.svg", "star_2.svg"}));
    for (const auto& [output, input] : expected)
        EXPECT_NE(readFile(out / output).find(std::string("<title>") + input + "</title>"), std::string::npos)
            << output << ": " << readFile(out / output);
    ASSERT_EQ(result.files.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Indices 3 and 4 are the two outline files, the later holders of their names. writtenAs
        // stays empty for a file that keeps its name.
        const bool renamed = i >= 3;
        EXPECT_EQ(result.files[i].writtenAs, renamed ? expected[i].first : "") << expected[i].second;
        EXPECT_EQ(ApplyToFolder::fileReport(result.files[i]).has_value(), renamed) << expected[i].second;
    }
    EXPECT_EQ(ApplyToFolder::fileReport(result.files[3]),
              QStringLiteral("Written as home_3.svg: an earlier file of the run is named home.svg"));
    EXPECT_TRUE(ApplyToFolder::resultToast(result).endsWith(
        QStringLiteral(" \u00B7 2 renamed: same name as an earlier file")))
        << ApplyToFolder::resultToast(result).toStdString();
}

// Output names over random lists of few names (many repeats, names already suffixed),
// judged by what they must be: all different, the first of each name its own, a later one
// "stem_N.ext" with no listed name taken.
TEST(ApplyToFolder, OutputNamesAreDistinctAndKeepFirstNames)
{
    // The pool mixes names that look like generated ones, a suffix on a suffix, and a name without
    // an extension, so numbering has to step around listed names.
    const std::vector<std::string> pool{"a.svg", "a_2.svg", "a_3.svg", "b.SVG", "b_2.SVG", "a_2_2.svg", "c"};
    // A fixed seed with plain remainders, not a library distribution, gives the same lists with
    // every standard library, so a failing round can be repeated.
    std::mt19937 random(62);
    for (int round = 0; round < 300; ++round) {
        std::vector<fs::path> list;
        // Sizes run from 0 to 11, so empty lists occur as well, and lists longer than the seven
        // pool names must contain repeats.
        const int size = static_cast<int>(random() % 12);
        for (int i = 0; i < size; ++i)
            list.emplace_back(pool[random() % pool.size()]);
        const std::vector<fs::path> names = ApplyToFolder::outputNames(list);
        ASSERT_EQ(names.size(), list.size());
        std::set<fs::path> seen;
        const std::set<fs::path> listed(list.begin(), list.end());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(seen.insert(names[i]).second) << names[i];
            // The search covers just the entries before i; reaching the end of that range means no
            // earlier entry has this name.
            const bool first = std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) ==
                               list.begin() + static_cast<std::ptrdiff_t>(i);
            if (first) {
                EXPECT_EQ(names[i], list[i]);
                continue;
            }
            // listed holds the whole input, so a generated name must also avoid names that come
            // later in the list.
            EXPECT_FALSE(listed.count(names[i])) << names[i];
            // The stem keeps an existing suffix: a repeat of a_2.svg must start with a_2_, not
            // continue the numbering of a.svg.
            const std::string stem = list[i].stem().string(), name = names[i].string();
            EXPECT_TRUE(name.starts_with(stem + "_") && name.ends_with(list[i].extension().string())) << name;
        }
    }
    // The second a.svg cannot take a_2.svg, which is listed further on, so it becomes a_3.svg; the
    // last one finds 2 and 3 used and becomes a_4.svg.
    EXPECT_EQ(ApplyToFolder::outputNames({"a.svg", "a.svg", "a_2.svg", "a.svg"}),
              (std::vector<fs::path>{"a.svg", "a_3.svg", "a_2.svg", "a_4.svg"}));
}

// A run that writes nothing leaves no output folder it made; one that was there stays.
TEST_F(ApplyRun, ARunThatWritesNothingLeavesNoFolderItMade)
{
    put(root / "broken.svg", "<svg><g></svg>");
    const ApplyToFolder::Result made = runAll();
    EXPECT_EQ(made.counters.written, 0);
    EXPECT_FALSE(fs::exists(out));
    // Same failing source, but now the folder exists beforehand, and being empty afterwards must
    // not get it removed.
    fs::create_directories(out);
    const ApplyToFolder::Result kept = runAll();
    EXPECT_EQ(kept.counters.written, 0);
    EXPECT_TRUE(fs::is_directory(out));
}

// One file's work, as a batch Save writes a changed file: the processed text under the
// file's own name, or nothing at all.
TEST_F(ApplyRun, OneFileIsWrittenWholeOrNotAtAll)
{
    // processFile expects its output folder to exist, so the test makes it; a missing one, as with
    // out / "gone" below, makes the file fail.
    fs::create_directories(out);
    put(root / "good.svg", kIcon);
    put(root / "broken.svg", "<svg><g></svg>");
    // Both sync modes must give the same visible result. The second pass also writes over the
    // good.svg left by the first.
    for (const FileSync sync : {FileSync::eachFile, FileSync::atRunEnd}) {
        const ApplyToFolder::FileOutcome good = ApplyToFolder::processFile(q(root / "good.svg"), out, settings, sync);
        EXPECT_TRUE(good.written());
        EXPECT_EQ(good.bytesIn, static_cast<std::int64_t>(std::string_view(kIcon).size()));
        EXPECT_EQ(readFile(out / "good.svg"), *BatchProcessing::process(kIcon, settings).text);
        EXPECT_EQ(good.bytesOut, static_cast<std::int64_t>(readFile(out / "good.svg").size()));
        EXPECT_FALSE(ApplyToFolder::processFile(q(root / "broken.svg"), out, settings, sync).written());
        EXPECT_FALSE(ApplyToFolder::processFile(q(root / "missing.svg"), out, settings, sync).written());
        EXPECT_FALSE(ApplyToFolder::processFile(q(root / "good.svg"), out / "gone", settings, sync).written());
    }
    // After both passes nothing else remains: no temporary, no output of a failed file, and no
    // folder named gone.
    EXPECT_EQ(names(out), (std::vector<std::string>{"good.svg"}));
}

// A process held to two cores (by its affinity, as a shared machine may hold it) runs two
// workers, not one per core of the machine.
TEST(ApplyToFolder, WorkersFollowTheCoresThisProcessMayUse)
{
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2)
        GTEST_SKIP() << "one core only";
    cpu_set_t two;
    CPU_ZERO(&two);
    // Picks the first two cores from the current mask, which need not be 0 and 1 when the process
    // is already restricted.
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
    const int workers = ApplyToFolder::workerCount();
    // The old mask is put back before the result is judged, since the restriction would otherwise
    // carry over into later tests of this process.
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(workers, 2);
}

TEST(ApplyToFolder, SavingPart)
{
    struct Case {
        std::int64_t in, out;
        const char* expected;
    };
    // Savings round to whole percents: 875 of 1000 saves 12.5 and shows 13, 995 saves 0.5 and
    // shows 1, while 996 saves 0.4, rounds to zero and shows nothing. Growth shows nothing, and
    // neither does an input of 0, which has no percentage.
    const Case cases[] = {
        {0, 0, ""},           {0, 10, ""},       {1000, 875, " · -13%"}, {1000, 996, ""},
        {1000, 995, " · -1%"}, {100, 120, ""},    {100, 100, ""},         {3, 1, " · -67%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyToFolder::savingPart(c.in, c.out), QString::fromUtf8(c.expected)) << c.in << " " << c.out;
}

TEST(ApplyToFolder, Toasts)
{
    ApplyToFolder::Result result;
    result.total = 3;
    result.outputFolder = "/tmp/x/Icons-norv";
    // The values are written, skipped, bytes in and bytes out. No file outcomes are filled in, so
    // the toast falls back to a bare count of skipped files instead of naming causes.
    result.counters = {2, 1, 1000, 875};
    EXPECT_EQ(ApplyToFolder::resultToast(result), "Batch done · 2/3 → Icons-norv · -13% · 1 skipped");
    // Output larger than input and no skipped files: both optional parts of the toast drop out.
    result.counters = {3, 0, 100, 120};
    EXPECT_EQ(ApplyToFolder::resultToast(result), "Batch done · 3/3 → Icons-norv");
    // The trailing slash is dropped first; otherwise the quoted folder name, the last path
    // component, would be empty.
    EXPECT_EQ(ApplyToFolder::unreadableFolderToast("/tmp/x/Icons/"), "Could not read folder \"Icons\" at /tmp/x/Icons");
    EXPECT_EQ(ApplyToFolder::noFilesToast(), "No SVG files found in selected folder");
}

} // namespace
} // namespace norv
