/*
 * Turns a tree of anchored rectangles into placements on the canvas and maps points in and out of
 * them. A walk starts with canvasPlacement and feeds each result to placeChild for the next level
 * down, so a parent must be placed before its children. toLocal and toCanvas are inverses while
 * neither scale is 0, and contains tests points in the local frame, where the rectangle is
 * upright.
 */
#include "engine/ui/ui_layout.h"

#include "engine/core/object.h"
#include "engine/ui/ui_components.h"

#include <cmath>

namespace tg {

namespace {

// Counter-clockwise with y up: (1, 0) turned by 90 degrees becomes (0, 1).
Vec2 turn(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The object's roll as a signed angle, so -30 stays -30 rather than 330.
float rollOf(const GameObject& o) {
    const Quat& q = o.localRotation();
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    float z = o.localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

} // namespace

UiPlacement canvasPlacement(Vec2 canvasSize) {
    UiPlacement p;
    p.rectMax = canvasSize;
    return p;
}

// Anchors pick a span of the parent and sizeDelta grows or shrinks it. In a parent 200 wide,
// anchors 0 to 1 with sizeDelta -20 give a width of 180; equal anchors give a width of sizeDelta
// itself.
UiPlacement placeChild(const UiPlacement& parent, const GameObject& child) {
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, position{0, 0}, sizeDelta{0, 0};
    if (auto* rt = child.getComponent<RectTransform>()) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        position = rt->anchoredPosition;
        sizeDelta = rt->sizeDelta;
    }
    Vec2 span = parent.rectMax - parent.rectMin;
    Vec2 a0 = parent.rectMin + span * anchorMin;
    Vec2 a1 = parent.rectMin + span * anchorMax;
    Vec2 size = (a1 - a0) + sizeDelta;
    Vec2 pivotInParent = a0 + (a1 - a0) * pivot + position;

    UiPlacement p;
    // The frame's zero is the pivot: a width of 180 with pivot 0.5 runs from -90 to 90.
    p.rectMin = -size * pivot;
    p.rectMax = size * (Vec2(1) - pivot);
    p.origin = toCanvas(parent, pivotInParent);
    p.angle = parent.angle + rollOf(child);
    p.scale = parent.scale * Vec2(child.localScale().x, child.localScale().y);
    return p;
}

bool toLocal(const UiPlacement& p, Vec2 canvasPoint, Vec2& local) {
    if (p.scale.x == 0 || p.scale.y == 0) return false;
    // Undoes toCanvas in reverse order, turn first and scale second; swapping them would skew
    // points under uneven scales.
    local = turn(canvasPoint - p.origin, -p.angle) / p.scale;
    return true;
}

Vec2 toCanvas(const UiPlacement& p, Vec2 local) {
    return p.origin + turn(local * p.scale, p.angle);
}

bool contains(const UiPlacement& p, Vec2 canvasPoint) {
    Vec2 local;
    if (!toLocal(p, canvasPoint, local)) return false;
    // A little slack so a point computed on an edge (a centre of a zero-size widget) still counts.
    const float e = 1e-3f;
    return local.x >= p.rectMin.x - e && local.x <= p.rectMax.x + e && local.y >= p.rectMin.y - e &&
           local.y <= p.rectMax.y + e;
}

} // namespace tg
