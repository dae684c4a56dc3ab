// Pictures from the GL renderer on both OpenGL paths, checked pixel by pixel. Runs under Xvfb with Mesa.
#include "engine/core/log.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window_sdl.h"
#include "engine/render/render_gl.h"
#include "tests/gl/test_window.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tg;

// The GL driver, X and D-Bus keep a few allocations until the process ends; they are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n"
           "leak:libxcb\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libubsan.so\n";
}

namespace {

// SDL unloads the GL driver when the last window's video subsystem closes; keeping video up for the
// whole run leaves the driver loaded, so leak reports can name (and skip) its allocations.
class KeepVideoLoaded : public ::testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};
::testing::Environment* const keepVideoLoaded = ::testing::AddGlobalTestEnvironment(new KeepVideoLoaded);

struct Rgb {
    int r, g, b;
    int brightness() const { return r + g + b; }
};

Rgb at(const Image& image, int x, int y) {
    const uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

class GlRender : public ::testing::TestWithParam<GlApi> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
        window = SdlWindow::open(tg::testing::pictureWindow(GetParam()));
        ASSERT_TRUE(window) << "no window for this OpenGL";
        renderer = GlRenderer::create(GetParam());
        ASSERT_TRUE(renderer);
        frame.width = window->width();
        frame.height = window->height();
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.height, 240);
        frame.ambient = {0.2f, 0.2f, 0.2f, 1};
        frame.sun.color = {1, 1, 1, 1};
    }
    void TearDown() override {
        renderer.reset(); // GL objects go while the context is still there
        window.reset();
    }

    void addPanel(float x, float y, float width, float height, Color color) {
        UiRect& panel = frame.addRect();
        panel.x = x, panel.y = y, panel.width = width, panel.height = height, panel.color = color;
    }

    // Looking straight down from 10 m at a box 2 m over the ground, the sun travelling towards +x (to the
    // right) at 45°, full-strength shadows.
    void boxOverGround() {
        frame.cameras.push_back(camera({0, 10, 0}, quatFromEuler({90, 0, 0})));
        frame.sun.direction = {1, -1, 0};
        frame.sun.shadowStrength = 1;
        MeshDraw ground;
        ground.mesh = renderer->builtinMesh(BuiltinMesh::Plane);
        frame.meshes.push_back(ground);
        MeshDraw box;
        box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
        box.model = glm::translate(Mat4(1), Vec3(0, 2, 0));
        frame.meshes.push_back(box);
    }

    // An unlit white box turned 20° about the view axis, 4 m ahead: slanted edges against black.
    void slantedWhiteBox() {
        frame.cameras.push_back(camera({0, 0, -4}, Quat(1, 0, 0, 0)));
        MeshDraw box;
        box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
        box.model = glm::mat4_cast(quatFromEuler({0, 0, 20}));
        box.material.unlit = true;
        frame.meshes.push_back(box);
    }

    CameraView camera(Vec3 position, Quat rotation) {
        CameraView c;
        c.position = position;
        c.rotation = rotation;
        c.clearFlags = ClearFlags::SolidColor;
        c.background = {0, 0, 0, 1};
        c.nearClip = 0.1f;
        c.farClip = 100;
        return c;
    }

    Image draw() {
        renderer->render(frame);
        Image image;
        EXPECT_TRUE(renderer->readPixels(image));
        window->swap();
        return image;
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    RenderFrame frame;
};

TEST_P(GlRender, SunLitFaceOfABoxIsBrighterThanTheFaceAwayFromIt) {
    // A box turned 45° right seen from 4 m behind: its left face looks at the sun, its right face away.
    frame.cameras.push_back(camera({0, 0, -4}, Quat(1, 0, 0, 0)));
    frame.sun.direction = {1, -0.2f, 1};
    MeshDraw box;
    box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
    box.model = glm::mat4_cast(quatFromEuler({0, 45, 0}));
    frame.meshes.push_back(box);
    Image image = draw();
    Rgb left = at(image, 160 - 18, 120), right = at(image, 160 + 18, 120), outside = at(image, 20, 120);
    EXPECT_GT(left.brightness(), 600) << "lit face";
    EXPECT_GT(right.brightness(), 60) << "the face away from the sun still gets ambient light";
    EXPECT_GT(left.brightness(), right.brightness() * 2);
    EXPECT_EQ(outside.brightness(), 0) << "background";
}

TEST_P(GlRender, BoxShadowFallsOnTheGroundOnTheFarSideFromTheSun) {
    // Looking straight down from 10 m: +x is to the right. The sun travels towards +x, so the shadow of a
    // box 2 m up lands 2 m to its right.
    boxOverGround();
    Image image = draw();
    // 10 m away with a 60° view: 120 px / (tan 30° × 10 m) ≈ 21 px per metre.
    Rgb shadowed = at(image, 160 + 42, 120), sunny = at(image, 160 - 42, 120);
    EXPECT_GT(sunny.brightness(), 400);
    EXPECT_LT(shadowed.brightness(), sunny.brightness() / 2);

    frame.sun.shadows = false;
    Image unshadowed = draw();
    EXPECT_NEAR(at(unshadowed, 160 + 42, 120).brightness(), sunny.brightness(), 6);
}

TEST_P(GlRender, TextDrawsInsideItsRectangleOnly) {
    addPanel(10, 10, 150, 40, {0, 0, 0.5f, 1});
    UiText& text = frame.addText();
    text.text = "Hello 59.50";
    text.x = 10;
    text.y = 10;
    text.width = 150;
    text.height = 40;
    text.fontSize = 24;
    text.horizontal = HorizontalAlign::Center;
    text.vertical = VerticalAlign::Middle;
    Image image = draw();
    int white = 0, blue = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 160; ++x) {
            Rgb c = at(image, x, y);
            if (c.r > 200 && c.g > 200) ++white;
            if (c.r < 20 && c.b > 100) ++blue;
        }
    }
    EXPECT_GT(white, 80) << "glyph pixels";
    EXPECT_GT(blue, 150 * 40 / 2) << "most of the panel stays panel";
    for (int y = 60; y < 240; y += 7)
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(at(image, x, y).brightness(), 0) << x << "," << y;
}

TEST_P(GlRender, ImageShowsItsColourAndFillsHorizontally) {
    Image pixels(4, 4, 200, 40, 90);
    UiRect image;
    image.texture = renderer->createTexture(pixels, {false, false, false});
    ASSERT_TRUE(image.texture.valid());
    image.x = 200;
    image.y = 150;
    image.width = 80;
    image.height = 40;
    frame.ui.push_back(image);
    UiRect half = image;
    half.y = 60;
    half.fill = FillMethod::Horizontal;
    half.fillAmount = 0.5f;
    frame.ui.push_back(half);
    Image shot = draw();
    Rgb c = at(shot, 240, 170);
    EXPECT_NEAR(c.r, 200, 2);
    EXPECT_NEAR(c.g, 40, 2);
    EXPECT_NEAR(c.b, 90, 2);
    EXPECT_EQ(at(shot, 190, 170).brightness(), 0) << "left of the image";
    EXPECT_NEAR(at(shot, 220, 80).r, 200, 2) << "filled half";
    EXPECT_EQ(at(shot, 260, 80).brightness(), 0) << "unfilled half";
}

TEST_P(GlRender, RuntimeMeshRebuiltInPlaceShowsItsNewColours) {
    frame.cameras.push_back(camera({0, 0, -2}, Quat(1, 0, 0, 0)));
    MeshData quad = makeQuad(2, 2);
    quad.colors.assign(quad.vertices.size(), Color{1, 0, 0, 1});
    MeshDraw draw;
    draw.mesh = renderer->createMesh(quad);
    draw.material.vertexColors = true;
    draw.material.unlit = true;
    frame.meshes.push_back(draw);
    Rgb before = at(this->draw(), 160, 120);
    EXPECT_GT(before.r, 250);
    EXPECT_LT(before.g, 5);

    quad.colors.assign(quad.vertices.size(), Color{0, 1, 0, 1});
    MeshId old = draw.mesh;
    ASSERT_TRUE(renderer->updateMesh(draw.mesh, quad));
    EXPECT_EQ(frame.meshes[0].mesh, old);
    Rgb after = at(this->draw(), 160, 120);
    EXPECT_LT(after.r, 5);
    EXPECT_GT(after.g, 250);
}

TEST_P(GlRender, MovedMeshShowsWhereAndHowItIsNowEvenAfterLeavingTheView) {
    frame.cameras.push_back(camera({0, 0, -6}, Quat(1, 0, 0, 0)));
    MeshDraw box;
    box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
    box.material.unlit = true;
    box.material.color = {1, 0, 0, 1};
    box.model = glm::translate(Mat4(1), Vec3(-1.5f, 0, 0));
    frame.meshes.push_back(box);
    const int left = 160 - 50, right = 160 + 50;
    EXPECT_GT(at(draw(), left, 120).r, 250);

    frame.meshes[0].model = glm::translate(Mat4(1), Vec3(1.5f, 0, 0));
    Image moved = draw();
    EXPECT_EQ(at(moved, left, 120).brightness(), 0) << "nothing left behind";
    EXPECT_GT(at(moved, right, 120).r, 250);

    frame.meshes[0].model = glm::translate(Mat4(1), Vec3(0, 0, -20)); // behind the camera
    EXPECT_EQ(at(draw(), right, 120).brightness(), 0);

    frame.meshes[0].model = glm::translate(Mat4(1), Vec3(-1.5f, 0, 0));
    frame.meshes[0].material.color = {0, 0, 1, 1};
    Image back = draw();
    EXPECT_GT(at(back, left, 120).b, 250) << "back on the left, in its new colour";
    EXPECT_LT(at(back, left, 120).r, 5);
}

TEST_P(GlRender, BackOfASingleSidedMeshIsNotDrawnUnlessItIsDoubleSided) {
    // Looking back along −z from beyond the quad, which faces −z: its back is towards the camera.
    frame.cameras.push_back(camera({0, 0, 6}, quatFromEuler({0, 180, 0})));
    struct Case {
        bool doubleSided, shown;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        frame.meshes.clear();
        for (BuiltinMesh shape : {BuiltinMesh::Quad, BuiltinMesh::Box}) {
            MeshDraw d;
            d.mesh = renderer->builtinMesh(shape);
            d.material.unlit = true;
            d.material.doubleSided = c.doubleSided;
            // The box is seen from inside. Heading 180°: +x is on the camera's left.
            d.model = shape == BuiltinMesh::Quad ? glm::translate(Mat4(1), Vec3(0.6f, 0, 4))
                                                 : glm::translate(Mat4(1), Vec3(0, 0, 6));
            frame.meshes.push_back(d);
        }
        Image image = draw();
        EXPECT_EQ(at(image, 160 - 30, 120).brightness() > 600, c.shown)
            << "quad, double-sided " << c.doubleSided;
        EXPECT_EQ(at(image, 160, 200).brightness() > 600, c.shown)
            << "box inside, double-sided " << c.doubleSided;
    }
}

TEST_P(GlRender, BigGroundDrawsWholeWhereSeenFromOnlyThePiecesInView) {
    // From the middle of a 20,000-triangle ground looking along it: half of it lies behind the camera, and
    // the shadow map needs only the part near the view.
    frame.cameras.push_back(camera({0, 2, 0}, quatFromEuler({10, 0, 0})));
    frame.cameras[0].farClip = 300;
    frame.sun.direction = {1, -1, 0.5f};
    MeshDraw ground;
    ground.mesh = renderer->createMesh(makePlane(200, 200, 100, 100));
    ground.material.unlit = true;
    frame.meshes.push_back(ground);
    MeshDraw box;
    box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
    box.model = glm::translate(Mat4(1), Vec3(0, 0.5f, 8));
    frame.meshes.push_back(box);
    Image image = draw();
    for (int y = 140; y < 240; y += 3)
        for (int x = 0; x < 320; x += 3)
            ASSERT_GT(at(image, x, y).brightness(), 600) << "a hole in the ground at " << x << "," << y;
    const RenderStats& stats = renderer->stats();
    EXPECT_LT(stats.trianglesDrawn - stats.shadowTriangles, 12000);
    EXPECT_GT(stats.shadowTriangles, 0);
    EXPECT_LT(stats.shadowTriangles, 10000);
}

TEST_P(GlRender, AGroundCastsNoShadowUnderASunSteeperThanItsSlopes) {
    struct Case {
        float groundSlope;
        Vec3 sun;
        float pitch; // of the ground, degrees
        int casters;
    };
    frame.cameras.push_back(camera({0, 10, 0}, quatFromEuler({90, 0, 0})));
    for (Case c : {Case{-1, {1, -1, 0}, 0, 1}, Case{0.5f, {1, -1, 0}, 0, 0}, Case{0.5f, {1, -0.2f, 0}, 0, 1},
                   Case{0.5f, {1, -1, 0}, 30, 1}}) {
        frame.sun.direction = c.sun;
        frame.meshes.clear();
        MeshDraw ground;
        ground.mesh = renderer->builtinMesh(BuiltinMesh::Plane);
        ground.material.groundSlope = c.groundSlope;
        ground.model = glm::mat4_cast(quatFromEuler({c.pitch, 0, 0}));
        frame.meshes.push_back(ground);
        draw();
        EXPECT_EQ(renderer->stats().shadowCasters, c.casters)
            << "slope " << c.groundSlope << ", sun y " << c.sun.y << ", pitch " << c.pitch;
    }
}

TEST_P(GlRender, WhatLiesWhollyBeyondTheFogIsLeftOutOnlyOverTheSky) {
    struct Case {
        float distance;
        ClearFlags clear;
        int drawn;
    };
    frame.fog.enabled = true;
    frame.fog.start = 10;
    frame.fog.end = 40;
    for (Case c : {Case{60, ClearFlags::Skybox, 0}, Case{38, ClearFlags::Skybox, 1},
                   Case{60, ClearFlags::SolidColor, 1}}) {
        frame.cameras = {camera({0, 0, 0}, Quat(1, 0, 0, 0))};
        frame.cameras[0].clearFlags = c.clear;
        frame.meshes.clear();
        MeshDraw box;
        box.mesh = renderer->builtinMesh(BuiltinMesh::Box);
        box.model = glm::translate(Mat4(1), Vec3(0, 0, c.distance));
        frame.meshes.push_back(box);
        draw();
        EXPECT_EQ(renderer->stats().meshesDrawn, c.drawn) << c.distance << " m";
    }
}

// Pixels of a row that are neither the black background nor the full white of an unlit box: edge blends.
int blendsInRow(const Image& image, int y) {
    int n = 0;
    for (int x = 0; x < image.width; ++x) {
        int b = at(image, x, y).brightness();
        n += b > 30 && b < 735;
    }
    return n;
}

TEST_P(GlRender, AViewDrawnSmallerOrMultisampledIsResolvedUnderAUiAtFullSize) {
    // A white UI bar with a hard left edge at x = 100 over the box.
    slantedWhiteBox();
    addPanel(100, 220, 60, 10, {1, 1, 1, 1});
    Image full = draw();
    EXPECT_FLOAT_EQ(renderer->renderScale(), 1) << "320 × 240 is drawn whole by default";
    renderer->setRenderScale(0.25f);
    Image quarter = draw();
    EXPECT_FLOAT_EQ(renderer->renderScale(), 0.25f);

    EXPECT_EQ(blendsInRow(full, 120), 0) << "without multisampling the box's edges are hard";
    EXPECT_GE(blendsInRow(quarter, 120), 4) << "scaled up with filtering, each edge blends";
    EXPECT_EQ(at(quarter, 160, 120).brightness(), 765) << "the box is where it was";
    EXPECT_EQ(at(quarter, 10, 120).brightness(), 0);
    for (const Image* image : {&full, &quarter}) {
        EXPECT_EQ(at(*image, 99, 225).brightness(), 0) << "the UI keeps the window's own pixels";
        EXPECT_EQ(at(*image, 100, 225).brightness(), 765);
    }
    renderer->setRenderScale(0);
    draw();
    EXPECT_FLOAT_EQ(renderer->renderScale(), 1);

    // Multisampled, the slanted edges blend at full size too (resolved before the UI goes on).
    frame.ui.clear();
    EXPECT_EQ(renderer->multisample(), 1) << "off by default on the software rasteriser";
    renderer->setMultisample(4);
    if (renderer->multisample() < 4) GTEST_SKIP() << "the driver takes fewer than 4 samples";
    Image smooth = draw();
    int blends = 0;
    for (int y = 60; y < 180; ++y)
        blends += blendsInRow(smooth, y);
    EXPECT_GT(blends, 100) << "two slanted edges, a blend on most of their rows";
    EXPECT_EQ(at(smooth, 160, 120).brightness(), 765);
    renderer->setMultisample(1);
    Image hard = draw();
    for (int y = 60; y < 180; y += 10)
        EXPECT_EQ(blendsInRow(hard, y), 0) << y;
}

TEST_P(GlRender, FramesWithoutAWorldCompileAheadAndShowNothingOfIt) {
    addPanel(40, 40, 100, 50, {0.2f, 0.6f, 0.9f, 1});
    const size_t queued = renderer->warmUpLeft();
    ASSERT_GT(queued, 10u);
    const Image first = draw();
    EXPECT_EQ(renderer->warmUpLeft(), queued) << "the first frame goes out without waiting";
    // A few frames are enough to see it move on and draw nothing of its own (the whole queue compiles
    // for seconds on a cold cache).
    for (int i = 0; i < 6; ++i) {
        const size_t left = renderer->warmUpLeft();
        Image later = draw();
        ASSERT_TRUE(later.rgba == first.rgba) << "frame " << i << " shows some of the warm-up";
        EXPECT_LT(renderer->warmUpLeft(), left) << "frame " << i;
    }

    // The world drawn afterwards finds the state it expects: shadows, depth, colour all as without it.
    frame.ui.clear();
    boxOverGround();
    Image image = draw();
    EXPECT_GT(at(image, 160 - 42, 120).brightness(), 400);
    EXPECT_LT(at(image, 160 + 42, 120).brightness(), at(image, 160 - 42, 120).brightness() / 2);
    EXPECT_GT(at(image, 160, 120).brightness(), 400) << "the box's top, in front of the ground";
}

TEST_P(GlRender, ScreenshotIsAPngOfTheFrame) {
    frame.cameras.push_back(camera({0, 0, -4}, Quat(1, 0, 0, 0)));
    frame.cameras[0].background = {0.2f, 0.4f, 0.6f, 1};
    UiRect mark;
    mark.x = 0;
    mark.y = 0;
    mark.width = 20;
    mark.height = 10;
    mark.color = {1, 0.5f, 0, 1};
    frame.ui.push_back(mark);
    renderer->render(frame);
    Image expected;
    ASSERT_TRUE(renderer->readPixels(expected));
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("twistgrip_shot_" + std::to_string(static_cast<int>(GetParam())) + ".png");
    std::filesystem::remove(path);
    ASSERT_TRUE(saveScreenshot(*renderer, path.string()));
    window->swap();

    int w = 0, h = 0, channels = 0;
    unsigned char* loaded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(loaded, nullptr) << stbi_failure_reason();
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    EXPECT_TRUE(std::equal(expected.rgba.begin(), expected.rgba.end(), loaded));
    // Top-left is the orange mark (top row first), the rest the camera's background.
    EXPECT_EQ(loaded[0], 255);
    EXPECT_NEAR(loaded[1], 128, 1);
    EXPECT_NEAR(loaded[(239 * 320 + 300) * 4 + 2], 153, 1);
    stbi_image_free(loaded);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(BothApis, GlRender, ::testing::Values(GlApi::Core33, GlApi::Es30),
                         [](const auto& info) { return info.param == GlApi::Core33 ? "Core33" : "Es30"; });

} // namespace
