#pragma once
// A player's thumbs on the on-screen controls. A level started from the menu rides in the touch mode, where
// the bike reads the Gas, Brake and lean buttons and not the "Horizontal" and "Vertical" axes the autopilot
// sends; this carries out the autopilot's last command the way a player would, with touches on those buttons.
#include "engine/core/math.h"

#include <string>

namespace tg {
class Runtime;
class InputService;
class UiService;
} // namespace tg

namespace tg::e2e {

class Thumbs {
public:
    // Queues this frame's touches; call before each frame. Does nothing outside a level in the touch mode,
    // nor where the bike steers by the desktop's axes in that mode as well.
    void update(Runtime& runtime, InputService& input, UiService& ui);

private:
    // One finger per button, so pressing one never lifts another.
    struct Finger {
        int id;
        const char* button; // path below the level's canvas
        bool down = false;
    };
    // Lifts a finger that is no longer wanted or whose press reached nothing (took: the bike shows it).
    void lift(Finger& f, bool want, bool took, InputService& input);
    // Puts a wanted finger down on its button when the button shows.
    void press(Finger& f, bool want, InputService& input, UiService& ui, Runtime& runtime);

    Finger gas_{0, "Canvas/game_pnl/Gas"};
    Finger brake_{1, "Canvas/game_pnl/Brake"};
    Finger left_{2, "Canvas/game_pnl/Lean/Left"};
    Finger right_{3, "Canvas/game_pnl/Lean/Right"};
    float throttleDuty_ = 0; // part throttle as a share of frames with the Gas held
};

} // namespace tg::e2e
