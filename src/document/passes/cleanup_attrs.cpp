#include "cleanup_attrs.h"
#include "conditions.h"
#include "element_walk.h"

#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norv {

namespace {

bool isXMLSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether collapse would change s: whitespace at an end, a tab or line break, or two
// spaces in a row. Reading only, sixteen bytes a step where the machine allows: every
// attribute of every optimized file goes through here, and nearly all are clean.
bool needsCollapse(const std::string& s)
{
    const std::size_t n = s.size();
    if (n == 0)
        return false;
    if (isXMLSpace(s.front()) || isXMLSpace(s.back()))
        return true;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r');
    for (; i + 17 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 1));
        const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(here, space), _mm_cmpeq_epi8(next, space));
        const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, tab), _mm_cmpeq_epi8(here, lf)),
                                            _mm_cmpeq_epi8(here, cr));
        if (_mm_movemask_epi8(_mm_or_si128(pairs, breaks)))
            return true;
    }
#endif
    for (; i < n; ++i) {
        const char c = s[i];
        if (c == '\t' || c == '\n' || c == '\r' || (c == ' ' && i + 1 < n && s[i + 1] == ' '))
            return true;
    }
    return false;
}

// Trimmed, with every inner whitespace run as one space; in place, no allocation.
void collapse(std::string& s)
{
    if (!needsCollapse(s))
        return;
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
    forEachElement(*document.root, [](SVGElement& e) {
        // A condition is kept as written: the lists it holds decide what is drawn.
        for (SVGAttribute& a : e.attributes)
            if (!isCondition(a.name))
                collapse(a.value);
    });
}

} // namespace norv
