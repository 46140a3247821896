#pragma once
// What the web targets (CSS-variable SVG, React, React Native, Vue) share: component and
// token names that are valid and distinct in JavaScript, string literals, and the icon's
// drawable shapes with every number finite.
#include "codegen/codegen_model.h"
#include "geometry/drawable_shape.h"
#include "document/svg_document.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv::WebSupport {

using WordSet = std::set<std::string, std::less<>>;

// One component identifier per job, in job order: the Pascal-case name of its base name
// (numerals as digits, emoji by their names), "_" added while it is an ECMAScript reserved
// word or one of `clashes` (names the generated file itself declares or imports), then made
// distinct ignoring case, since each also names a file.
std::vector<std::string> componentIdentifiers(const std::vector<CodegenJob>& jobs, const WordSet& clashes);

// The identifier of every token name of the map for a run: the token itself when it is an
// ECMAScript identifier outside the reserved words and `clashes`, else its camel-case form
// escaped; distinct tokens always get distinct identifiers.
// `clashes` tells which identifiers the target cannot use for a token.
std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap,
                                                    const std::function<bool(const std::string&)>& clashes);

// A double-quoted JavaScript string literal of the text ("\\", "\"", control characters,
// U+2028 and U+2029 escaped); valid as a JSX attribute expression inside braces too.
std::string jsString(std::string_view text);

// A CSS custom property name: the prefix (given "--" when it lacks it) and the token, each
// character that may not stand in a CSS identifier replaced by "-".
std::string cssCustomProperty(std::string_view prefix, std::string_view token);

// A number for generated code: CodegenFormat::number, with non-finite values as "0".
std::string number(double value);

// The shapes of a document with everything non-finite made safe: a shape with a
// non-finite coordinate is left out, a non-finite stroke width drops the stroke,
// non-finite opacities count as 1, gradient stops with a non-finite offset sit at 0.
std::vector<DrawableShape> finiteShapes(const SVGDocument& document);

// The document's view box, else 0 0 24 24; a view box with a non-finite number counts as none.
SVGViewBox viewBoxOr24(const SVGDocument& document);

} // namespace norv::WebSupport
