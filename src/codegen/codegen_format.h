#pragma once
// Colour literals shared by several targets and the one number format every target uses
// for coordinates, sizes, offsets and opacities. Locale-free: a German desktop still gets
// "0.500", never "0,500".
#include "base/text_trim.h"
#include "document/xml_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

namespace CodegenColors {

// "#" put in front unless present, then the whole text in upper case: "#1D1D1F".
std::string androidColorLiteral(std::string_view hex);
// "Color(red: 1.0000, green: 0.5020, blue: 0.0000)", or "Color.black" when the text is
// not six hexadecimal digits.
std::string swiftColorLiteral(std::string_view hex);
// "Color(0xFF" + upper-cased digits + ")"; always opaque, the text is not checked.
std::string composeColorLiteral(std::string_view hex);
// The channels of "#rrggbb" or "rrggbb" as fractions of 255, or nullopt.
std::optional<std::array<double, 3>> rgbDoubles(std::string_view hex);

} // namespace CodegenColors

namespace CodegenFormat {

// A whole value as an integer ("2", "-3", "0" for negative zero), any other value with
// three decimals ("0.500", "1.235"); "nan", "inf" and "-inf" for the non-finite values.
std::string number(double value);

} // namespace CodegenFormat

// A number with a fixed count of decimals, rounded as printf's "%.Nf" does, without the
// process locale.
std::string formatFixed(double value, int decimals);

// The text in upper case by the Unicode root rules (no locale tailoring).
std::string unicodeUpper(std::string_view text);
// The text in lower case by the Unicode root rules (no locale tailoring).
std::string unicodeLower(std::string_view text);


// One declaration of a style attribute: the text between two semicolons, and (when it has
// a colon) its property and value, each without surrounding white space.
struct StyleDeclaration {
    std::string_view text;
    std::string_view trimmedText;
    std::string_view property;
    std::string_view value;
    bool hasColon = false;
};
// The declarations of a style attribute in order, one per ';'-separated piece (empty ones too).
std::vector<StyleDeclaration> styleDeclarations(std::string_view style);

// The id a paint value names within the document: "url(#a)" and "url('#a')" give "a";
// anything else gives the empty text.
std::string referencedFragment(std::string_view value);

} // namespace norv
