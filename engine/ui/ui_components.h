#pragma once
// The UI canvas as scene components: Canvas, RectTransform, Image and Text (buttons and sliders are in
// ui_controls.h). The components only hold what the designer set; UiService lays them out, draws them and
// takes presses every frame. Coordinates are written up in docs/ui.md:
//   canvas units: the canvas's reference resolution (1280x720 by default), scaled to the screen;
//   x right, y UP, so anchor (0, 0) is the bottom-left corner of the parent and (1, 1) its top-right;
//   the object's own z rotation turns the widget (positive = counter-clockwise on screen, about the pivot),
//   and its scale x / y scale it about the pivot, children included. The object's position is not used.
#include "engine/core/class_desc.h"
#include "engine/render/render_frame.h"
#include "engine/ui/sprite.h"

namespace tg {

// The root of a UI tree: everything below it is laid out on the screen. Canvases draw in sortingOrder (lower
// first, ties in scene order) and the highest showing one under a press takes it first. A Canvas below
// another canvas is a plain widget of the outer one.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720}; // canvas units the layout is designed in
    // 0 fits the width, 1 fits the height, in between blends the two (geometric mean at 0.5). 0.5 keeps every
    // landscape aspect from 4:3 to 21:9 usable; a layout must still anchor to the edges it belongs to.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Pixels per canvas unit on a screen of that size.
    float scaleFactor(float screenWidth, float screenHeight) const;
    static const ClassDesc& describe();
};

// Where a widget sits inside its parent's rectangle. An object under a canvas without a RectTransform fills
// its parent (a grouping object for a panel).
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}; // 0..1 of the parent rectangle, from its bottom-left
    Vec2 anchorMax{0.5f,
                   0.5f};   // equal to anchorMin: a fixed-size widget; apart: it stretches with the parent
    Vec2 pivot{0.5f, 0.5f}; // 0..1 of this rectangle: what anchoredPosition places, and what it turns about
    Vec2 anchoredPosition{0, 0}; // canvas units from the anchors' point (blended by pivot) to the pivot
    Vec2 sizeDelta{100, 100};    // canvas units added to the anchors' span: the size when the anchors meet

    // Sets the anchors to one point and the size; a convenience for code-built widgets.
    void place(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretches to the parent's rectangle inset by `inset` canvas units on every side.
    void stretch(float inset = 0);
    static const ClassDesc& describe();
};

// A rectangle of colour, or a sprite tinted by it; optionally only partly filled (bars, loading fills).
// Scene files call it "Image"; in C++ it is UiImage, since tg::Image is the renderer's RGBA picture.
class UiImage : public Component {
public:
    Color color{1, 1, 1, 1};
    Sprite sprite; // none: a plain rectangle
    FillMethod fillMethod = FillMethod::None;
    bool fillFromEnd = false;  // horizontal: fill from the right; vertical: from the top
    bool raycastTarget = true; // takes presses (and stops them reaching what is below); off for decoration

    // 0..1; always reads clamped, so a bar that is pushed past full reads exactly 1.
    float fillAmount() const;
    void setFillAmount(float amount);
    static const ClassDesc& describe();

private:
    float fillAmount_ = 1;
};

// A run of text in the widget's rectangle. fontSize is in canvas units, so it scales with the canvas.
class Text : public Component {
public:
    std::string text;
    float fontSize = 24;
    Color color{1, 1, 1, 1};
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wrap = true;           // break lines at spaces to fit the width
    bool raycastTarget = false; // labels let presses through to what is below unless this is on
    // A dark rim drawn behind the letters keeps them readable over snow, sand and sky; alpha 0 draws none.
    Color outline{0, 0, 0, 0};
    float outlineWidth = 2; // canvas units; at least one pixel is drawn
    static const ClassDesc& describe();
};

} // namespace tg

template <> struct tg::EnumNames<tg::FillMethod> {
    static constexpr const char* names[] = {"none", "horizontal", "vertical"};
};
template <> struct tg::EnumNames<tg::HorizontalAlign> {
    static constexpr const char* names[] = {"left", "center", "right"};
};
template <> struct tg::EnumNames<tg::VerticalAlign> {
    static constexpr const char* names[] = {"top", "middle", "bottom"};
};
