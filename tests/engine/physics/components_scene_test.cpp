// Physics components as a level designer writes them in a scene file.
#include "components_support.h"

#include "engine/content/scene_loader.h"
#include "engine/physics/physics_classes.h"

#include <filesystem>

using namespace tg;
using namespace tg::testing;

namespace {

struct SceneFile : PhysicsScene {
    std::filesystem::path root = std::filesystem::path(TWISTGRIP_FIXTURES) / "physics";
    // Built from root, so it must stay declared after it: members are initialised in the order of
    // declaration.
    ContentLoader loader{root};
    void SetUp() override {
        // The classes are registered before any scene is loaded, so that the loader can make
        // components from the names in the file. Ears is the tests' own class and is added
        // separately.
        registerPhysicsClasses();
        ClassRegistry::global().add(Ears::describe());
    }
};

TEST_F(SceneFile, CrateFallsThroughGateOntoGroundWithTheFileSettings) {
    ASSERT_TRUE(loader.loadScene(rt, root / "scenes" / "yard.json"));
    GameObject& crate = *rt.findPath("Crate");
    RigidBody& rb = *crate.getComponent<RigidBody>();
    EXPECT_EQ(rb.constraints(), physics::kFreezeRotationX | physics::kFreezeRotationZ);
    EXPECT_NEAR(glm::length(rb.centerOfMass() - Vec3(0, -0.2f, 0)), 0.0f, 1e-6f);
    // Cast before the first step: the gate's collider is in the world as soon as the scene is
    // loaded, and the mask leaves only layer 5 to hit.
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100, physics::layerBit(5))->gameObject->name(), "Gate");

    steps(120);

    // The box is listed before its body: it still ends up part of it, so the crate stands on the ground.
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    // The order matters as well: the crate passes right through the gate before it lands.
    EXPECT_EQ(crate.getComponent<Ears>()->heard,
              (std::vector<std::string>{"enter Gate", "exit Gate", "hit Ground"}));
    EXPECT_EQ(rt.findPath("Gate")->getComponent<Ears>()->heard,
              (std::vector<std::string>{"enter Crate", "exit Crate"}));
}

TEST_F(SceneFile, WheelFieldsAndFrictionRecordsReachTheWorld) {
    ASSERT_TRUE(loader.loadScene(rt, root / "scenes" / "yard.json"));
    auto& wheel = *rt.findPath("Cart/Wheel")->getComponent<WheelCollider>();
    steps(1);
    // Read back from the physics world and not from the component, which shows that the values
    // from the file were passed on.
    const physics::WheelSettings s = physics.world().wheelSettings(wheel.handle());
    EXPECT_EQ(s.localPosition, Vec3(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(s.radius, 0.25f);
    EXPECT_FLOAT_EQ(s.forwardFriction.stiffness, 0.5f);
    EXPECT_FLOAT_EQ(s.forwardFriction.extremumSlip, 0.4f); // unwritten fields keep their defaults
    EXPECT_FLOAT_EQ(s.sidewaysFriction.extremumSlip, 0.3f);
    EXPECT_FLOAT_EQ(s.sidewaysFriction.asymptoteValue, 0.6f);
    EXPECT_FLOAT_EQ(s.sidewaysFriction.asymptoteSlip, 0.5f);
}

struct ConstraintCase {
    const char* json;
    bool ok;
    uint32_t bits;
};

TEST(RigidbodyConstraintsCodec, ReadsNamesAndListsAndRejectsOthers) {
    using namespace physics;
    const ConstraintCase cases[] = {
        {R"("none")", true, kConstraintNone},
        {R"([])", true, kConstraintNone},
        {R"(["freezeRotationZ"])", true, kFreezeRotationZ},
        {R"(["freezePosition", "freezeRotationY"])", true, kFreezePosition | kFreezeRotationY},
        {R"("freezeAll")", true, kFreezeAll},
        {R"(["freezeRotationW"])", false, 0},
        {R"(3)", false, 0},
    };
    for (const auto& c : cases) {
        // Starts with a bit that some cases do not expect, so reading must replace the value:
        // "none" has to give 0, not leave kFreezeRotationX standing.
        RigidbodyConstraints v{kFreezeRotationX};
        std::string error;
        EXPECT_EQ(Codec<RigidbodyConstraints>::fromJson(Json::parse(c.json), v, {}, error), c.ok) << c.json;
        if (c.ok)
            EXPECT_EQ(v.bits, c.bits) << c.json;
        else
            EXPECT_NE(error.find("freezeRotationZ"), std::string::npos) << error;
    }
    // Groups are written out as single axes, positions before rotations, so kFreezeRotation turns
    // into three names.
    EXPECT_EQ(Codec<RigidbodyConstraints>::toJson({kFreezeRotation | kFreezePositionY}),
              Json::parse(R"(["freezePositionY", "freezeRotationX", "freezeRotationY", "freezeRotationZ"])"));
}

} // namespace
