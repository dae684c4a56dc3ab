#pragma once
// A bike from the game's own prefabs on a wide grey road in a small window, with the sun, for tests that
// look at what the player sees. Runs under Xvfb with Mesa; skipped without a display.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window_sdl.h"
#include "engine/prefs/prefs_service.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_components.h"
#include "engine/render/render_gl.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "tests/gl/test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tg::testing {

class BikePicture : public ::testing::Test {
protected:
    // The world up to the road; the bike comes with placeBike, so a test can add what must be there first.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
        window = SdlWindow::open(pictureWindow());
        ASSERT_TRUE(window) << "no window for OpenGL 3.3";
        registerPhysicsClasses();
        registerAudioClasses();
        registerUiClasses();
        registerRenderClasses();
        game::registerBikeClasses();
        log::setStderr(std::getenv("TG_VERBOSE") != nullptr);
        rt = std::make_unique<Runtime>();
        rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
        input = &rt->addService(std::make_unique<InputService>());
        rt->addService(std::make_unique<PhysicsService>());
        rt->addService(std::make_unique<AudioService>());
        render = &rt->addService(std::make_unique<RenderService>(GlRenderer::create(GlApi::Core33)));
        render->setFrameSize(320, 240);
        content = std::make_unique<ContentLoader>(TWISTGRIP_CONTENT_DIR);

        GameObject& sun = rt->createObject("Sun");
        sun.setLocalEulerAngles({60, 30, 0});
        Light& light = sun.addComponent<Light>();
        light.lightType = LightKind::Directional;
        GameObject& road = rt->createObject("Road");
        road.setTag("street");
        road.setLocalPosition({0, -0.5f, 150});
        road.addComponent<BoxCollider>().setSize({400, 1, 400});
        GameObject& surface = rt->createObject("Surface", &road);
        surface.setLocalScale({400, 1, 400});
        MeshRenderer& grey = surface.addComponent<MeshRenderer>();
        grey.mesh = MeshShape::Box;
        grey.color = {0.55f, 0.55f, 0.57f, 1};
    }
    void placeBike(const char* prefab = "bike_1") {
        rt->beginBatch();
        GameObject* b = content->instantiate(*rt, prefab);
        ASSERT_NE(b, nullptr);
        b->setLocalPosition({0, 0.8f, 0});
        rt->endBatch();
        bike = b->getComponent<game::BikeControl>();
        eye = &rt->createObject("Eye");
        eye->addComponent<Camera>().farClipPlane = 200;
        steps(25);
    }
    void TearDown() override {
        rt.reset(); // GL objects go while the context is still there
        window.reset();
        log::setStderr(true);
    }
    void key(const char* name, bool down) { input->queue(KeyEvent{name, down}); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            rt->frame(Runtime::kPhysicsStep);
            window->swap();
        }
    }
    // Draws the world as it stands now and reads it back (kept under TG_KEEP_PICTURES as NAME.png).
    Image picture(const std::string& name) {
        rt->frame(0);
        Image image;
        EXPECT_TRUE(render->renderer().readPixels(image));
        window->swap();
        if (const char* keep = std::getenv("TG_KEEP_PICTURES"))
            writePng(std::string(keep) + "/" + name + ".png", image);
        return image;
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<ContentLoader> content;
    InputService* input = nullptr;
    RenderService* render = nullptr;
    game::BikeControl* bike = nullptr;
    GameObject* eye = nullptr;
};

} // namespace tg::testing
