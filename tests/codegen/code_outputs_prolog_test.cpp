// Declarations, doctypes and style-sheet instructions outside a document's prolog, through
// every code target as code generation receives the document (mapped, with the optimizer on
// and off): none of them turns into a live prolog piece of any output, and every SVG output
// reads back as XML.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "prolog_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norv {
namespace {

// The declarations, doctypes and instructions written inside a holder.
std::vector<std::string> piecesIn(const std::string& holder)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < holder.size(); ++at) {
        std::size_t end = std::string::npos;
        if (holder.compare(at, 5, "<?xml") == 0)
            end = holder.find("?>", at);
        else if (holder.compare(at, 9, "<!DOCTYPE") == 0)
            end = holder.find('>', at);
        if (end != std::string::npos)
            pieces.push_back(holder.substr(at, end - at + (holder[end] == '?' ? 2 : 1)));
    }
    return pieces;
}

std::string without(std::string text, const std::string& part)
{
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

TEST(CodeOutputsProlog, PiecesOutsideThePrologNeverGoLiveInAnyTarget)
{
    const CodegenOptions options{CodegenColorMode::tokenBound, {{"#00aa00", "brand"}}, "--icon-",
                                 IdentifierStyle::automatic, true, "Icons.xcassets"};
    const std::vector<CodegenTargetKind> every(allCodegenTargetKinds().begin(), allCodegenTargetKinds().end());
    for (const auto& c : test::misplacedPrologCases()) {
        const std::vector<std::string> pieces = piecesIn(c.holder);
        for (const bool optimize : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (optimize ? ", optimized" : ""));
            const std::string text = processSVG(c.text, SVGProcessing{{{"#ff0000", "#00aa00"}}, optimize, 3});
            const auto document = std::make_shared<SVGDocument>(SVGParser().parse(text));
            const auto outputs = CodegenEngine().preview({CodegenJob{"icon", document}}, every, options, std::nullopt, false).outputs;
            ASSERT_FALSE(outputs.empty());
            for (const auto& out : outputs) {
                // Wherever the holder is kept it is kept whole; nowhere else may a piece stand.
                const std::string rest = without(out.contents, c.holder);
                for (const std::string& piece : pieces)
                    EXPECT_EQ(rest.find(piece), std::string::npos) << out.relativePath << " holds " << piece << ":\n"
                                                                   << out.contents;
                const std::string& path = out.relativePath;
                if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
                    SVGDocument written;
                    ASSERT_NO_THROW(written = SVGParser().parse(out.contents)) << path << ":\n" << out.contents;
                    EXPECT_FALSE(written.xmlDeclaration) << path << ":\n" << out.contents;
                    EXPECT_FALSE(written.doctype) << path << ":\n" << out.contents;
                }
            }
        }
    }
}

} // namespace
} // namespace norv
