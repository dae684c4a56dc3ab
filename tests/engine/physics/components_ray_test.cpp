// Ray casts through the service, as the crash probe and the camera's line of sight use them.
#include "components_support.h"

using namespace tg;
using namespace tg::testing;
using physics::layerBit;

namespace {

struct RayCase {
    const char* name;
    physics::LayerMask mask;
    bool hitTriggers;
    float maxDistance;
    bool ignoreCrate;
    const char* hit; // nullptr: nothing
    float distance;
};

void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr float kFar = 1e9f;
// The test's boxes are 1 m deep and centred at z = 5, 10 and 15, so their near faces are at 4.5,
// 9.5 and 14.5. With the wall's layer masked out and triggers passed, for example, only the crate
// at 14.5 is left.
const RayCase kRays[] = {
    {"nearest is the trigger", physics::kAllLayers, true, kFar, false, "Mist", 4.5f},
    {"triggers passed", physics::kAllLayers, false, kFar, false, "Wall", 9.5f},
    {"line of sight: only the wall's layer", layerBit(4), true, kFar, false, "Wall", 9.5f},
    {"wall's layer masked out", ~layerBit(4), false, kFar, false, "Crate", 14.5f},
    {"empty mask hits nothing", 0, true, kFar, false, nullptr, 0},
    {"too short to reach the wall", physics::kAllLayers, false, 9.0f, false, nullptr, 0},
    {"own body ignored", ~layerBit(4), false, kFar, true, nullptr, 0},
};

class Rays : public PhysicsScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, NearestHitNamesColliderObjectAndBody) {
    GameObject& mist = object("Mist", {0, 0, 5});
    mist.layer = 3;
    box(mist, Vec3(1), true);
    GameObject& wall = object("Wall", {0, 0, 10});
    wall.layer = 4;
    box(wall, Vec3(1));
    GameObject& crate = object("Crate", {0, 0, 15});
    box(crate, Vec3(1));
    RigidBody& crateBody = body(crate, 1, false);
    steps(1);

    const RayCase& c = GetParam();
    // The direction is 2 long on purpose: distances must still come out in metres, 9.5 for the
    // wall and not 4.75.
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.hitTriggers,
                               c.ignoreCrate ? &crateBody : nullptr);
    if (!c.hit) {
        // The message is evaluated only when the check fails, and then hit holds a value, so
        // reading it is valid.
        EXPECT_FALSE(hit) << hit->gameObject->name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), c.hit);
    EXPECT_EQ(hit->collider, hit->gameObject->getComponent<Collider>());
    // Only the crate has a body; the other two are static and must report none.
    EXPECT_EQ(hit->rigidbody, hit->gameObject == &crate ? &crateBody : nullptr);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Masks, Rays, ::testing::ValuesIn(kRays),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PhysicsScene, LayerChangedOnTheObjectReachesTheRayMask) {
    GameObject& wall = object("Wall", {0, 0, 10});
    box(wall, Vec3(1));
    steps(1);
    wall.layer = 7;
    // The layer is changed after the collider entered the world, and a step carries it over before
    // the rays are cast.
    steps(1);
    // Both masks are tried, so a collider that kept its old layer fails each check.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, kFar, ~layerBit(7)));
    EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, kFar, layerBit(7)));
}

// A wall that has stood still for a while is no longer looked at every step; any move of it, or of what it
// hangs under, must still reach the world.
TEST_F(PhysicsScene, StandingColliderFollowsMovesOfItselfAndOfWhatHoldsIt) {
    struct Move {
        const char* name;
        void (*apply)(GameObject& wall, GameObject& holder, GameObject& other);
    };
    // Every move brings the wall from z = 10 to z = 20, so one expected distance, 20 - 0.5 = 19.5,
    // serves them all. The new parent stands at 10 and false keeps the wall's local 10, which add
    // up to 20.
    const Move moves[] = {
        {"itself",
         [](GameObject& w, GameObject&, GameObject&) {
             w.setLocalPosition({0, 0, 20});
         }},
        {"its parent",
         [](GameObject&, GameObject& h, GameObject&) {
             h.setLocalPosition({0, 0, 10});
         }},
        {"a new parent", [](GameObject& w, GameObject&, GameObject& o) { w.setParent(&o, false); }},
    };
    for (const Move& m : moves) {
        GameObject& holder = object(std::string("Holder ") + m.name, {0, 0, 0});
        GameObject& other = object(std::string("Other ") + m.name, {0, 0, 10});
        GameObject& wall = object(std::string("Wall ") + m.name, {0, 0, 10}, &holder);
        wall.layer = 6;
        box(wall, Vec3(1));
        // Several steps without a move let the wall count as standing before it is moved.
        steps(3);
        ASSERT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1}, kFar, layerBit(6))->distance, 9.5f, 1e-3f)
            << m.name;
        m.apply(wall, holder, other);
        steps(1);
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, kFar, layerBit(6));
        ASSERT_TRUE(hit) << m.name;
        EXPECT_NEAR(hit->distance, 19.5f, 1e-3f) << m.name;
        // Hides this round's wall, which would otherwise block the next round's ray on the same
        // layer. Both are hidden because the wall may hang under either by now.
        holder.setActive(false);
        other.setActive(false);
    }
}

} // namespace
