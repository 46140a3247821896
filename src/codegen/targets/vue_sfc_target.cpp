// Target vueSFC: one Vue single-file component per icon with a typed script setup block
// and a template drawing the shape walker's flattened shapes.
#include "codegen/targets/vue_sfc_target.h"

#include "codegen/codegen_format.h"
#include "codegen/id_prefix.h"
#include "geometry/gradient_resolver.h"
#include "geometry/path_data.h"
#include "codegen/targets/accessibility.h"
#include "codegen/targets/id_references.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/shape_attributes.h"
#include "codegen/targets/web_support.h"

#include <set>

namespace norv {

namespace {

using WebSupport::number;

std::string stopLine(const GradientStop& stop, const std::optional<std::string>& token)
{
    std::string line = "      <stop offset=\"" + number(stop.offset) + "\" " +
                       (token ? ":stop-color=\"" + *token : "stop-color=\"" + stop.hex) + "\"";
    if (stop.opacity < 1)
        line += " stop-opacity=\"" + number(stop.opacity) + "\"";
    return line + "/>";
}

std::string stopLines(const std::vector<GradientStop>& stops, const CodegenOptions& options,
                      const std::map<std::string, std::string>& tokenIds)
{
    std::string out;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i)
            out += '\n';
        out += stopLine(stops[i], WebSupport::stopToken(stops[i], options, tokenIds));
    }
    return out;
}

// Element ids are global to the page: every gradient id starts with the instance's own id
// from useId(), so two icons, or one icon placed twice, never draw each other's gradients.
std::string idExpression(const std::string& id)
{
    return "uid + '-" + id + "'";
}

std::string urlExpression(const std::string& id)
{
    return "'url(#' + uid + '-" + id + ")'";
}

// Text and static attribute values of the icon's own in the template: markup delimiters and
// braces as character references, so the text never forms a tag or a "{{ }}" expression.
std::string templateText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '{': out += "&#123;"; break;
        case '}': out += "&#125;"; break;
        default: out += c;
        }
    }
    return out;
}

// The root's accessibility as template text: its attributes (after the root's own) and its
// title and desc lines. Ids that aria attributes name on the kept title and desc become the
// instance's ("a" and the text's index after uid); names of other ids are lost.
struct RootAccessibility {
    std::string attributes;
    std::string children;
    bool usesUid = false;
};

RootAccessibility rootAccessibility(const WebSupport::IconAccessibility& a, std::vector<CodegenLoss>* losses)
{
    RootAccessibility out;
    std::vector<bool> named(a.texts.size(), false);
    for (const auto& attribute : a.root) {
        if (!IdReferences::isIdList(attribute.name)) {
            out.attributes += " " + attribute.name + "=\"" + templateText(attribute.value) + "\"";
            continue;
        }
        std::string expression;
        for (const auto& id : WebSupport::idList(attribute.value)) {
            const int index = a.textWithId(id);
            if (index < 0)
                continue;
            named[static_cast<std::size_t>(index)] = true;
            expression += (expression.empty() ? "uid + '-a" : " + ' ' + uid + '-a") + std::to_string(index) + "'";
        }
        if (expression.empty()) {
            if (losses)
                WebSupport::addLoss(*losses, attribute.name, CodegenLoss::Reason::unsupported);
            continue;
        }
        out.attributes += " :" + attribute.name + "=\"" + expression + "\"";
        out.usesUid = true;
    }
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        const auto& t = a.texts[i];
        out.children += "    <" + t.element +
                        (named[i] ? " :id=\"uid + '-a" + std::to_string(i) + "'\"" : std::string()) + ">" +
                        templateText(t.text) + "</" + t.element + ">\n";
    }
    return out;
}

} // namespace

std::optional<std::pair<std::string, std::string>>
VueSFCTarget::vueGradient(const Paint& paint, const DrawableShape& shape, const std::string& id,
                          const CodegenOptions& options, const std::map<std::string, std::string>& tokenIds)
{
    const auto userSpace = WebSupport::userSpaceGradient(paint, shape);
    const auto n = [&](double v) { return userSpace.written(v); };
    const std::string& units = userSpace.tagEnd;
    if (paint.kind == Paint::Kind::linearGradient) {
        const ResolvedLinear& g = userSpace.linear;
        std::string text = "      <linearGradient :id=\"" + idExpression(id) + "\" x1=\"" + n(g.x1) + "\" y1=\"" + n(g.y1) +
                           "\" x2=\"" + n(g.x2) + "\" y2=\"" + n(g.y2) + units +
                           stopLines(paint.linear.stops, options, tokenIds) + "\n      </linearGradient>";
        return std::make_pair(id, std::move(text));
    }
    if (paint.kind == Paint::Kind::radialGradient) {
        const ResolvedRadial& g = userSpace.radial;
        std::string text = "      <radialGradient :id=\"" + idExpression(id) + "\" cx=\"" + n(g.cx) + "\" cy=\"" + n(g.cy) +
                           "\" r=\"" + n(g.r) + "\" fx=\"" + n(g.fx) + "\" fy=\"" + n(g.fy) + units +
                           stopLines(paint.radial.stops, options, tokenIds) + "\n      </radialGradient>";
        return std::make_pair(id, std::move(text));
    }
    return std::nullopt;
}

std::optional<std::string> VueSFCTarget::paintAttr(const Paint& paint, const CodegenOptions& options,
                                                   const std::string& role,
                                                   const std::map<std::string, std::string>& tokenIds)
{
    // The tint stands for the current colour too: it defaults to it.
    if (options.colorMode == CodegenColorMode::singleTint &&
        (paint.kind == Paint::Kind::hex || paint.kind == Paint::Kind::currentColor))
        return ":" + role + "=\"tint\"";
    if (paint.kind == Paint::Kind::currentColor)
        return role + "=\"currentColor\"";
    if (paint.kind != Paint::Kind::hex)
        return std::nullopt;
    if (options.colorMode == CodegenColorMode::tokenBound)
        if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
            if (auto id = tokenIds.find(t->second); id != tokenIds.end())
                return ":" + role + "=\"" + id->second + "\"";
    return role + "=\"" + paint.hex + "\"";
}

std::map<std::string, std::string> VueSFCTarget::tokenIdentifiers(const CodegenOptions& options)
{
    // Vue reserves key and ref and props starting with "$"; size, tint and uid are the
    // file's own. A prop named like an event listener (onClick) would catch the parent's
    // listener.
    static const WebSupport::TokenClashes clashes{{"size", "tint", "uid", "useId", "idPrefix", "autoId", "idPart", "key", "ref", "is",
                                                  "class", "style", "slot", "withDefaults", "defineProps", "Props"},
                                                 true,
                                                 true};
    return WebSupport::tokenIdentifiers(options.tokenMap, clashes);
}

std::string VueSFCTarget::emitIcon(const CodegenJob& job, const CodegenOptions& options,
                                   const std::map<std::string, std::string>& tokenIds, std::vector<CodegenLoss>* losses,
                                   bool* unevenStroke)
{
    const auto walk = WebSupport::jobShapes(job);
    // A turned rectangle's dashes as geometry: its renderer would dash it as no rectangle.
    const auto split = NativeSupport::withTurnedRectanglesDashed(walk->shapes);
    const std::vector<DrawableShape>& shapes = split ? *split : walk->shapes;
    if (unevenStroke)
        *unevenStroke = WebSupport::drawsUnevenStroke(shapes);
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};

    const std::vector<std::pair<std::string, std::string>> tokens =
        WebSupport::usedTokens(shapes, options, tokenIds);

    std::vector<std::string> definitions;
    std::string paths;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const DrawableShape& shape = shapes[i];
        const std::string index = std::to_string(i);
        auto fillGradient = vueGradient(shape.fill, shape, "g" + index + "Fill", options, tokenIds);
        auto strokeGradient = vueGradient(shape.stroke, shape, "g" + index + "Stroke", options, tokenIds);
        if (fillGradient)
            definitions.push_back(fillGradient->second);
        if (strokeGradient)
            definitions.push_back(strokeGradient->second);

        std::vector<std::string> attrs;
        attrs.push_back("d=\"" + PathSerializer::serialize(shape.commands) + "\"");
        if (fillGradient)
            attrs.push_back(":fill=\"" + urlExpression(fillGradient->first) + "\"");
        else
            attrs.push_back(paintAttr(shape.fill, options, "fill", tokenIds).value_or("fill=\"none\""));
        std::optional<std::string> stroke;
        if (strokeGradient)
            stroke = ":stroke=\"" + urlExpression(strokeGradient->first) + "\"";
        else
            stroke = paintAttr(shape.stroke, options, "stroke", tokenIds);
        if (stroke) {
            attrs.push_back(*stroke);
            attrs.push_back("stroke-width=\"" + number(shape.strokeWidth) + "\"");
        }
        for (auto& extra : WebSupport::drawingAttributes(shape, stroke.has_value(), WebSupport::AttributeCase::svg))
            attrs.push_back(std::move(extra));

        if (i)
            paths += '\n';
        paths += "    <path ";
        for (std::size_t k = 0; k < attrs.size(); ++k) {
            if (k)
                paths += ' ';
            paths += attrs[k];
        }
        paths += "/>";
    }

    const WebSupport::IconAccessibility accessibility = WebSupport::iconAccessibility(job);
    if (losses)
        for (const auto* list : {&accessibility.removed, &accessibility.inner})
            for (const auto& loss : *list)
                WebSupport::addLoss(*losses, loss.what, loss.reason, loss.count);
    const RootAccessibility root = rootAccessibility(accessibility, losses);
    const bool usesUid = !definitions.empty() || root.usesUid;

    // Every component takes idPrefix, so one call serves any icon; only those with ids read it.
    const std::string idPrefix = usesUid ? ", idPrefix" : "";
    std::string script;
    if (options.colorMode == CodegenColorMode::tokenBound && !tokens.empty()) {
        script = "interface Props {\n";
        for (const auto& [id, hex] : tokens)
            script += "  " + id + "?: string\n";
        // Defaults in the destructuring pattern: Vue turns reactive props destructure off
        // when withDefaults() wraps it, and the icon would stop following its props.
        script += "  size?: number | string\n  idPrefix?: string\n}\nconst { ";
        for (const auto& [id, hex] : tokens)
            script += id + " = '" + hex + "', ";
        script += "size = 24" + idPrefix + " } = defineProps<Props>();";
    } else if (options.colorMode == CodegenColorMode::singleTint) {
        script = "interface Props { tint?: string; size?: number | string; idPrefix?: string }\n"
                 "const { tint = 'currentColor', size = 24" + idPrefix + " } = defineProps<Props>();";
    } else {
        script = "interface Props { size?: number | string; idPrefix?: string }\nconst { size = 24" + idPrefix +
                 " } = defineProps<Props>();";
    }

    // useId() is unique within one app only; idPrefix makes the ids unique where several
    // apps share a page.
    if (usesUid) {
        std::string uid = IdPrefix::tsDeclarations("");
        uid.pop_back();
        script = "import { useId } from 'vue';\n\n" + script + "\nconst autoId = useId();\n" + uid;
    }
    std::string text = "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<script setup lang=\"ts\">\n";
    text += script;
    text += "\n</script>\n\n<template>\n  <svg :width=\"size\" :height=\"size\" viewBox=\"" + number(box.x) + " " +
            number(box.y) + " " + number(box.width) + " " + number(box.height) +
            "\" xmlns=\"http://www.w3.org/2000/svg\"" + root.attributes + ">\n";
    text += root.children;
    if (!definitions.empty()) {
        text += "    <defs>\n";
        for (const auto& d : definitions)
            text += d + "\n";
        text += "    </defs>\n";
    }
    text += paths;
    text += "\n  </svg>\n</template>";
    return text;
}

std::vector<CodegenOutput> VueSFCTarget::emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> VueSFCTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                          const CodegenOptions& options,
                                                          std::vector<CodegenWarning>& warnings) const
{
    // The identifier names only the file and the barrel's export.
    const auto ids = WebSupport::componentIdentifiers(jobs, {});
    const auto tokenIds = tokenIdentifiers(options);
    return WebSupport::componentFiles(
        jobs, ids, options, kind(), warnings, "vue", ".vue",
        [&](std::size_t i, std::vector<CodegenLoss>* lost) {
            bool uneven = false;
            std::string text = emitIcon(jobs[i], options, tokenIds, lost, &uneven);
            if (uneven)
                warnings.push_back({kind(), jobs[i].basename, CodegenWarning::Kind::unevenStroke, {}});
            return text;
        },
        [](const std::string& id) { return "export { default as " + id + " } from './" + id + ".vue';"; });
}

} // namespace norv
