#pragma once
namespace tg {
// Adds the UI component classes (Canvas, RectTransform, Image, Text, Button, Slider) to
// ClassRegistry::global(); later calls add nothing new.
void registerUiClasses();
} // namespace tg
