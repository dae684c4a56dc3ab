#pragma once
// Layout arithmetic shared by the UI service's frame pass and its one-widget queries. Canvas units, y up.
#include "engine/core/math.h"

namespace tg {

class GameObject;

// Where a widget ends up: its pivot's place on the canvas, its turn and scale (its parents' included), and
// its own rectangle around the pivot before turning and scaling.
struct UiPlacement {
    Vec2 origin{0, 0};  // the pivot, canvas units from the canvas's bottom-left
    float angle = 0;    // degrees, counter-clockwise on screen
    Vec2 scale{1, 1};   // product of the object scales down from the canvas
    Vec2 rectMin{0, 0}; // own rectangle relative to the pivot, canvas units, unscaled
    Vec2 rectMax{0, 0};
};

// The canvas itself: the whole screen in canvas units.
UiPlacement canvasPlacement(Vec2 canvasSize);
// A child inside its parent's placement, from its RectTransform (none: it fills the parent) and its object's
// z rotation and x / y scale.
UiPlacement placeChild(const UiPlacement& parent, const GameObject& child);
// A canvas point in the widget's own unscaled frame (relative to its pivot); false when a scale is 0.
bool toLocal(const UiPlacement& p, Vec2 canvasPoint, Vec2& local);
// A point of the widget's own frame on the canvas.
Vec2 toCanvas(const UiPlacement& p, Vec2 local);
// True when the canvas point is inside the widget's turned and scaled rectangle (edges included).
bool contains(const UiPlacement& p, Vec2 canvasPoint);

} // namespace tg
