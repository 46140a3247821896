#pragma once
// Paths of child indices into the element trees the document generators build, for the
// shrinkers that try removing or changing one element at a time.
#include <cstddef>
#include <vector>

namespace norv::test {

// Appends the path of every element below n (depth first, parents first), `at` being n's own.
template <typename Node>
void nodePaths(const Node& n, std::vector<std::size_t>& at, std::vector<std::vector<std::size_t>>& out)
{
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        at.push_back(i);
        out.push_back(at);
        nodePaths(n.children[i], at, out);
        at.pop_back();
    }
}

// The element at the path below root.
template <typename Node> Node& nodeAt(Node& root, const std::vector<std::size_t>& path)
{
    Node* n = &root;
    for (const std::size_t i : path)
        n = &n->children[i];
    return *n;
}

} // namespace norv::test
