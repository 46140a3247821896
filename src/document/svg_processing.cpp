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
// reader hands them over, with the colour mappings applied to each element on its way (and
// to each style sheet once its element ends): no tree is built, so a huge document costs its
// output text and little more. `reach` is the whole document's, read before.
class MappedWriter final : public SVGParseSink {
public:
    MappedWriter(const ColorRemapPass::Table& table, const PaintPlaces::Reach& reach, std::size_t expectedSize)
        : remap_(table), reach_(reach)
    {
        out_.reserve(expectedSize + expectedSize / 16);
    }

    std::string take() { return std::move(out_); }

    void prologue(const std::optional<std::string>& xmlDeclaration, const std::optional<std::string>& doctype) override
    {
        if (xmlDeclaration)
            out_ += *xmlDeclaration;
        if (doctype) {
            out_ += *doctype;
            namespaces_.setDoctype(*doctype);
        }
    }

    void startElement(std::string_view name, std::vector<SVGAttribute>& attributes) override
    {
        closeStartTag();
        if (namespaces_.enter(name, attributes))
            remap_.remapElement(PaintPlaces::localName(name), attributes, reach_);
        SVGSerializer::writeOpenTag(name, attributes, out_);
        // Closed by the first child, or as "/>" when none comes.
        open_.push_back({std::string(name), namespaces_.isSheet(name, attributes), {}});
        startTagOpen_ = true;
    }

    void endElement() override
    {
        if (open_.back().isSheet)
            remapSheet(open_.back());
        if (std::exchange(startTagOpen_, false)) {
            out_ += "/>";
        } else {
            out_ += "</";
            out_ += open_.back().name;
            out_ += '>';
        }
        open_.pop_back();
        namespaces_.leave();
    }

    void text(std::string_view text) override
    {
        closeStartTag();
        const std::size_t at = out_.size();
        XMLEscape::appendText(out_, text);
        notePiece(text, at, false);
    }

    void cdata(std::string_view text) override
    {
        closeStartTag();
        const std::size_t at = out_.size();
        out_ += "<![CDATA[";
        out_ += text;
        out_ += "]]>";
        notePiece(text, at, true);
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
    // A text or CDATA child of a style sheet: its text and where its output begins and ends.
    struct Piece {
        std::string text;
        std::size_t outBegin = 0;
        std::size_t outEnd = 0;
        bool cdata = false;
    };
    struct Open {
        std::string name;
        bool isSheet = false;
        std::vector<Piece> pieces;
    };

    void closeStartTag()
    {
        if (std::exchange(startTagOpen_, false))
            out_ += '>';
    }

    void notePiece(std::string_view text, std::size_t at, bool cdata)
    {
        if (!open_.empty() && open_.back().isSheet)
            open_.back().pieces.push_back({std::string(text), at, out_.size(), cdata});
    }

    // Rewrites the sheet's pieces where they were written; what stands between them stays.
    void remapSheet(Open& sheet)
    {
        if (sheet.pieces.empty())
            return;
        std::string joined;
        std::vector<std::string_view> texts;
        for (const Piece& piece : sheet.pieces)
            joined += piece.text;
        const auto edits = remap_.sheetEdits(joined, reach_);
        if (edits.empty())
            return;
        for (const Piece& piece : sheet.pieces)
            texts.push_back(piece.text);
        const std::vector<std::string> rewritten = PaintPlaces::applyEditsAcross(texts, edits);
        std::string tail;
        std::size_t at = sheet.pieces.front().outBegin;
        for (std::size_t i = 0; i < sheet.pieces.size(); ++i) {
            const Piece& piece = sheet.pieces[i];
            tail.append(out_, at, piece.outBegin - at);
            if (piece.cdata) {
                tail += "<![CDATA[";
                tail += rewritten[i];
                tail += "]]>";
            } else {
                XMLEscape::appendText(tail, rewritten[i]);
            }
            at = piece.outEnd;
        }
        tail.append(out_, at, std::string::npos);
        out_.resize(sheet.pieces.front().outBegin);
        out_ += tail;
    }

    ColorRemapPass remap_;
    PaintPlaces::Reach reach_;
    PaintPlaces::Namespaces namespaces_;
    std::string out_;
    std::vector<Open> open_;
    bool startTagOpen_ = false;
};

} // namespace

std::string processSVG(std::string_view svg, const SVGProcessing& processing, SVGDocument& processed)
{
    processed = SVGDocument();
    if (!processing.optimize) {
        // Whether color, flood-color and lighting-color paint depends on the whole document.
        const PaintPlaces::Reach reach =
            processing.colorTable.empty() ? PaintPlaces::Reach{} : PaintPlaces::reachOf(svg);
        MappedWriter writer(processing.colorTable, reach, svg.size());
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
