// The render step of one frame of the sample scene (11 meshes, the shadowed sun, two point lights, a
// particle fountain, a canvas with a title, a status line and a button): the RenderService's particles,
// frame building from the components, UI and drawing. Arg 0 with the null renderer (what the service itself
// costs; goal: well under 0.1 ms), 1 and 2 with the GL renderer at 1280 × 720 on OpenGL 3.3 and ES 3.0
// (needs a display: run under xvfb-run -a -s "-screen 0 1280x720x24").
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/window_sdl.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_gl.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/register.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace tg;

namespace {

void BM_RenderSampleFrame(benchmark::State& state) {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
    if (state.range(0) == 0) {
        renderer = std::make_unique<NullRenderer>();
    } else {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
            return;
        }
        WindowSettings settings;
        settings.vsync = false;
        settings.resizable = false;
        settings.api = state.range(0) == 1 ? GlApi::Core33 : GlApi::Es30;
        window = SdlWindow::open(settings);
        if (window) renderer = GlRenderer::create(settings.api);
        if (!renderer) {
            state.SkipWithError("no window or renderer for this OpenGL");
            return;
        }
    }
    log::setStderr(false);
    registerUiClasses();
    registerRenderClasses();
    game::registerGameClasses();
    {
        Runtime rt;
        auto& ui = rt.addService(std::make_unique<UiService>(rt));
        auto& render = rt.addService(std::make_unique<RenderService>(std::move(renderer)));
        ui.setRenderer(&render.renderer());
        render.setUi(&ui);
        if (window) render.setFrameSize(window->width(), window->height());
        ContentLoader content(TWISTGRIP_CONTENT_DIR);
        if (!content.loadScene(rt, content.root() / "scenes" / "sample.json")) {
            state.SkipWithError("the sample scene did not load");
            return;
        }
        // A second of play first, so the fountain is full.
        for (int i = 0; i < 60; ++i) {
            rt.frame(1.0f / 60);
            if (window) window->swap();
        }
        for (auto _ : state) {
            render.render(rt);
            if (window) window->swap();
        }
        state.counters["meshes"] = static_cast<double>(render.lastFrame().meshes.size());
        state.counters["particles"] =
            render.lastFrame().particles.empty()
                ? 0.0
                : static_cast<double>(render.lastFrame().particles[0].particles.size());
        state.counters["uiItems"] = static_cast<double>(render.lastFrame().ui.size());
        state.SetLabel(state.range(0) == 0 ? "null" : state.range(0) == 1 ? "gl33" : "es30");
    } // the runtime and its renderer go while the window's context is still there
    log::setStderr(true);
}

} // namespace

BENCHMARK(BM_RenderSampleFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderSampleFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
