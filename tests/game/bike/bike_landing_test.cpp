// The bike on a road mesh (thin, no inside, as the levels' roads and terrain are) after the chase camera's
// reset: 500000 N up for one step launches it 33 m/s and it lands at about that speed, and turning it
// upright from upside down swings its frame into the road. Either used to leave the bike under the road,
// falling for ever under the airborne push.
#include "bike_rig.h"

#include <cmath>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct ResetCase {
    const char* name;
    float speed;     // shown, before the reset
    bool upsideDown; // lying on its back before the reset
};

// A flat road 40 m wide from z = −50 to 550, in 10 m squares as a level's road mesh has them.
constexpr int kAcross = 4, kAlong = 60;
std::vector<Vec3> roadVertices() {
    std::vector<Vec3> v;
    for (int j = 0; j <= kAlong; ++j)
        for (int i = 0; i <= kAcross; ++i)
            v.push_back({-20.0f + 10.0f * float(i), 0, -50.0f + 10.0f * float(j)});
    return v;
}
std::vector<uint32_t> roadIndices() {
    std::vector<uint32_t> t;
    const auto at = [](int i, int j) { return uint32_t(j * (kAcross + 1) + i); };
    for (int j = 0; j < kAlong; ++j)
        for (int i = 0; i < kAcross; ++i)
            t.insert(t.end(),
                     {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    return t;
}

class ResetOnAMeshRoad : public BikeRig, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetOnAMeshRoad, ComesBackDownOntoTheRoadAndRidesOn) {
    const ResetCase& c = GetParam();
    GameObject& road = rt->createObject("Road");
    road.setTag("street");
    road.addComponent<MeshCollider>().setMesh(roadVertices(), roadIndices());
    BikeControl& b = bike();
    RigidBody& body = *b.myRigidbody;
    steps(25);
    if (c.upsideDown) {
        body.moveRotation(quatFromEuler({0, 0, 180}));
        steps(100); // settles on its back (the per-frame step holds it at 180° roll)
        ASSERT_GT(body.position().y, 0.0f);
    }
    key("up", true);
    stepUntil(10, [&] { return b.speed >= c.speed; });
    // What the chase camera's RestBike does.
    body.addForce(Vec3(0, 500000, 0));
    body.moveRotation(quatFromEuler({0, 0, 0}));
    float lowest = 10;
    for (int i = 0; i < 250; ++i) {
        steps(1);
        lowest = std::min(lowest, body.position().y);
    }
    EXPECT_GT(lowest, 0.0f) << c.name << ": never under the road";
    EXPECT_TRUE(b.grounded) << c.name;
    EXPECT_NEAR(body.position().y, 0.8f, 0.1f) << c.name << ": back on its wheels";
    EXPECT_TRUE(std::isfinite(b.speed) && b.speed < 200) << c.name << ": " << b.speed;
}

INSTANTIATE_TEST_SUITE_P(Bike, ResetOnAMeshRoad,
                         ::testing::Values(ResetCase{"launched_riding_at_60", 60, false},
                                           ResetCase{"turned_upright_from_its_back", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
