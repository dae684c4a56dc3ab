// The chase camera: the bike it follows from the saved choice, the gauges, line of sight, the reset and its
// lock-out, the views, the crash look-at, the forwarding operations; BikeSwitch and the level seams.
#include "bike_rig.h"

#include "engine/render/mesh_data.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_controls.h"
#include "game/bike/bike_animation.h"
#include "game/bike/police_lights.h"
#include "game/hooks.h"
#include "game/progress/progress.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// Tests the camera that follows one of three bikes, and what hangs on it: gauges, views, resets,
// forwarded input and the on-screen controls. The fixture settles three bikes side by side on a
// flat road, and a test then calls camera(), which builds the camera and its HUD and runs one step
// so that the camera has picked its bike. Until that call cam is null, so followed() may be used
// only after it. From there a test writes state straight into the followed bike or its body, runs
// a camera method or some world steps, and reads the result from the camera, the HUD or the bike.
// Steps are 0.02 s long, so 50 of them make a second. The last test does without this fixture and
// uses one bike with a bare camera.
struct BikeCameraRig : BikeRig {
    BikeControl* bikes[3] = {};
    GameObject* editorRider = nullptr;
    GameObject* reference = nullptr;
    BikeCamera* cam = nullptr;
    Text* speedText = nullptr;
    Text* gearText = nullptr;
    UiImage* needle = nullptr;
    UiImage* bar = nullptr;

    void SetUp() override {
        BikeRig::SetUp();
        flatRoad();
        const char* prefabs[] = {"bike_1", "bike_2", "bike_3"};
        // The bikes stand at x = -6, 0 and 6, so the middle one, index 1, is on the road's centre
        // line.
        for (int i = 0; i < 3; ++i)
            bikes[i] = &bike(prefabs[i], {6.0f * float(i) - 6, 0.8f, 0});
        editorRider = &rt->createObject("EditorRider");
        reference = &rt->createObject("TrackForward");
        // The bikes come to rest on their wheels before the camera exists, so no drop from the
        // starting height disturbs the position checks.
        steps(10);
    }
    // The camera, its start run with the saved "Bike" choice (none: the key is absent) and the rider the
    // editor set (none: left empty, as the level scenes leave it).
    BikeCamera& camera(std::optional<int> choice = std::nullopt, bool editorSetsRider = true) {
        // Without a choice the key is not written at all, which is a different case from a saved
        // 0; CameraChoice covers both.
        if (choice) prefs->setInt(keys::kBike, *choice);
        prefs->setInt(keys::kUBike1, 1); // both bought: a bike not bought is never ridden (see OwnedBikes)
        prefs->setInt(keys::kUBike2, 1);
        GameObject& o = rt->createObject("Main Camera");
        o.setLocalPosition({0, 3, -8});
        cam = &o.addComponent<BikeCamera>();
        cam->Bike1 = &bikes[0]->gameObject();
        cam->Bike2 = &bikes[1]->gameObject();
        cam->Bike3 = &bikes[2]->gameObject();
        cam->target = &bikes[1]->gameObject(); // the editor's choice
        if (editorSetsRider) cam->BikerMan = editorRider;
        cam->TargetRef = reference;
        // Speed, gear, needle and boost bar are separate objects, so each test can read what
        // ShowBikeUI wrote to one of them without the others getting in the way.
        GameObject& hud = rt->createObject("HUD");
        speedText = &rt->createObject("Speed", &hud).addComponent<Text>();
        gearText = &rt->createObject("Gear", &hud).addComponent<Text>();
        needle = &rt->createObject("Needle", &hud).addComponent<UiImage>();
        bar = &rt->createObject("Boost", &hud).addComponent<UiImage>();
        cam->BikeUI = {needle, bar, speedText, gearText};
        // The camera chooses its bike and rider in this step. Prefs, bike references and gauges
        // must therefore be set above it.
        steps(1);
        return *cam;
    }
    BikeControl& followed() { return *cam->bikeScript; }
};

// A saved number is one higher than the index of its bike: 1 gives index 0 and 3 gives index 2. An
// absent key, 0 or a number out of range such as 7 leaves the target set in the editor, index 1.
struct ChoiceCase {
    std::optional<int> saved;
    int bike;           // index of the bike followed
    bool riderFromBike; // BikerMan taken from that bike's bikerMan
    bool editorSetsRider = true;
};

class CameraChoice : public BikeCameraRig, public ::testing::WithParamInterface<ChoiceCase> {};

// The target, script, body and viewpoints must all come from the same bike; a mix would have the
// camera follow one bike while reading another. The rider is the exception: without a valid saved
// choice the editor's rider stays, and the bike's own rider is taken only if the editor set none.
TEST_P(CameraChoice, FollowsTheSavedBike) {
    const ChoiceCase& c = GetParam();
    BikeCamera& camera = this->camera(c.saved, c.editorSetsRider);
    EXPECT_EQ(BikeCamera::instance.get(), &camera);
    BikeControl& bike = *bikes[c.bike];
    EXPECT_EQ(camera.target.get(), &bike.gameObject());
    EXPECT_EQ(camera.bikeScript.get(), &bike);
    EXPECT_EQ(camera.myRigidbody.get(), bike.myRigidbody.get());
    EXPECT_EQ(camera.cameraSwitchView, bike.bikeSetting.cameraSwitchView);
    EXPECT_EQ(camera.BikerMan.get(), c.riderFromBike ? bike.bikeSetting.bikerMan.get() : editorRider);
}

INSTANTIATE_TEST_SUITE_P(Bike, CameraChoice,
                         ::testing::Values(ChoiceCase{std::nullopt, 1, false}, ChoiceCase{0, 1, false},
                                           ChoiceCase{1, 0, true}, ChoiceCase{2, 1, true},
                                           ChoiceCase{3, 2, true}, ChoiceCase{7, 1, false},
                                           // With no rider set in the editor the followed bike's is taken.
                                           ChoiceCase{std::nullopt, 1, true, false},
                                           ChoiceCase{7, 1, true, false}));

// Gear 0 is reverse and shows "R". With manual gears "N" comes from the neutral flag; with
// automatic gears it comes from a near standstill, so gear 2 at speed 1 shows "N" although the
// flag is off, while gear 0 at speed 5 shows "R".
struct GearTextCase {
    bool automatic, neutral;
    int gear;
    float speed;
    const char* text;
    Color colour;
};

class GearGauge : public BikeCameraRig, public ::testing::WithParamInterface<GearTextCase> {};

// The bike's fields are written and ShowBikeUI is called with no world step between, so the bike's
// own gear logic has no chance to change the case's values.
TEST_P(GearGauge, TextAndColour) {
    const GearTextCase& c = GetParam();
    camera();
    BikeControl& bike = followed();
    bike.bikeSetting.automaticGear = c.automatic;
    bike.NeutralGear = c.neutral;
    bike.currentGear = c.gear;
    bike.speed = c.speed;
    cam->ShowBikeUI();
    EXPECT_EQ(gearText->text, c.text);
    EXPECT_EQ(gearText->color, c.colour);
    // gearst keeps the real gear number even where the text says "N": the automatic case with gear
    // 2 at speed 1 still gives 2.
    EXPECT_EQ(cam->gearst, c.gear);
}

const Color kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1};
INSTANTIATE_TEST_SUITE_P(Bike, GearGauge,
                         ::testing::Values(GearTextCase{false, true, 0, 0, "N", kWhite},
                                           GearTextCase{false, false, 3, 40, "3", kGreen},
                                           GearTextCase{false, false, 0, 10, "R", kRed},
                                           GearTextCase{true, false, 2, 30, "2", kGreen},
                                           GearTextCase{true, false, 1, 0.5f, "N", kWhite},
                                           GearTextCase{true, false, 2, 1, "N", kWhite},
                                           GearTextCase{true, false, 0, 5, "R", kRed}));

TEST_F(BikeCameraRig, SpeedNeedleAndBoostBar) {
    camera();
    BikeControl& bike = followed();
    bike.speed = 57.9f;
    bike.powerShift = 50;
    // The angle is rpm / 20 - 175, held between -120 and 90. So 4000 rpm gives 200 - 175 = 25,
    // 1100 and 5300 land exactly on the two ends, and 6000, which would give 125, stays at 90.
    const std::pair<float, float> needleCases[] = {{0, -120},  {1100, -120}, {3500, 0},
                                                   {4000, 25}, {5300, 90},   {6000, 90}};
    for (auto [rpm, angle] : needleCases) {
        bike.motorRPM = rpm;
        cam->ShowBikeUI();
        EXPECT_FLOAT_EQ(cam->thisAngle, angle) << rpm;
        // The needle image turns by the negated angle about z. Euler angles may be read back as 0
        // to 360, so deltaAngle brings them to a signed angle before the comparison.
        EXPECT_NEAR(deltaAngle(0, needle->gameObject().localEulerAngles().z), -angle, 1e-3f) << rpm;
    }
    EXPECT_EQ(speedText->text, "57") << "truncated";
    // The bar's x scale is the reserve divided by 100: 50 gives half the width and 100 the full
    // width, while y and z stay at 1.
    EXPECT_EQ(bar->gameObject().localScale(), Vec3(0.5f, 1, 1));
    bike.powerShift = 100;
    cam->ShowBikeUI();
    EXPECT_EQ(bar->gameObject().localScale(), Vec3(1, 1, 1));
}

// AdjustLineOfSight returns how far back from the pivot the camera may stand: the full 5 m with
// nothing in the way, otherwise the distance to the first solid collider on a layer in the mask.
TEST_F(BikeCameraRig, LineOfSightStopsAtAWallOnAMaskedLayerOnly) {
    camera();
    const Vec3 pivot{0, 2, 0};
    GameObject& wall = rt->createObject("Wall");
    wall.layer = 5;
    // The wall's centre is 3 m behind the pivot and it is 0.2 m thick, so its near face is at 3 -
    // 0.1 = 2.9 m, the distance expected below.
    wall.setLocalPosition({0, 2, -3});
    wall.addComponent<BoxCollider>().setSize({4, 4, 0.2f});
    GameObject& zone = rt->createObject("Zone");
    // The trigger shares the wall's layer and stands nearer the pivot, with its centre 1.5 m back.
    // If triggers counted, the last result would be below 1.5 instead of 2.9.
    zone.layer = 5;
    zone.setLocalPosition({0, 2, -1.5f});
    zone.addComponent<BoxCollider>().setTrigger(true);
    steps(1);
    const Vec3 back{0, 0, -1};
    cam->lineOfSightMask = 0;
    EXPECT_FLOAT_EQ(cam->AdjustLineOfSight(pivot, back), 5) << "an empty mask blocks nothing";
    // The wall is on layer 5 and this mask holds layer 6 only, so the distance stays at the full 5
    // m.
    cam->lineOfSightMask = 1 << 6;
    EXPECT_FLOAT_EQ(cam->AdjustLineOfSight(pivot, back), 5);
    cam->lineOfSightMask = 1 << 5;
    EXPECT_NEAR(cam->AdjustLineOfSight(pivot, back), 2.9f, 1e-3f)
        << "pulled in to the wall; the trigger lets it by";
}

TEST_F(BikeCameraRig, TheChaseViewStandsBehindAndAboveTheBike) {
    camera();
    // The camera eases towards its place, so it gets 2.4 s to arrive before its position is
    // compared.
    steps(120);
    const Vec3 bikeAt = cam->target->position();
    // The camera circles a point 1 m above the bike at a distance of 5 m, pitched 20 degrees more
    // than the bike. On a level bike that is 5 × sin 20° = 1.71 m higher and 5 × cos 20° = 4.70 m
    // behind, so about 2.71 m above the bike's position.
    const Vec3 expected =
        bikeAt + Vec3(0, 1, 0) + quatFromEuler({cam->target->eulerAngles().x + 20, 0, 0}) * Vec3(0, 0, -5);
    EXPECT_NEAR(glm::length(cam->gameObject().position() - expected), 0, 0.05f);
    EXPECT_NEAR(deltaAngle(0, cam->gameObject().eulerAngles().y), 0, 0.1f);
}

TEST_F(BikeCameraRig, AfterACrashItLooksAtTheRiderFromWhereItStands) {
    camera(2);
    steps(30);
    // Taken after the follow has settled and just before the crash, because the crashed camera
    // must keep exactly this position and only turn.
    const Vec3 at = cam->gameObject().position();
    // The rider lies where the test puts it: no rider animation to put it back or pose it.
    auto* rider = followed().gameObject().getComponent<BikeAnimation>();
    ASSERT_NE(rider, nullptr);
    // Both the script and its animator are switched off, since either could move the rider away
    // from the spot set below.
    rider->setEnabled(false);
    rider->animator->setEnabled(false);
    followed().crash = true;
    followed().bikeSetting.bikerMan->setLocalPosition({3, 0.5f, 2}); // where the rider fell
    steps(1);
    EXPECT_EQ(cam->gameObject().position(), at);
    const Vec3 toRider = glm::normalize(cam->BikerMan->position() - at);
    // Two unit vectors have a dot product of 1 only when they point the same way, so this checks
    // the direction of view without comparing angles.
    EXPECT_NEAR(glm::dot(cam->gameObject().forward(), toRider), 1, 1e-4f);
}

// Switch is 0 for the chase and 1 to 3 for the bike's viewpoints, so with three viewpoints a
// fourth press wraps round to 0. The label runs one ahead of the view being shown.
TEST_F(BikeCameraRig, ViewsCycleThroughTheBikesViewpointsAndBackToTheChase) {
    camera();
    Text& label = rt->createObject("View label").addComponent<Text>();
    cam->ViewText = &label;
    ASSERT_EQ(cam->cameraSwitchView.size(), 3u);
    steps(1);
    EXPECT_EQ(label.text, "Side") << "the button names the view its press brings";
    // The entries are the labels after each press. The first press brings Switch 1, the side view,
    // and the label then offers "Front"; at Switch 3 it offers "Chase", because the next press
    // wraps round.
    const char* next[] = {"Front", "Rider", "Chase", "Side", "Front"};
    int i = 0;
    for (int expected : {1, 2, 3, 0, 1}) {
        cam->CameraSwitch();
        EXPECT_EQ(cam->Switch, expected);
        steps(1);
        EXPECT_EQ(label.text, next[i++]);
    }
    // The loop ends at Switch 1, which stands for entry 0 of the list: the entry is Switch - 1,
    // since 0 is kept for the chase.
    EXPECT_NEAR(glm::length(cam->gameObject().position() - cam->cameraSwitchView[0]->position()), 0, 1e-4f);
    key("c", true);
    steps(1);
    EXPECT_EQ(cam->Switch, 1) << "development keys are off";
    // The key goes up before development keys are switched on, so the press that follows is the
    // only one that can count and Switch moves by exactly one.
    key("c", false);
    steps(1);
    cam->developmentKeys = true;
    key("c", true);
    steps(1);
    EXPECT_EQ(cam->Switch, 2);
}

// Every fixed view of every bike looks along the road ahead, from a place no part of the bike or its rider
// comes within the camera's near clip of (inside the helmet, the picture is the helmet's inside).
TEST_F(BikeCameraRig, EveryFixedViewLooksAheadFromOutsideTheBikeAndRider) {
    constexpr float kNearClip = 0.3f;
    for (BikeControl* b : bikes) {
        GameObject& bikeObject = b->gameObject();
        ASSERT_EQ(b->bikeSetting.cameraSwitchView.size(), 3u);
        for (const ObjectRef& ref : b->bikeSetting.cameraSwitchView) {
            const GameObject* view = ref.get();
            ASSERT_NE(view, nullptr);
            SCOPED_TRACE(bikeObject.name() + " " + view->name());
            // Compares directions by their cosine: a view may turn at most 20 degrees away from
            // the bike's forward, a dot product above about 0.94.
            EXPECT_GT(glm::dot(view->forward(), bikeObject.forward()), std::cos(20 * kDeg2Rad))
                << "looks along the bike's way";
            // The walk calls itself for the children, which a plain lambda cannot do by name,
            // hence the std::function captured by reference.
            std::function<void(GameObject&)> visit = [&](GameObject& o) {
                if (auto* mesh = o.getComponent<MeshRenderer>(); mesh && o.showing()) {
                    // The part's box in its own frame, grown by the near clip.
                    Bounds box{Vec3(-0.5f), Vec3(0.5f)};
                    if (mesh->hasRuntimeMesh())
                        box = computeBounds(mesh->meshData());
                    else if (mesh->mesh == MeshShape::Cylinder || mesh->mesh == MeshShape::Capsule)
                        box = {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}};
                    // The viewpoint is taken into the part's own frame, where the box lies along
                    // the axes however the part is turned.
                    const Vec3 local = Vec3(o.worldToLocal() * Vec4(view->position(), 1));
                    // The near clip is a world length and the box is in local units, so it is
                    // divided by the scale: at a scale of 0.1 the 0.3 m become 3 units. The lower
                    // bound of 0.001 avoids dividing by zero for a part flattened on one axis.
                    const Vec3 grow = kNearClip / glm::max(glm::abs(o.lossyScale()), Vec3(1e-3f));
                    const bool inside = glm::all(glm::greaterThan(local, box.min - grow)) &&
                                        glm::all(glm::lessThan(local, box.max + grow));
                    EXPECT_FALSE(inside) << "too near " << o.path();
                }
                for (const auto& child : o.children())
                    visit(*child);
            };
            visit(bikeObject);
        }
    }
}

// The rig's road as the hook gives it: along +z on x = 0, 6 m of lanes each side of the centre.
void straightRoadAlongZ() {
    // Only x is limited and z is passed through, so the pose is the road point beside the bike:
    // (7, 0.9, 40) gives (3, 0, 40). The rotation is the identity, which faces along +z.
    gameHooks().roadPoseNear = [](Runtime&, const Vec3& near) -> std::optional<RoadPose> {
        return RoadPose{{std::clamp(near.x, -3.0f, 3.0f), 0, near.z}, Quat(1, 0, 0, 0)};
    };
}

TEST_F(BikeCameraRig, RestBikeStandsItAtRestOnTheRoadFacingAlongItAndIgnoresCallsForTwoSeconds) {
    straightRoadAlongZ();
    camera();
    RigidBody& body = *cam->myRigidbody;
    GameObject& bike = body.gameObject();
    // The start is wrong in each respect the reset must put right: off to the side, turned 120
    // degrees, rolled 30 degrees and moving.
    bike.setPosition({7, 0.9f, 40});
    bike.setRotation(quatFromEuler({0, 120, 30}));
    body.setVelocity({5, 3, 2});
    cam->RestBike();
    EXPECT_EQ(cam->restTime, 2);
    // The road point beside x = 7 is x = 3, and the bike is set 0.85 m above the road's height of
    // 0.
    EXPECT_NEAR(glm::length(bike.position() - Vec3(3, 0.85f, 40)), 0, 0.01f)
        << "on the road beside where it was";
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().y), 0, 0.01f) << "facing along the road";
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().z), 0, 0.01f) << "upright";
    float highest = 0;
    // Follows the height for a second. A bike placed too deep in the ground would be thrown up by
    // the physics, and the highest point would show it even if the bike had landed again by the
    // end.
    for (int i = 0; i < 50; ++i) {
        steps(1);
        highest = std::max(highest, bike.position().y);
    }
    EXPECT_LT(highest, 1.0f) << "no launch";
    EXPECT_LT(glm::length(body.velocity()), 0.5f) << "at rest";
    // One second of the two has gone by. The new heading shows whether the next call did anything:
    // a reset would turn 60 degrees back to 0.
    bike.setRotation(quatFromEuler({0, 60, 0}));
    cam->RestBike();
    EXPECT_NEAR(bike.eulerAngles().y, 60, 0.5f) << "within the lock-out";
    // With the 50 steps above this makes 101, or 2.02 s, one step past the end of the lock-out, so
    // the following call works again.
    steps(51);
    EXPECT_EQ(cam->restTime, 0);
    cam->RestBike();
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().y), 0, 0.01f);
}

TEST_F(BikeCameraRig, WithoutARoadRestBikeStandsItUprightWhereItIsFacingItsOwnWay) {
    camera();
    GameObject& bike = cam->myRigidbody->gameObject();
    const Vec3 at = bike.position();
    // Heading, pitch and roll are all changed, but only pitch and roll may be undone. With no road
    // to give a direction the bike's own heading of 120 degrees is kept.
    bike.setRotation(quatFromEuler({10, 120, 40}));
    cam->RestBike();
    EXPECT_NEAR(glm::length(bike.position() - at), 0, 0.01f);
    EXPECT_NEAR(bike.eulerAngles().y, 120, 0.1f);
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().x), 0, 0.1f);
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().z), 0, 0.1f);
}

// Turned away from the road's way: a moment (a slide, a U-turn coming back) is let be; two seconds is
// reset, once.
TEST_F(BikeCameraRig, OnlyABikeThatStaysFacingAwayForTwoSecondsIsReset) {
    straightRoadAlongZ();
    camera();
    GameObject& bike = cam->myRigidbody->gameObject();
    bike.setRotation(quatFromEuler({0, 150, 0}));
    steps(90); // 1.8 s
    // Facing forward again ends the count. The ten steps after it bring the time since the first
    // turn to 2 s, so a count that had kept running would show as a reset.
    bike.setRotation(quatFromEuler({0, 20, 0}));
    steps(10);
    EXPECT_NEAR(bike.eulerAngles().y, 20, 1) << "came back in time: no reset";
    EXPECT_EQ(cam->restTime, 0);
    bike.setRotation(quatFromEuler({0, 200, 0}));
    int n = 0;
    // restTime leaves 0 on the step that resets the bike, so n counts the steps until then. About
    // 100 are expected; had the earlier 1.8 s been carried over, it would be about 10. The cap of
    // 200 turns a missing reset into a failure instead of an endless loop.
    while (cam->restTime == 0 && n < 200) {
        steps(1);
        ++n;
    }
    EXPECT_NEAR(n * Runtime::kPhysicsStep, 2.0f, 0.05f);
    EXPECT_NEAR(deltaAngle(0, bike.eulerAngles().y), 0, 0.5f) << "facing along the road again";
}

TEST_F(BikeCameraRig, ABikeOffTheMapIsBackOnTheRoadWithinTwoSeconds) {
    straightRoadAlongZ();
    camera();
    GameObject& bike = cam->myRigidbody->gameObject();
    bike.setPosition({260, 0.8f, 100}); // past the rig's ground: nothing below
    int n = 0;
    // Waits until the bike is across the road's width again and not below it. Both are needed,
    // because a falling bike keeps its x and a bike back on the road has its height near 0.
    while (n < 150 && !(std::fabs(bike.position().x) <= 3.01f && bike.position().y > -1)) {
        steps(1);
        ++n;
    }
    EXPECT_LT(n * Runtime::kPhysicsStep, 2.0f);
    // The nearest road point to x = 260 is the edge at x = 3, while z = 100 is kept.
    EXPECT_NEAR(bike.position().x, 3, 0.01f);
    EXPECT_NEAR(bike.position().z, 100, 0.5f) << "at the nearest road point";
    // The reset sets the bike a little above its riding height; a second lets it sink onto its
    // wheels at about 0.8.
    steps(50);
    EXPECT_NEAR(bike.position().y, 0.8f, 0.1f) << "standing on it";
}

TEST_F(BikeCameraRig, FarBelowTheRoadCountsAsOffTheMap) {
    gameHooks().roadPoseNear = [](Runtime&, const Vec3& near) -> std::optional<RoadPose> {
        return RoadPose{{near.x, 12, near.z}, Quat(1, 0, 0, 0)}; // the road 12 m above the rig's ground
    };
    camera();
    GameObject& bike = cam->myRigidbody->gameObject();
    // Together with the step inside camera() this makes 50 steps, and the two below bring it to
    // 52, so the test brackets a delay of about one second.
    steps(49);
    EXPECT_LT(bike.position().y, 1) << "still down there";
    steps(2);
    EXPECT_GT(bike.position().y, 12) << "put back up on the road";
}

TEST_F(BikeCameraRig, ForwardingOperationsWriteOneInputOfTheFollowedBike) {
    camera(3);
    BikeControl& bike = followed();
    // The operations are called by name, as a scene's controls would call them, so the true result
    // also shows that the name was found with an argument of this type.
    EXPECT_TRUE(rt->callOperation(*cam, "BikeAccelForward", 1.0f));
    EXPECT_TRUE(rt->callOperation(*cam, "BikeAccelBack", -1.0f));
    EXPECT_TRUE(rt->callOperation(*cam, "BikeSteer", 0.5f));
    EXPECT_TRUE(rt->callOperation(*cam, "BikeHandBrake", true));
    EXPECT_TRUE(rt->callOperation(*cam, "BikeShift", true));
    EXPECT_EQ(bike.accelFwd, 1);
    EXPECT_EQ(bike.accelBack, -1);
    EXPECT_EQ(bike.steerAmount, 0.5f);
    EXPECT_TRUE(bike.brake);
    EXPECT_TRUE(bike.shift);
    EXPECT_EQ(bikes[0]->accelFwd, 0) << "only the followed bike";
    rt->callOperation(*cam, "BikeHandBrake", false);
    EXPECT_FALSE(bike.brake);
}

// bike_2 is the police bike; the others carry no lights.
TEST_F(BikeCameraRig, PoliceLightsToggleOnlyOnABikeThatHasThem) {
    camera(2);
    GameObject& button = rt->createObject("PoliceButton");
    // The button starts hidden, so its being active after the next step can only come from the
    // camera having found lights on the followed bike.
    button.setActive(false);
    cam->PoliceButton = &button;
    PoliceLights* lights = bikes[1]->gameObject().getComponent<PoliceLights>();
    ASSERT_NE(lights, nullptr);
    ASSERT_FALSE(lights->activeLight) << "off until the rider switches them on";
    steps(1);
    EXPECT_TRUE(button.activeSelf());
    cam->PoliceLightSwitch();
    EXPECT_EQ(cam->PLValue, 1);
    EXPECT_TRUE(lights->activeLight);
    // One press switches the lights off again, from 1 back to 0. The key is held for one step and
    // released for another, and the value must still be 0 after both.
    key("e", true); // the key the player presses, read every frame
    steps(1);
    key("e", false);
    steps(1);
    EXPECT_EQ(cam->PLValue, 0);
    EXPECT_FALSE(lights->activeLight);

    cam->target = &bikes[0]->gameObject();
    steps(1);
    EXPECT_FALSE(button.activeSelf()) << "no lights on the followed bike: no button";
    // The target is now a bike without lights, so the call must neither change PLValue nor reach
    // the lights of the bike just left.
    cam->PoliceLightSwitch();
    EXPECT_EQ(cam->PLValue, 0);
    EXPECT_FALSE(lights->activeLight);
}

TEST_F(BikeCameraRig, BikeSwitchHandsInputAndCameraToOneBike) {
    camera();
    GameObject& o = rt->createObject("Switcher");
    BikeSwitch& sw = o.addComponent<BikeSwitch>();
    sw.Bikes = {&bikes[0]->gameObject(), &bikes[1]->gameObject(), &bikes[2]->gameObject()};
    sw.MyCamera = &cam->gameObject();
    // A fixed view is active beforehand, so that the return to the chase view, 0, can be seen
    // after the switch.
    cam->Switch = 2;
    sw.CurrentBikeActive(2);
    EXPECT_EQ(cam->target.get(), &bikes[2]->gameObject());
    EXPECT_EQ(cam->Switch, 0);
    EXPECT_EQ(cam->BikerMan.get(), bikes[2]->bikeSetting.bikerMan.get());
    EXPECT_FALSE(bikes[0]->activeControl);
    EXPECT_FALSE(bikes[1]->activeControl);
    EXPECT_TRUE(bikes[2]->activeControl);
    // CurrentBikeActive changes the camera's target at once, but the camera looks up the script of
    // that target in its own step, so bikeScript is right only after this.
    steps(1);
    EXPECT_EQ(cam->bikeScript.get(), bikes[2]) << "the camera's bike follows on the next frame";
}

TEST_F(BikeCameraRig, TheHooksReachTheCameraAndTheBike) {
    camera(1);
    wireGameHooks();
    gameHooks().bikeShift();
    EXPECT_TRUE(bikes[0]->shift);
    bikes[1]->speed = 123.4f;
    EXPECT_EQ(gameHooks().bikeSpeed(bikes[1]->gameObject()), 123.4f);
    // An object without a bike gives no value, which a caller can tell apart from a bike standing
    // still at 0.
    EXPECT_EQ(gameHooks().bikeSpeed(*reference), std::nullopt);
    // The hooks are held outside the rig, so they are emptied here and none stays bound to this
    // test's camera and bikes.
    gameHooks() = {};
}

TEST_F(BikeRig, OnScreenControlsPressThePedalsAndLeanButtonsAndShowByMode) {
    flatRoad();
    BikeControl& b = bike("bike_1");
    GameObject& camObject = rt->createObject("Main Camera");
    BikeCamera& cam = camObject.addComponent<BikeCamera>();
    // The target is set by hand because this test does not go through the fixture's camera(); the
    // pedals act on the bike the camera follows.
    cam.target = &b.gameObject();
    GameObject& canvas = rt->createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject* controls = content->instantiate(*rt, "bike_controls", &canvas);
    ASSERT_NE(controls, nullptr);
    b.Touch = controls->findChild("Lean");
    steps(1);
    auto press = [&](const char* path, bool down) {
        Button* button = controls->findChild(path)->getComponent<Button>();
        down ? button->pressDown() : button->releaseUp(true);
    };
    GameObject* pedals = controls->findChild("Pedals");
    EXPECT_FALSE(pedals->activeSelf()) << "keyboard riding: no pedals";
    // 2 is touch and 1, used at the end, is tilt. The controls change visibility in the following
    // step, so each change of mode needs a step before the checks.
    b.select_control(2);
    steps(1);
    EXPECT_TRUE(pedals->activeSelf());
    EXPECT_TRUE(b.Touch->activeSelf()) << "touch mode shows the lean buttons";

    press("Pedals/Gas", true);
    EXPECT_EQ(b.accelFwd, 1);
    press("Pedals/Gas", false);
    EXPECT_EQ(b.accelFwd, 0);
    press("Pedals/Brake", true);
    EXPECT_EQ(b.accelBack, -1) << "the back pedal brakes and reverses";
    press("Pedals/Brake", false);
    EXPECT_EQ(b.accelBack, 0);
    press("Pedals/HandBrake", true);
    EXPECT_TRUE(b.brake);
    press("Pedals/HandBrake", false);
    EXPECT_FALSE(b.brake);
    press("Pedals/Boost", true);
    EXPECT_TRUE(b.shift);
    press("Pedals/Boost", false);
    EXPECT_FALSE(b.shift);
    // The lean buttons write static members of BikeControl, not fields of this bike: the flag says
    // that a lean is on, and trigger gives the side, 2 for right and 1 for left.
    press("Lean/LeanRight", true);
    EXPECT_TRUE(BikeControl::leftShiftOrRightShift);
    EXPECT_EQ(BikeControl::trigger, 2);
    press("Lean/LeanLeft", true);
    EXPECT_EQ(BikeControl::trigger, 1);
    // Both buttons share one flag, so letting go of the right one clears it even though the left
    // one was pressed last and is still down.
    press("Lean/LeanRight", false);
    EXPECT_FALSE(BikeControl::leftShiftOrRightShift);

    b.select_control(1);
    steps(1);
    EXPECT_TRUE(pedals->activeSelf()) << "tilt riding keeps the pedals";
    EXPECT_FALSE(b.Touch->activeSelf()) << "and hides the lean buttons";
}
