// A level-sized frame through the GL renderer: 1280×720 (and a phone's 2400×1080), 2,000 meshes of 20,000
// triangles in all, the shadowed sun and 50 UI widgets. Needs a display: run under xvfb-run -a -s "-screen 0
// 2400x1080x24".
#include "engine/platform/window_sdl.h"
#include "engine/render/render_gl.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <random>

using namespace tg;

namespace {

// Cells are 8 pixels wide and the parity of column plus row picks the shade: pixel (0, 0) gives 0
// and is dark, (8, 0) gives 1 and is light, (8, 8) gives 2 and is dark again.
Image checker(int size, uint8_t light, uint8_t dark) {
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t v = ((x / 8 + y / 8) % 2) ? light : dark;
            uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = v;
        }
    }
    return image;
}

// Scenery along a straight road running forward from the camera: 1,520 boxes (12 triangles each), 479
// quads (signs, 2 each) and a 20 × 20 cell ground (800): 1,999 + 1 draws, 19,998 triangles.
void buildLevel(Renderer& renderer, RenderFrame& frame) {
    // The fixed seed gives every argument set of a run the same level, so their times can be
    // compared. Adding or removing a draw from the generator shifts everything placed after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-60, 60), along(5, 300), unit(0, 1);
    TextureId brick = renderer.createTexture(checker(64, 200, 120), {true, true, true});
    MeshId box = renderer.builtinMesh(BuiltinMesh::Box), quad = renderer.builtinMesh(BuiltinMesh::Quad);
    MeshDraw ground;
    ground.mesh = renderer.createMesh(makePlane(400, 400, 20, 20));
    ground.model = glm::translate(Mat4(1), Vec3(0, 0, 150));
    ground.material.color = {0.45f, 0.6f, 0.35f, 1};
    frame.meshes.push_back(ground);
    for (int i = 0; i < 1999; ++i) {
        MeshDraw d;
        Vec3 at(across(random), 0, along(random));
        // A centre at x = 2 moves to 8 and one at -2 to -8, so what was on the road lands 6 to 12
        // units from its middle.
        if (std::abs(at.x) < 6) at.x += at.x < 0 ? -6 : 6; // keep the road clear
        float heading = unit(random) * 360;
        if (i < 1520) {
            Vec3 size(1 + unit(random) * 3, 1 + unit(random) * 6, 1 + unit(random) * 3);
            d.mesh = box;
            // Scale applies first, then the turn, then the move; scaling after the turn would skew
            // the box. The lift of half the height stands it on the ground: a box 4 high is raised
            // by 2.
            d.model = glm::translate(Mat4(1), at + Vec3(0, size.y * 0.5f, 0)) *
                      glm::mat4_cast(quatFromEuler({0, heading, 0})) * glm::scale(Mat4(1), size);
            d.material.color = {0.5f + unit(random) * 0.5f, 0.5f + unit(random) * 0.5f, 0.5f, 1};
            if (i % 4 == 0) d.material.texture = brick;
        } else {
            d.mesh = quad;
            d.model = glm::translate(Mat4(1), at + Vec3(0, 2, 0)) *
                      glm::mat4_cast(quatFromEuler({0, heading, 0})) * glm::scale(Mat4(1), Vec3(2, 1.5f, 1));
            d.material.color = {0.9f, 0.9f, 0.2f, 1};
            // Headings are random, so many quads have their back to the camera and would not be
            // seen if drawn from one side only.
            d.material.doubleSided = true;
        }
        frame.meshes.push_back(d);
    }

    CameraView camera;
    camera.position = {0, 2.5f, -3};
    camera.rotation = quatFromEuler({8, 0, 0});
    camera.farClip = 400;
    frame.cameras.push_back(camera);
    frame.sun.direction = {0.4f, -1, 0.6f};
    frame.fog.enabled = true;
    frame.fog.start = 100;
    // The fog is complete at 380, before the camera's far clip at 400, so distant ground fades out
    // rather than being cut off.
    frame.fog.end = 380;

    // A heads-up display and a pause panel's worth of widgets: 30 rectangles, 20 texts.
    TextureId icon = renderer.createTexture(checker(32, 255, 60), {true, false, false});
    // Ten to a row: widget 13 is column 3 of row 1, at x = 380, y = 110. Every third has a texture
    // and every fifth is a partial fill, so 0 and 15 are both.
    for (int i = 0; i < 30; ++i) {
        UiRect& r = frame.addRect();
        r.x = 20.0f + (i % 10) * 120;
        r.y = 20.0f + (i / 10) * 90;
        r.width = 100;
        r.height = 60;
        r.color = {0.1f, 0.1f, 0.1f, 0.6f};
        if (i % 3 == 0) r.texture = icon;
        if (i % 5 == 0) {
            r.fill = FillMethod::Horizontal;
            r.fillAmount = 0.6f;
        }
    }
    for (int i = 0; i < 20; ++i) {
        UiText& t = frame.addText();
        t.text = i % 2 ? "59.50" : "Coins 1250";
        t.x = 20.0f + (i % 10) * 120;
        t.y = 400.0f + (i / 10) * 80;
        t.width = 100;
        t.height = 60;
        // Sizes cycle through 18, 26, 34 and 42 while the two strings alternate, so each string
        // appears at two sizes.
        t.fontSize = 18.0f + (i % 4) * 8;
        t.horizontal = HorizontalAlign::Center;
        t.vertical = VerticalAlign::Middle;
    }
}

// Args: OpenGL (0: 3.3, 1: ES 3.0), window width and height, samples per pixel, render scale in percent
// (0: the automatic scale).
void BM_RenderLevelFrame(benchmark::State& state) {
    // Checked before a window is asked for, so a machine without a display reports a skipped
    // benchmark with a hint on how to run it.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 2400x1080x24\"");
        return;
    }
    WindowSettings settings;
    // With vsync on, the swap could wait for the display and the result would show its refresh
    // rate instead of the cost of drawing.
    settings.vsync = false;
    settings.resizable = false;
    settings.api = state.range(0) == 0 ? GlApi::Core33 : GlApi::Es30;
    settings.width = static_cast<int>(state.range(1));
    settings.height = static_cast<int>(state.range(2));
    auto window = SdlWindow::open(settings);
    if (!window) {
        state.SkipWithError("no window for this OpenGL");
        return;
    }
    auto renderer = GlRenderer::create(settings.api);
    if (!renderer) {
        state.SkipWithError("renderer did not start");
        return;
    }
    renderer->setMultisample(static_cast<int>(state.range(3)));
    // The argument is a percentage: 50 becomes 0.5, and 0 stays 0, which selects the automatic
    // scale.
    renderer->setRenderScale(static_cast<float>(state.range(4)) / 100);
    RenderFrame frame;
    buildLevel(*renderer, frame);
    // The size is read back from the window, since the one it got may differ from the one asked
    // for.
    frame.width = window->width();
    frame.height = window->height();
    // Untimed frames first, so that work done on first use does not count in the measurement.
    for (int warm = 0; warm < 3; ++warm) {
        renderer->render(frame);
        window->swap();
    }
    for (auto _ : state) {
        renderer->render(frame);
        window->swap();
    }
    const RenderStats& stats = renderer->stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["meshesDrawn"] = stats.meshesDrawn;
    state.counters["triangles"] = stats.trianglesDrawn;
    state.counters["shadowCasters"] = stats.shadowCasters;
    // Read back from the renderer, so the report shows the values in use next to the ones
    // requested in the arguments.
    state.counters["samples"] = renderer->multisample();
    state.counters["renderScale"] = renderer->renderScale();
    state.SetLabel(settings.api == GlApi::Core33 ? "gl33" : "es30");
    // The renderer must go before the window, whose OpenGL context its objects belong to. The
    // statistics reference points into it, so the counters are filled in first.
    renderer.reset();
}

} // namespace

// Both OpenGLs as shipped at 1280 × 720; multisampled and at a lower scale, for what they cost; a phone's
// 2400 × 1080 at the automatic scale and at full size.
BENCHMARK(BM_RenderLevelFrame)
    ->Args({0, 1280, 720, 1, 0})
    ->Args({1, 1280, 720, 1, 0})
    ->Args({0, 1280, 720, 4, 0})
    ->Args({0, 1280, 720, 1, 50})
    ->Args({0, 2400, 1080, 1, 0})
    ->Args({0, 2400, 1080, 1, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
