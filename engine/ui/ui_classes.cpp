/*
 * Collects the descriptions that the UI components provide through describe() and adds them to the
 * one global class registry.
 */
#include "engine/ui/ui_classes.h"

#include "engine/core/class_desc.h"
#include "engine/ui/ui_controls.h"

namespace tg {

void registerUiClasses() {
    auto& r = ClassRegistry::global();
    r.add(Canvas::describe());
    r.add(RectTransform::describe());
    r.add(UiImage::describe());
    r.add(Text::describe());
    r.add(Button::describe());
    r.add(Slider::describe());
}

} // namespace tg
