#pragma once
// Registers the engine's sound components (AudioSource, AudioListener) for scene files and calls by name.
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"

namespace tg {

inline void registerAudioClasses() {
    ClassRegistry& registry = ClassRegistry::global();
    registry.add(AudioSource::describe());
    registry.add(AudioListener::describe());
}

} // namespace tg
