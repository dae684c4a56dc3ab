#pragma once
// The desktop window and its OpenGL context (SDL2 + libepoxy). The window pumps no events of its own: the
// caller owns SDL's event queue (pollEvents hands them over) and asks for the size each frame.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace tg {

// Which OpenGL the context speaks; the renderer's shaders are the same for both.
enum class GlApi {
    Core33, // OpenGL 3.3 core profile (desktop default)
    Es30,   // OpenGL ES 3.0 (what phones have)
};

struct WindowSettings {
    std::string title = "Twistgrip";
    int width = 1280, height = 720; // client area in screen units; usual 1280 × 720
    bool fullscreen = false;        // desktop-sized, borderless
    bool vsync = true;              // off for benchmarks
    bool resizable = true;
    bool hidden = false; // no window on screen (pictures in tests); the context still draws
    GlApi api = GlApi::Core33;
};

class SdlWindow {
public:
    // Opens the window and makes its context current; null and one warning line when there is no display
    // or the driver lacks the asked-for OpenGL.
    static std::unique_ptr<SdlWindow> open(const WindowSettings& settings);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Drawable size in pixels (what the renderer draws into; larger than the window on high-DPI screens).
    int width() const;
    int height() const;
    GlApi api() const { return api_; }
    // The driver's version string, e.g. "4.5 (Core Profile) Mesa 22.3.6".
    std::string glVersion() const;

    // Shows the frame just drawn; with vsync on this waits for the screen.
    void swap();
    // False when the driver refuses (vsync stays as it was).
    bool setVsync(bool on);
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // Every event waiting in SDL's queue, oldest first (shared by input, quit and resize handling).
    std::vector<SDL_Event> pollEvents();
    SDL_Window* sdlWindow() const { return window_; }

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlApi api_ = GlApi::Core33;
    bool fullscreen_ = false;
};

} // namespace tg
