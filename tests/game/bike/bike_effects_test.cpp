// What the drive step does for the eyes and ears: the per-wheel dust and tyre sound by surface, the skid
// marks switched with the ground contact, the brake lights, the engine's three layers and the boost flames.
#include "bike_rig.h"

#include "engine/render/render_classes.h"
#include "engine/render/render_components.h"
#include "game/bike/skidmarks.h"

#include <cmath>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Two clearly different colours, so an emitter's start colour shows which surface entry the step
// picked.
const Color kGrey{0.5f, 0.5f, 0.5f, 1}, kBrown{0.6f, 0.4f, 0.2f, 1};

// Puts the bike in second gear with two known surfaces and a dust template of the test's own.
// SetUp ends with the emitter slots empty and the template in place, so the first ride() of a test
// is what makes the emitters.
struct BikeEffects : BikeUnit {
    GameObject* dustTemplate = nullptr;
    void SetUp() override {
        registerRenderClasses();
        BikeUnit::SetUp();
        rt->createObject("Skidmarks").addComponent<Skidmarks>();
        dustTemplate = &rt->createObject("Dust");
        dustTemplate->setActive(false);
        // Emission starts off in the template, so an emitter found emitting was switched on by the
        // drive step.
        dustTemplate->addComponent<ParticleSystem>().enableEmission = false;
        b->bikeSetting.automaticGear = false;
        b->NeutralGear = false;
        b->currentGear = 2; // in gear 0 a backward push is reverse throttle
        // The flag after the tag marks loose ground: gravel throws dust from rolling alone, while
        // street needs braking or a slide. The two clips that follow are the skidding and the
        // rolling sound.
        b->bikeSetting.hitGround = {{"street", false, "skid", "tyre_roll", kGrey},
                                    {"gravel", true, "skid", "gravel_roll", kBrown}};
        steps(1);
        // The shipped emitters made while parking give way to this test's own template.
        b->bikeParticles.brakeParticlePrefab = {};
        // The template reference has to be cleared before this loop, or the next step would fill
        // the emptied slots again from the shipped one.
        for (ObjectRef& made : b->Particle) {
            if (made) rt->destroy(*made);
            made = {};
        }
        steps(1);
        b->bikeParticles.brakeParticlePrefab = dustTemplate;
    }
    GameObject* emitter(int i) { return b->Particle[size_t(i)].get(); }
    // Also false when the wheel has no emitter, so a test that expects false has to check
    // separately that the emitter exists.
    bool emitting(int i) { return emitter(i) && emitter(i)->getComponent<ParticleSystem>()->enableEmission; }
    // Dereferences without a check: call it once the wheel has its emitter.
    AudioSource& sound(int i) { return *emitter(i)->getComponent<AudioSource>(); }
    WheelSkidmarks* marks(int i) {
        return b->wheels[size_t(i)].collider->gameObject().getComponent<WheelSkidmarks>();
    }
    // Steps of the bike alone at this speed with these pedals.
    void ride(float shown, float accel, bool handBrake, int n = 1) {
        // Speed and pedals are written again before every drive step, so a change made by one step
        // does not carry into the next and a long ride stays at the stated speed.
        for (int k = 0; k < n; ++k) {
            setSpeed(shown);
            b->accel = accel;
            b->brake = handBrake;
            drive();
        }
    }
};

TEST_F(BikeEffects, WithoutADustTemplateNoEmitterIsMadeButSkidMarksAreStillSwitched) {
    b->bikeParticles.brakeParticlePrefab = {};
    ASSERT_TRUE(marks(0) && marks(1)) << "the scene's Skidmarks gave every wheel collider an emitter";
    // Switched off by hand first, so finding it enabled after the ride proves that the step turned
    // it on, not that it was left on.
    marks(0)->setEnabled(false);
    ride(30, -1, false, 3);
    EXPECT_FALSE(emitter(0) || emitter(1));
    EXPECT_TRUE(marks(0)->enabled() && marks(1)->enabled()) << "on the ground";

    // Lifted 5 units, the bike cannot fall back to the road in the few steps that follow. The two
    // full steps come before the ride so that the wheels have lost the ground when the drive step
    // looks at the contact.
    b->gameObject().setPosition(b->gameObject().position() + Vec3(0, 5, 0));
    steps(2);
    ride(30, -1, false);
    EXPECT_FALSE(marks(0)->enabled() || marks(1)->enabled()) << "in the air";
}

TEST_F(BikeEffects, EachWheelGetsOneEmitterFromTheTemplateOnItsFirstTouch) {
    ride(30, 0, false);
    for (int i : {0, 1}) {
        ASSERT_NE(emitter(i), nullptr) << i;
        EXPECT_EQ(emitter(i)->name(), "WheelParticle");
        EXPECT_EQ(emitter(i)->parent(), &b->gameObject());
        EXPECT_TRUE(emitter(i)->showing());
        EXPECT_NE(emitter(i)->getComponent<AudioSource>(), nullptr);
        const Vec3 wheelAt = b->wheels[size_t(i)].wheel->position();
        EXPECT_LT(glm::distance(emitter(i)->position(), wheelAt), 0.3f)
            << "made at the wheel, which rides the suspension";
    }
    // Comparing the pointer, not the name, catches an emitter that was replaced by an identical
    // one.
    GameObject* first = emitter(1);
    ride(30, 0, false, 3);
    EXPECT_EQ(emitter(1), first) << "kept, never made again";
    EXPECT_FALSE(dustTemplate->activeSelf()) << "the template itself stays hidden";
}

// One row of riding conditions and the expected result. The clip is checked in silent rows too:
// slow on gravel has volume 0 and yet holds gravel_roll, so the choice of clip does not wait for
// dust.
struct SurfaceCase {
    const char* name;
    const char* tag;
    float speed, accel;
    bool handBrake;
    bool front, rear; // emitting
    float volume;     // of the rear emitter's sound
    const char* clip; // the rear emitter's
};

class Surface : public BikeEffects, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(Surface, DustAndTyreSound) {
    const SurfaceCase& c = GetParam();
    road->setTag(c.tag);
    // Thirty steps of 0.02 s make 0.6 s.
    ride(c.speed, c.accel, c.handBrake, 30); // long enough for a stopped sound to fade out
    ASSERT_TRUE(emitter(0) && emitter(1));
    EXPECT_EQ(emitting(0), c.front);
    EXPECT_EQ(emitting(1), c.rear);
    EXPECT_NEAR(sound(1).volume, c.volume, 0.02f);
    EXPECT_EQ(sound(1).clip.name(), c.clip);
    const Color colour = emitter(1)->getComponent<ParticleSystem>()->startColor;
    // The colour follows the surface even when nothing is emitted, as in the slow gravel row.
    EXPECT_EQ(colour, std::string(c.tag) == "gravel" ? kBrown : kGrey);
}

INSTANTIATE_TEST_SUITE_P(
    Bike, Surface,
    ::testing::Values(
        SurfaceCase{"RollingOnGravelThrowsDust", "gravel", 20, 0, false, true, true, 0.5f, "gravel_roll"},
        SurfaceCase{"SlowOnGravelNoDust", "gravel", 4, 1, false, false, false, 0, "gravel_roll"},
        SurfaceCase{"BothBrakesOnTarmacBothWheels", "street", 30, -1, true, true, true, 0.5f, "skid"},
        // The anti-lock front and rear brakes alone leave no smoke on a firm road.
        SurfaceCase{"PedalBrakeOnTarmacNothing", "street", 30, -1, false, false, false, 0, "tyre_roll"},
        SurfaceCase{"HandBrakeOnTarmacTheRearOnly", "street", 45, 0, true, false, true, 0.75f, "skid"},
        SurfaceCase{"HandBrakeOnGravelTheRearOnly", "gravel", 45, 0, true, false, true, 0.75f, "skid"},
        SurfaceCase{"CruisingOnTarmacNothing", "street", 30, 1, false, false, false, 0, "tyre_roll"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BikeEffects, AnUnknownSurfaceKeepsTheLastClipAndColourAndFollowsTheFirmRule) {
    road->setTag("street");
    // Both brakes on street load the skid clip and the grey colour, which the unlisted tag must
    // then leave alone.
    ride(30, -1, true, 2);
    ASSERT_EQ(sound(1).clip.name(), "skid");
    road->setTag("sand");
    // At 30 on loose ground rolling alone would throw dust, so a still emitter here shows that
    // sand is treated as firm.
    ride(30, 1, false, 2);
    EXPECT_EQ(sound(1).clip.name(), "skid");
    EXPECT_EQ(emitter(1)->getComponent<ParticleSystem>()->startColor, kGrey);
    EXPECT_FALSE(emitting(1)) << "not braking, not sliding: stopped";
    ride(30, -1, true);
    EXPECT_TRUE(emitting(0) && emitting(1)) << "both brakes still emit";
}

TEST_F(BikeEffects, BrakeLightsGlowWhenBrakingAndStandingAndFadeWhenRiding) {
    ASSERT_FALSE(b->bikeLights.brakeLights.empty());
    Light* light = b->bikeLights.brakeLights[0]->getComponent<Light>();
    ASSERT_NE(light, nullptr) << "every bike's brake light carries a light";
    // The light fades over several steps, so each phase gets 40 of them, 0.8 s, to come near its
    // end value.
    ride(30, 1, false, 40);
    EXPECT_LT(light->intensity, 0.2f);
    ride(30, -1, false, 40);
    EXPECT_GT(light->intensity, 7.8f);
    // Puts the light out again, so the glow checked next comes from standing still and not from
    // the braking before it.
    ride(30, 1, false, 40);
    ride(0, 0, false, 40);
    EXPECT_GT(light->intensity, 7.8f) << "standing";
}

// One row of engine state and the mix after a single step. In the idling rows the volumes move a
// tenth of the way from 0.5 towards 1, 0.5 and 0, giving 0.55, 0.5 and 0.45. When revving, the
// high layer moves a fifth of the way to 1, giving 0.6.
struct MixCase {
    const char* name;
    int gear;
    float motorRPM; // after the step
    float accel, shiftTime;
    float idle, low, high; // volumes after one step from 0.5 each
    // The idling rows expect 1.5, the value set before the step, because idling leaves the pitch
    // of these layers alone. At 30 rpm the formula gives 1.2 − 670 / 3300, about 1, which counts
    // as idling.
    float pitch;           // of the low and high layers after it
};

class EngineMix : public BikeEffects, public ::testing::WithParamInterface<MixCase> {};

TEST_P(EngineMix, OneStep) {
    const MixCase& c = GetParam();
    AudioSource* layers[] = {b->bikeSounds.IdleEngine.get(), b->bikeSounds.LowEngine.get(),
                             b->bikeSounds.HighEngine.get()};
    for (AudioSource* layer : layers) {
        ASSERT_NE(layer, nullptr);
        // Starting halfway lets a layer be seen moving up as well as down.
        layer->setVolume(0.5f);
        layer->setPitch(1.5f);
    }
    b->NeutralGear = false;
    b->currentGear = c.gear;
    b->shiftTime = c.shiftTime;
    // Higher than any pitch in the table, so the off-throttle row at 1.7 lies below the last pitch
    // and plays the low layer.
    b->PitchDelay = 5;
    setSpeed(0);
    b->accel = c.accel;
    b->brake = true; // holds the wheel; the mix does not look at it
    // The step itself changes the revs, so the engine is set to the value that arrives at the
    // row's figure afterwards.
    b->motorRPM = revsBefore(*b, c.motorRPM);
    drive();
    EXPECT_NEAR(layers[0]->volume, c.idle, 0.01f);
    EXPECT_NEAR(layers[1]->volume, c.low, 0.01f);
    EXPECT_NEAR(layers[2]->volume, c.high, 0.01f);
    EXPECT_NEAR(layers[1]->pitch, c.pitch, 0.01f);
    EXPECT_NEAR(layers[2]->pitch, c.pitch, 0.01f);
}

// Pitch = 1.2 + (rpm − 700) / 3300; 2350 rpm gives 1.7.
INSTANTIATE_TEST_SUITE_P(
    Bike, EngineMix,
    ::testing::Values(MixCase{"GearZeroIdlesWhateverTheRevs", 0, 3000, 1, 0, 0.55f, 0.5f, 0.45f, 1.5f},
                      MixCase{"PitchOneIdles", 2, 30, 1, 0, 0.55f, 0.5f, 0.45f, 1.5f},
                      MixCase{"RevvingPlaysTheHighLayer", 2, 2350, 1, 0, 0.46f, 0.4f, 0.6f, 1.7f},
                      MixCase{"AGearChangeHoldsTheLowLayer", 2, 2350, 1, 1, 0.46f, 0.6f, 0.4f, 1.7f},
                      MixCase{"OffThrottleBelowTheLastPitchLow", 2, 2350, 0, 0, 0.46f, 0.6f, 0.4f, 1.7f},
                      MixCase{"IdleSpeedRunsAt1Point2", 2, 700, 1, 0, 0.51f, 0.4f, 0.6f, 1.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// The bike sets these volumes itself every step, so the sound slider reaches them only through the hook.
TEST_F(BikeEffects, ThePlayersSoundVolumeScalesTheEngineAndTheTyres) {
    gameHooks().soundVolume = [] { return 0.25f; };
    road->setTag("gravel");
    b->currentGear = 0; // the idle mix, whatever the revs
    // Sixty steps let the fades settle: at a tenth of the way per step, less than 1% of the
    // starting difference is left. The settled idle mix of 1, 0.5 and 0 is then scaled by 0.25 to
    // 0.25, 0.125 and 0.
    ride(20, 0, false, 60);
    EXPECT_NEAR(b->bikeSounds.IdleEngine->volume, 0.25f, 0.01f);
    EXPECT_NEAR(b->bikeSounds.LowEngine->volume, 0.125f, 0.01f);
    EXPECT_NEAR(b->bikeSounds.HighEngine->volume, 0, 0.01f);
    // Rolling on gravel at 20 gives a tyre volume of 0.5, and a quarter of that is 0.125.
    EXPECT_NEAR(sound(1).volume, 0.125f, 0.01f) << "rolling dust's tyre sound";
    // Gear 0 would idle at any revs, so the high layer can be heard only after leaving it.
    b->currentGear = 2;
    auto rev = [&] {
        for (int k = 0; k < 60; ++k) {
            // Written before every step, or the drive step would move the revs away from 2500,
            // where the pitch is about 1.75 and the high layer plays.
            b->motorRPM = 2500;
            ride(20, 1, false);
        }
    };
    rev();
    EXPECT_NEAR(b->bikeSounds.HighEngine->volume, 0.25f, 0.01f) << "revving";
    gameHooks().soundVolume = [] { return std::nanf(""); };
    rev();
    EXPECT_NEAR(b->bikeSounds.HighEngine->volume, 1, 0.01f) << "a broken volume plays at full";
}

TEST_F(BikeEffects, BoostFlamesRiseUnderBoostAndDieAway) {
    ParticleSystem* flames[] = {
        b->bikeParticles.shiftParticle1 ? b->bikeParticles.shiftParticle1->getComponent<ParticleSystem>()
                                        : nullptr,
        b->bikeParticles.shiftParticle2 ? b->bikeParticles.shiftParticle2->getComponent<ParticleSystem>()
                                        : nullptr};
    ASSERT_TRUE(flames[0] && flames[1]) << "every bike has two exhaust flames";
    // Checked before boosting, so the emission seen later is known to come from the boost.
    EXPECT_FALSE(flames[0]->enableEmission);
    b->currentGear = 3;
    b->shifmotor = true;
    b->shift = true;
    ride(80, 1, false, 25); // 0.5 s
    EXPECT_GT(flames[0]->emissionRate, 40);
    EXPECT_TRUE(flames[1]->enableEmission);
    b->shift = false;
    // A full second for the rate to decay; emission is switched off once the flame has died down,
    // not at the moment the boost is released.
    ride(80, 1, false, 50);
    EXPECT_LT(flames[0]->emissionRate, 1);
    EXPECT_FALSE(flames[0]->enableEmission);
}

} // namespace
