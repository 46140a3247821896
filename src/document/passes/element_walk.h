#pragma once
// The element walk of the optimizer passes: every element of a tree in document order,
// with no callable wrapper and no reference counted per element, as the passes walk each
// document a few times per round.
#include "document/svg_document.h"

#include <vector>

namespace norv {

// Calls body with `root`, then each descendant element depth first, parents before
// children; an element's children are taken after body has run on it. Body may change the
// element it is given, its children included, but no other element.
template <class Body>
void forEachElement(SVGElement& root, Body&& body)
{
    std::vector<SVGElement*> stack;
    stack.reserve(32);
    stack.push_back(&root);
    while (!stack.empty()) {
        SVGElement& e = *stack.back();
        stack.pop_back();
        body(e);
        for (auto c = e.children.rbegin(); c != e.children.rend(); ++c)
            if (SVGElement* child = c->asElement())
                stack.push_back(child);
    }
}

} // namespace norv
