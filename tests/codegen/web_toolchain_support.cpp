/*
 * Runs the Node tools of an npm toolchain for code generation tests and turns their printed output
 * into data the tests can compare. webToolchain must come first: it installs the toolchain and
 * yields the folder that the rendering, html-tree and fetch helpers take. Those helpers build one
 * quoted shell line, hand it to runCommand, and either return the raw result or parse its lines
 * into maps keyed by path. The rest works in process: xmlTree prints parsed SVG as tree lines, the
 * shared icons are parsed once and reused, and renderMismatches compares pairs of pictures pixel
 * by pixel on several threads.
 */
#include "web_toolchain_support.h"

#include "codegen/codegen_engine.h"

#include "render_compare.h"
#include "test_data.h"

#include "codegen/codegen_format.h"
#include "document/canon_hex.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv::test {

// Wraps text in single quotes, where the shell expands nothing. A quote inside has to close the
// string, add an escaped quote and open it again, so it's becomes 'it'\''s'. Empty text becomes
// '', which still counts as an argument and keeps the positions of those after it.
std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs the line through the shell and collects its output until the pipe closes. The appended
// redirect binds to the last command of the line, so in "cd X && node Y" it is node's stderr that
// joins the output. Parsers of this output must therefore tolerate stray warning lines.
CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // WEXITSTATUS has meaning only after a normal exit. A command ended by a signal is reported as
    // -1, which callers testing for a nonzero status treat as a failure.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {

// Steps back over trailing newlines, then over one newline per wanted line. With "a\nb\nc\n" and a
// count of 2, pos goes from 5 to 3 to 1 and the result is "b\nc\n". If the text has fewer lines,
// rfind gives npos and the whole text is returned.
std::string lastLines(const std::string& text, int count)
{
    std::size_t pos = text.size();
    while (pos > 0 && (text[pos - 1] == '\n'))
        --pos;
    for (int i = 0; i < count && pos != std::string::npos && pos > 0; ++i)
        pos = text.rfind('\n', pos - 1);
    return text.substr(pos == std::string::npos ? 0 : pos + 1);
}

// npm's own error lines (its code and message), else the output's last lines.
std::string npmErrors(const std::string& output)
{
    std::string out;
    int taken = 0;
    std::size_t start = 0;
    while (start < output.size() && taken < 3) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        // A bare "npm error " prefix is 10 characters long, so the size test drops lines that
        // carry no message. The pointer to npm's log file is dropped too, so that it does not use
        // up one of the three places.
        if ((line.rfind("npm error", 0) == 0 || line.rfind("npm ERR!", 0) == 0) && line.find("log of this run") == std::string::npos &&
            line.size() > 10) {
            out += (out.empty() ? "" : "; ") + line;
            ++taken;
        }
    }
    return out.empty() ? lastLines(output, 2) : out;
}

// Returns the toolchain folder, installing into it when its stamp does not match the pinned
// package files. On a failure it handles, it returns nullopt and puts the reason in why. The
// folder is created first because the lock file lives in it.
std::optional<fs::path> installToolchain(std::string& why)
{
    const fs::path dir = NORV_WEB_TOOLCHAIN_DIR;
    const fs::path source = NORV_WEB_TOOLCHAIN_SRC;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (runCommand("command -v npm && command -v node").status != 0) {
        why = "npm and node are not installed";
        return std::nullopt;
    }
    // One installer at a time across the test processes ctest runs in parallel.
    const int lockFd = ::open((dir / ".install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) {
        why = "cannot lock the toolchain folder " + dir.string();
        if (lockFd >= 0)
            ::close(lockFd);
        return std::nullopt;
    }
    // Closing the descriptor gives up the flock, on each return below and when an exception passes
    // through. O_CLOEXEC keeps the descriptor out of the npm process, which could otherwise hold
    // the lock after this one is closed.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lockFd};

    // The stamp holds the full text of both files, not a hash or a time, so an edit to either one
    // leads to a new install. It is read after taking the lock, so a process that waited for
    // another's install finds the finished stamp and returns at once.
    const std::string wanted = readFile(source / "package-lock.json") + readFile(source / "package.json");
    const fs::path stamp = dir / "node_modules" / ".norv-installed";
    std::string have;
    // A stamp that cannot be read leaves have empty, which differs from wanted, so the install
    // goes ahead.
    try {
        have = readFile(stamp);
    } catch (...) {
    }
    if (have == wanted)
        return dir;
    for (const char* name : {"package.json", "package-lock.json", ".npmrc"})
        fs::copy_file(source / name, dir / name, fs::copy_options::overwrite_existing, ec);
    // npm ci installs exactly what the lock file lists and deletes node_modules first, which
    // removes the old stamp with it. The timeout of 900 seconds bounds how long other processes
    // wait on the lock.
    const CommandResult r = runCommand("cd " + shellQuote(dir.string()) +
                                       " && timeout 900 npm ci --ignore-scripts --no-audit --no-fund"
                                       " --fetch-timeout=30000 --fetch-retries=1");
    if (r.status != 0) {
        why = "npm could not install the pinned toolchain (" + npmErrors(r.output) + ")";
        return std::nullopt;
    }
    // Written last, after npm has succeeded. Stamping earlier would make a broken or interrupted
    // install look complete to the next run.
    std::ofstream(stamp, std::ios::binary) << wanted;
    return dir;
}

} // namespace

// Installs at most once per process and gives later callers the same folder or the same reason.
// why is overwritten on each call, and is empty after a success. If the install throws, call_once
// leaves the flag unset and the next call tries again.
std::optional<fs::path> webToolchain(std::string& why)
{
    static std::once_flag once;
    static std::optional<fs::path> dir;
    static std::string reason;
    std::call_once(once, [] { dir = installToolchain(reason); });
    why = reason;
    return dir;
}

ToolchainScratch::ToolchainScratch(const fs::path& toolchain)
{
    static std::atomic<int> counter{0};
    // The process id separates test processes running in parallel, and the atomic counter
    // separates scratch folders within one process. Lying below the toolchain, files here can find
    // its node_modules through Node's search of parent folders.
    path_ = toolchain / "work" / ("t" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // A crashed earlier run with the same process id may have left this folder behind. Clearing it
    // is best effort, while the creation below throws on failure, since a test cannot go on
    // without the folder.
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
}

ToolchainScratch::~ToolchainScratch()
{
    // The error_code overload keeps remove_all from throwing file system errors out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {

// A tool's output cut into its lines.
std::vector<std::string> outputLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < output.size();) {
        // Without a final newline, find gives npos and min turns it into the end of the text.
        // "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
        const std::size_t end = std::min(output.find('\n', start), output.size());
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The script lies in the source folder, outside the installed packages, so NODE_PATH tells require
// where to look. That path is relative, hence the cd. It also means that relative file arguments
// would be resolved from the toolchain folder, so callers should pass absolute ones.
std::string nodeCheck(const fs::path& toolchain)
{
    return "cd " + shellQuote(toolchain.string()) + " && NODE_PATH=node_modules node " +
           shellQuote(NORV_WEB_TOOLCHAIN_SRC "/web_check.cjs");
}

} // namespace

// framework becomes part of the mode name, as in render-react, and is not quoted, so it must be a
// plain word. The paths and the JSON are quoted and may hold spaces.
CommandResult renderComponents(const fs::path& toolchain, const fs::path& bundle, const std::string& framework,
                               const fs::path& out, const std::string& propsJSON)
{
    return runCommand(nodeCheck(toolchain) + " render-" + framework + " " + shellQuote(bundle.string()) + " " +
                      shellQuote(out.string()) + " " + shellQuote(propsJSON));
}

// Puts the runs on one command line, four arguments each in a fixed order, so that Node starts
// once for the whole list. The single exit status covers the list as a whole.
CommandResult renderComponentsOfRuns(const fs::path& toolchain, const std::vector<RenderRun>& runs)
{
    std::string line = nodeCheck(toolchain) + " render-runs";
    for (const RenderRun& run : runs)
        line += " " + shellQuote(run.framework) + " " + shellQuote(run.bundle.string()) + " " +
                shellQuote(run.out.string()) + " " + shellQuote(run.propsJSON);
    return runCommand(line);
}

CommandResult renderComponentsWithEachProps(const fs::path& toolchain, const fs::path& bundle, const std::string& framework,
                                            const fs::path& out, const std::string& propsListJSON)
{
    return runCommand(nodeCheck(toolchain) + " render-" + framework + "-each " + shellQuote(bundle.string()) + " " +
                      shellQuote(out.string()) + " " + shellQuote(propsListJSON));
}

CommandResult renderPage(const fs::path& toolchain, const fs::path& bundle, const std::string& framework,
                         const fs::path& outFile, const std::string& propsJSON, const std::vector<std::string>& names)
{
    std::string line = nodeCheck(toolchain) + " render-" + framework + "-page " + shellQuote(bundle.string()) + " " +
                       shellQuote(outFile.string()) + " " + shellQuote(propsJSON);
    for (const auto& name : names)
        line += " " + shellQuote(name);
    return runCommand(line);
}

// Reads blocks that open with "TREE <path>" and close with "END"; lines outside a block, such as
// warnings, are ignored. 450 files take three commands, of 200, 200 and 50. A failed batch appends
// up to 2000 characters to why, yet the trees it printed are kept, so callers should check why as
// well as the map.
std::map<fs::path, TreeLines> htmlTrees(const fs::path& toolchain, const std::vector<fs::path>& files, std::string& why)
{
    std::map<fs::path, TreeLines> trees;
    // A command line has room for a few hundred files at a time.
    for (std::size_t first = 0; first < files.size(); first += 200) {
        std::string line = nodeCheck(toolchain) + " html-tree";
        for (std::size_t i = first; i < files.size() && i < first + 200; ++i)
            line += " " + shellQuote(files[i].string());
        const CommandResult r = runCommand(line);
        if (r.status != 0)
            why += r.output.substr(0, 2000);
        TreeLines* current = nullptr;
        for (const std::string& text : outputLines(r.output)) {
            if (text.rfind("TREE ", 0) == 0)
                current = &trees[fs::path(text.substr(5))];
            else if (text == "END")
                current = nullptr;
            else if (current)
                current->push_back(text);
        }
    }
    return trees;
}

// Writes the web outputs below folder/bundle, renders the components, and maps each picture's path
// to the output it came from. Outputs of other kinds are appended to others, which is not cleared.
// If a framework fails to render, why says which and the map comes back empty.
std::map<fs::path, PageFile> writeWebPages(const fs::path& toolchain, const fs::path& folder,
                                           const std::vector<CodegenOutput>& outputs, std::vector<CodegenOutput>& others,
                                           std::string& why)
{
    const fs::path bundle = folder / "bundle";
    std::vector<CodegenOutput> web;
    for (const auto& out : outputs) {
        const fs::path path(out.relativePath);
        const std::string top = path.begin()->string();
        if (top == "svg" || top == "react" || top == "react-native" || top == "vue" || path.extension() == ".svg")
            web.push_back(out);
        else
            others.push_back(out);
    }
    CodegenEngine::write(web, bundle);
    std::map<fs::path, PageFile> files;
    std::map<std::string, std::size_t> seen;
    for (const auto& out : web) {
        const fs::path path(out.relativePath);
        const std::string top = path.begin()->string();
        // TypeScript files are written with the bundle but have no picture of their own. Skipping
        // them before seen is touched keeps the numbering of each top folder without gaps.
        if (path.extension() == ".ts")
            continue;
        // An .svg output is its own picture and stays in the bundle. A component is expected under
        // its stem in the folder of its framework: react/Home.jsx maps to rendered-react/Home.svg,
        // the folder that the loop below passes to renderComponents.
        files[path.extension() == ".svg" ? bundle / path : folder / ("rendered-" + top) / (path.stem().string() + ".svg")] =
            {seen[top]++, top, out.relativePath};
    }
    for (const char* framework : {"react", "react-native", "vue"}) {
        const auto r = renderComponents(toolchain, bundle, framework, folder / (std::string("rendered-") + framework));
        if (r.status != 0) {
            why = std::string(framework) + ": " + r.output.substr(0, 4000);
            return {};
        }
    }
    return files;
}

// Parses a flat listing in which a FILE line selects an entry and the FETCH and REF lines after it
// add to that entry. A file with neither still gets an empty entry, so it can be told from one
// that was not reported. On a nonzero status the map is empty and why holds the start of the
// output.
std::map<fs::path, JudgedFile> fetchJudge(const fs::path& toolchain, const std::vector<fs::path>& where, std::string& why)
{
    std::string line = "cd " + shellQuote(toolchain.string()) + " && NODE_PATH=node_modules node " +
                       shellQuote(NORV_WEB_TOOLCHAIN_SRC "/fetch_judge.cjs");
    for (const auto& w : where)
        line += " " + shellQuote(w.string());
    const auto r = runCommand(line);
    std::map<fs::path, JudgedFile> out;
    if (r.status != 0) {
        why = r.output.substr(0, 4000);
        return out;
    }
    JudgedFile* current = nullptr;
    for (const std::string& text : outputLines(r.output)) {
        if (text.rfind("FILE ", 0) == 0)
            current = &out[fs::path(text.substr(5))];
        else if (text.rfind("FETCH ", 0) == 0 && current)
            current->fetches.push_back(text.substr(6));
        else if (text.rfind("REF ", 0) == 0 && current)
            current->references.push_back(text.substr(4));
    }
    return out;
}

namespace {

// Keeps each tree record on one line. The backslash is escaped as well, so a real newline, written
// \n, stays distinct from a backslash followed by an n, written \\n.
std::string escapedTreeText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Appends one record per line: E for an element, A for an attribute, T for text, C for a comment,
// P for a processing instruction and / for an element's end. An svg root holding <g>hi</g> gives E
// svg svg, its A lines, E svg g, T hi, / and /. namespaces maps the prefixes in scope to their
// URIs, with "" for the default.
void xmlTreeLines(const std::vector<SVGNode>& nodes, std::map<std::string, std::string> namespaces, TreeLines& out)
{
    static const std::map<std::string, std::string> shortNames{{"http://www.w3.org/2000/svg", "svg"},
                                                                {"http://www.w3.org/1999/xhtml", "html"},
                                                                {"http://www.w3.org/1998/Math/MathML", "math"}};
    std::string text;
    // Text and CDATA pieces collect in one run until another kind of node or the end of the list,
    // so how the text was split does not show. Runs of pure whitespace are dropped, but other runs
    // keep their surrounding spaces.
    const auto flush = [&] {
        if (text.find_first_not_of(" \t\r\n\f") != std::string::npos)
            out.push_back("T " + escapedTreeText(text));
        text.clear();
    };
    for (const auto& node : nodes) {
        switch (node.kind) {
        case SVGNode::Kind::text:
        case SVGNode::Kind::cdata:
            text += node.text;
            continue;
        case SVGNode::Kind::comment:
            flush();
            out.push_back("C " + escapedTreeText(node.text));
            continue;
        case SVGNode::Kind::pi:
            flush();
            out.push_back("P " + escapedTreeText(node.text) + " " + escapedTreeText(node.data));
            continue;
        case SVGNode::Kind::element:
            break;
        }
        flush();
        if (!node.element)
            continue;
        const SVGElement& e = *node.element;
        // Each element gets its own copy, so its declarations reach its children but not its
        // siblings. They are gathered before the name is looked up because an element's own xmlns
        // applies to itself.
        auto scope = namespaces;
        for (const auto& a : e.attributes) {
            if (a.name == "xmlns")
                scope[""] = a.value;
            else if (a.name.rfind("xmlns:", 0) == 0)
                scope[a.name.substr(6)] = a.value;
        }
        const auto colon = e.name.find(':');
        const std::string prefix = colon == std::string::npos ? "" : e.name.substr(0, colon);
        // A prefix without a declaration looks up an empty URI and prints as "?", as does a
        // namespace missing from the table. The prefix itself is left out, so s:path and path
        // match when both mean SVG.
        const auto uri = shortNames.find(scope[prefix]);
        out.push_back("E " + (uri == shortNames.end() ? std::string("?") : uri->second) + " " +
                      (colon == std::string::npos ? e.name : e.name.substr(colon + 1)));
        std::vector<std::string> attributes;
        for (const auto& a : e.attributes)
            attributes.push_back("A " + a.name + "=" + escapedTreeText(a.value));
        // Attribute order carries no meaning in XML, so sorting stops it from showing up as a
        // difference.
        std::sort(attributes.begin(), attributes.end());
        out.insert(out.end(), attributes.begin(), attributes.end());
        xmlTreeLines(e.children, scope, out);
        out.push_back("/");
    }
    flush();
}

} // namespace

// Returns nullopt when the text does not parse. Prolog and epilog nodes are placed around the
// root, so comments and instructions outside it are part of the tree too.
std::optional<TreeLines> xmlTree(const std::string& text)
{
    SVGDocument doc;
    try {
        doc = SVGParser().parse(text);
    } catch (const SVGParseError&) {
        return std::nullopt;
    }
    std::vector<SVGNode> nodes = doc.prolog;
    if (doc.root)
        nodes.push_back(SVGNode::makeElement(doc.root));
    nodes.insert(nodes.end(), doc.epilog.begin(), doc.epilog.end());
    TreeLines lines;
    xmlTreeLines(nodes, {}, lines);
    return lines;
}

namespace {

struct Corpus {
    std::vector<CodegenJob> jobs;
    std::vector<std::string> sources;
};

// Built on first use and kept until the program ends, so the references handed out below stay
// valid. A file that fails to parse is skipped before either push, which keeps jobs[i] and
// sources[i] about the same icon.
const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus out;
        for (const auto& path : sharedIcons()) {
            std::string text = readFile(path);
            try {
                auto doc = std::make_shared<SVGDocument>(SVGParser().parse(text));
                out.jobs.push_back({path.stem().string(), std::move(doc)});
                out.sources.push_back(std::move(text));
            } catch (...) {
            }
        }
        return out;
    }();
    return c;
}

} // namespace

const std::vector<CodegenJob>& sharedIconJobs() { return corpus().jobs; }
const std::vector<std::string>& sharedIconSources() { return corpus().sources; }

// Gives the most used colours of the shared icons names that are hard to turn into identifiers:
// reserved words, names found on JavaScript's Object.prototype, spaces, leading digits and
// non-ASCII text.
CodegenTokenMap awkwardTokenMap()
{
    std::map<std::string, int> counts;
    for (const auto& job : sharedIconJobs())
        job.document->root->walkElements([&](SVGElement& e) {
            for (const char* name : {"fill", "stroke", "stop-color"})
                if (auto v = e.findAttr(name))
                    if (auto hex = CanonHex::canonical(*v))
                        ++counts[*hex];
        });
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto& [hex, n] : counts)
        ranked.emplace_back(-n, hex);
    std::sort(ranked.begin(), ranked.end());
    static const char* names[] = {"primary", "$brand", "__proto__", "toString", "2nd color", "class", "fill-rule", "on-click", "size", "x\xC2\xB2",
                                  "React", "Path", "brand.accent", "\xF0\x9F\x98\x80", "style", "key", "rest",
                                  "caf\xC3\xA9", "tint", "await", "Svg"};
    CodegenTokenMap map;
    for (std::size_t i = 0; i < ranked.size() && i < std::size(names); ++i)
        map[ranked[i].second] = names[i];
    return map;
}

// Returns nullopt when either picture cannot be read or rendered, so callers can tell that from a
// difference. Both are drawn at the same size, and the loop relies on that by using the first
// one's offsets for the second.
std::optional<RenderDifference> compareRenders(const fs::path& a, const fs::path& b, int size)
{
    std::optional<Pixels> pa, pb;
    try {
        pa = renderWithRsvg(readFile(a), size);
        pb = renderWithRsvg(readFile(b), size);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    if (!pa || !pb)
        return std::nullopt;
    const Pixels& pixels = *pa;
    const std::size_t frame = pixels.size();
    RenderDifference d;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < frame; i += 4) {
        const int alphaA = pixels[i + 3];
        const int alphaB = (*pb)[i + 3];
        int worst = std::abs(alphaA - alphaB);
        for (int c = 0; c < 3; ++c) {
            // Colour is weighted by alpha, so differing colours under fully transparent pixels
            // count as equal. A value of 200 at alpha 128 becomes 100; against an opaque 200 the
            // colour differs by 100 and the alpha by 127, so worst is 127 and the pixel counts as
            // bad.
            const int va = pixels[i + c] * alphaA / 255;
            const int vb = (*pb)[i + c] * alphaB / 255;
            worst = std::max(worst, std::abs(va - vb));
        }
        d.worstChannel = std::max(d.worstChannel, worst);
        bad += worst > 48;
    }
    d.badShare = static_cast<double>(bad) / static_cast<double>(frame / 4);
    return d;
}

// Returns the document as a 48 by 48 SVG. Going through text gives a separate tree, so the
// attributes set here do not reach the caller's document.
std::string squareSVG(const SVGDocument& document)
{
    const auto box = document.resolvedViewBox();
    SVGDocument copy = SVGParser().parse(SVGSerializer::serialize(document));
    // The box is taken from the original before the size changes. Without a viewBox, a new width
    // and height would change the canvas but not scale the drawing to it.
    if (box && !copy.root->findAttr("viewBox"))
        copy.root->setAttr("viewBox", CodegenFormat::number(box->x) + " " + CodegenFormat::number(box->y) + " " +
                                          CodegenFormat::number(box->width) + " " + CodegenFormat::number(box->height));
    copy.root->setAttr("width", std::string("48"));
    copy.root->setAttr("height", std::string("48"));
    return SVGSerializer::serialize(copy);
}

// Four threads share the list, and the result names the pairs that did not render or whose share
// of bad pixels is above maxBadShare. A share equal to the limit passes.
std::vector<std::string> renderMismatches(const std::vector<RenderCheck>& checks, int size, double maxBadShare)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    std::size_t next = 0;
    auto worker = [&] {
        for (;;) {
            std::size_t i;
            {
                // This mutex guards both next and failures. It is released before the slow
                // rendering, so the threads wait on each other just to take an index or store a
                // message.
                std::lock_guard lock(mutex);
                if (next >= checks.size())
                    return;
                i = next++;
            }
            const RenderCheck& check = checks[i];
            const auto d = compareRenders(check.expected, check.actual, size);
            std::string failure;
            if (!d)
                failure = check.name + ": not rendered";
            else if (d->badShare > maxBadShare)
                failure = check.name + ": " + std::to_string(d->badShare * 100) + "% of pixels differ";
            if (!failure.empty()) {
                std::lock_guard lock(mutex);
                failures.push_back(failure);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    // Threads finish in varying order, so sorting makes the report the same from run to run.
    std::sort(failures.begin(), failures.end());
    return failures;
}

// Takes the module name from each line holding "from './", in file order. That marker is 8
// characters long, so a line ending in from './Home.vue'; leaves Home.vue'; which is cut at the
// quote and then loses .vue to give Home. An index that cannot be opened gives an empty list.
std::vector<std::string> barrelNames(const std::filesystem::path& index)
{
    std::vector<std::string> names;
    std::ifstream in(index);
    std::string line;
    while (std::getline(in, line)) {
        const auto from = line.find("from './");
        if (from == std::string::npos)
            continue;
        std::string name = line.substr(from + 8);
        name = name.substr(0, name.find('\''));
        if (name.ends_with(".vue"))
            name.resize(name.size() - 4);
        names.push_back(name);
    }
    return names;
}

} // namespace norv::test
