/*
 * Runs what a button or slider does once a press or a new value reaches it: states change here and
 * bound operations are called through callBindings. Slider input funnels through clampValue, and
 * value() clamps again on reading, so the stored number may lag behind an edited range.
 * updateVisuals carries the value the other way, into the anchors of the fill and handle, and has
 * to run before those widgets are placed.
 */
#include "engine/ui/ui_controls.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

namespace tg {

void Button::pressDown() {
    callBindings(onDown, *this, "onDown");
}

// Leaves held_ alone; the caller lowers it first, so pressed() already reflects the release when
// the bindings run.
void Button::releaseUp(bool click) {
    callBindings(onUp, *this, "onUp");
    if (click) callBindings(onClick, *this, "onClick");
}

void Button::click() {
    pressDown();
    releaseUp(true);
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

const ClassDesc& Button::describe() {
    static const ClassDesc d = ClassBuilder<Button>("Button")
                                   .field("interactable", &Button::interactable)
                                   .field("onClick", &Button::onClick)
                                   .field("onDown", &Button::onDown)
                                   .field("onUp", &Button::onUp)
                                   .field("normalColor", &Button::normalColor)
                                   .field("pressedColor", &Button::pressedColor)
                                   .field("disabledColor", &Button::disabledColor)
                                   .build();
    return d;
}

// Accepts bounds given in either order, and NaN becomes the lower one. Rounding can step outside a
// fractional range, hence the second clamp: with 0.5 to 3.7, 3.6 rounds to 4 and comes back to 3.
float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) return lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::clamp(std::round(v), std::ceil(lo), std::floor(hi)) : v;
}

// Clamps on reading because the range and wholeNumbers are public fields that can change after
// value_ was stored.
float Slider::value() const {
    return clampValue(value_);
}

// Compares clamped values, so pushing a slider at its maximum further up returns false and calls
// nothing.
bool Slider::setValue(float v) {
    float before = value();
    value_ = clampValue(v);
    if (value() == before) return false;
    Value arg = value();
    callBindings(onValueChanged, *this, "onValueChanged", &arg);
    return true;
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
}

// Works for a reversed range too: from 10 down to 0, a value of 2 gives (2 - 10) / -10 = 0.8.
float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    return span == 0 ? 0.0f : clamp01((value() - minValue) / span);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * clamp01(t));
}

// At a quarter of the range, TopToBottom gives at = 0.75 on the y axis: the fill spans 0.75 to 1,
// the top quarter, and the handle sits at 0.75. Only anchors are rewritten, so offsets and sizes
// set on an existing RectTransform stay.
void Slider::updateVisuals() {
    float t = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
    float at = reverse ? 1 - t : t;
    // A fill or handle written without a RectTransform filled its parent; it gets one that still does.
    auto rectOf = [](GameObject& o) {
        auto* rt = o.getComponent<RectTransform>();
        if (!rt) {
            rt = &o.addComponent<RectTransform>();
            rt->stretch();
        }
        return rt;
    };
    if (GameObject* fill = fillRect.get())
        if (auto* rt = rectOf(*fill)) {
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            (reverse ? rt->anchorMin : rt->anchorMax)[axis] = at;
        }
    if (GameObject* handle = handleRect.get())
        if (auto* rt = rectOf(*handle)) {
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            // Equal anchors on this axis collapse the span to a point, so the handle's length
            // along it comes from sizeDelta alone.
            rt->anchorMin[axis] = rt->anchorMax[axis] = at;
        }
}

const ClassDesc& Slider::describe() {
    static const ClassDesc d = ClassBuilder<Slider>("Slider")
                                   .field("minValue", &Slider::minValue)
                                   .field("maxValue", &Slider::maxValue)
                                   .field("wholeNumbers", &Slider::wholeNumbers)
                                   .field("value", &Slider::value_)
                                   .field("direction", &Slider::direction)
                                   .field("interactable", &Slider::interactable)
                                   .field("fillRect", &Slider::fillRect)
                                   .field("handleRect", &Slider::handleRect)
                                   .field("onValueChanged", &Slider::onValueChanged)
                                   .build();
    return d;
}

} // namespace tg
