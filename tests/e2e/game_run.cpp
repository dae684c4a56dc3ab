/*
 * Drives a headless game session frame by frame for tests, giving each one its own save folder and
 * captured log. A test opens a session first, since stepping, input and scene access go through
 * it. Input is only queued here and takes effect in the frames stepped afterwards. Run time is
 * counted in frames times the fixed frame time, not by the wall clock. The ride helper steps until
 * the level's state, a fall or a time limit ends it.
 */
#include "tests/e2e/game_run.h"

#include "engine/core/object.h"
#include "engine/input/input_service.h"
#include "engine/platform/ads_service.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/ui_service.h"
#include "game/autopilot/autopilot.h"
#include "game/level/gameplay_manger.h"
#include "game/track/road_spline.h"

#include <fmt/format.h>

#include <cstdlib>
#include <unistd.h>

namespace tg::e2e {

namespace fs = std::filesystem;
using game::gameplay_manger;

namespace {

// Past the level's own clock: the countdown before the start and the three seconds after the finish.
constexpr double kClockSlack = 30;
// Limit on level time for a scene without a gameplay_manger, which has no clock of its own to go
// by.
constexpr double kNoControllerSeconds = 600;
// Below the nearest point of the road by more than this, the bike is under the ground, not on a jump.
constexpr float kFallenBelowRoad = 50;
constexpr int kFallCheckFrames = 10;

// A null reference or a destroyed object counts as not showing.
bool showing(const ObjectRef& ref) {
    GameObject* o = ref.get();
    return o && o->showing();
}

} // namespace

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, hence the plain "x".
std::string screenName(const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

std::string LevelEnd::describe() const {
    const char* what = outcome == Completed ? "completed" : outcome == Failed ? "failed" : "timeout";
    return fmt::format("{}{} with {:.1f} s left on the clock, {:.0f} m of {:.0f} m of road ridden", what,
                       fellThrough ? " (the bike fell far below the road)" : "", timeLeft, along, roadLength);
}

void GameRun::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised tests have slashes in their names, which would turn the one folder into nested
    // ones.
    std::replace(name.begin(), name.end(), '/', '-');
    dir = fs::temp_directory_path() / ("tg-e2e-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    capture = std::make_unique<log::Capture>();
    log::setStderr(std::getenv("TG_VERBOSE") != nullptr);
    // Class-wide fields outlive a session; each test starts a fresh run of the program.
    ClassRegistry::global().resetClassWide();
}

void GameRun::TearDown() {
    // The session goes first, while its log capture and save folder still exist for whatever it
    // does on closing.
    session.reset();
    capture.reset();
    log::setStderr(true);
    fs::remove_all(dir);
}

bool GameRun::open(app::Options options) {
    options.headless = true;
    options.dataDir = (dir / "data").string();
    // Keeps step() and runSeconds() on the frame time the session was opened with.
    dt_ = options.dt;
    session = app::Session::open(options, {std::make_unique<NullRenderer>(), false, audio});
    return session != nullptr;
}

void GameRun::step() {
    rt().frame(static_cast<float>(dt_));
    ++frames_;
}

LevelEnd GameRun::rideToTheEnd() {
    LevelEnd end;
    // Held by its object's handle: should the level reload, the old road reads as gone.
    game::RoadSpline* found = game::Autopilot::findRoad(rt());
    const ObjectRef roadObject = found ? &found->gameObject() : nullptr;
    auto currentRoad = [&] { return roadObject ? roadObject->getComponent<game::RoadSpline>() : nullptr; };
    auto fellThrough = [&] {
        GameObject* bike = rt().findWithTag("Mypalyer");
        game::RoadSpline* road = currentRoad();
        // The nearest-point search is done on one frame in ten, so a fall may be noticed up to
        // nine frames late.
        if (!road || !bike || rt().frameCount() % kFallCheckFrames != 0) return false;
        // With the nearest road point at height 12, the bike counts as fallen below -38.
        return bike->position().y < road->nearestPoint(bike->position()).position.y - kFallenBelowRoad;
    };
    // The order matters: a completion or failure the level itself reports outranks a fall. If none
    // holds, the outcome keeps its default, Timeout, and the ride stops once level time passes the
    // limit: a faketimer of 60 allows 90 s.
    auto decided = [&] {
        gameplay_manger* g = gameplay_manger::instance.get();
        if (gameplay_manger::isComplete || (g && showing(g->complete_pnl)))
            end.outcome = LevelEnd::Completed;
        else if (gameplay_manger::isFailed || (g && showing(g->fail_pnl)))
            end.outcome = LevelEnd::Failed;
        else if (fellThrough())
            end.outcome = LevelEnd::Failed, end.fellThrough = true;
        else
            return rt().levelTime() > (g ? g->faketimer + kClockSlack : kNoControllerSeconds);
        return true;
    };
    while (!decided())
        step();
    end.timeLeft = gameplay_manger::timer;
    // Without a bike or a road the distances stay 0.
    if (GameObject* bike = rt().findWithTag("Mypalyer"))
        if (game::RoadSpline* road = currentRoad()) {
            end.along = road->nearestPoint(bike->position()).distance;
            end.roadLength = road->totalLength();
        }
    return end;
}

void GameRun::press(const std::string& path) {
    // Only lines logged from here on are searched, so an earlier click warning is not blamed on
    // this press.
    const size_t before = capture->lines().size();
    session->input().queue(ClickEvent{path});
    step();
    step();
    std::string said;
    for (size_t i = before; i < capture->lines().size(); ++i)
        if (capture->lines()[i].find("warning: click") != std::string::npos)
            said += capture->lines()[i] + "\n";
    EXPECT_EQ(said, "") << "the press on " << path << " went elsewhere";
}

bool GameRun::adShowing() {
    return session->ads().showingFullScreen();
}

void GameRun::closeAd() {
    ASSERT_TRUE(adShowing()) << "no full-screen ad shows";
    // Past the longest wait before an ad's control can be pressed (the settings' video skip, 2 s).
    runFor(2.2);
    session->input().queue(AdControlEvent{true});
    step();
    ASSERT_FALSE(adShowing()) << logLinesWith("warning: ad");
    step();
}

// Input takes fractions of the screen: pixel (640, 360) on 1280x720 is queued as (0.5, 0.5). No
// frame runs here; the caller steps.
void GameRun::touch(TouchAction action, int finger, Vec2 pixel) {
    const float w = static_cast<float>(session->ui().screenWidth());
    const float h = static_cast<float>(session->ui().screenHeight());
    session->input().queue(TouchEvent{action, finger, pixel.x / w, pixel.y / h});
}

Vec2 GameRun::centreOf(const std::string& path) {
    std::optional<Vec2> at = session->ui().pressPoint(path);
    // A fatal assertion cannot be used in a function that returns a value, so a hidden widget
    // fails the test and the caller goes on with (0, 0).
    EXPECT_TRUE(at) << path << " is not showing";
    return at.value_or(Vec2(0, 0));
}

std::string GameRun::logLinesWith(std::string_view fragment) const {
    std::string out;
    for (const std::string& line : capture->lines())
        if (line.find(fragment) != std::string::npos) out += line + "\n";
    return out;
}

} // namespace tg::e2e
