#pragma once
// Documents holding the pieces a prolog carries (XML declaration, doctype, style-sheet
// instruction) where no prolog is: in comments, CDATA sections, instructions and attribute
// values. Each text is written as the compact serializer writes it (attributes in the
// parser's order, no white space before the root), so reading and writing it back must give
// it byte for byte; each holds one colour, #ff0000, for the mapping paths.
#include <string>
#include <vector>

namespace norv::test {

struct MisplacedPrologCase {
    const char* label;
    std::string text;
    // The markup that holds the piece, exactly as it must come through every output that
    // keeps it.
    std::string holder;
};

inline std::string iconWith(const std::string& before, const std::string& inside, const std::string& after = {})
{
    return before + R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + inside +
           R"(<rect width="24" height="24" fill="#ff0000"/></svg>)" + after;
}

inline std::vector<MisplacedPrologCase> misplacedPrologCases()
{
    const std::string stylesheetComment = R"(<!-- <?xml-stylesheet type="text/xsl" href="evil.xsl"?> -->)";
    const std::string doctypeComment = R"(<!--<!DOCTYPE svg [<!ENTITY e "x">]>-->)";
    const std::string declarationComment = R"(<!-- <?xml version="1.0"?> -->)";
    const std::string epilogComment = R"(<!--<!DOCTYPE svg><?xml-stylesheet href="a.css"?>-->)";
    const std::string declarationCData = R"(<![CDATA[/*<?xml version="1.0"?>*/rect{stroke:none}]]>)";
    const std::string doctypeCData = R"(<![CDATA[/*<!DOCTYPE svg>*/]]>)";
    const std::string escapedAttribute = R"(<title id="&lt;?xml version=&quot;1.0&quot;?>">t</title>)";
    const std::string stylesheetInside = R"(<?xml-stylesheet href="a.css"?>)";
    const std::string instructionData = R"(<?note <?xml a?>)";
    return {
        {"a style-sheet instruction in a comment before the root", iconWith(stylesheetComment, ""), stylesheetComment},
        {"a doctype in a comment before the root", iconWith(doctypeComment, ""), doctypeComment},
        {"a declaration in a comment inside the root", iconWith("", declarationComment), declarationComment},
        {"a doctype and a style sheet in a comment after the root", iconWith("", "", epilogComment), epilogComment},
        {"a declaration in CDATA", iconWith("", "<style>" + declarationCData + "</style>"), declarationCData},
        {"a doctype in CDATA", iconWith("", "<style>" + doctypeCData + "</style>"), doctypeCData},
        {"a declaration in an attribute value", iconWith("", escapedAttribute), escapedAttribute},
        {"a style-sheet instruction inside the root", iconWith("", stylesheetInside), stylesheetInside},
        {"a declaration in an instruction's data", iconWith("", instructionData), instructionData},
    };
}

// Texts that are no XML once nothing is lifted out of them: refused with a parse error.
inline std::vector<MisplacedPrologCase> refusedPrologCases()
{
    const std::string attribute = R"(<svg xmlns="http://www.w3.org/2000/svg" data-x="<?xml ><img src=x onerror=alert(1)>?>">)"
                                  R"(<rect width="24" height="24" fill="#ff0000"/></svg>)";
    const std::string declaration = R"(<?xml ><img src=x onerror=alert(1)>?>)";
    const std::string version = R"(<?xml version="1.0"?>)";
    return {
        {"a declaration in an unescaped attribute value", attribute, ""},
        {"a declaration that is no declaration", iconWith(declaration, ""), ""},
        {"a line break before the declaration", iconWith("\n" + version, ""), ""},
        {"a declaration after a comment", iconWith("<!-- c -->" + version, ""), ""},
        {"two declarations", iconWith(version + version, ""), ""},
        {"a declaration of version 9.9", iconWith(R"(<?xml version="9.9"?>)", ""), ""},
    };
}

// The text with every "#ff0000" written as `to`.
inline std::string recoloured(std::string text, const std::string& to)
{
    for (std::size_t at = text.find("#ff0000"); at != std::string::npos; at = text.find("#ff0000", at + to.size()))
        text.replace(at, 7, to);
    return text;
}

} // namespace norv::test
