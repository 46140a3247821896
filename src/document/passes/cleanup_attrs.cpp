#include "cleanup_attrs.h"

#include <string>

namespace norv {

namespace {

bool isXMLSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Trimmed, with every inner whitespace run as one space; in place, no allocation.
void collapse(std::string& s)
{
    std::size_t out = 0;
    bool pendingSpace = false;
    for (char c : s) {
        if (isXMLSpace(c)) {
            pendingSpace = out > 0;
            continue;
        }
        if (pendingSpace) {
            s[out++] = ' ';
            pendingSpace = false;
        }
        s[out++] = c;
    }
    s.resize(out);
}

} // namespace

void CleanupAttrsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    document.root->walkElements([](SVGElement& e) {
        for (SVGAttribute& a : e.attributes)
            collapse(a.value);
    });
}

} // namespace norv
