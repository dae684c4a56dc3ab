// Skid marks as a player sees them: a bike from the game's own prefabs rides off on a grey road, then
// slides on the hand brake; looking down on the road, the slide has left dark strips where a straight
// ride left none. Runs under Xvfb with Mesa.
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
#include "game/bike/skidmarks.h"
#include "tests/gl/test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace tg;
using namespace tg::game;

namespace {

class SkidmarksPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
        window = SdlWindow::open(tg::testing::pictureWindow());
        ASSERT_TRUE(window) << "no window for OpenGL 3.3";
        registerPhysicsClasses();
        registerAudioClasses();
        registerUiClasses();
        registerRenderClasses();
        registerBikeClasses();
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
        road.addComponent<BoxCollider>().setSize({60, 1, 400});
        GameObject& surface = rt->createObject("Surface", &road);
        surface.setLocalScale({60, 1, 400});
        MeshRenderer& grey = surface.addComponent<MeshRenderer>();
        grey.mesh = MeshShape::Box;
        grey.color = {0.55f, 0.55f, 0.57f, 1};
        marks = &rt->createObject("Skidmarks").addComponent<Skidmarks>();

        rt->beginBatch();
        GameObject* b = content->instantiate(*rt, "bike_1");
        ASSERT_NE(b, nullptr);
        b->setLocalPosition({0, 0.8f, 0});
        rt->endBatch();
        bike = b->getComponent<BikeControl>();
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
    // The bike's meshes on or off; hiding the bike itself would stop its body.
    void showBike(bool on) {
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            for (MeshRenderer* m : o.getComponents<MeshRenderer>())
                m->setEnabled(on);
            for (auto& child : o.children())
                walk(*child);
        };
        walk(bike->gameObject());
    }
    // Looks straight down from 8 m on the middle of the marks laid (on the bike when there are none),
    // with the bike out of the picture; pixels clearly darker than the road.
    int darkPixelsBelow() {
        Vec3 centre = bike->gameObject().position();
        if (marks->numMarks > 0) {
            Vec3 sum(0);
            const int n = std::min(marks->numMarks, marks->maxMarks);
            for (int i = 0; i < n; ++i)
                sum += marks->skidmarks[size_t(i)].pos;
            centre = sum / float(n);
        }
        showBike(false);
        eye->setPosition({centre.x, 8, centre.z});
        eye->setLocalEulerAngles({90, 0, 0});
        rt->frame(0);
        Image image;
        EXPECT_TRUE(render->renderer().readPixels(image));
        window->swap();
        if (const char* keep = std::getenv("TG_KEEP_PICTURES"))
            writePng(std::string(keep) + "/skidmarks-" + std::to_string(marks->numMarks) + ".png", image);
        showBike(true);
        // The road fills the picture: its brightness is the median's; a mark is a quarter darker or more.
        std::vector<int> brightness;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.pixel(x, y);
                brightness.push_back(p[0] + p[1] + p[2]);
            }
        std::vector<int> sorted = brightness;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const int road = sorted[sorted.size() / 2];
        EXPECT_GT(road, 300) << "the grey road under the camera";
        return int(
            std::count_if(brightness.begin(), brightness.end(), [&](int b) { return 4 * b < 3 * road; }));
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<ContentLoader> content;
    InputService* input = nullptr;
    RenderService* render = nullptr;
    Skidmarks* marks = nullptr;
    BikeControl* bike = nullptr;
    GameObject* eye = nullptr;
};

TEST_F(SkidmarksPicture, AHandBrakeSlideLeavesDarkMarksOnTheRoad) {
    key("up", true);
    steps(200); // 4 s straight
    const int straight = darkPixelsBelow();
    EXPECT_LT(straight, 50) << "a straight ride leaves no marks";

    key("space", true);
    key("left", true);
    steps(60);
    key("left", false);
    steps(20);
    ASSERT_GT(marks->numMarks, 10) << "the slide laid marks";
    const int slid = darkPixelsBelow();
    if (std::getenv("TG_VERBOSE")) printf("dark pixels: %d straight, %d after the slide\n", straight, slid);
    EXPECT_GT(slid, 400) << "dark strips on the road (" << marks->numMarks << " sections)";
}

} // namespace
