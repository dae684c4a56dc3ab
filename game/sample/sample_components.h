#pragma once
// Two small components for the sample scene that shows designers the file format.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"

#include <string>

namespace tg::game {

// Turns its object about its own up axis.
class Spinner : public Component {
public:
    float speed = 45; // degrees per second
    void update() override;
    void Reverse() { speed = -speed; }
    static const ClassDesc& describe();
};

// Shows and hides a target object every `interval` seconds, counting the flips in a class-wide field.
class Pulse : public Component {
public:
    ObjectRef target;
    float interval = 0.5f;
    static inline int flips = 0;
    void start() override;
    Routine Blink();
    static const ClassDesc& describe();
};

// Counts the presses of the sample's button and shows the count in a text.
class ClickCounter : public Component {
public:
    Ref<Text> label;                    // where the count shows
    std::string prefix = "Reversals: "; // before the number
    int clicks = 0;
    void Count();
    static const ClassDesc& describe();
};

} // namespace tg::game
