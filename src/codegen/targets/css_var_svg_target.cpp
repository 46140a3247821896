// Target cssVarSVG: the document itself, re-serialized, with colours bound to CSS custom
// properties (token-bound) or to the text colour (single tint).
#include "codegen/targets/css_var_svg_target.h"

#include "codegen/codegen_engine.h"
#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/svg_sanitizer.h"
#include "codegen/targets/id_references.h"
#include "codegen/targets/web_support.h"
#include "base/text_trim.h"
#include "document/canon_hex.h"
#include "document/paint_places.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <algorithm>
#include <cstdint>

namespace norv {

namespace {

bool startsWithUrl(std::string_view value)
{
    return value.size() >= 4 && unicodeLower(value.substr(0, 4)) == "url(";
}

// The distinct CSS names of the run's tokens, kept while the same map comes again.
const std::map<std::string, std::string>& tokenNames(const CodegenTokenMap& tokenMap)
{
    thread_local CodegenTokenMap cachedMap;
    thread_local std::map<std::string, std::string> cachedNames;
    if (cachedNames.empty() || cachedMap != tokenMap) {
        cachedMap = tokenMap;
        cachedNames = WebSupport::cssTokenNames(tokenMap);
    }
    return cachedNames;
}

std::string tokenVar(const CodegenOptions& options, const std::string& token, const std::string& hex)
{
    const auto& names = tokenNames(options.tokenMap);
    const auto it = names.find(token);
    return "var(" + WebSupport::cssCustomProperty(options.cssVarPrefix, it == names.end() ? token : it->second) +
           ", " + hex + ")";
}

// Eight hex digits of the FNV-1a hash of the text.
std::string shortHash(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, hash >>= 4)
        out[static_cast<std::size_t>(i)] = digits[hash & 15];
    return out;
}

// Ids are global to the page that inlines the file: each starts with the icon's file name
// and a hash of its content, so two icons never share one and none takes an id of the page
// (a group called "app"). Every place that names one follows.
void prefixIds(SVGDocument& copy, const std::string& name)
{
    const auto references = IdReferences::References::of(*copy.root);
    if (!references.any())
        return;
    // A selector cannot start with a digit.
    const std::string prefix = (name.front() >= '0' && name.front() <= '9' ? "icon-" : "") + name + "-" +
                               shortHash(SVGSerializer::serialize(copy)) + "-";
    copy.root->walkElements([&](SVGElement& element) {
        for (auto& a : element.attributes)
            if (auto cuts = references.inAttribute(a.name, a.value); !cuts.empty())
                a.value = IdReferences::prefixedAt(a.value, cuts, prefix);
        if (element.name != "style")
            return;
        // One sheet, read whole: its block structure decides what a "#" names.
        std::string sheet;
        for (const auto& child : element.children)
            if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                sheet += child.text;
        if (const auto cuts = references.inSheet(sheet); !cuts.empty()) {
            element.children.clear();
            element.children.push_back(SVGNode::makeText(IdReferences::prefixedAt(sheet, cuts, prefix)));
        }
    });
}

// Braces written as character references: the file holds no "{{ }}" (nor any single brace)
// for a template compiler to evaluate, as SVG-as-component loaders compile it. In this
// output a brace can stand only in text and attribute values (names hold none; comments,
// instructions, CDATA and the doctype are gone), where a reference reads the same.
std::string withBracesEscaped(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '{')
            out += "&#123;";
        else if (c == '}')
            out += "&#125;";
        else
            out += c;
    }
    return out;
}

// The edit that replaces `part`, a view into `text`, by `replacement`.
PaintPlaces::Edit editAt(std::string_view text, std::string_view part, std::string replacement)
{
    const auto begin = static_cast<std::size_t>(part.data() - text.data());
    return {begin, begin + part.size(), std::move(replacement)};
}

// Edits in text order, as applyEdits() takes them (nested rules may come out of it).
void sortEdits(std::vector<PaintPlaces::Edit>& edits)
{
    std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
}

// The sheet's paint places the colour mode rewrites, as edits of its text.
std::vector<PaintPlaces::Edit> sheetEdits(std::string_view sheet, const CodegenOptions& options)
{
    std::vector<PaintPlaces::Edit> edits;
    PaintPlaces::forEachSheetPlace(sheet, [&](const PaintPlaces::SheetPlace& place) {
        if (auto value = CSSVarSVGTarget::rewriteValue(place.value, options))
            edits.push_back(editAt(sheet, place.value, std::move(*value)));
    });
    sortEdits(edits);
    return edits;
}

// A style element that holds CSS, as a browser reads one: without a type, or text/css.
bool isCssSheet(const SVGElement& element)
{
    if (PaintPlaces::localName(element.name) != "style")
        return false;
    const std::string* type = element.findAttr("type");
    return !type || type->empty() || unicodeLower(trimXmlSpace(*type)) == "text/css";
}

} // namespace

std::optional<std::string> CSSVarSVGTarget::rewriteValue(std::string_view value, const CodegenOptions& options)
{
    if (startsWithUrl(value))
        return std::nullopt;
    auto resolved = CodegenColorBinding::resolve(value, options);
    if (!resolved)
        return std::nullopt;
    switch (options.colorMode) {
    case CodegenColorMode::frozen:
        return std::nullopt;
    case CodegenColorMode::tokenBound:
        if (!resolved->token)
            return std::nullopt;
        return tokenVar(options, *resolved->token, resolved->hex);
    case CodegenColorMode::singleTint:
        return std::string("currentColor");
    }
    return std::nullopt;
}

std::string CSSVarSVGTarget::rewriteStyle(std::string_view style, const CodegenOptions& options)
{
    const std::vector<SVGAttribute> attributes{{"style", std::string(style)}};
    std::vector<PaintPlaces::Edit> edits;
    PaintPlaces::forEachPlace("path", attributes, [&](const PaintPlaces::Place& place) {
        if (auto value = rewriteValue(place.value, options))
            edits.push_back(editAt(attributes.front().value, place.value, std::move(*value)));
    });
    return PaintPlaces::applyEdits(attributes.front().value, edits);
}

std::string CSSVarSVGTarget::rewriteSheet(std::string_view sheet, const CodegenOptions& options)
{
    return PaintPlaces::applyEdits(sheet, sheetEdits(sheet, options));
}

SVGDocument CSSVarSVGTarget::rewrite(const CodegenJob& job, const CodegenOptions& options,
                                     std::vector<CodegenLoss>* removed)
{
    // The copy holds presentation content only: a page that inlines the file runs nothing.
    SVGDocument copy = SVGSanitizer::ownCopy(job, removed);
    if (!copy.root)
        return copy;
    WebSupport::writeImplicitBlack(copy, options);
    const auto coverage = WebSupport::coverageElements(*copy.root, options.colorMode);
    copy.root->walkElements([&](SVGElement& element) {
        if (coverage.count(&element))
            return;
        // Every place the palette reads: attributes, style declarations, a url()'s fallback.
        std::vector<std::vector<PaintPlaces::Edit>> edits(element.attributes.size());
        PaintPlaces::forEachPlace(PaintPlaces::localName(element.name), element.attributes,
                                  [&](const PaintPlaces::Place& place) {
                                      if (auto value = rewriteValue(place.value, options))
                                          edits[place.attribute].push_back(
                                              editAt(element.attributes[place.attribute].value, place.value, std::move(*value)));
                                  });
        for (std::size_t i = 0; i < edits.size(); ++i)
            if (!edits[i].empty()) {
                sortEdits(edits[i]);
                element.attributes[i].value = PaintPlaces::applyEdits(element.attributes[i].value, edits[i]);
            }
        if (!isCssSheet(element))
            return;
        // One sheet, read whole, its text and CDATA pieces kept apart.
        std::vector<SVGNode*> pieces;
        std::string sheet;
        for (auto& child : element.children)
            if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata) {
                pieces.push_back(&child);
                sheet += child.text;
            }
        const auto sheetEdited = sheetEdits(sheet, options);
        if (sheetEdited.empty())
            return;
        std::vector<std::string_view> views;
        for (const SVGNode* piece : pieces)
            views.push_back(piece->text);
        auto rewritten = PaintPlaces::applyEditsAcross(views, sheetEdited);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            pieces[i]->text = std::move(rewritten[i]);
    });
    return copy;
}

std::vector<CodegenOutput> CSSVarSVGTarget::emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> CSSVarSVGTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                             const CodegenOptions& options, std::vector<CodegenWarning>& warnings) const
{
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const auto& job : jobs)
        names.push_back(Identifier::fitted(Identifier::deviceSafe(Identifier::codeKebabCase(job.basename)), '-'));
    names = Identifier::uniquedIgnoringCase(names);

    std::vector<CodegenOutput> outputs;
    outputs.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].document)
            continue;
        std::vector<CodegenLoss> removed;
        SVGDocument copy = rewrite(jobs[i], options, &removed);
        appendRemovals(warnings, kind(), jobs[i].basename, removed);
        if (copy.root)
            prefixIds(copy, names[i]);
        // The one comment of the file: fixed text an HTML parser reads as an XML parser does.
        copy.prolog.insert(copy.prolog.begin(), SVGNode::makeComment(" @generated by Norv \xE2\x80\x94 do not edit "));
        SVGSerializerOptions format = SVGSerializerOptions::prettyPrinted();
        format.escapeAllDelimiters = true;
        outputs.push_back({"svg/" + names[i] + ".svg", withBracesEscaped(SVGSerializer::serialize(copy, format)), true});
    }
    return outputs;
}

} // namespace norv
