#include "document/svg_processing.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(SVGProcessing, MappingsThenOptimizerThenCompactText)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"><!-- c --><rect fill="#F00" width="1.23456"/></svg>)";
    struct Case {
        const char* what;
        SVGProcessing processing;
        bool mapped;
        bool optimized;
    };
    const Case cases[] = {
        {"nothing asked", {}, false, false},
        {"mappings only", {{{"#ff0000", "var(--brand)"}}, false, 3}, true, false},
        {"optimizer only", {{}, true, 2}, false, true},
        {"both", {{{"#ff0000", "var(--brand)"}}, true, 2}, true, true},
    };
    for (const Case& c : cases) {
        const std::string out = processSVG(svg, c.processing);
        EXPECT_EQ(out.find("var(--brand)") != std::string::npos, c.mapped) << c.what << ": " << out;
        EXPECT_EQ(out.find("<!--") == std::string::npos, c.optimized) << c.what << ": " << out;
        EXPECT_NO_THROW(SVGParser().parse(out)) << c.what;
    }
}

TEST(SVGProcessing, TextThatDoesNotParseThrowsTheParseError)
{
    EXPECT_THROW(processSVG("<svg><rect></svg>", SVGProcessing{}), SVGParseError);
    EXPECT_THROW(processSVG("", SVGProcessing{{}, true, 3}), SVGParseError);
}

} // namespace
} // namespace norv
