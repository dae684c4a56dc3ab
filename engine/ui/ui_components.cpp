/*
 * Holds the small calculations behind the UI components and the field tables that describe them.
 * Each describe() builds its table on the first call and returns that same object afterwards; the
 * strings in it are the names given to the fields, and need not match the C++ members. The other
 * methods scale a canvas to the screen, set anchors and size together, and keep a fill amount
 * within 0 to 1.
 */
#include "engine/ui/ui_components.h"

#include <algorithm>
#include <cmath>

namespace tg {

float Canvas::scaleFactor(float screenWidth, float screenHeight) const {
    // Zero and negative sizes have no usable logarithm, so they fall back to a scale of 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    // Blend in log space, so 0.5 is the geometric mean and a screen twice as wide and half as tall scales 1.
    float byWidth = std::log2(screenWidth / referenceResolution.x);
    float byHeight = std::log2(screenHeight / referenceResolution.y);
    // For a 2560x720 screen and a 1280x720 reference, byWidth is 1 and byHeight 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * clamp01(matchWidthOrHeight));
}

const ClassDesc& Canvas::describe() {
    static const ClassDesc d = ClassBuilder<Canvas>("Canvas")
                                   .field("referenceResolution", &Canvas::referenceResolution)
                                   .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                                   .field("sortingOrder", &Canvas::sortingOrder)
                                   .build();
    return d;
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    // With both anchors on one point the parent's size drops out and sizeDelta is the whole size.
    // pivot keeps its value.
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    // Negative because sizeDelta is added to the parent's span, and doubled for the two sides: an
    // inset of 10 in a parent 1280 wide leaves 1260. pivot is not reset; its default of 0.5 keeps
    // the margins equal.
    sizeDelta = {-2 * inset, -2 * inset};
}

const ClassDesc& RectTransform::describe() {
    static const ClassDesc d = ClassBuilder<RectTransform>("RectTransform")
                                   .field("anchorMin", &RectTransform::anchorMin)
                                   .field("anchorMax", &RectTransform::anchorMax)
                                   .field("pivot", &RectTransform::pivot)
                                   .field("anchoredPosition", &RectTransform::anchoredPosition)
                                   .field("sizeDelta", &RectTransform::sizeDelta)
                                   .build();
    return d;
}

// Clamps again on reading, because describe() exposes fillAmount_ itself and a value may arrive
// without passing setFillAmount.
float UiImage::fillAmount() const {
    // NaN from a bad division upstream reads as empty rather than poisoning the draw.
    return std::isnan(fillAmount_) ? 0.0f : std::clamp(fillAmount_, 0.0f, 1.0f);
}

void UiImage::setFillAmount(float amount) {
    // NaN needs its own test, as the comparisons in clamp are false for it and it would pass
    // through. An amount of 1.7 is stored as 1.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

const ClassDesc& UiImage::describe() {
    static const ClassDesc d = ClassBuilder<UiImage>("Image")
                                   .field("color", &UiImage::color)
                                   .field("sprite", &UiImage::sprite)
                                   .field("fillMethod", &UiImage::fillMethod)
                                   .field("fillAmount", &UiImage::fillAmount_)
                                   .field("fillFromEnd", &UiImage::fillFromEnd)
                                   .field("raycastTarget", &UiImage::raycastTarget)
                                   .build();
    return d;
}

const ClassDesc& Text::describe() {
    static const ClassDesc d = ClassBuilder<Text>("Text")
                                   .field("text", &Text::text)
                                   .field("fontSize", &Text::fontSize)
                                   .field("color", &Text::color)
                                   .field("horizontalAlign", &Text::horizontalAlign)
                                   .field("verticalAlign", &Text::verticalAlign)
                                   .field("wrap", &Text::wrap)
                                   .field("raycastTarget", &Text::raycastTarget)
                                   .field("outline", &Text::outline)
                                   .field("outlineWidth", &Text::outlineWidth)
                                   .build();
    return d;
}

} // namespace tg
