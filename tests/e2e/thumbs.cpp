#include "tests/e2e/thumbs.h"

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/ui/ui_service.h"
#include "game/autopilot/autopilot.h"
#include "game/bike/bike_control.h"

namespace tg::e2e {

using game::BikeControl;

namespace {
// The handlebar follows a held lean button a tenth of full lock per physics step; within this of the
// autopilot's wish both buttons are left alone.
constexpr float kSteerDeadBand = 0.08f;
constexpr float kBrakeBelow = -0.3f; // throttle command under which the Brake is held
} // namespace

void Thumbs::lift(Finger& f, bool want, bool took, InputService& input) {
    // A press that found no button (its panel not showing yet) is lifted, to be tried again next frame.
    if (!f.down || (want && took)) return;
    input.queue(TouchEvent{TouchAction::Up, f.id, 0, 0});
    f.down = false;
}

void Thumbs::press(Finger& f, bool want, InputService& input, UiService& ui, Runtime& runtime) {
    if (f.down || !want) return;
    GameObject* button = runtime.findPath(f.button);
    if (!button || !button->showing()) return;
    auto rect = ui.screenRect(*button);
    if (!rect) return;
    const Vec2 c = rect->center();
    input.queue(TouchEvent{TouchAction::Down, f.id, c.x / static_cast<float>(ui.screenWidth()),
                           c.y / static_cast<float>(ui.screenHeight())});
    f.down = true;
}

void Thumbs::update(Runtime& runtime, InputService& input, UiService& ui) {
    auto* pilot = runtime.service<game::Autopilot>();
    GameObject* bikeObject = runtime.findWithTag("Mypalyer");
    BikeControl* bike = bikeObject ? bikeObject->getComponent<BikeControl>() : nullptr;
    // Where the bike takes the desktop's axes in the touch mode too, the autopilot's own axes ride it.
    const bool riding = pilot && pilot->last().riding && bike &&
                        bike->controlMode == game::ControlMode::touch && !bike->desktopSteering;
    const game::AutopilotCommand command = riding ? pilot->last() : game::AutopilotCommand{};

    throttleDuty_ += std::max(command.throttle, 0.0f);
    const bool gas = riding && throttleDuty_ >= 1;
    if (gas) throttleDuty_ -= 1;
    const bool brake = riding && command.throttle < kBrakeBelow;

    const float steer = bike ? bike->steer : 0;
    const bool leanLeft = riding && steer > command.steer + kSteerDeadBand;
    const bool leanRight = riding && steer < command.steer - kSteerDeadBand;
    const bool leaning = BikeControl::leftShiftOrRightShift;

    // Every lift before any press: a lean button's release clears what the other's press just set.
    lift(gas_, gas, bike && bike->accelFwd > 0, input);
    lift(brake_, brake, bike && bike->accelBack < 0, input);
    lift(left_, leanLeft, leaning && BikeControl::trigger == 1, input);
    lift(right_, leanRight, leaning && BikeControl::trigger == 2, input);
    press(gas_, gas, input, ui, runtime);
    press(brake_, brake, input, ui, runtime);
    press(left_, leanLeft, input, ui, runtime);
    press(right_, leanRight, input, ui, runtime);
}

} // namespace tg::e2e
