#pragma once
// Buttons and sliders: widgets that take presses and call described operations through UiBindings.
// UiService decides which widget a press belongs to (ui_service.h); these classes hold the bindings and
// what a press does to them.
#include "engine/ui/ui_binding.h"
#include "engine/ui/ui_components.h"

namespace tg {

// A pressable widget. Its object's rectangle takes the press (an Image on it is not needed, but gives it a
// look and is tinted by the button's state). Children without a Button of their own (labels, icons) pass
// their presses up to it.
//   onDown  when a finger goes down on it;
//   onUp    when that finger lifts or is cancelled, wherever it is by then, so every onDown gets its onUp
//           (on-screen pedals and lean buttons rely on this);
//   onClick after onUp, when the finger lifts over the button without having slid off it.
// A button that is not interactable swallows presses without calling anything.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    std::vector<UiBinding> onDown;
    std::vector<UiBinding> onUp;
    Color normalColor{1, 1, 1, 1};                  // multiplies the Image on this object
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};     // while held and the finger is still over it
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f}; // while not interactable

    // What a finger does (UiService calls these; a test or a tool may too).
    void pressDown();
    void releaseUp(bool click);
    // A whole press and release: onDown, onUp, onClick.
    void click();
    // Held by at least one finger that has not slid off.
    bool pressed() const { return held_ > 0; }
    // The tint for this frame's state.
    Color tint() const;
    static const ClassDesc& describe();

private:
    friend class UiService;
    int held_ = 0; // fingers down on it and still over it
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue set by dragging along it. The fill widget's anchors and the handle
// widget's anchors follow the value every frame. Dragging maps the finger's position onto the rectangle the
// handle moves in (the handle's parent), else the fill's parent, else the slider's own rectangle.
// Each change of value calls onValueChanged with the value as the argument.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false; // values snap to whole numbers
    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
    ObjectRef fillRect;   // widget stretched from the start to the value
    ObjectRef handleRect; // widget placed at the value
    std::vector<UiBinding> onValueChanged;

    // The value, clamped to the range (and whole when wholeNumbers).
    float value() const;
    // Sets the value; when it changes, onValueChanged is called with it. Returns whether it changed.
    bool setValue(float v);
    // Sets the value without calling anything (restoring a saved setting at start).
    void setValueWithoutNotify(float v);
    // 0..1 along the range; 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // Moves the fill and the handle anchors to the value (UiService does it before each layout). A fill or
    // handle without a RectTransform is given one.
    void updateVisuals();
    static const ClassDesc& describe();

private:
    float clampValue(float v) const;
    float value_ = 0;
};

} // namespace tg

template <> struct tg::EnumNames<tg::SliderDirection> {
    static constexpr const char* names[] = {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"};
};
