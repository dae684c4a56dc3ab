// Physics step costs. Goals: a level step (a bike on two wheels, 30 movers, 200 triggers, a 5,000-triangle
// road) under 0.5 ms; one wheel's ground query and forces under 5 µs.
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tg;
using namespace tg::physics;

namespace {

// These benchmarks time a physics World at three sizes: a busy level step, a step of an empty
// world as the floor to compare with, and one wheel's ray and force solve outside the world step.
// The two loaded cases share the road mesh and the bike set-up, and both run 100 untimed steps
// first. A Level owns its world and keeps handles into it; each of its steps places the cars,
// advances the world, then sends the bike back to the start when it is due.
constexpr float kDt = 0.02f;
constexpr float kRoadLength = 500.0f;

// A gently rolling road along +z: 5 columns × 500 rows of quads = 5,000 triangles.
ColliderSettings roadMesh() {
    ColliderSettings road;
    road.shape = ShapeType::Mesh;
    const int columns = 5, rows = 500;
    const float width = 12.0f;
    // Both loops include their upper bound, since quads need one more vertex than cells each way:
    // 501 rows of 6, or 3,006 vertices.
    for (int r = 0; r <= rows; ++r) {
        float z = kRoadLength * float(r) / float(rows);
        for (int c = 0; c <= columns; ++c) {
            float x = width * (float(c) / float(columns) - 0.5f);
            road.meshVertices.push_back({x, 0.3f * std::sin(z * 0.05f), z});
        }
    }
    // The index must follow the fill order above, row by row with 6 vertices to a row: at(1, 0) is
    // 6.
    auto at = [&](int r, int c) { return uint32_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The first quad becomes triangles 0, 6, 7 and 0, 7, 1. Both wind so that the
            // right-hand normal points up (+y); swapping two indices would turn a face downwards.
            road.meshIndices.insert(road.meshIndices.end(), {at(r, c), at(r + 1, c), at(r + 1, c + 1)});
            road.meshIndices.insert(road.meshIndices.end(), {at(r, c), at(r + 1, c + 1), at(r, c + 1)});
        }
    return road;
}

struct Bike {
    BodyHandle body;
    WheelHandle front, rear;
};

Bike addBike(World& world, const Vec3& at) {
    BodySettings b;
    b.mass = 250;
    b.pose.position = at;
    b.angularDrag = 10;
    b.constraints = kFreezeRotationZ;
    // A sleeping body costs next to nothing to step, so the bike is kept awake to stay in the
    // measurement.
    b.sleepingAllowed = false;
    Bike bike;
    bike.body = world.createBody(b);
    ColliderSettings frame;
    frame.size = {0.3f, 0.4f, 1.6f};
    frame.localPose.position = {0, 0.35f, 0};
    world.createCollider(bike.body, frame);
    // Relative to the body's origin: at the start height of 0.6 the centre of mass lies at y 0,
    // well below the frame box.
    world.setCentreOfMass(bike.body, {0, -0.6f, 0});
    WheelSettings w;
    w.radius = 0.3f;
    w.mass = 1000;
    w.suspensionDistance = 0.2f;
    w.spring = 35000;
    w.damper = 4000;
    w.sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    w.localPosition = {0, 0, 0.6f};
    bike.front = world.createWheel(bike.body, w);
    w.localPosition = {0, 0, -0.6f};
    bike.rear = world.createWheel(bike.body, w);
    return bike;
}

struct Level {
    World world;
    Bike bike;
    std::vector<BodyHandle> movers;
    int steps = 0;

    Level() {
        world.createCollider({}, roadMesh());
        bike = addBike(world, {0, 0.6f, 2});
        world.setMotorTorque(bike.rear, 800);
        ColliderSettings car;
        car.size = {2, 1.5f, 4};
        car.localPose.position = {0, 0.75f, 0};
        for (int i = 0; i < 30; ++i) {
            BodySettings k;
            k.isKinematic = true;
            k.pose.position = moverPosition(i, 0);
            movers.push_back(world.createBody(k));
            world.createCollider(movers.back(), car);
        }
        // Coins, markers and gates along the road, some across the movers' lanes.
        for (int i = 0; i < 200; ++i) {
            ColliderSettings volume;
            volume.isTrigger = true;
            volume.size = i % 10 == 0 ? Vec3(12, 4, 1) : Vec3(1, 1, 1);
            volume.localPose.position = {float(i % 5) * 2.5f - 5.0f, 1.0f, 2.5f * float(i)};
            world.createCollider({}, volume);
        }
    }
    // A car's place follows from its number and the step count alone, so no state builds up. fmod
    // keeps the sign of its first argument, hence the ten road lengths added: car 1 at step 100
    // has 16 - 18 + 5000 = 4998, which wraps to 498, where the bare -2 would stay negative.
    static Vec3 moverPosition(int i, int step) {
        float lane = (i % 2 == 0) ? -3.5f : 3.5f;
        float speed = (i % 2 == 0) ? 12.0f : -9.0f;
        float z = std::fmod(float(i) * 16.0f + speed * kDt * float(step) + 10 * kRoadLength, kRoadLength);
        return {lane, 0.3f * std::sin(z * 0.05f), z};
    }
    void step() {
        // Counted first, so the cars head for their places at the end of this step; the
        // constructor used step 0.
        ++steps;
        for (int i = 0; i < int(movers.size()); ++i)
            world.movePosition(movers[size_t(i)], moverPosition(i, steps));
        world.step(kDt);
        // Past z 480, or every 2,000 steps (40 simulated seconds) wherever the bike is, it returns
        // upright and without linear speed, so a long run keeps road under it.
        if (world.pose(bike.body).position.z > kRoadLength - 20 || steps % 2000 == 0) {
            world.setPose(bike.body, Pose{{0, 0.6f, 2}, Quat(1, 0, 0, 0)});
            world.setVelocity(bike.body, Vec3(0.0f));
        }
    }
};

void BM_PhysicsStepLevel(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 100; ++i)
        level.step(); // warm: pairs, manifolds and scratch in place
    size_t events = 0;
    for (auto _ : state) {
        level.step();
        // Added up after every step and divided by the iterations below; the bike's speed is only
        // a reading from the last step.
        events += level.world.triggerEnters().size();
    }
    state.counters["triggerEntersPerStep"] = double(events) / double(state.iterations());
    state.counters["bikeSpeed"] = level.world.speed(level.bike.body);
}
BENCHMARK(BM_PhysicsStepLevel)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepEmpty(benchmark::State& state) {
    World world;
    for (auto _ : state)
        world.step(kDt);
}
BENCHMARK(BM_PhysicsStepEmpty)->Unit(benchmark::kMicrosecond);

// One wheel: its suspension ray against the road mesh, then suspension and tyre forces.
void BM_WheelQuery(benchmark::State& state) {
    World world;
    world.createCollider({}, roadMesh());
    Bike bike = addBike(world, {0, 0.6f, 100});
    for (int i = 0; i < 100; ++i)
        world.step(kDt);
    WheelState wheel;
    wheel.settings = world.wheelSettings(bike.rear);
    wheel.motorTorque = 800;
    WheelBody body;
    // Read once after settling. The world is not stepped again, so every iteration casts the same
    // ray.
    body.pose = world.pose(bike.body);
    body.centreOfMass = world.worldCentreOfMass(bike.body);
    body.linearVelocity = {0, 0, 10};
    body.inverseMass = 1.0f / 250;
    body.inverseInertia = glm::mat3(1.0f / 50);
    WheelState* wheels[] = {&wheel};
    for (auto _ : state) {
        WheelRay ray = wheelRay(wheel, body.pose);
        RayQuery q;
        q.origin = ray.origin;
        q.direction = ray.direction;
        q.maxDistance = ray.length;
        q.hitTriggers = false;
        // The bike's own frame must not count as ground.
        q.ignoreBody = bike.body;
        WheelGround ground;
        if (std::optional<RayHit> hit = world.rayCast(q)) {
            ground.hit = true;
            ground.distance = hit->distance;
            ground.point = hit->point;
            ground.normal = hit->normal;
            ground.collider = hit->collider;
        }
        // Each solve starts from a fresh copy at 10 m/s, so changes to the body do not pile up
        // across iterations.
        WheelBody copy = body;
        solveWheels(wheels, {&ground, 1}, copy, kDt);
        benchmark::DoNotOptimize(copy.linearVelocity);
    }
}
BENCHMARK(BM_WheelQuery)->Unit(benchmark::kMicrosecond);

} // namespace
