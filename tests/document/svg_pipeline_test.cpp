/*
 * Runs lists of passes over parsed documents and checks both the resulting text and the statistics
 * the pipeline returns. With a limit above one, the pipeline repeats the whole list until an
 * iteration leaves the serialized text as it was, or until the limit is reached. A probe pass that
 * counts its runs, and can change the document on each one, pins down that loop. The later tests
 * take the ready-made tier A list and check its order, its precision range, and its effect on
 * input that is settled, slow to settle or cluttered.
 */
#include "pass_test_support.h"

#include "document/passes/cleanup_numeric_values.h"
#include "document/svg_pipeline.h"

#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

// Counts its runs; optionally appends one g to the root every run, so the text never
// settles.
class ProbePass final : public SVGPass {
public:
    explicit ProbePass(bool grows) : grows_(grows) {}
    std::string_view id() const override { return "probe"; }
    std::string_view description() const override { return "Counts runs"; }
    void run(SVGDocument& document) const override
    {
        // The count goes up whether or not the document changes, so a test can tell an iteration
        // that changed nothing from one that never ran.
        ++runs;
        if (grows_)
            document.root->appendChild(SVGNode::makeElement(SVGElement::make("g")));
    }
    // Mutable because run is const. The tests keep their own shared_ptr to the probe, so they can
    // read the count after the temporary pipeline is gone.
    mutable int runs = 0;

private:
    bool grows_;
};

TEST(SVGPipeline, LimitOfOneOrLessRunsOnceWithoutSerialising)
{
    // Zero and negative limits behave like one: the list still runs once. With no second iteration
    // to decide on, no text is produced for comparison, hence zero serializations and an empty
    // stats.text.
    for (int limit : {1, 0, -5}) {
        auto a = std::make_shared<ProbePass>(true);
        auto b = std::make_shared<ProbePass>(false);
        SVGDocument doc = SVGParser().parse("<svg/>");
        auto stats = SVGPipeline{{a, b}, limit}.run(doc);
        EXPECT_EQ(a->runs, 1) << limit;
        EXPECT_EQ(b->runs, 1) << limit;
        EXPECT_EQ(stats.iterations, 1);
        EXPECT_EQ(stats.serializations, 0);
        EXPECT_EQ(stats.text, "");
        // The single child comes from a; b ran on the same document but adds nothing.
        EXPECT_EQ(doc.root->children.size(), 1u);
    }
}

TEST(SVGPipeline, StopsAtTheFixedPoint)
{
    auto probe = std::make_shared<ProbePass>(false);
    SVGDocument doc = SVGParser().parse("<svg><path/></svg>");
    auto stats = SVGPipeline{{probe}, 4}.run(doc);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_EQ(stats.iterations, 1);
    // One text is taken before the first iteration and one after it. They are equal, so the loop
    // ends although the limit would allow three more iterations.
    EXPECT_EQ(stats.serializations, 2);
    EXPECT_EQ(SVGSerializer::serialize(doc), "<svg><path/></svg>");
    EXPECT_EQ(stats.text, "<svg><path/></svg>");
}

TEST(SVGPipeline, StopsAtTheLimitWhileStillChanging)
{
    auto probe = std::make_shared<ProbePass>(true);
    SVGDocument doc = SVGParser().parse("<svg/>");
    auto stats = SVGPipeline{{probe}, 4}.run(doc);
    EXPECT_EQ(probe->runs, 4);
    EXPECT_EQ(stats.iterations, 4);
    // One text before the first iteration plus one after each of the four.
    EXPECT_EQ(stats.serializations, 5);
    EXPECT_EQ(doc.root->children.size(), 4u); // as the fourth iteration left it
    EXPECT_EQ(stats.text, SVGSerializer::serialize(doc)); // the last text is the document's
}

TEST(SVGPipeline, EmptyPassList)
{
    SVGDocument doc = SVGParser().parse("<svg><g/></svg>");
    auto stats = SVGPipeline{{}, 4}.run(doc);
    // An iteration over no passes still counts, and the two equal texts end the loop.
    EXPECT_EQ(stats.iterations, 1);
    EXPECT_EQ(stats.serializations, 2);
    EXPECT_EQ(SVGSerializer::serialize(doc), "<svg><g/></svg>");
}

TEST(SVGPipeline, UndeclaredLossinessIsFalse)
{
    // ProbePass does not override isLossy, so this reads the default of the base class.
    EXPECT_FALSE(ProbePass(false).isLossy());
}

TEST(TierA, PassesInOrder)
{
    struct Row {
        const char* id;
        const char* description;
    };
    const Row table[] = {
        {"removeXMLProcInst", "Strip <?xml ?> declaration and processing instructions"},
        {"removeDoctype", "Strip <!DOCTYPE> declaration"},
        {"removeComments", "Strip XML comments"},
        {"removeMetadata", "Strip <metadata> elements"},
        {"removeEditorsNSData", "Strip editor-specific namespaced data (Inkscape, Sketch, Adobe, Figma)"},
        {"removeUselessDefs", "Drop unreferenced defs (gradients, clipPaths, masks, etc.)"},
        {"removeEmptyAttrs", "Drop attributes with empty values"},
        {"removeEmptyContainers", "Drop container elements with no rendered children"},
        {"removeUnusedNS", "Drop unused xmlns:* declarations"},
        {"cleanupAttrs", "Trim and collapse whitespace inside attribute values"},
        {"cleanupNumericValues", "Round numeric coordinates to N decimals"},
        {"convertColors", "Canonicalize and shorten color values"},
    };
    SVGPipeline tierA = SVGPipeline::tierA(3);
    EXPECT_EQ(tierA.maxIterations, 4);
    // Must be an ASSERT: the loop below indexes passes by the table's size, so a shorter list
    // would be read out of bounds.
    ASSERT_EQ(tierA.passes.size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(tierA.passes[i]->id(), table[i].id) << i;
        EXPECT_EQ(tierA.passes[i]->description(), table[i].description) << i;
        EXPECT_FALSE(tierA.passes[i]->isLossy()) << i;
    }
}

TEST(TierA, PrecisionIsClamped)
{
    struct Case {
        int asked;
        int used;
    };
    // The precision is held to the range 0 to 8: -2 becomes 0 and 12 becomes 8, while values
    // within the range pass unchanged.
    for (Case c : {Case{-2, 0}, Case{0, 0}, Case{3, 3}, Case{8, 8}, Case{12, 8}}) {
        auto tierA = SVGPipeline::tierA(c.asked);
        // Index 10 is the place of cleanupNumericValues in the order checked by PassesInOrder. If
        // the list is reordered, the cast gives null and the next assertion stops the test before
        // the pointer is used.
        auto* numeric = dynamic_cast<const CleanupNumericValuesPass*>(tierA.passes[10].get());
        ASSERT_NE(numeric, nullptr);
        EXPECT_EQ(numeric->precision(), c.used) << c.asked;
    }
    auto run = [](int precision) {
        SVGDocument doc = SVGParser().parse(R"(<svg viewBox="0 0 24 24"><rect x="0.123456789"/></svg>)");
        SVGPipeline::tierA(precision).run(doc);
        return SVGSerializer::serialize(doc);
    };
    SVGDocument large = SVGParser().parse(R"(<svg viewBox="0 0 24000 24000"><rect x="1.23456789"/></svg>)");
    SVGPipeline::tierA(-2).run(large);
    EXPECT_EQ(SVGSerializer::serialize(large), R"(<svg viewBox="0 0 24000 24000"><rect x="1"/></svg>)");
    // Clamped to 8 decimals, 0.123456789 rounds up to .12345679; twelve decimals would have kept
    // all nine digits.
    EXPECT_EQ(run(12), R"(<svg viewBox="0 0 24 24"><rect x=".12345679"/></svg>)");
    EXPECT_EQ(run(3), R"(<svg viewBox="0 0 24 24"><rect x=".123"/></svg>)");
}

TEST(TierA, UnchangedDocumentTakesOneIteration)
{
    // Already in the form tier A writes, so the first iteration changes nothing and the second
    // text equals the first.
    const char* clean = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M1 1h2" fill="#f00"/></svg>)";
    SVGDocument doc = SVGParser().parse(clean);
    auto stats = SVGPipeline::tierA(3).run(doc);
    EXPECT_EQ(stats.iterations, 1);
    EXPECT_EQ(stats.serializations, 2);
    EXPECT_EQ(SVGSerializer::serialize(doc), clean);
}

TEST(TierA, NestedEmptyGroupsHitTheRoundLimit)
{
    // Five nested groups, of which each iteration removes only the innermost, since its parent
    // counts as empty only afterwards. Four iterations therefore leave one group, and the limit
    // ends the loop while the text is still changing.
    SVGDocument doc = SVGParser().parse("<svg><g><g><g><g><g/></g></g></g></g></svg>");
    auto stats = SVGPipeline::tierA(3).run(doc);
    EXPECT_EQ(stats.iterations, 4);
    EXPECT_EQ(stats.serializations, 5);
    EXPECT_EQ(SVGSerializer::serialize(doc), "<svg><g/></svg>");
}

// Conditions decide what is drawn (an empty list is false, and a switch draws its first
// child that passes, empty or not): Tier A keeps each as written, wherever it stands.
TEST(TierA, KeepsConditionsAsWritten)
{
    const std::string open = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 2">)";
    // Each @ marks a spot for the attribute under test; some places hold two, to cover a
    // conditional element inside or beside another.
    const char* const places[] = {
        R"(<rect width="1" height="1" @/>)",
        R"(<g @><rect width="1" height="1"/></g>)",
        R"(<g @><g @/></g><rect width="1" height="1"/>)",
        R"(<switch><g @/><rect width="1" height="1"/></switch>)",
        R"(<switch><g @><rect width="2" height="2"/></g><rect width="1" height="1" @/></switch>)",
    };
    // The values are ones that other passes would alter on ordinary attributes: an empty one would
    // be dropped, and outer or doubled spaces trimmed or collapsed.
    for (const char* name : {"requiredExtensions", "systemLanguage", "requiredFeatures"})
        for (const char* value : {"", " ", "a  b", " en-GB,  fr "})
            for (std::string place : places) {
                const std::string attribute = std::string(name) + "=\"" + value + "\"";
                // The search resumes at the start of the inserted attribute. It ends because no
                // name or value here contains an @.
                for (std::size_t at = place.find('@'); at != std::string::npos; at = place.find('@', at))
                    place.replace(at, 1, attribute);
                const std::string text = open + place + "</svg>";
                SCOPED_TRACE(text);
                SVGDocument doc = SVGParser().parse(text);
                SVGPipeline::tierA(3).run(doc);
                // The input is its own expected output, so everything around the conditions must
                // already be in the form tier A writes.
                EXPECT_EQ(SVGSerializer::serialize(doc), text);
            }
}

TEST(TierA, CleansATypicalEditorExport)
{
    const char* in = R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with Inkscape -->
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="24.0000" height="24" viewBox="0 0 24 24" sodipodi:docname="icon.svg"><metadata><rdf/></metadata><sodipodi:namedview inkscape:zoom="2"/><defs><linearGradient id="unused"><stop offset="0" stop-color="#FFFFFF"/></linearGradient><linearGradient id="used"><stop offset="0.50000" stop-color="RED"/></linearGradient></defs><g inkscape:label="Layer 1" inkscape:groupmode="layer" class=""><path d="M 2.00001,2   L 22.4996,22.5" fill="url(#used)" stroke="rgb(0, 0, 0)" stroke-width="2.0"/><g></g></g></svg>)~";
    // At three decimals 2.00001 becomes 2 and 22.4996 becomes 22.5. The xlink declaration goes
    // because no name uses the prefix, and the outer group stays because it still holds the path.
    // viewBox precedes width here because the parser stores attributes in its own order, not that
    // of the source.
    const char* out =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24"><defs><linearGradient id="used"><stop offset=".5" stop-color="RED"/></linearGradient></defs><g><path d="M 2,2 L 22.5,22.5" fill="url(#used)" stroke="#000" stroke-width="2"/></g></svg>)~";
    SVGDocument doc = SVGParser().parse(in);
    SVGPipeline::tierA(3).run(doc);
    EXPECT_EQ(SVGSerializer::serialize(doc), out);
}

} // namespace
