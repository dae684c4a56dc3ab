#include "app/window_run.h"

#include "app/autopilot_run.h"
#include "app/render_scale.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/input/input_sdl.h"
#include "engine/input/input_service.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/window_sdl.h"
#include "engine/prefs/prefs_service.h"
#include "engine/render/render_gl.h"
#include "engine/render/render_scale_control.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace tg::app {

namespace {

// A frame that took longer (a stall, a breakpoint) counts as this long, so the game never leaps ahead.
constexpr float kMaxFrameSeconds = 0.1f;

// Going to the background and coming back: focus and minimising on the desktop, the system's own events on a
// phone. Empty for any other event.
std::optional<bool> backgroundChange(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND) return true;
    if (e.type == SDL_APP_DIDENTERFOREGROUND) return false;
    if (e.type != SDL_WINDOWEVENT) return std::nullopt;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        return false;
    default:
        return std::nullopt;
    }
}

// What the automatic render scale holds frames to: 60 a second. When the screen paces the frames the
// budget is at least one of its refreshes, with a little over for a screen a shade slower than it says.
RenderScaleControl::Tuning scaleTuning(SdlWindow& window) {
    RenderScaleControl::Tuning tuning;
    if (SDL_GL_GetSwapInterval() == 0) return tuning;
    SDL_DisplayMode mode{};
    double refreshMs = 0;
    if (SDL_GetWindowDisplayMode(window.sdlWindow(), &mode) == 0 && mode.refresh_rate > 0)
        refreshMs = 1000.0 / mode.refresh_rate;
    tuning.slowMs = std::max(tuning.slowMs, refreshMs) * 1.04;
    return tuning;
}

// The 3D view's render scale. Fixed when asked for (the command line, the settings), and when a screenshot
// is taken, so the picture at a given frame does not hang on the machine's speed (the window's size alone
// picks it then); otherwise it follows the frame times.
class ViewScale {
public:
    ViewScale(GlRenderer& renderer, const RenderScaleControl::Tuning& tuning, float asked, bool picture)
        : renderer_(renderer), control_(tuning), follow_(asked == 0 && !picture) {
        renderer_.setRenderScale(asked);
        if (!follow_) control_.fix(asked);
    }
    void fit(int width, int height) {
        if (!follow_) return;
        control_.startAuto(width, height);
        renderer_.setRenderScale(control_.scale());
    }
    // After each frame, with its time start to start.
    void frameTook(double ms) {
        if (!renderer_.drewView()) return;
        drawn_ = renderer_.renderScale();
        lowest_ = std::min(lowest_, drawn_);
        highest_ = std::max(highest_, drawn_);
        if (!follow_ || !control_.frame(ms)) return;
        renderer_.setRenderScale(control_.scale());
        log::linef("render scale {:.3f}: the frames before took {:.1f} ms (median)", control_.scale(),
                   control_.lastMedianMs());
    }
    void addFigures(nlohmann::ordered_json& line) const {
        auto rounded = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
        line["render_scale"] = rounded(drawn_);
        line["render_scale_min"] = rounded(std::min(lowest_, drawn_));
        line["render_scale_max"] = rounded(std::max(highest_, drawn_));
        line["render_scale_auto"] = follow_;
    }

private:
    GlRenderer& renderer_;
    RenderScaleControl control_;
    bool follow_;
    float drawn_ = 0, lowest_ = 1, highest_ = 0; // of the frames that drew the view
};

struct Display {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
};

std::string_view withoutPrefix(std::string_view line) {
    for (std::string_view prefix : {"warning: ", "error: "})
        if (line.substr(0, prefix.size()) == prefix) return line.substr(prefix.size());
    return line;
}

// The window and its renderer, or one error line saying why not. What the two say while they start is held
// back until it is clear whether they came up, so a failure shows as that one line.
bool openDisplay(const Options& o, Display& out) {
    WindowSettings settings;
    settings.width = o.windowWidth;
    settings.height = o.windowHeight;
    settings.fullscreen = o.fullscreen;
    settings.vsync = o.vsync;
    settings.api = o.gles ? GlApi::Es30 : GlApi::Core33;
    // SDL falls back to drawing off screen when there is no display; a player would see nothing, so that
    // counts as no display unless asked for by name (SDL_VIDEODRIVER=offscreen).
    const char* driverAsked = std::getenv("SDL_VIDEODRIVER");
    if (!driverAsked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        log::error(
            "cannot open the game window: no display (DISPLAY is not set); use --headless where there is "
            "no display");
        return false;
    }
    std::vector<std::string> said;
    {
        log::Capture capture;
        log::setStderr(false);
        out.window = SdlWindow::open(settings);
        if (out.window) out.renderer = GlRenderer::create(settings.api);
        log::setStderr(true);
        said = capture.lines();
    }
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (out.window && !driverAsked && (driver == "offscreen" || driver == "dummy")) {
        said.insert(said.begin(), "no display: SDL found only its " + std::string(driver) + " driver");
        out.renderer.reset();
        out.window.reset();
    }
    if (out.window && out.renderer) {
        for (const std::string& line : said)
            log::line(line);
        return true;
    }
    std::string why =
        said.empty() ? std::string("the driver gave no reason") : std::string(withoutPrefix(said.front()));
    log::errorf("cannot open the game window ({}); use --headless where there is no display", why);
    out.renderer.reset();
    out.window.reset();
    return false;
}

} // namespace

int runWindowed(const Options& o) {
    Display display; // outlives the session: the renderer's GL objects go while the context is there
    if (!openDisplay(o, display)) return 1;
    SdlWindow& window = *display.window;
    GlRenderer& renderer = *display.renderer; // the session owns it from here
    auto session = Session::open(o, {std::move(display.renderer), true, std::nullopt});
    if (!session) return 2;
    Runtime& rt = session->runtime();
    float askedScale = 0;
    if (o.renderScale) {
        askedScale = *o.renderScale;
    } else if (auto* prefs = rt.service<PrefsService>()) {
        askedScale = storedRenderScale(prefs->store());
    }
    ViewScale viewScale(renderer, scaleTuning(window), askedScale, !o.screenshot.empty());
    InputService& input = session->input();

    SdlInput sdl;
    sdl.open();
    int screenWidth = 0, screenHeight = 0;
    auto fitScreen = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window.sdlWindow(), &w, &h);
        sdl.setWindowSize(w, h);
        screenWidth = window.width();
        screenHeight = window.height();
        session->setScreenSize(screenWidth, screenHeight);
        viewScale.fit(screenWidth, screenHeight);
    };
    fitScreen();

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    auto secondsSince = [&](Uint64 now) { return static_cast<double>(now - last) / ticksPerSecond; };

    if (o.benchmark) {
        // The frames at the fixed frame time, drawn and swapped as fast as they come; input is not read, but
        // closing the window ends the run.
        return runBenchmarkLoop(
            *session, o,
            [&] {
                window.swap();
                Uint64 now = SDL_GetPerformanceCounter();
                viewScale.frameTook(secondsSince(now) * 1000);
                last = now;
                for (const SDL_Event& e : window.pollEvents())
                    if (e.type == SDL_QUIT ||
                        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                        return false;
                return true;
            },
            [&](nlohmann::ordered_json& line) { viewScale.addFigures(line); });
    }

    std::vector<InputEvent> translated;
    for (int frame = 0; !rt.quitRequested() && !(o.frames && frame >= *o.frames); ++frame) {
        bool resized = false;
        for (const SDL_Event& e : window.pollEvents()) {
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                rt.quit();
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
            if (const std::optional<bool> away = backgroundChange(e)) session->background(*away);
            translated.clear();
            sdl.translate(e, translated);
            for (InputEvent& event : translated)
                input.queue(std::move(event));
        }
        if (rt.quitRequested()) break;
        if (resized) fitScreen();

        Uint64 now = SDL_GetPerformanceCounter();
        const double took = secondsSince(now);
        last = now;
        // The time of the frame before, which this one's scale answers.
        if (frame > 0) viewScale.frameTook(took * 1000);
        rt.frame(std::min(static_cast<float>(took), kMaxFrameSeconds));
        window.swap();
    }
    return session->finish();
}

} // namespace tg::app
