#pragma once
// A minimal animation player: the clips an object has, by name, and which one plays. There is no motion
// yet; it records what plays so the components that drive clips (the path mover's walk and idle) work and
// tests can see them.
#include "engine/core/class_desc.h"

#include <string>
#include <string_view>
#include <vector>

namespace tg {

class AnimationPlayer : public Component {
public:
    // Clip names this object has ("walk", "idle").
    std::vector<std::string> clips;
    // Plays the first clip when the object starts.
    bool playAutomatically = true;

    void start() override;

    // Switches to the clip at once; false (and one warning per unknown name) when the object has no such
    // clip.
    bool play(std::string_view name);
    // Blends to the clip over fadeSeconds (usual 0.2..0.3); false like play.
    bool crossFade(std::string_view name, float fadeSeconds = 0.3f);
    // Operation for buttons and animation events: plays the clip the value names.
    void Play(const Value& clip);
    // Ends whatever plays.
    void stop();

    bool isPlaying(std::string_view name) const { return !current_.empty() && current_ == name; }
    // The clip playing now, "" when none.
    const std::string& current() const { return current_; }
    // Fade time of the last switch in seconds; 0 when it switched at once.
    float lastFade() const { return lastFade_; }
    // How many times a clip was started (a clip already playing does not start again).
    int starts() const { return starts_; }
    bool hasClip(std::string_view name) const;

    static const ClassDesc& describe();

private:
    bool begin(std::string_view name, float fade);

    std::string current_;
    float lastFade_ = 0;
    int starts_ = 0;
    std::vector<std::string> warned_;
};

} // namespace tg
