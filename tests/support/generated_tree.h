#pragma once
// What the seeded document generators share: their random numbers, and for cutting their
// finds down, walking an element tree (any node type with a `children` vector of its own
// type) by paths of child indices and the shrinking loop over a generator's one-step
// reductions.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace norv::test {

// splitmix64: a fixed sequence from a seed, the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    double between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
    template <class T>
    const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& from) { return from[below(N)]; }

private:
    std::uint64_t state_;
};

// Every element below `root` by its path of child indices, each before its children.
template <class Node>
std::vector<std::vector<std::size_t>> elementPaths(const Node& root)
{
    std::vector<std::vector<std::size_t>> out;
    std::vector<std::size_t> at;
    const std::function<void(const Node&)> walk = [&](const Node& n) {
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            at.push_back(i);
            out.push_back(at);
            walk(n.children[i]);
            at.pop_back();
        }
    };
    walk(root);
    return out;
}

// The element at `path` below `root` (`root` itself for an empty path).
template <class Node>
Node& nodeAt(Node& root, const std::vector<std::size_t>& path)
{
    Node* n = &root;
    for (const std::size_t i : path)
        n = &n->children[i];
    return *n;
}

template <class Node>
const Node& nodeAt(const Node& root, const std::vector<std::size_t>& path)
{
    return nodeAt(const_cast<Node&>(root), path);
}

// Cuts `document` down while `stillFails` holds for some candidate: each round offers its
// `reductions` in order, `chunk` at a time (so a caller can judge them in one batch), and
// keeps the first that fails; ends when none does.
template <class Document>
Document shrinkByReductions(Document document, const std::function<std::vector<Document>(const Document&)>& reductions,
                            const std::function<std::vector<bool>(const std::vector<Document>&)>& stillFails,
                            std::size_t chunk)
{
    chunk = std::max<std::size_t>(1, chunk);
    while (true) {
        const std::vector<Document> candidates = reductions(document);
        bool cut = false;
        for (std::size_t from = 0; from < candidates.size() && !cut; from += chunk) {
            const std::vector<Document> some(
                candidates.begin() + static_cast<std::ptrdiff_t>(from),
                candidates.begin() + static_cast<std::ptrdiff_t>(std::min(candidates.size(), from + chunk)));
            const std::vector<bool> fails = stillFails(some);
            const auto first = std::find(fails.begin(), fails.end(), true);
            if (first != fails.end()) {
                document = some[static_cast<std::size_t>(first - fails.begin())];
                cut = true;
            }
        }
        if (!cut)
            return document;
    }
}

} // namespace norv::test
