#pragma once
// SDL events to InputEvents: keyboard, the mouse as finger 0, touch-screen fingers, one game controller
// (opened when it is plugged in) and the accelerometer when the device has one.
#include "engine/input/input.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace tg {

// SDL's name for a key in lower case, with the two-word exceptions ("page up"); "" for an unknown key.
std::string keyName(SDL_Keycode key);

class SdlInput {
public:
    // deadZone: stick values below it read 0 (usual 0.19).
    explicit SdlInput(float deadZone = 0.19f);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Starts SDL's controller and sensor parts and opens the accelerometer if there is one. Controllers open
    // on SDL_CONTROLLERDEVICEADDED, which SDL also sends for those present at start. A failure logs a
    // warning.
    void open();
    // Window size in SDL's window coordinates, to turn mouse positions into 0..1. Resize events update it.
    void setWindowSize(int width, int height);
    // Appends what one SDL event means (often nothing, sometimes several events).
    void translate(const SDL_Event& event, std::vector<InputEvent>& out);
    // An accelerometer is open; then the right stick no longer stands in for tilt.
    bool hasAccelerometer() const { return accelerometer_ != nullptr; }

private:
    struct Finger {
        int id = 0;
        bool mouse = false;
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        float x = 0, y = 0;
    };

    Finger* findFinger(bool mouse, SDL_TouchID touch, SDL_FingerID finger);
    void fingerDown(bool mouse, SDL_TouchID touch, SDL_FingerID finger, float x, float y,
                    std::vector<InputEvent>& out);
    void fingerMove(Finger& f, float x, float y, std::vector<InputEvent>& out);
    void fingerUp(Finger& f, float x, float y, TouchAction action, std::vector<InputEvent>& out);
    void key(const std::string& name, bool down, std::vector<InputEvent>& out);
    void stick(SDL_GameControllerAxis axis, Sint16 raw, std::vector<InputEvent>& out);
    void releaseAll(bool controllerOnly, std::vector<InputEvent>& out);
    void openController(int deviceIndex);
    float windowX(int x) const;
    float windowY(int y) const;

    float deadZone_;
    bool subsystemsStarted_ = false;
    int windowWidth_ = 1280, windowHeight_ = 720;
    std::vector<std::string> heldKeys_;
    std::vector<Finger> fingers_;
    float stickHorizontal_ = 0, stickVertical_ = 0, stickTilt_ = 0;
    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID controllerId_ = -1;
    SDL_Sensor* accelerometer_ = nullptr;
    SDL_SensorID accelerometerId_ = -1;
};

} // namespace tg
