// The heads-up display as the player sees it in the first seconds of level 1, ridden by the autopilot with
// the touch controls up, at 4:3, 16:9 and 21:9: no widget's rectangle lies over the bike as the camera
// projects it, and the opening 3-2-1 shows over a race whose clock runs from the start.
#include "tests/e2e/game_run.h"

#include "engine/core/object.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_service.h"
#include "game/bike/bike_camera.h"
#include "game/level/gameplay_manger.h"
#include "game/ui/menu_handler.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <optional>

namespace tg::e2e {
namespace {

using game::gameplay_manger;

// Pixels from the top-left, y down.
struct Box {
    // The limits start inside out, so the first point added sets all four, and a box without
    // points reads as empty and overlaps nothing.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    void add(Vec2 p) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    bool empty() const { return right < left; }
    // Strict comparisons let edges touch: a box ending at x = 200 does not overlap a widget
    // starting at 200.
    bool overlaps(const ScreenRect& r) const {
        return r.x < right && left < r.x + r.width && r.y < bottom && top < r.y + r.height;
    }
};

class HudLayout : public GameRun, public ::testing::WithParamInterface<Screen> {
protected:
    void startLevel1() {
        game::Menu_Handler::chk = 2; // the touch mode, as the menu leaves it: the pedals show
        app::Options options;
        options.scene = "level1";
        options.autopilot = true;
        ASSERT_TRUE(open(options)) << logLinesWith("error");
        // The size can be set only on an open session; the frame after it runs at the new size
        // before anything is measured.
        session->setScreenSize(GetParam().width, GetParam().height);
        step();
        ASSERT_NE(gameplay_manger::instance.get(), nullptr);
        ASSERT_TRUE(rt().findPath("Canvas/game_pnl/Controls/Gas")->showing());
    }

    // Where the chase camera shows a world point on this screen; nothing for a point behind it.
    std::optional<Vec2> project(const CameraView& view, const Vec3& world) const {
        // Into the camera's own axes: x right, y up, z forward.
        const Vec3 d = glm::inverse(view.rotation) * (world - view.position);
        // Dividing by a z of zero or less would blow up or mirror the point onto the screen.
        if (d.z <= view.nearClip) return std::nullopt;
        const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
        // Half the view's height at distance 1. With a 90 degree field of view t is 1, so on
        // 1280x720 the camera-space point (0, 5, 10) has ndc (0, 0.5) and lands on pixel (640,
        // 180).
        const float t = std::tan(view.fovDegrees * 0.5f * kDeg2Rad);
        const Vec2 ndc(d.x / (d.z * t * w / h), d.y / (d.z * t));
        return Vec2((ndc.x + 1) * 0.5f * w, (1 - ndc.y) * 0.5f * h);
    }

    // The corners of every part of the bike and its rider, as the chase camera projects them.
    Box bikeOnScreen() {
        Box box;
        game::BikeCamera* chase = game::BikeCamera::instance.get();
        const Camera* camera = chase ? chase->gameObject().getComponent<Camera>() : nullptr;
        GameObject* bike = rt().findWithTag("Mypalyer");
        // The empty box tells the caller that there was nothing to measure.
        if (!camera || !bike) return box;
        const CameraView view = camera->view();
        std::function<void(GameObject&)> visit = [&](GameObject& o) {
            // A hidden object hides its children too, so the whole branch is skipped.
            if (!o.showing()) return;
            if (auto* mesh = o.getComponent<MeshRenderer>()) {
                // Built-in shapes are taken as a unit cube about the origin, except that cylinders
                // and capsules are two units tall. Runtime meshes are measured from their own
                // vertices.
                Bounds b{Vec3(-0.5f), Vec3(0.5f)};
                if (mesh->hasRuntimeMesh())
                    b = computeBounds(mesh->meshData());
                else if (mesh->mesh == MeshShape::Cylinder || mesh->mesh == MeshShape::Capsule)
                    b = {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}};
                const Mat4 toWorld = o.localToWorld();
                // The three bits of i pick max or min for x, y and z: i = 5 gives max x, min y,
                // max z.
                for (int i = 0; i < 8; ++i) {
                    const Vec3 corner(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                                      i & 4 ? b.max.z : b.min.z);
                    // Corners the camera cannot project are left out, so the box spans only those
                    // in front of it.
                    if (auto p = project(view, Vec3(toWorld * Vec4(corner, 1)))) box.add(*p);
                }
            }
            for (auto& child : o.children())
                visit(*child);
        };
        visit(*bike);
        return box;
    }

    // Every showing HUD widget that draws something and lies over the box, one a line.
    std::string widgetsOver(const Box& bike) {
        std::string out;
        std::function<void(GameObject&)> visit = [&](GameObject& o) {
            if (!o.showing()) return;
            auto on = [](const Component* c) { return c && c->enabled(); };
            // A bare container may stretch across the bike without hiding it, so it is not
            // reported, but its children are still visited.
            const bool draws = on(o.getComponent<UiImage>()) || on(o.getComponent<Text>());
            if (draws)
                if (auto r = session->ui().screenRect(o);
                    r && r->width > 0 && r->height > 0 && bike.overlaps(*r))
                    out += fmt::format("{} at {:.0f},{:.0f} {:.0f}x{:.0f}\n", o.path(), r->x, r->y, r->width,
                                       r->height);
            for (auto& child : o.children())
                visit(*child);
        };
        if (GameObject* hud = rt().findPath("Canvas/game_pnl")) visit(*hud);
        return out;
    }
};

TEST_P(HudLayout, NoWidgetLiesOverTheBikeInTheFirstSeconds) {
    startLevel1();
    GameObject* bike = rt().findWithTag("Mypalyer");
    ASSERT_NE(bike, nullptr);
    const Vec3 start = bike->position();
    // Sixteen looks, a quarter of a second apart, cover the first four seconds.
    for (int moment = 1; moment <= 16; ++moment) {
        runFor(0.25);
        const Box box = bikeOnScreen();
        ASSERT_FALSE(box.empty());
        // Guards the overlap check below: a tiny or distant bike would pass it with nothing
        // proved. On a 720 pixel high screen the box must be taller than 108.
        EXPECT_GT(box.bottom - box.top, GetParam().height * 0.15f)
            << "the bike fills a fair part of the view";
        EXPECT_EQ(widgetsOver(box), "")
            << fmt::format("{:.2f} s in, the bike at {:.0f},{:.0f} to {:.0f},{:.0f}", runSeconds(), box.left,
                           box.top, box.right, box.bottom);
    }
    EXPECT_GT(glm::length(bike->position() - start), 20) << "the check covered a ride, not a bike standing";
}

TEST_P(HudLayout, TheOpeningCountShowsThreeTwoOneWhileTheClockRuns) {
    startLevel1();
    const std::string path = "Canvas/game_pnl/Opening count";
    // Read as the level opens, as the reference for the clock check at the end.
    const float limit = gameplay_manger::instance->faketimer;
    std::string seen;
    // The count should end the loop by hiding; 2.5 s is the bound if it never does.
    while (runSeconds() < 2.5) {
        GameObject* count = rt().findPath(path);
        ASSERT_NE(count, nullptr) << "every level opens with the count";
        if (!count->showing()) break;
        const std::string digits = rt().findPath(path + "/Digits")->getComponent<Text>()->text;
        // The same digit stays up for many frames, so it is added only when it differs from the
        // last one seen.
        if (seen.empty() || seen.back() != digits.back()) seen += digits;
        step();
    }
    EXPECT_EQ(seen, "321");
    // Run time includes the frame startLevel1 stepped, so it is measured from the level's opening.
    // The tolerance of 0.05 s is three frames at 1/60 s.
    EXPECT_NEAR(runSeconds(), 2.0, 0.05) << "gone once it drops below 1";
    EXPECT_FALSE(rt().findPath(path)->showing());
    // With a limit of 60 the clock should read about 58 here; one that waited for the count would
    // still stand near 60.
    EXPECT_NEAR(gameplay_manger::timer, limit - runSeconds(), 0.05) << "the race clock ran all along";
}

// Each test above runs once per screen, so a new size added here is checked for both layout and
// count.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(Screen{1024, 768}, Screen{1280, 720}, Screen{1680, 720}),
                         screenName);

} // namespace
} // namespace tg::e2e
