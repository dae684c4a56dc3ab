#pragma once
// BikeControl: the drive controller of a rideable bike. It sits on the bike's root object next to its
// RigidBody, builds the two wheel colliders when the bike is created, reads the rider's input, runs the
// gears, and every physics step turns throttle, brakes and boost into wheel torques.
//
// One class over several files by concern:
//   bike_control_desc.cpp  the settings records and the class description (fields, operations)
//   bike_setup.cpp         set-up (the wheel colliders), select_control
//   bike_input.cpp         input reading for the three control modes, lean buttons, gear shifts
//   bike_frame.cpp         the per-frame lean, wheelie and upright-keeping; the collision sound
//   bike_drive.cpp         the physics step: gears, reverse, wheel passes, engine, torques and steering
//   bike_effects.cpp       what the step does for the eyes and ears: brake lights, wheel dust and tyre
//                          sounds by surface, skid marks on and off, the engine's three layers, boost flames
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/platform/platform_id.h"

#include <string>
#include <vector>

namespace tg {
class InputService;
class InputState;
} // namespace tg

namespace tg::game {

// Where the rider's input comes from. Stored as an int; 0 is no mode (nothing is read).
enum class ControlMode { none = 0, simple = 1, touch = 2, tilt = 3 };

// The scene's wheel objects.
struct ConnectWheel {
    ObjectRef wheelFront, wheelBack; // the visible wheels, spun by the drive step
    ObjectRef AxleFront, AxleBack;   // fork and swing-arm ends that move with the suspension
    static void describe(RecordBuilder<ConnectWheel>& b);
};

struct WheelSetting {
    float Radius = 0.3f;   // m, wheel collider radius
    float Weight = 1000;   // kg, wheel collider mass
    float Distance = 0.2f; // m, suspension travel; also how far the axle may move either way
    // kg·m² about the axle for both wheel colliders; 0 takes ½·Weight·Radius² (45 with the defaults, which
    // makes the wheels flywheels and the launch slow). 0.6 is a real motorbike wheel and rides well.
    float SpinInertia = 0.6f;
    static void describe(RecordBuilder<WheelSetting>& b);
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
    static void describe(RecordBuilder<BikeWheels>& b);
};

struct BikeLights {
    std::vector<ObjectRef> brakeLights; // objects carrying the brake lights
    static void describe(RecordBuilder<BikeLights>& b);
};

struct BikeSounds {
    Ref<AudioSource> IdleEngine, LowEngine, HighEngine; // the three engine layers, looping
    Ref<AudioSource> lowCrash;                          // collision
    Ref<AudioSource> nitro;                             // boost
    Ref<AudioSource> switchGear;                        // gear change
    static void describe(RecordBuilder<BikeSounds>& b);
};

struct BikeParticles {
    ObjectRef brakeParticlePrefab;            // copied once per wheel for its dust and skid emitter
    ObjectRef shiftParticle1, shiftParticle2; // boost exhaust
    static void describe(RecordBuilder<BikeParticles>& b);
};

// One ground surface, by the tag of the ground object.
struct HitGround {
    std::string tag = "street";
    bool grounded = false; // loose surface: dust whenever the bike rolls faster than 5
    AudioClipRef brakeSound;
    AudioClipRef groundSound;
    Color brakeColor;
    static void describe(RecordBuilder<HitGround>& b);
};

struct BikeSetting {
    bool showNormalGizmos = false; // editor-only drawing; unused here
    std::vector<HitGround> hitGround;
    ObjectRef bikerMan;                      // what the chase camera looks at after a crash
    std::vector<ObjectRef> cameraSwitchView; // fixed camera viewpoints of this bike
    ObjectRef MainBody;                      // the visual body that leans and wheelies; the rider sits on it
    ObjectRef bikeSteer;                     // handlebar and fork, turned with the front wheel (may be empty)
    float maxWheelie = 40;                   // degrees
    float speedWheelie = 30;                 // degrees/s of wheelie build-up (and of its drop, ×2.6)
    float slipBrake = 3;                     // rear grip divisor aimed at under hand brake with throttle
    float springs = 35000;                   // N/m
    float dampers = 4000;                    // N·s/m
    float bikePower = 120;                   // engine torque factor without boost
    float shiftPower = 150;                  // engine torque factor with boost
    float brakePower = 8000;                 // N·m
    Vec3 shiftCentre{0, -0.6f, 0};           // centre of mass, bike-local, m
    float maxSteerAngle = 30;                // degrees; also the speed up to which full lock is allowed
    float maxTurn = 1.5f;                    // lean gain
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    float stiffness = 1; // tyre friction stiffness
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f}; // ratios; entry 0 is reverse
    float LimitBackwardSpeed = 60;                      // no reverse drive at or above this speed
    float LimitForwardSpeed = 220;                      // no forward drive at or above this speed
    float shiftReserve = 5; // s of boost a full reserve gives (it refills at 10 per second either way)
    static void describe(RecordBuilder<BikeSetting>& b);
};

// One wheel as the drive step sees it, built at set-up.
struct WheelComponent {
    ObjectRef wheel;             // the visible wheel
    ObjectRef axle;              // moved with the suspension
    Ref<WheelCollider> collider; // made at set-up on a new child of the bike
    Vec3 startPos{0};            // the axle's local position at set-up
    float rotation = 0;          // degrees 0..360, spin of the visible wheel
    float maxSteer = 0;          // degrees; front maxSteerAngle, rear 0
    bool drive = false;          // the engine drives it (the rear)
    float pos_y = 0;             // local height of the collider's object at creation
    static void describe(RecordBuilder<WheelComponent>& b);
};

class BikeControl : public Component {
public:
    // --- Class-wide: one lean-button state for every bike of the run.
    static inline Ref<BikeControl> instance;          // the bike whose start operation ran last
    static inline bool leftShiftOrRightShift = false; // a lean button is held
    static inline int trigger = 0;                    // lean button pressed last: 1 left, 2 right

    // --- Fields, in the order designers know them.
    ObjectRef Touch; // root of the on-screen lean buttons: shown in touch mode, hidden in tilt mode
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false; // takes input; false zeroes every input (bike switching)
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    std::vector<ObjectRef> Particle = std::vector<ObjectRef>(4); // per-wheel emitters, made on first contact
    BikeSetting bikeSetting;
    Quat SteerRotation{1, 0, 0, 0};
    bool grounded = true;    // the rear wheel touched the ground in the last physics step
    float MotorRotation = 0; // degrees, visual lean of MainBody
    bool crash = false;      // the rider is off (set and cleared by the rider animation)
    float steer = 0;         // -1..1, smoothed
    bool brake = false;      // hand brake
    float slip = 0;          // rear grip divisor
    bool Backward = false;   // travelling in reverse
    float steer2 = 0;        // degrees, smoothed handlebar angle for the lean
    float accel = 0;         // -1..1: throttle positive, brake or reverse negative
    bool shifmotor = false;  // boost available
    float curTorque = 100;   // engine torque factor of this step
    float powerShift = 100;  // boost reserve 0..100
    bool shift = false;      // boost requested
    float flipRotate = 0;    // 180 while upside down
    float speed = 0;         // body speed × 2.7, shown as km/h
    std::vector<float> efficiencyTable{0.6f,  0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f,
                                       1.0f,  0.95f, 0.8f, 0.7f,  0.6f, 0.5f,  0.45f, 0.4f,
                                       0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    float efficiencyTableStep = 250; // rpm per band
    float shiftDelay = 0;            // level time before which no gear change is taken
    float Pitch = 0;
    float PitchDelay = 0;
    float shiftTime = 0; // gear-change sound hold: 1 after an up-shift, 2 after a down-shift
    int currentGear = 0; // index into gears; 0 is reverse
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    float w_rotate = 0; // degrees, wheel spin held while braking
    Ref<RigidBody> myRigidbody;
    bool shifting = false; // the boost is applied in this step
    float Wheelie = 0;     // degrees
    Quat deltaRotation1{1, 0, 0, 0};
    Quat deltaRotation2{1, 0, 0, 0};
    bool usingAccelerometer = false;    // not read
    float accelFwd = 0;                 // forward pedal, from the chase camera
    float accelBack = 0;                // back pedal, from the chase camera
    float steerAmount = 0;              // from the chase camera; not read by the drive
    std::vector<WheelComponent> wheels; // [0] front, [1] rear
    // Desktop switch, on in desktop builds: in the touch and tilt modes the keyboard or a controller also
    // rides the bike: "Horizontal", while held, steers in place of the lean buttons or the tilt,
    // "Vertical" takes the place of the pedals while both are up, and "Jump" and the shift keys press the
    // hand-brake and boost buttons.
    // So a level reached through the menu (which chooses touch) can be ridden without a touch screen.
    bool desktopSteering = kDesktopPlatform;

    // --- Operations.
    // Builds one wheel collider on a new child at the wheel's position; the pos_y argument is not used.
    WheelComponent SetWheelComponent(GameObject* wheel, GameObject* axle, bool drive, float maxSteer,
                                     float pos_y);
    void startOp(); // "start": instance := this
    // 1: tilt, Touch hidden; 2 or 3: touch, Touch shown; anything else changes nothing.
    void select_control(int control);
    void ShiftUp();   // one gear up; none within 1 s of the last up-shift (0.1 s of a down-shift)
    void ShiftDown(); // one gear down, same delays
    // The lean buttons; they write the class-wide state, so any bike's component serves for a binding.
    void shiftLeftTrue();
    void shiftLeftFalse();
    void shiftRightTrue();
    void shiftRightFalse();

    // The rider's input, once per physics step (the drive step calls it; public for tests and tools).
    void readInput();
    // The whole physics step of the bike's own work, without the world step (fixedUpdate calls it).
    void physicsStep();
    // The engine ratio of currentGear; 0 for a gear outside the table (a content error).
    float gearRatio() const;
    // Share of the gap to the driven wheel's speed × ratio that motorRPM closes in one step: quick while
    // the clutch is in, slow while the engine revs freely.
    float engineFollow() const;

    void awake() override;
    void fixedUpdate() override { physicsStep(); }
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

    static const ClassDesc& describe();

private:
    // The steps of the physics step, in order.
    void bodyConstraints(RigidBody& body);
    void automaticGears();
    void reverseHandling();
    void wheelPass(int index, RigidBody& body, float& driveRPM, int& driveWheels);
    void boost(float dt);
    float engine(float driveRPM, int driveWheels);
    // The engine is turned by the driven wheel (not in neutral, nor on the hand brake in gear 0 or 1,
    // where it revs freely with the throttle).
    bool clutchIn() const;
    void torqueAndSteer(WheelComponent& w, float newTorque);
    void configureWheel(WheelCollider& c) const;
    // Puts back every value the step hands on (its state, the wheel inputs) that is not finite.
    void keepFinite();
    // v if finite, else fallback with one line naming the field.
    float finiteOr(float v, float fallback, const char* field);

    // The effects, each called at its place in the step (bike_effects.cpp).
    void brakeLights();
    void wheelEffectsOff(int wheel);
    void wheelEffectsOnGround(int wheel, const WheelHit& hit);
    void skidMarksOn(int wheel);
    void engineSound();
    void boostParticles();
    // The player's sound volume, which scales every volume the bike sets itself; 1 without the hook.
    float soundVolume() const;

    const InputState* input() const;
    // The pedal value, or on the desktop with both pedals up the "Vertical" axis.
    float desktopPedal(float pedal, const InputState* in) const;
    // On the desktop, "Jump" and the shift keys press the hand-brake and boost buttons.
    void desktopButtons(const InputState* in);
    bool deskHandBrake_ = false; // last seen state of those keys
    bool deskBoost_ = false;
    InputService* inputService_ = nullptr;
    // A missing reference: one line naming it, once per field.
    template <typename F> void missing(const F& field, std::string_view detail = {}) {
        refs_.report(*this, field, detail);
    }
    MissingRefs refs_;
    float boostEmission_ = 0; // emission rate the boost exhaust is heading for (boostParticles applies it)
    std::vector<Color>
        brakeLightColors_; // each brake light's mesh colour as the bike was built, at full glow
};

} // namespace tg::game

template <> struct tg::EnumNames<tg::game::ControlMode> {
    static constexpr const char* names[] = {"none", "simple", "touch", "tilt"};
};
