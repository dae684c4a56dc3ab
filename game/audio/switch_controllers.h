#pragma once
// The two switches of the settings dialog, applied once as a scene's object is created, so a switch that is
// off holds from the scene's very first frame.
//
// MusicController: "MusicStatus" "ON" → its audio source at volume 0.5, "OFF" → 0.
// SoundController: "SoundStatus" "ON" → its audio source enabled and the listener at 1, "OFF" → the source
// disabled and the listener at 0. Any other value leaves both alone.
#include "engine/core/class_desc.h"

namespace tg::game {

class MusicController : public Component {
public:
    void awake() override;
    static const ClassDesc& describe();
};

class SoundController : public Component {
public:
    void awake() override;
    static const ClassDesc& describe();
};

} // namespace tg::game
