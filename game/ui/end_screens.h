#pragma once
// The end screen's panel choice (GameOverScript) and the screenshot key (TakeScreenshot).
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/ui/scene_refs.h"

#include <string>

namespace tg::game {

// Before the first frame: "isGameOver" = 1 shows the game-over panel, 0 (or absent) the level-complete
// panel; any other value leaves both as the scene set them.
class GameOverScript : public Component {
public:
    ObjectRef gameOverPanel;
    ObjectRef levelCompletePanel;
    void start() override;
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

// On "f9": the first free name among screenshot1.png, screenshot2.png, … (relative to the working
// directory, used as is for the test and the capture) gets the screen at normal resolution, through the
// runtime's RenderService.
class TakeScreenshot : public Component {
public:
    int screenshotCount = 0; // number in the last name used; 0 again when the scene loads

    void update() override;
    // Steps screenshotCount past every existing file and returns the name it lands on.
    std::string nextName();
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

} // namespace tg::game
