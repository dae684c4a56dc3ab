// A first run in the touch mode, played on the screen as a player plays it: from the splash through the menu
// into level 1, a pause and a resume on the on-screen buttons, then a ride on the on-screen pedals. At 16:9
// and at 4:3, no banner that shows ever lies over the heads-up display, the pedals or a panel's buttons.
#include "tests/e2e/game_run.h"

#include "engine/core/object.h"
#include "engine/input/input_service.h"
#include "engine/platform/ads_service.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_service.h"
#include "game/bike/bike_control.h"
#include "game/level/gameplay_manger.h"

#include <fmt/format.h>

#include <functional>

namespace tg::e2e {
namespace {

using game::gameplay_manger;

class TouchRide : public GameRun, public ::testing::WithParamInterface<Screen> {
protected:
    bool visual(const GameObject& o) {
        auto on = [](const Component* c) { return c && c->enabled(); };
        return on(o.getComponent<UiImage>()) || on(o.getComponent<Text>()) || on(o.getComponent<Button>());
    }
    // Every showing widget below the panel (not its own backdrop) whose rectangle a shown banner overlaps,
    // with the banner; and how many banners show.
    std::string coveredBelow(const char* panel, int& banners) {
        std::vector<AdRect> boxes;
        for (const AdOverlayItem& item : session->ads().overlay().items)
            if (const auto* box = std::get_if<AdBox>(&item)) boxes.push_back(box->rect);
        banners = static_cast<int>(boxes.size());
        std::string out;
        std::function<void(GameObject&)> visit = [&](GameObject& o) {
            if (!o.showing()) return;
            if (visual(o))
                if (auto r = session->ui().screenRect(o); r && r->width > 0 && r->height > 0)
                    for (const AdRect& b : boxes)
                        if (r->x < b.x + b.width && b.x < r->x + r->width && r->y < b.y + b.height &&
                            b.y < r->y + r->height)
                            out += fmt::format("{} under the banner at {},{} {}x{}\n", o.path(), b.x, b.y,
                                               b.width, b.height);
            for (auto& child : o.children())
                visit(*child);
        };
        if (GameObject* p = rt().findPath(panel); p && p->showing())
            for (auto& child : p->children())
                visit(*child);
        return out;
    }
    void expectUncovered(const char* panel, const char* moment) {
        int banners = 0;
        EXPECT_EQ(coveredBelow(panel, banners), "") << moment;
        EXPECT_GT(banners, 0) << moment << ": the check needs banners on the screen";
    }
};

TEST_P(TouchRide, PauseResumeAndRideOnThePedalsWithNoBannerOverTheControls) {
    app::Options options;
    options.replay = TWISTGRIP_FIXTURES "/e2e/menu_to_level1.replay";
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    session->setScreenSize(GetParam().width, GetParam().height);
    ASSERT_TRUE(runUntil([&] { return rt().sceneName() == "level1"; }, 15))
        << "now in " << rt().sceneName() << "\n"
        << logLinesWith("warning");
    runFor(1);
    ASSERT_NE(gameplay_manger::instance.get(), nullptr);
    ASSERT_NE(rt().findPath("Canvas/game_pnl/Controls/Gas"), nullptr);
    ASSERT_TRUE(rt().findPath("Canvas/game_pnl/Controls/Gas")->showing()) << "touch mode shows the pedals";
    expectUncovered("Canvas/game_pnl", "riding");

    press("Canvas/game_pnl/Pause");
    EXPECT_EQ(rt().timeScale(), 0);
    closeAd(); // the pause's full-screen ad
    expectUncovered("Canvas/pause_pnl", "paused");
    press("Canvas/pause_pnl/Resume");
    EXPECT_EQ(rt().timeScale(), 1);
    runFor(0.5);
    expectUncovered("Canvas/game_pnl", "riding again");

    // The throttle pedal, held by a finger; the stick and the keys are left alone.
    GameObject* bike = rt().findWithTag("Mypalyer");
    ASSERT_NE(bike, nullptr);
    const Vec3 start = bike->position();
    touch(TouchAction::Down, 0, centreOf("Canvas/game_pnl/Controls/Gas"));
    runFor(4);
    touch(TouchAction::Up, 0, centreOf("Canvas/game_pnl/Controls/Gas"));
    step();
    EXPECT_GT(glm::length(bike->position() - start), 15) << "the bike rides off on the pedal";

    // The hand-brake button above the lean buttons holds the hand brake while a finger is on it.
    auto* control = bike->getComponent<game::BikeControl>();
    ASSERT_NE(control, nullptr);
    const Vec2 handBrake = centreOf("Canvas/game_pnl/Controls/HandBrake");
    touch(TouchAction::Down, 1, handBrake);
    step();
    EXPECT_TRUE(control->brake);
    touch(TouchAction::Up, 1, handBrake);
    step();
    step();
    EXPECT_FALSE(control->brake);
    EXPECT_EQ(logLinesWith("warning: click"), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchRide, ::testing::Values(Screen{1280, 720}, Screen{1024, 768}),
                         screenName);

} // namespace
} // namespace tg::e2e
