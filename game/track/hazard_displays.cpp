// The hazards that run every frame: the two countdowns, the lens flares, the leapfrogging road patches and
// the spinning props; and the registration of all twelve.
#include "engine/core/runtime.h"
#include "engine/render/render_components.h"
#include "game/hooks.h"
#include "game/track/hazards.h"

#include <cmath>
#include <fmt/format.h>

namespace tg::game {

// --- count_down ------------------------------------------------------------------------------------------

const ClassDesc& count_down::describe() {
    using C = count_down;
    static const ClassDesc d = ClassBuilder<C>("count_down")
                                   .field("pnl_fail", &C::pnl_fail)
                                   .field("count_text", &C::count_text)
                                   .field("timer", &C::timer)
                                   .build();
    return d;
}

void count_down::start() {
    // A text on the component's own object replaces the assigned one; without it the assigned
    // reference stays.
    if (Text* own = gameObject().getComponent<Text>()) count_text = own;
}

void count_down::update() {
    // The clock runs on below 0, which keeps the test further down true on later frames.
    timer -= deltaTime();
    if (Text* text = count_text.get())
        text->text = formatFixed(timer, 2);
    else
        missing_.report(*this, count_text);
    // The tag is read each frame, so an object tagged "finish" during the run stops failing from
    // then on while its text goes on counting.
    if (timer > 0 || gameObject().compareTag("finish")) return;
    if (GameObject* panel = pnl_fail.get()) {
        // Noted before the panel is activated, so anything that runs on activation finds the
        // reason in place.
        if (gameHooks().noteFailReason) gameHooks().noteFailReason(FailReason::OutOfFuel);
        panel->setActive(true);
    } else {
        missing_.report(*this, pnl_fail);
    }
}

// --- Fuel_count_down -------------------------------------------------------------------------------------

const ClassDesc& Fuel_count_down::describe() {
    using F = Fuel_count_down;
    static const ClassDesc d = ClassBuilder<F>("Fuel_count_down")
                                   .field("fuel_counter_bg", &F::fuel_counter_bg)
                                   .field("count_down_text", &F::count_down_text)
                                   .field("count_down_time", &F::count_down_time)
                                   .build();
    return d;
}

void Fuel_count_down::start() {
    // Overrides whatever value the field was given before start.
    count_down_time = 3;
}

void Fuel_count_down::update() {
    count_down_time -= deltaTime();
    // Whole numbers, halves away from zero: 2.5 still reads 3.
    if (Text* text = count_down_text.get())
        text->text = fmt::format("{}", std::lround(count_down_time));
    else
        missing_.report(*this, count_down_text);
    // The round ends below 1, not at 0, because 1.49 down to 1 already reads 1. The text could
    // show 0 only after a frame longer than half a second.
    if (count_down_time >= 1) return;
    if (GameObject* background = fuel_counter_bg.get())
        background->setActive(false);
    else
        missing_.report(*this, fuel_counter_bg);
    // Set to a full 3 instead of adding 3, so the overshoot of the last frame is dropped: 0.98
    // becomes 3, not 3.98.
    count_down_time = 3;
}

// --- flares ----------------------------------------------------------------------------------------------

const ClassDesc& flares::describe() {
    static const ClassDesc d = ClassBuilder<flares>("flares")
                                   .field("flarer", &flares::flarer)
                                   .field("flarel", &flares::flarel)
                                   .classWide("timer", &flares::timer)
                                   .build();
    return d;
}

void flares::start() {
    // The clock is class-wide, so a flares that starts later puts it back to 10 for those already
    // running.
    timer = 10;
}

void flares::setBrightness(const ObjectRef& flare, float brightness) {
    GameObject* o = flare.get();
    // An empty reference and an object without a LensFlareSource both give null here and end in
    // the same report.
    auto* glow = o ? o->getComponent<LensFlareSource>() : nullptr;
    if (glow)
        glow->brightness = brightness;
    else
        missing_.report(*this, flare);
}

void flares::update() {
    // With two flares running the clock falls 2 s for each second of play, so the step at 8 comes
    // after 1 s instead of 2.
    timer -= deltaTime();
    // Reached only when the clock was set above 10 from elsewhere; the flares then keep their
    // brightness until it falls to 10.
    if (timer > 10) return;
    // Tested from the highest limit down: 7.5 fails the first test, passes the second and gives
    // 0.55. The limits belong to the lower step, so exactly 8 gives 0.55 and exactly 5 gives 0.89.
    const float brightness = timer > 8 ? 0.5f : timer > 5 ? 0.55f : 0.89f;
    setBrightness(flarer, brightness);
    setBrightness(flarel, brightness);
}

// --- patch_generate --------------------------------------------------------------------------------------

const ClassDesc& patch_generate::describe() {
    using P = patch_generate;
    static const ClassDesc d = ClassBuilder<P>("patch_generate")
                                   .field("patch1", &P::patch1)
                                   .field("patch2", &P::patch2)
                                   .field("my_bike", &P::my_bike)
                                   .field("temp", &P::temp)
                                   .field("checker", &P::checker)
                                   .build();
    return d;
}

void patch_generate::update() {
    GameObject* bike = my_bike.get();
    GameObject* first = patch1.get();
    GameObject* second = patch2.get();
    // All three objects are needed before anything moves. Each is tested separately, so one frame
    // can report several missing references.
    if (!bike || !first || !second) {
        if (!bike) missing_.report(*this, my_bike);
        if (!first) missing_.report(*this, patch1);
        if (!second) missing_.report(*this, patch2);
        return;
    }
    // An unset hook counts as not finished, which keeps the longer trigger distance and the
    // shorter step.
    const bool finished = gameHooks().finishCrossed && gameHooks().finishCrossed();
    const float near = finished ? 5.0f : 35.0f;
    const float step = finished ? 370.0f : 345.0f;
    // Moves a patch by step from its own place, not from the other patch, and keeps x and y: a
    // patch at z 100 goes to z 445 before the finish. The spacing of the pair therefore depends on
    // where both were placed.
    auto carryAhead = [&](GameObject& patch) {
        temp = patch.position();
        temp.z += step;
        patch.setPosition(temp);
    };
    if (glm::distance(bike->position(), second->position()) < near && !checker) {
        // The bike has come close to patch2, so patch1 goes ahead. Setting checker makes this
        // happen once; otherwise patch1 would jump again on each frame the bike stays in range.
        carryAhead(*first);
        checker = true;
    }
    // Measured after the move above, so a patch just carried ahead is not taken at its old place.
    if (glm::distance(bike->position(), first->position()) < near && checker) {
        // The mirror case: the bike has reached the patch1 moved earlier, so patch2 goes ahead,
        // and clearing checker gives the next turn to patch1.
        carryAhead(*second);
        checker = false;
    }
}

// --- circle, RingCircle ----------------------------------------------------------------------------------

namespace {
// 4° a frame at 60 frames a second, whatever the frame rate.
constexpr float kSpinDegreesPerSecond = 240;
} // namespace

const ClassDesc& circle::describe() {
    static const ClassDesc d = ClassBuilder<circle>("circle").build();
    return d;
}

void circle::update() {
    gameObject().rotate({0, kSpinDegreesPerSecond * deltaTime(), 0});
}

const ClassDesc& RingCircle::describe() {
    static const ClassDesc d = ClassBuilder<RingCircle>("RingCircle").build();
    return d;
}

void RingCircle::update() {
    gameObject().rotate({0, 0, kSpinDegreesPerSecond * deltaTime()});
}

// --- registration ----------------------------------------------------------------------------------------

void registerHazardClasses() {
    // The descriptions are function-local statics, built on first use, so they outlive this call.
    auto& r = ClassRegistry::global();
    r.add(collider1::describe());
    r.add(speedslow::describe());
    r.add(collide::describe());
    r.add(box::describe());
    r.add(ColorChange::describe());
    r.add(count_down::describe());
    r.add(Fuel_count_down::describe());
    r.add(flares::describe());
    r.add(patch_generate::describe());
    r.add(circle::describe());
    r.add(RingCircle::describe());
    r.add(Destruct::describe());
}

} // namespace tg::game
