/*
 * Keeps track of which named clip an object is playing. Automatic start, direct play, cross-fades
 * and the value-driven operation all end in begin, which checks the name against the clip list and
 * records the switch. Stopping clears the current name, so the same clip can then start, and be
 * counted, again.
 */
#include "engine/anim/animation_player.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>

namespace tg {

void AnimationPlayer::start() {
    // A clip chosen before start runs is kept.
    if (playAutomatically && !clips.empty() && current_.empty()) play(clips.front());
}

bool AnimationPlayer::hasClip(std::string_view name) const {
    return std::find(clips.begin(), clips.end(), name) != clips.end();
}

bool AnimationPlayer::begin(std::string_view name, float fade) {
    if (!hasClip(name)) {
        // Remembering unknown names keeps a request repeated every frame from flooding the log.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            log::warningf("{}: AnimationPlayer has no clip \"{}\"; add it to clips", gameObject().path(),
                          name);
        }
        return false;
    }
    // Asking for the current clip succeeds but leaves the recorded fade and start count alone.
    if (current_ == name) return true;
    current_ = name;
    lastFade_ = fade;
    ++starts_;
    return true;
}

bool AnimationPlayer::play(std::string_view name) {
    return begin(name, 0.0f);
}

bool AnimationPlayer::crossFade(std::string_view name, float fadeSeconds) {
    return begin(name, std::max(0.0f, fadeSeconds));
}

void AnimationPlayer::Play(const Value& clip) {
    if (auto* name = std::get_if<std::string>(&clip))
        play(*name);
    else
        log::warningf("{}: AnimationPlayer.Play needs a clip name", gameObject().path());
}

void AnimationPlayer::stop() {
    current_.clear();
}

const ClassDesc& AnimationPlayer::describe() {
    static const ClassDesc d = ClassBuilder<AnimationPlayer>("AnimationPlayer")
                                   .field("clips", &AnimationPlayer::clips)
                                   .field("playAutomatically", &AnimationPlayer::playAutomatically)
                                   .op("Play", &AnimationPlayer::Play)
                                   .op("Stop", &AnimationPlayer::stop)
                                   .build();
    return d;
}

} // namespace tg
