#pragma once
// Seeded documents written the way vector editors write them: editor namespaces, metadata
// and ids; paints and widths in `style` attributes, also against presentation attributes
// that say otherwise; class sheets with several selectors where specificity, order and
// !important decide; `color` on classes behind currentColor paints; compact numbers
// (translate(-100-100), .5.5, 1e1); nested group transforms and layers moved far from the
// origin with content placed back into view; gradients chained by reference inside
// transformed groups; hidden layers; the leftovers editors keep on shapes; elements of other
// namespaces. Each document draws something visible at icon sizes, so a judge comparing
// pictures sees what a reader gets wrong.
//
// Families switch parts of the composition on and off, so a test can ask for what its
// subject reads. To add one: an enumerator before `count`, its name in the .cpp, and its
// step in the composer. The same (seed, index, options) gives the same document on every
// machine (the generator's own random numbers, no library distribution).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv::test {

enum class EditorFamily : unsigned char {
    metadata,          // editor namespaces, namedview, RDF metadata, editor attributes and ids
    styleAttributes,   // paints, widths and opacities in `style` attributes
    attributeConflicts, // a presentation attribute that the style attribute or a sheet overrides
    classSheets,       // <style> rules by class, id, type, compound and descendant selectors
    important,         // !important in sheets and style attributes
    currentColor,      // `color` on classes, groups or the root behind currentColor paints
    compactNumbers,    // number lists written without separators where the grammar allows
    nestedTransforms,  // groups in groups, each with its own transform
    farContent,        // a layer moved far off (Inkscape's translate(0,-1036.36)) and its content back
    gradients,         // linear and radial gradients, chained by href, in transformed groups
    patterns,          // pattern fills
    nestedDefs,        // defs inside groups and inside defs
    hiddenLayers,      // display:none layers, visibility hidden with a visible child
    leftovers,         // enable-background, block-progression, text-indent, writing-mode…
    foreignElements,   // elements of other namespaces, one made foreign by a doctype default
    paintFallbacks,    // url(#missing) #555761, a reference with its fallback colour
    units,             // stroke-width:1px, 0.26mm, root sizes in px
    paintOrder,        // paint-order with the stroke under the fill
    colorForms,        // #RGB, upper case, colour names, rgb()
    clones,            // use elements of shapes (Inkscape's clones), moved, with paint of their own
    count
};

// A set of families.
class EditorFamilies {
public:
    static EditorFamilies all() { return EditorFamilies((std::uint64_t{1} << static_cast<int>(EditorFamily::count)) - 1); }
    static EditorFamilies none() { return EditorFamilies(0); }
    bool has(EditorFamily f) const { return (bits_ >> static_cast<int>(f)) & 1u; }
    EditorFamilies with(EditorFamily f) const { return EditorFamilies(bits_ | bit(f)); }
    EditorFamilies without(EditorFamily f) const { return EditorFamilies(bits_ & ~bit(f)); }
    bool operator==(const EditorFamilies&) const = default;

private:
    explicit EditorFamilies(std::uint64_t bits) : bits_(bits) {}
    static std::uint64_t bit(EditorFamily f) { return std::uint64_t{1} << static_cast<int>(f); }
    std::uint64_t bits_;
};

// The family's name, e.g. "classSheets".
std::string_view editorFamilyName(EditorFamily family);

struct EditorOptions {
    EditorFamilies families = EditorFamilies::all();
    int minShapes = 1;
    int maxShapes = 5;
    int maxGroupDepth = 3; // groups between a layer and a shape
};

// A small element tree: what the generator writes and the shrinker cuts.
struct EditorNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes{};
    std::vector<EditorNode> children{};
    std::string text{}; // character data before the children (a style sheet, a title)

    // The value of an attribute, or nullptr.
    const std::string* attribute(std::string_view key) const;
    std::string write() const;
    // Elements and attributes in the tree, the measure of a shrunk document.
    std::size_t weight() const;
};

struct EditorDocument {
    std::string prolog; // XML declaration, comments and doctype, as written before the root
    EditorNode root;

    std::string write() const { return prolog + root.write() + "\n"; }
    std::size_t weight() const { return root.weight(); }
};

// Document `index` of the series `seed`.
EditorDocument generateEditorDocument(std::uint64_t seed, std::uint64_t index, const EditorOptions& options = {});

// The one-step reductions of a document, the largest cuts first: an element dropped, an
// element replaced by its children, an attribute dropped, a declaration of a style
// attribute or a rule of a sheet dropped, the doctype dropped, numbers rounded.
std::vector<EditorDocument> editorReductions(const EditorDocument& document);

// Cuts `document` down while `stillFails` holds for some candidate: each round offers the
// one-step reductions in order, `chunk` at a time (so a caller can judge them in one batch),
// and keeps the first that fails; ends when none does.
EditorDocument shrinkEditorDocument(
    EditorDocument document, const std::function<std::vector<bool>(const std::vector<EditorDocument>&)>& stillFails,
    std::size_t chunk = 32);

} // namespace norv::test
