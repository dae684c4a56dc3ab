#pragma once
// The bike's chase camera and its companions.
//   BikeCamera  on the level's camera object: picks the bike from the saved choice, follows it (chase view
//               with line of sight, the bike's fixed views, a look at the fallen rider), keeps the gauges
//               current, and forwards the on-screen pedals and buttons to the bike.
//   BikeSwitch  hands input and camera to one of several bikes.
//   RearLookAt  a mirror camera that keeps turned relative to a target.
//   BikeTouchControls  shows the on-screen pedals while the followed bike is ridden by touch or tilt.
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_components.h"
#include "game/bike/bike_control.h"

#include <string>
#include <vector>

namespace tg {
class InputState;
} // namespace tg

namespace tg::game {

struct BikeUIClass {
    Ref<UiImage> tachometerNeedle; // turned by its object's z rotation
    Ref<UiImage> barShiftGUI;      // scaled horizontally with the boost reserve
    Ref<Text> speedText;
    Ref<Text> GearText;
    static void describe(RecordBuilder<BikeUIClass>& b);
};

class BikeCamera : public Component {
public:
    // The camera of the current level scene.
    static inline Ref<BikeCamera> instance;

    ObjectRef Bike1, Bike2, Bike3;           // the bikes for the saved choices 1, 2, 3
    ObjectRef pel1, pelv2, pelv3;            // not used
    ObjectRef target;                        // the bike followed
    ObjectRef TargetRef;                     // reference heading: a bike facing away from it is reset
    ObjectRef BikerMan;                      // looked at after a crash
    float smooth = 0.3f;                     // s, smoothing time of the chase angles
    float distance = 5;                      // m behind the pivot
    float height = 1;                        // m, pivot above the bike's origin
    float Angle = 20;                        // degrees of extra downward pitch
    std::vector<ObjectRef> cameraSwitchView; // fixed views of the followed bike
    BikeUIClass BikeUI;
    int lineOfSightMask = 0; // layer bits that block the view of the bike; 0 blocks nothing
    float yVelocity = 0, xVelocity = 0;
    int Switch = 0; // 0 chase, k ≥ 1 fixed view k
    int gearst = 0;
    float thisAngle = -150; // degrees, tachometer needle
    float restTime = 0;     // s of lock-out after a reset
    Ref<RigidBody> myRigidbody;
    Ref<BikeControl> bikeScript;
    int PLValue = 0; // police lights: 1 on, 0 off
    // Development keys (G reset, R reload, C next view), for desktop builds. E, the police lights, is
    // always read.
    bool developmentKeys = false;
    ObjectRef PoliceButton; // the HUD's police-light button: shown while the followed bike has the lights
    Ref<Text> ViewText;     // the view button's label: the view its next press shows

    // Forwarding operations: each writes one input of the followed bike.
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);

    // Stands the bike upright at rest on the road where it is, facing along it (upright where it is, facing
    // its own way, when the level has no road); ignored within 2 s of the last reset.
    void RestBike();
    void PoliceLightSwitch();
    void CameraSwitch();
    // "Chase", or the name of the fixed view the next CameraSwitch shows.
    std::string nextViewName() const;
    void ShowBikeUI();
    // How far from the pivot the camera may stand along direction: distance, or less when the view is
    // blocked by a collider on a layer of lineOfSightMask (trigger volumes never block).
    float AdjustLineOfSight(const Vec3& pivot, const Vec3& direction) const;

    void start() override;
    void update() override;

    static const ClassDesc& describe();

private:
    void place(GameObject& followed, float dt);
    // The resets of the per-frame step: a bike facing away for 2 s, one stopped on its end or its back for
    // 2 s, and one off the map for 1 s.
    void keepOnTheRoad(GameObject& followed, float dt);
    bool offTheMap(const GameObject& followed) const;
    void standOnTheRoad(RigidBody& body);
    float awayFor_ = 0;   // s the bike has faced away, continuously
    float offMapFor_ = 0; // s the bike has been off the map, continuously
    float tippedFor_ = 0; // s the bike has stood tipped over and stopped, continuously
    const InputState* input() const;
    template <typename F> void missing(const F& field, std::string_view detail = {}) {
        refs_.report(*this, field, detail);
    }
    MissingRefs refs_;
};

class BikeSwitch : public Component {
public:
    std::vector<ObjectRef> Bikes;
    ObjectRef MyCamera; // carries the BikeCamera

    void CurrentBikeActive(int index);
    static const ClassDesc& describe();
};

class RearLookAt : public Component {
public:
    ObjectRef target;
    Vec3 position{0};

    void update() override;
    static const ClassDesc& describe();
};

class BikeTouchControls : public Component {
public:
    ObjectRef Pedals; // pedals, hand brake and boost; shown in the touch and tilt modes only

    void update() override;
    static const ClassDesc& describe();
};

} // namespace tg::game
