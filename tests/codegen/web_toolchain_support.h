#pragma once
// The npm toolchains that check generated web code: installed once from the pinned lock
// file into the build folder, shared by every test process (a file lock guards the
// install), and reported as missing with the reason when npm cannot install them.
#include "codegen/codegen_model.h"
#include "document/svg_document.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norv::test {

struct CommandResult {
    int status = -1;     // exit status, -1 when it could not run
    std::string output;  // stdout and stderr together
};

// Runs a shell command line (every argument quoted by the caller) and collects its output.
CommandResult runCommand(const std::string& commandLine);
// The text in single quotes for a POSIX shell.
std::string shellQuote(const std::string& text);

// The toolchain folder with node_modules, or nullopt with the reason in `why`.
std::optional<std::filesystem::path> webToolchain(std::string& why);

// A fresh folder inside the toolchain (so node finds its modules) for one test's files,
// removed by the destructor.
class ToolchainScratch {
public:
    explicit ToolchainScratch(const std::filesystem::path& toolchain);
    ~ToolchainScratch();
    ToolchainScratch(const ToolchainScratch&) = delete;
    ToolchainScratch& operator=(const ToolchainScratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Renders every component of `framework` ("react", "react-native" or "vue") in the bundle
// folder with the framework's own server renderer, `propsJSON` handed to each, into one
// file per component in `out` named after it with ".svg".
CommandResult renderComponents(const std::filesystem::path& toolchain, const std::filesystem::path& bundle,
                               const std::string& framework, const std::filesystem::path& out,
                               const std::string& propsJSON = "{}");
// One render of renderComponents: a framework's components of a bundle, into a folder.
struct RenderRun {
    std::string framework;
    std::filesystem::path bundle, out;
    std::string propsJSON = "{}";
};
// renderComponents of every run in one toolchain run (node and the compiler loaded once);
// a failing component is named with its framework's folder.
CommandResult renderComponentsOfRuns(const std::filesystem::path& toolchain, const std::vector<RenderRun>& runs);
// Renders every component of `framework` once with each props object of a JSON list, into
// `out`/<index of the props>/<component>.svg.
CommandResult renderComponentsWithEachProps(const std::filesystem::path& toolchain, const std::filesystem::path& bundle,
                                            const std::string& framework, const std::filesystem::path& out,
                                            const std::string& propsListJSON);
// The named components of `framework` side by side in one render (one page), into `outFile`.
CommandResult renderPage(const std::filesystem::path& toolchain, const std::filesystem::path& bundle,
                         const std::string& framework, const std::filesystem::path& outFile,
                         const std::string& propsJSON, const std::vector<std::string>& names);

// A document tree as comparable lines: "E <svg|html|math|?> <name>", its attributes as
// "A <name>=<value>" sorted, its children, then "/"; "T <text>" (adjacent text and CDATA
// joined, white space alone left out), "C <comment>", "P <target> <data>"; line breaks and
// backslashes in text escaped.
using TreeLines = std::vector<std::string>;
// Each file as an HTML5 parser (parse5) reads it inside a page's body; a file it could not
// read is missing, and `why` holds node's output when it failed.
std::map<std::filesystem::path, TreeLines> htmlTrees(const std::filesystem::path& toolchain,
                                                     const std::vector<std::filesystem::path>& files,
                                                     std::string& why);
// A file a page reads of a run's web outputs: the job and target folder it comes from.
struct PageFile {
    std::size_t job = 0;
    std::string target;       // "svg", "react", "react-native", "vue", or another target's folder
    std::string relativePath; // the output's own path
};
// Writes the web outputs of a run (the CSS-variable SVG files, every other target's SVG files,
// the React, React Native and Vue components) into `folder`/bundle and renders the components
// with their frameworks into `folder`/rendered-<framework>: every file a page would read, by
// path (outputs come in job order, target by target). The other outputs go into `others`; on
// a render failure the result is empty and `why` says so.
std::map<std::filesystem::path, PageFile> writeWebPages(const std::filesystem::path& toolchain,
                                                        const std::filesystem::path& folder,
                                                        const std::vector<CodegenOutput>& outputs,
                                                        std::vector<CodegenOutput>& others, std::string& why);

// What the fetch judge (toolchain/fetch_judge.cjs: parse5, css-tree's tokenizer and the
// WHATWG URL parser) finds in one file read as a page reads it: each request it would make,
// the page itself included, and each element of the page it names.
struct JudgedFile {
    std::vector<std::string> fetches;
    std::vector<std::string> references;
};
// Every .svg file in the given files and folders, by path; empty with node's output in `why`
// when the judge failed.
std::map<std::filesystem::path, JudgedFile> fetchJudge(const std::filesystem::path& toolchain,
                                                       const std::vector<std::filesystem::path>& where,
                                                       std::string& why);

// The text as an XML parser reads it (elements in the namespace their declarations give),
// nullopt when it is not well-formed.
std::optional<TreeLines> xmlTree(const std::string& text);

// Every shared icon as a job (base name = file stem), parsed once per process; icons that
// do not parse are left out.
const std::vector<CodegenJob>& sharedIconJobs();
// The source text of each job of sharedIconJobs(), in the same order.
const std::vector<std::string>& sharedIconSources();

// A token map over the shared icons' most used colours, with names that are awkward in
// every target language ("2nd color", "class", "fill-rule", "on-click", "size", "x²",
// "React", "Path", …), so every check also runs through the naming rules.
CodegenTokenMap awkwardTokenMap();

struct RenderDifference {
    int worstChannel = 0; // largest premultiplied channel difference, 0...255
    double badShare = 0;  // share of pixels off by more than 48 of 255
};
// Rasterises two SVG files at size × size with librsvg (as rsvg-convert draws them) and
// compares them; nullopt when either cannot be rendered.
std::optional<RenderDifference> compareRenders(const std::filesystem::path& a, const std::filesystem::path& b, int size);

// The document as a square 48 × 48 image shows it: its view box (or the box of its width
// and height) fitted into the square.
std::string squareSVG(const SVGDocument& document);

// Two SVG files that should look alike, and the name a failure gives.
struct RenderCheck {
    std::string name;
    std::filesystem::path expected;
    std::filesystem::path actual;
};
// Compares every check's files with compareRenders() at size × size, on four threads; the
// failures ("<name>: not rendered", or the share of pixels that differ when above
// maxBadShare), sorted.
std::vector<std::string> renderMismatches(const std::vector<RenderCheck>& checks, int size, double maxBadShare);

// The identifiers the engine gave the icons of a bundle folder, in job order, from its
// barrel file (index.ts).
std::vector<std::string> barrelNames(const std::filesystem::path& index);

} // namespace norv::test
