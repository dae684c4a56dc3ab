#pragma once
// One run of the game: the runtime with its services, content and save store. The set-up lives here once,
// for both the headless run and the windowed one (app/window_run.h), which differ only in the backends they
// hand in and in how they drive the frames.
#include "app/options.h"
#include "engine/audio/audio_system.h"
#include "engine/content/scene_loader.h"
#include "engine/core/runtime.h"

#include <memory>
#include <optional>

namespace tg {
class AdsService;
class InputService;
class Renderer;
class RenderService;
class UiService;
} // namespace tg

namespace tg::app {

class Session {
public:
    // What the two runs plug in differently.
    struct Backends {
        std::unique_ptr<Renderer> renderer; // a NullRenderer headless, the GL renderer windowed
        bool windowed = false;              // the desktop platform and the audio device, not the silent twins
        std::optional<AudioSettings> audio; // another sound backend (tests listen through the loopback one)
    };

    // Registers the classes, reads the build list, adds the services, reads the replay and loads the first
    // scene. Null after an error line when the content or the replay is wrong (exit code 2).
    static std::unique_ptr<Session> open(const Options& options, Backends backends);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Runtime& runtime() { return runtime_; }
    InputService& input() { return *input_; }
    UiService& ui() { return *ui_; }
    AdsService& ads() { return *ads_; }
    RenderService& render() { return *render_; }

    // The drawable's size in pixels: touches, UI layout, ad layout and the picture all go by it.
    void setScreenSize(int width, int height);

    // The window lost focus or was minimised (true), or came back (false): a level pauses, sound stops and
    // the store is written out while away; nothing starts again by itself on the way back.
    void background(bool away);

    // End of the run: the screenshot and the state dump asked for, the recording closed, the save store
    // flushed. The exit code: 0, or 1 when a file could not be written or progress could not be saved.
    int finish();

private:
    explicit Session(const Options& options);

    Options options_;
    ContentLoader content_; // before the runtime: its scene loader points here
    Runtime runtime_;
    InputService* input_ = nullptr;
    UiService* ui_ = nullptr;
    AdsService* ads_ = nullptr;
    RenderService* render_ = nullptr;
    bool away_ = false; // in the background
};

// Runs the game as the options say, headless or in a window; returns the exit code (2 for a content error,
// 1 when no window or GL context can be had).
int runGame(const Options& options);

} // namespace tg::app
