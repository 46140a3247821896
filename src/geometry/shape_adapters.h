#pragma once
// Per element kind: which handles an element has and how dragging one rewrites its
// attributes. A drag rule is pure: it is given the attributes at the start of the drag and
// the drag's whole movement, so callers recompute from the start on every pointer move.
#include "geometry/handle_geometry.h"

#include <string_view>
#include <vector>

namespace norv {

class HandleShapeAdapter {
public:
    virtual ~HandleShapeAdapter() = default;
    // The element's handles in drawing order (later ones on top).
    virtual std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const = 0;
    // The attribute changes of dragging `handle` by `docDelta` (document units) from
    // `startAttrs`; with `snap` the movement is first rounded to whole units. Empty when the
    // handle does nothing for this kind.
    virtual HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const = 0;
};

class RectAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

class CircleAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

class EllipseAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

class LineAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

// Polygons and polylines.
class PolygonAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

// Paths: anchors and control points of the commands read from `d`, rewritten as a whole.
class PathAdapter final : public HandleShapeAdapter {
public:
    std::vector<HandlePosition> layout(const HandleBoundsPayload& payload) const override;
    HandleChanges applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const override;
};

// The adapter of an element kind (exact lower-case tag name), or null for kinds without
// handles.
const HandleShapeAdapter* handleAdapterFor(std::string_view kind);

namespace HandleAdapter {
// The handles to draw for a measured element: none when it has a transform or its kind
// has no adapter.
std::vector<HandlePosition> layout(const HandleBoundsPayload& payload);
// The changes of a drag for an element kind; empty for kinds without an adapter.
HandleChanges applyDrag(std::string_view kind, HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap);
} // namespace HandleAdapter

} // namespace norv
