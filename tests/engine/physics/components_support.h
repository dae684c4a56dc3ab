#pragma once
// Small scenes for the physics component tests: a runtime with a PhysicsService, boxes, and a component
// that writes down the physics events it hears.
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tg::testing {

// Writes "enter Gate", "exit Gate", "hit Ground" for the events it hears (the other side's object name).
class Ears : public Component {
public:
    std::vector<std::string> heard;
    std::function<void(Ears&, Collider&)> onEnter; // runs after the enter is written down
    Collision lastCollision;
    void onTriggerEnter(Collider& other) override {
        heard.push_back("enter " + other.gameObject().name());
        if (onEnter) onEnter(*this, other);
    }
    void onTriggerExit(Collider& other) override { heard.push_back("exit " + other.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override {
        heard.push_back("hit " + c.gameObject->name());
        lastCollision = c;
    }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Ears>("Ears").build();
        return d;
    }
};

struct PhysicsScene : ::testing::Test {
    Runtime rt;
    PhysicsService& physics = rt.addService(std::make_unique<PhysicsService>());

    GameObject& object(const std::string& name, const Vec3& at, GameObject* parent = nullptr) {
        GameObject& o = rt.createObject(name, parent);
        o.setLocalPosition(at);
        return o;
    }
    BoxCollider& box(GameObject& o, const Vec3& size, bool isTrigger = false) {
        auto& b = o.addComponent<BoxCollider>();
        b.setSize(size);
        b.setTrigger(isTrigger);
        return b;
    }
    // A static slab whose top face is at y = 0.
    BoxCollider& ground(const Vec3& size = Vec3(40, 1, 40)) {
        return box(object("Ground", {0, -0.5f, 0}), size);
    }
    RigidBody& body(GameObject& o, float mass = 1, bool useGravity = true, bool kinematic = false) {
        auto& b = o.addComponent<RigidBody>();
        b.setMass(mass);
        b.setUseGravity(useGravity);
        b.setKinematic(kinematic);
        return b;
    }
    // Frames of one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(Runtime::kPhysicsStep);
    }
};

} // namespace tg::testing
