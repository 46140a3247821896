#include "document/svg_processing.h"

#include "document/passes/color_remap.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace norv {

namespace {

// Writes what the compact serializer would write for the parsed tree, node by node as the
// reader hands them over, with the colour mappings applied to each element on its way: no
// tree is built, so a huge document costs its output text and little more.
class MappedWriter final : public SVGParseSink {
public:
    MappedWriter(const ColorRemapPass::Table& table, std::size_t expectedSize)
        : remap_(table)
    {
        out_.reserve(expectedSize + expectedSize / 16);
    }

    std::string take() { return std::move(out_); }

    void prologue(const std::optional<std::string>& xmlDeclaration, const std::optional<std::string>& doctype) override
    {
        if (xmlDeclaration)
            out_ += *xmlDeclaration;
        if (doctype)
            out_ += *doctype;
    }

    void startElement(std::string_view name, std::vector<SVGAttribute>& attributes) override
    {
        closeStartTag();
        remap_.remapAttributes(attributes);
        SVGSerializer::writeOpenTag(name, attributes, out_);
        // Closed by the first child, or as "/>" when none comes.
        open_.emplace_back(name);
        startTagOpen_ = true;
    }

    void endElement() override
    {
        if (std::exchange(startTagOpen_, false)) {
            out_ += "/>";
        } else {
            out_ += "</";
            out_ += open_.back();
            out_ += '>';
        }
        open_.pop_back();
    }

    void text(std::string_view text) override
    {
        closeStartTag();
        XMLEscape::appendText(out_, text);
    }

    void cdata(std::string_view text) override
    {
        closeStartTag();
        out_ += "<![CDATA[";
        out_ += text;
        out_ += "]]>";
    }

    void comment(std::string_view text) override
    {
        closeStartTag();
        out_ += "<!--";
        out_ += text;
        out_ += "-->";
    }

    void processingInstruction(std::string_view target, std::string_view data) override
    {
        closeStartTag();
        out_ += "<?";
        out_ += target;
        if (!data.empty()) {
            out_ += ' ';
            out_ += data;
        }
        out_ += "?>";
    }

private:
    void closeStartTag()
    {
        if (std::exchange(startTagOpen_, false))
            out_ += '>';
    }

    ColorRemapPass remap_;
    std::string out_;
    std::vector<std::string> open_;
    bool startTagOpen_ = false;
};

} // namespace

std::string processSVG(std::string_view svg, const SVGProcessing& processing, SVGDocument& processed)
{
    processed = SVGDocument();
    if (!processing.optimize) {
        MappedWriter writer(processing.colorTable, svg.size());
        SVGParser().stream(svg, writer);
        return writer.take();
    }
    SVGParser parser; // one parse per parser
    SVGDocument document = parser.parse(svg);
    if (!processing.colorTable.empty())
        ColorRemapPass(processing.colorTable).run(document);
    // The passes hold no state between documents: one pipeline per precision serves every
    // file on every thread.
    static const std::array<SVGPipeline, 9> tierA = [] {
        std::array<SVGPipeline, 9> out;
        for (int precision = 0; precision < 9; ++precision)
            out[static_cast<std::size_t>(precision)] = SVGPipeline::tierA(precision);
        return out;
    }();
    const SVGPipeline& pipeline = tierA[static_cast<std::size_t>(std::clamp(processing.decimalPrecision, 0, 8))];
    SVGPipeline::RunStats run = pipeline.run(document);
    std::string text = run.serializations > 0 ? std::move(run.text) : SVGSerializer::serialize(document);
    processed = std::move(document);
    return text;
}

std::string processSVG(std::string_view svg, const SVGProcessing& processing)
{
    SVGDocument unused;
    return processSVG(svg, processing, unused);
}

} // namespace norv
