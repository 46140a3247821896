#pragma once
// What librsvg is allowed to draw: the element names, attributes, CSS properties (as
// written), value forms, selectors and at-rules that both raster engines were found to
// draw alike, each by a probe document drawn by both at 64, 256 and 1024 px. The router
// admits a document only when everything it uses is found here; anything else, or
// anything not understood, is drawn by the web engine.
//
// Every admission names its entry, so a test can hold each entry to a probe that uses it.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Collects the entries a document's admission rests on; the router's own runs collect
// nothing.
class AdmittedEntries {
public:
    AdmittedEntries() = default;
    explicit AdmittedEntries(std::set<std::string>* sink) : sink_(sink) {}
    void use(std::string_view entry) const
    {
        if (sink_)
            sink_->emplace(entry);
    }
    // An entry whose name is put together: made only when collecting (the router runs for
    // every file of a batch).
    template <class Make>
    void useMade(Make make) const
    {
        if (sink_)
            sink_->emplace(make());
    }

private:
    std::set<std::string>* sink_ = nullptr;
};

// Why something is not admitted; nothing when it is.
using Refusal = std::optional<std::string>;

// Where a property is written.
enum class Written : unsigned char { attribute, css };

// A property (presentation attribute or CSS declaration) with its value, as written, on an
// SVG element of the local name `element`. Records the property's entry and its value's
// form entries. References (url(#id)) are admitted by form here; the router checks their
// targets.
Refusal admitProperty(std::string_view name, std::string_view value, Written where, std::string_view element,
                      const AdmittedEntries& entries);

// Whether a name is a property the list knows (of either kind), as written.
bool isListedProperty(std::string_view name, Written where);

// An attribute that is not a property, on an SVG element of that local name.
Refusal admitAttribute(std::string_view element, std::string_view name, std::string_view value,
                       const AdmittedEntries& entries);

// An element of the SVG namespace, by local name.
Refusal admitElement(std::string_view name, const AdmittedEntries& entries);

// One selector of a rule (between commas) and one at-rule prelude.
Refusal admitSelector(std::string_view selector, const AdmittedEntries& entries);
Refusal admitAtRule(std::string_view prelude, bool block, const AdmittedEntries& entries);

// A length as an attribute or CSS value gives it ("12", "1.5mm", "50%"): its number and
// unit (lower case, "" for none); nothing for any other form.
struct Length {
    double number = 0;
    std::string unit;
};
std::optional<Length> readLength(std::string_view text);

// Every entry of the list, for the test that holds each to a probe.
std::vector<std::string> allowListEntries();

// The list's rows as data, for the generator of documents that tests the router against
// both engines: each row's name, the elements it is admitted on (space-separated local
// names; empty for any) and its admitted keywords (space-separated; its other value forms
// are asked of admitProperty() and admitAttribute()).
struct ListedRow {
    std::string_view name;
    std::string_view on;
    std::string_view keywords;
};
struct AllowListRows {
    std::vector<std::string_view> elements;
    std::vector<ListedRow> presentationAttributes, cssProperties, attributes;
};
AllowListRows allowListRows();

// The entries a document's admission rests on (chooseRasterEngine's reading); empty when
// it is not admitted. For tests.
std::set<std::string> rasterRouteEntries(std::string_view svg);

} // namespace norv
