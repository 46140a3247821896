#pragma once
// The optimizer pass protocol: a pass rewrites a parsed document in place and cannot fail.
#include "svg_document.h"

#include <memory>
#include <string_view>

namespace norv {

class SVGPass {
public:
    virtual ~SVGPass() = default;
    // Fixed lower-camel-case identifier of the pass type.
    virtual std::string_view id() const = 0;
    // One line for people.
    virtual std::string_view description() const = 0;
    // Whether the pass may change how the document renders; false unless a pass says so.
    virtual bool isLossy() const { return false; }
    // Changes the document in place; never fails.
    virtual void run(SVGDocument& document) const = 0;
};

// Passes are immutable once built, so a shared pointer to one behaves as a value.
using SVGPassPtr = std::shared_ptr<const SVGPass>;

} // namespace norv
