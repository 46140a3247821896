/*
 * Builds the suite's SVG and JSON texts, each from a function without arguments. The two tables
 * pair a name with such a function, and building a table runs none of them. The harness reads the
 * tables for names only; the forked child then calls make(), so a 50 MB text is built under that
 * child's memory ceiling and counts towards its peak, but not towards its CPU time.
 */
#include "hostile_inputs.h"

#include <stdexcept>

namespace norv::hostile {

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// Declares the xlink prefix because the cycle inputs use xlink:href, which a namespace-aware
// parser rejects when the prefix is unbound.
const std::string kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24">)";

std::string entityBomb()
{
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a0 \"lollollollol\">\n";
    // Each entity names the one before it ten times, so a10 stands for 10^10 copies of a0's 12
    // characters: 120 GB from under a kilobyte.
    for (int i = 1; i <= 10; ++i) {
        s += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            s += "&a" + std::to_string(i - 1) + ";";
        s += "\">\n";
    }
    return s + "]>\n" + kOpen + "<text>&a10;</text><path d=\"M0 0h4v4z\" fill=\"#f00\"/></svg>";
}

std::string externalEntity()
{
    // %p; is expanded inside the subset, so a parser that loads it does so before reaching the
    // root element. The checks look for "root:" in the output as the sign that the file was read.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
           "<!ENTITY % p SYSTEM \"http://127.0.0.1:9/evil.dtd\"> %p;]>\n"
        + kOpen + "<text>&x;</text><image href=\"file:///etc/passwd\"/><path d=\"M0 0h4v4z\"/></svg>";
}

// Defaults declared in the internal subset: handlers, a remote paint and a link on every
// element of their names, none of them written on one.
std::string declaredDefaults()
{
    // The Tier A check searches its output for "pwned" and "evil.test", so these values must keep
    // those words.
    return "<!DOCTYPE svg [<!ATTLIST svg onload CDATA \"pwned()\" xml:base CDATA \"http://evil.test/\">"
           "<!ATTLIST path onclick CDATA \"pwned()\" fill CDATA \"url(http://evil.test/p.svg#g)\">"
           "<!ATTLIST use href CDATA \"http://evil.test/s.svg#a\">]>\n"
        + kOpen + "<path d=\"M0 0h4v4z\"/><use/></svg>";
}

std::string deepNesting()
{
    constexpr int depth = 200'000;
    std::string s = kOpen;
    // A level takes 7 bytes, "<g>" and "</g>", so 8 per level plus 200 leaves room for the opening
    // tag and the path.
    s.reserve(depth * 8 + 200);
    for (int i = 0; i < depth; ++i)
        s += "<g>";
    s += "<path d=\"M0 0h1v1z\"/>";
    for (int i = 0; i < depth; ++i)
        s += "</g>";
    return s + "</svg>";
}

std::string hugePath()
{
    std::string s = kOpen + "<path fill=\"#123456\" d=\"M0 0";
    const std::string step = " L1.5 2.25 l-1 -1";
    // Only whole 17-byte steps are added, so the data never ends inside a number; that makes about
    // 3 million steps of two lines each.
    while (s.size() < 50 * kMiB)
        s += step;
    return s + "\"/></svg>";
}

std::string manyElements()
{
    std::string s = kOpen;
    const std::string element = "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#0a0b0c\"/>\n";
    while (s.size() < 50 * kMiB)
        s += element;
    return s + "</svg>";
}

std::string invalidUTF8()
{
    // The cut-short \xe2\x82 stands right before a closing quote, which a decoder trusting the
    // lead byte's length would swallow. The last literal is split because a hex escape takes in
    // every hex digit after it, here the "ff".
    return kOpen + "<title>\xff\xfe\xc0\xaf\xed\xa0\x80</title><path id=\"\xc3\x28\" class=\"\xe2\x82\" d=\"M0 0h4v4z\" "
                   "fill=\"#f\xff" "ff\"/><text>\x80\x81</text></svg>";
}

std::string utf16()
{
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kOpen
        + "<path d=\"M0 0h4v4z\" fill=\"#ff0000\"/></svg>";
    // Byte order mark for little-endian, so each character's low byte comes first and a zero
    // follows: '<' becomes 3C 00. This works only while the text is plain ASCII.
    std::string s = "\xff\xfe";
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

std::string nulBytes()
{
    std::string s = kOpen + "<path d=\"M0 0h4v4z\" fill=\"#ff0000\"/>";
    // The explicit length, exactly 34 bytes, carries the text past its inner NUL; without it the
    // string would end after "M0 0". Change it along with the literal.
    s += std::string("<path d=\"M0 0\0h4\" fill=\"#00ff00\"/>", 34);
    s += '\0';
    return s + "<rect width=\"4\" height=\"4\"/></svg>";
}

std::string useCycle()
{
    // The loop between a and b uses href one way and xlink:href the other, so following only one
    // spelling misses it.
    return kOpen + "<g id=\"a\"><use href=\"#b\"/><path d=\"M0 0h1v1z\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g>"
                   "<use id=\"self\" href=\"#self\"/></svg>";
}

std::string useBomb()
{
    std::string s = kOpen + "<defs><path id=\"l0\" d=\"M0 0h1v1z\"/>";
    // Level n draws 10^n paths, 10^12 at l12. References only go down a level, so cycle detection
    // alone does not stop it.
    for (int level = 1; level <= 12; ++level) {
        s += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k)
            s += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        s += "</g>";
    }
    return s + "</defs><use href=\"#l12\"/></svg>";
}

std::string gradientCycle()
{
    return kOpen + "<defs><linearGradient id=\"a\" href=\"#b\"/><linearGradient id=\"b\" xlink:href=\"#c\"/>"
                   "<radialGradient id=\"c\" href=\"#a\"/><linearGradient id=\"d\" href=\"#d\"/></defs>"
                   "<path d=\"M0 0h4v4z\" fill=\"url(#a)\" stroke=\"url(#d)\"/></svg>";
}

std::string nonFinite()
{
    // 1e999 is beyond a double from the start, while the paired scales are each finite and
    // overflow only when multiplied, to 1e400.
    return kOpen
        + "<g transform=\"scale(1e999)\"><path d=\"M0 0h4v4z\"/></g>"
          "<g transform=\"rotate(1e308)\"><path d=\"M0 0h4v4z\"/></g>"
          "<g transform=\"scale(1e200) scale(1e200)\"><rect width=\"1e308\" height=\"1e308\" stroke=\"#000\" stroke-width=\"1e308\"/></g>"
          "<g opacity=\"1e308\"><g opacity=\"1e308\"><path d=\"M0 0h4v4z\" fill-opacity=\"1e308\"/></g></g>"
          "<circle r=\"nan\" cx=\"inf\" cy=\"-inf\"/><path d=\"M1e308 1e308 L-1e308 -1e308 A1e308 1e-308 0 1 1 1e308 0z\"/>"
          "<defs><linearGradient id=\"g\" x2=\"1e308\" gradientTransform=\"scale(1e300)\"><stop offset=\"1e999\" stop-color=\"red\"/></linearGradient>"
          "<radialGradient id=\"r\" r=\"1e308\" fx=\"1e308\"/></defs>"
          "<rect width=\"1e300\" height=\"1e-300\" fill=\"url(#g)\" stroke=\"url(#r)\"/></svg>";
}

// Four hundred long strokes dashed finely, thick and round: dashes and stroke outlines as
// geometry must stay within their bounds.
std::string strokeBomb()
{
    std::string s = kOpen + "<g fill='none' stroke='#000' stroke-width='30' stroke-linecap='round' "
                            "stroke-linejoin='round' stroke-dasharray='0.0001 0.0001'>";
    // Each curve ends 900 units to the right, so at a dash period of 0.0002 it holds at least 4.5
    // million dashes, and there are 40,000 curves.
    for (int i = 0; i < 400; ++i) {
        s += "<path d='M0 " + std::to_string(i);
        for (int c = 0; c < 100; ++c)
            s += " c300 -900 600 900 900 0";
        s += "'/>";
    }
    return s + "</g></svg>";
}

std::string hugePixels()
{
    // Has its own root element because the view box must be huge too: the export plan takes its
    // size from there.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e300\" height=\"1e300\" viewBox=\"0 0 1e300 1e300\">"
           "<path d=\"M0 0h4v4z\"/></svg>";
}

std::string styleRules()
{
    std::string s = kOpen + "<style>";
    // Counting from 100000 keeps every colour at six digits. Only the first 2000 classes are used
    // below, so 3000 rules match nothing.
    for (int i = 0; i < 5000; ++i)
        s += ".c" + std::to_string(i) + "{fill:#" + std::to_string(100000 + i) + "}\n";
    s += "</style>";
    for (int i = 0; i < 2000; ++i)
        s += "<path class=\"c" + std::to_string(i) + "\" d=\"M0 0h1v1z\"/>";
    return s + "</svg>";
}

std::string deepJSON()
{
    constexpr int depth = 200'000;
    std::string s;
    s.reserve(depth * 8);
    s += "{\"color\":";
    for (int i = 0; i < depth; ++i)
        s += "{\"g\":";
    s += "{\"$value\":\"#ff0000\",\"$type\":\"color\"}";
    for (int i = 0; i < depth; ++i)
        s += "}";
    // The loop closed the nested groups; this last brace closes the outermost object.
    return s + "}";
}

std::string deepArrays()
{
    return std::string(200'000, '[') + std::string(200'000, ']');
}

std::string escapingTokenNames()
{
    return R"({"color":{"../../etc/passwd":{"$value":"#ff0000","$type":"color"},)"
           R"("/abs/path":{"$value":"#00ff00","$type":"color"},"a\u0000b":{"$value":"#0000ff","$type":"color"},)"
           R"("..":{"$value":"#111111","$type":"color"},"x":{"$value":1e308,"$type":"color"}}})";
}

std::string hugeNumbers()
{
    // Past a double's range at both ends: 1e-400 underflows and 1e999 overflows, and the 30-digit
    // integer exceeds 64 bits.
    return R"({"a":[1e308,-1e308,1e-400,123456789012345678901234567890],"b":1e999})";
}

std::string retryAfter()
{
    // About 31 years in seconds; the stream test sends this as the body of a 429 reply and accepts
    // a wait of at most 24 hours.
    return R"({"error":{"message":"slow down"},"retry_after":1e9})";
}

} // namespace

const std::vector<HostileInput>& svgInputs()
{
    static const std::vector<HostileInput> list = {
        {"entity bomb", entityBomb},
        {"external entities", externalEntity},
        {"declared attribute defaults", declaredDefaults},
        {"200,000-deep nesting", deepNesting},
        {"50 MB path data", hugePath},
        {"50 MB of elements", manyElements},
        {"invalid UTF-8", invalidUTF8},
        {"UTF-16", utf16},
        {"NUL bytes", nulBytes},
        {"use cycles", useCycle},
        {"use bomb (10^12)", useBomb},
        {"gradient href cycles", gradientCycle},
        {"non-finite numbers", nonFinite},
        {"huge pixel size", hugePixels},
        {"5,000 style rules", styleRules},
        {"400 finely dashed strokes", strokeBomb},
    };
    return list;
}

const std::vector<HostileInput>& jsonInputs()
{
    // cases() compares against "retry_after 1e9" and also spells out "path-like token names", so
    // rename them in both places.
    static const std::vector<HostileInput> list = {
        {"200,000-deep tokens", deepJSON},
        {"200,000-deep arrays", deepArrays},
        {"path-like token names", escapingTokenNames},
        {"huge numbers", hugeNumbers},
        {"retry_after 1e9", retryAfter},
    };
    return list;
}

std::string make(const std::string& name)
{
    // The SVG list is searched first and wins if a name is in both. An unknown name throws, which
    // the harness reports as a THREW row.
    for (const auto* list : {&svgInputs(), &jsonInputs()})
        for (const auto& input : *list)
            if (input.name == name)
                return input.make();
    throw std::invalid_argument("no hostile input named " + name);
}

} // namespace norv::hostile
