// The prefabs the levels are made of: pickups and track markers, hazards, vehicles, opponents and scenery
// pieces, built from the renderer's shapes. Sizes suit a 10 m road; a level scales gates to its own width.
#include "tools/levelgen/prefabs.h"

#include "tools/levelgen/parts.h"
#include "tools/levelgen/rider_models.h"

namespace tg::levelgen {

namespace {

Color rgb(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}

const Color kWhite = rgb(0.92f, 0.92f, 0.92f);
const Color kDark = rgb(0.08f, 0.08f, 0.09f);

// Wraps a root object as a prefab document. allPrefabs() reads the "prefab" key back to name the
// entry, so it has to equal the name other prefabs and levels refer to.
J prefab(const std::string& name, J root) {
    return J{{"prefab", name}, {"object", std::move(root)}};
}

// Expects a node fresh from shape(), whose first component is the mesh renderer. With another
// component in front, the two settings would land on that one instead.
J unlit(J shape) {
    shape["components"][0]["unlit"] = true;
    shape["components"][0]["castShadows"] = false;
    return shape;
}

J wheel(const std::string& name, const Vec3& at, float diameter, float width) {
    return shape(name, "cylinder", at, {diameter, width / 2, diameter}, kDark, {0, 0, 90});
}

// The trigger and the spinner sit on the root and the visible disc is a child, so the disc turns
// with the root. The 1.2 m trigger is larger than the 0.9 m disc, so a near miss still touches it.
J coin() {
    J o = object("Coin");
    o = tagged(o, "Coin");
    addComponent(o, boxCollider({1.2f, 1.2f, 1.2f}, Vec3(0.0f), true));
    addComponent(o, J{{"type", "Spinner"}, {"speed", 180}});
    // Turned about z, the flat cylinder stands on its edge instead of lying like a plate.
    J face = shape("Face", "cylinder", Vec3(0.0f), {0.9f, 0.08f, 0.9f}, rgb(1, 0.8f, 0.2f), {0, 0, 90});
    face["components"][0]["castShadows"] = false;
    addChild(o, face);
    return prefab("coin", o);
}

J booster() {
    J o = object("Booster");
    o = tagged(o, "booster");
    // Half the height as centre puts the bottom of the trigger on the road: 0.8 - 1.6 / 2 = 0.
    addComponent(o, boxCollider({3, 1.6f, 4}, {0, 0.8f, 0}, true));
    addChild(o, unlit(shape("Pad", "box", {0, 0.03f, 0}, {2.8f, 0.04f, 3.8f}, rgb(0.1f, 0.75f, 1))));
    // The chevrons sit at z = -1.1, 0 and 1.1. Each spans y 0.05 to 0.07, starting exactly at the
    // pad's top (0.03 + 0.02), so the pad does not hide them.
    for (int i = 0; i < 3; ++i)
        addChild(o, unlit(shape("Chevron " + std::to_string(i + 1), "box", {0, 0.06f, -1.1f + 1.1f * i},
                                {1.8f, 0.02f, 0.35f}, kWhite)));
    return prefab("booster", o);
}

J jumpRamp() {
    // The root stands at the foot of the ramp on the road; a level tilts it up by the ramp's angle.
    J o = object("Jump ramp");
    // The centre is offset by half the size, so the deck runs from z 0 to 7.2 with its top face at
    // y 0. The root therefore lies on the front top edge, and tilting the root keeps that edge on
    // the road.
    J deck = shape("Deck", "box", {0, -0.2f, 3.6f}, {3.6f, 0.4f, 7.2f}, rgb(0.85f, 0.55f, 0.18f));
    deck = tagged(deck, "RampCollider");
    deck["components"][0]["texture"] = "stripes";
    // The collider is sized in the deck's own scaled space, so a unit box covers the whole 3.6 ×
    // 0.4 × 7.2 m deck. It is no trigger: wheels have to ride on it.
    addComponent(deck, boxCollider({1, 1, 1}));
    addChild(o, deck);
    // An undrawn trigger across the deck's far end: it is 1 m deep and spans z 6.9 to 7.9, while
    // the deck stops at 7.2. As a child of the root it tilts with the ramp.
    J marker = placed("Jump marker", {0, 1.2f, 7.4f});
    marker = tagged(marker, "Jumpp");
    addComponent(marker, boxCollider({3.6f, 2.4f, 1}, Vec3(0.0f), true));
    addChild(o, marker);
    return prefab("jump_ramp", o);
}

// Heights are given above the road and lowered by rootHeight. For the checkpoint, with 1.0, the
// trigger's centre is at 1.5 and it spans -1 to 4 around the root, which is 0 to 5 m above the
// road. A new part has to subtract rootHeight too, or it floats.
J gate(const std::string& prefabName, const std::string& name, const std::string& tag, const Color& banner,
       float rootHeight) {
    // rootHeight: how far above the road the root stands (a checkpoint's root is the bike's revival pose).
    J o = object(name);
    o = tagged(o, tag);
    addComponent(o, boxCollider({11, 5, 2}, {0, 2.5f - rootHeight, 0}, true));
    // The posts stand at 5.8 m, just outside the trigger's half width of 5.5 m.
    for (float side : {-1.0f, 1.0f})
        addChild(o, shape(side < 0 ? "Post left" : "Post right", "cylinder",
                          {5.8f * side, 2.5f - rootHeight, 0}, {0.3f, 2.5f, 0.3f}, kWhite));
    addChild(o, unlit(shape("Banner", "box", {0, 5.1f - rootHeight, 0}, {11.9f, 0.8f, 0.2f}, banner)));
    return prefab(prefabName, o);
}

J finishLine() {
    J o = object("Finish line");
    o = tagged(o, "Finish");
    addComponent(o, boxCollider({11, 6, 1.5f}, {0, 3, 0}, true));
    for (float side : {-1.0f, 1.0f})
        addChild(o, shape(side < 0 ? "Post left" : "Post right", "cylinder", {5.8f * side, 3, 0},
                          {0.35f, 3, 0.35f}, rgb(0.85f, 0.15f, 0.12f)));
    J banner = shape("Banner", "box", {0, 5.8f, 0}, {11.9f, 1.2f, 0.25f}, kWhite);
    banner["components"][0]["texture"] = "checker";
    addChild(o, banner);
    // The stripe spans y 0.01 to 0.03, slightly above the road, because coplanar faces would
    // flicker.
    J stripe = shape("Stripe", "box", {0, 0.02f, 0}, {10, 0.02f, 1.2f}, kWhite);
    stripe["components"][0]["texture"] = "checker";
    stripe["components"][0]["castShadows"] = false;
    addChild(o, stripe);
    return prefab("finish_line", o);
}

// Has a trigger but no renderer, so nothing of it is drawn.
J fireworkMarker() {
    J o = object("Firework marker");
    o = tagged(o, "Firee");
    addComponent(o, boxCollider({11, 4, 2}, {0, 2, 0}, true));
    return prefab("firework_marker", o);
}

J fireworks() {
    J o = placed("Fireworks", Vec3(0.0f), {-90, 0, 0}); // the emitter's forward points up
    addComponent(o, J{{"type", "ParticleSystem"},
                      {"emissionRate", 45},
                      {"startColor", hex(rgb(1, 0.8f, 0.3f))},
                      {"startSize", 0.6},
                      {"startLifetime", 1.6},
                      {"startSpeed", 14},
                      {"gravity", 0.5},
                      {"shapeAngle", 22},
                      {"additive", true}});
    return prefab("fireworks", o);
}

J hazard(const std::string& prefabName, const std::string& name, bool water) {
    // A 1 m box: a level scales it to the hollow it fills, its top at the surface that fails the player.
    J o = object(name);
    o = tagged(o, "Failed");
    addComponent(o, boxCollider({1, 1, 1}, Vec3(0.0f), true));
    // The box mesh and the unit trigger share the root's scale, so the visible water and the
    // failing volume stay the same size. Without water the zone is an undrawn trigger. The alpha
    // of 0.78 makes hex() write eight digits, "#265c85c7".
    if (water) {
        J r = meshRenderer("box", rgb(0.15f, 0.36f, 0.52f, 0.78f));
        r["transparent"] = true;
        r["castShadows"] = false;
        addComponent(o, r);
    }
    return prefab(prefabName, o);
}

// The root is at the nose and the rest trails along -z, so the mover leads the train by its front.
// The mover's settings say how to follow a path but name none.
J train() {
    J o = object("Train");
    o = tagged(o, "Train");
    addComponent(o, kinematicBody(40000));
    // Spans z -38.5 to 1.5: the rear ends with the last wagon (-32.5 - 6), and the front reaches
    // 1.5 m ahead of the engine. Lengthening the train means changing this box as well.
    addComponent(o, boxCollider({3.4f, 4.2f, 40}, {0, 2.1f, -18.5f}, true));
    addComponent(o, J{{"type", "hoMove"},
                      {"onStart", true},
                      {"pathtype", "linear"},
                      {"orientToPath", true},
                      {"speed", 20},
                      {"looptype", "pingPong"}});
    addChild(o, shape("Engine", "box", {0, 2, -6}, {3, 3.6f, 12}, rgb(0.75f, 0.2f, 0.15f)));
    addChild(o, shape("Cab", "box", {0, 4.1f, -10}, {2.8f, 0.8f, 3.5f}, rgb(0.2f, 0.2f, 0.22f)));
    addChild(o, shape("Wagon 1", "box", {0, 1.9f, -19.5f}, {3, 3.4f, 12}, rgb(0.5f, 0.55f, 0.56f)));
    addChild(o, shape("Wagon 2", "box", {0, 1.9f, -32.5f}, {3, 3.4f, 12}, rgb(0.45f, 0.5f, 0.52f)));
    return prefab("train", o);
}

// Only the looks: the body, mover and trigger come from vehicle(), which nests this prefab by its
// name.
J carBody() {
    J o = object("Car");
    addChild(o, shape("Body", "box", {0, 0.7f, 0}, {1.9f, 0.8f, 4.3f}, rgb(0.8f, 0.15f, 0.15f)));
    addChild(o, shape("Cabin", "box", {0, 1.35f, -0.3f}, {1.7f, 0.6f, 2.2f}, rgb(0.2f, 0.23f, 0.27f)));
    // A centre height of half the diameter, 0.35 for 0.7, rests the wheels on y 0.
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.4f, 1.4f})
            addChild(o, wheel("Wheel", {x, 0.35f, z}, 0.7f, 0.3f));
    return prefab("car_body", o);
}

J truckBody() {
    J o = object("Truck");
    addChild(o, shape("Cab", "box", {0, 1.4f, 2.4f}, {2.4f, 2.2f, 2}, rgb(0.18f, 0.52f, 0.76f)));
    addChild(o, shape("Trailer", "box", {0, 1.8f, -2}, {2.5f, 2.8f, 6.5f}, rgb(0.92f, 0.94f, 0.95f)));
    // Two axles under the trailer, which spans z -5.25 to 1.25, and one under the cab.
    for (float x : {-1.15f, 1.15f})
        for (float z : {-4.2f, -2.6f, 2.4f})
            addChild(o, wheel("Wheel", {x, 0.45f, z}, 0.9f, 0.35f));
    return prefab("truck_body", o);
}

// The moving shell around a body prefab. The body argument must match the name that prefab is
// listed under, since the child holds only that reference. centerZ shifts the trigger where the
// model is not centred on its root: the truck's 9 m box at -0.6 spans z -5.1 to 3.9.
J vehicle(const std::string& prefabName, const std::string& name, const std::string& body, const Vec3& size,
          float centerZ, float speed) {
    J o = object(name);
    o = tagged(o, "Traffic");
    addComponent(o, kinematicBody(1500));
    addComponent(o, boxCollider(size, {0, size.y / 2, centerZ}, true));
    addComponent(o, J{{"type", "hoMove"},
                      {"onStart", true},
                      {"pathtype", "linear"},
                      {"orientToPath", true},
                      {"speed", speed},
                      {"looptype", "pingPong"}});
    addChild(o, J{{"prefab", body}, {"name", "Body"}});
    return prefab(prefabName, o);
}

J opponentRider() {
    // Moves along the race line; a level adds the rider model as a child in its own lane, with the
    // trigger's centre moved the same way.
    J o = object("Opponent");
    o = tagged(o, "enemy");
    addComponent(o, kinematicBody(250));
    addComponent(o, boxCollider({0.8f, 1.6f, 2}, {0, 0.8f, 0}, true));
    // Unlike trains and traffic, which go back and forth on straight segments, the opponent
    // follows a curved path and does not loop.
    addComponent(o, J{{"type", "hoMove"},
                      {"onStart", true},
                      {"pathtype", "curved"},
                      {"orientToPath", true},
                      {"speed", 12},
                      {"looptype", "none"}});
    addComponent(o, J{{"type", "opponentScript"}});
    return prefab("opponent_rider", o);
}

J riderModel(const std::string& colourName, const Color& colour) {
    // Loaded on the first call and shared by all the colours. Neither prefab is among those
    // allPrefabs() builds, so both must already exist when the generator runs.
    static const J bike = readContentPrefab("bike_1"), rider = readContentPrefab("rider");
    return prefab("rider_" + colourName, paintedRiderModel(bike, rider, colour));
}

J railTrack() {
    J o = object("Rails");
    for (float x : {-0.72f, 0.72f})
        addChild(o, shape(x < 0 ? "Rail left" : "Rail right", "box", {x, 0.1f, 0}, {0.08f, 0.14f, 10},
                          rgb(0.55f, 0.55f, 0.57f)));
    // Sleepers lie at z -4.5 to 4.5, 1 m apart, on a piece running from -5 to 5. Pieces laid end
    // to end every 10 m keep that spacing across the joint: 4.5, then 5.5.
    for (int i = 0; i < 10; ++i)
        addChild(o, shape("Sleeper " + std::to_string(i + 1), "box", {0, 0.03f, -4.5f + i},
                          {2.5f, 0.1f, 0.25f}, rgb(0.36f, 0.26f, 0.2f)));
    return prefab("rail_track", o);
}

J tree(bool pine) {
    J o = object(pine ? "Pine" : "Tree");
    J trunk = shape("Trunk", "cylinder", {0, 1.2f, 0}, {0.45f, 1.2f, 0.45f}, rgb(0.4f, 0.28f, 0.18f));
    // Only the trunk is solid. The box is two units tall because the cylinder is, which gives 0.45
    // × 2.4 × 0.45 m after the trunk's scale.
    addComponent(trunk, boxCollider({1, 2, 1}));
    addChild(o, trunk);
    if (pine)
        addChild(o, shape("Crown", "capsule", {0, 4.6f, 0}, {2.2f, 2.6f, 2.2f}, rgb(0.14f, 0.36f, 0.2f)));
    else
        addChild(o, shape("Crown", "sphere", {0, 3.4f, 0}, {3.2f, 2.8f, 3.2f}, rgb(0.22f, 0.5f, 0.2f)));
    return prefab(pine ? "pine" : "tree", o);
}

J rock() {
    J o = object("Rock");
    J stone = shape("Stone", "sphere", {0, 0.4f, 0}, {2.2f, 1.3f, 1.8f}, rgb(0.5f, 0.49f, 0.47f));
    // At 0.8 of the stone's scale the box measures 1.76 × 1.04 × 1.44 m; a full-size one would jut
    // out further at the corners of the round shape.
    addComponent(stone, boxCollider({0.8f, 0.8f, 0.8f}));
    addChild(o, stone);
    return prefab("rock", o);
}

J house() {
    J o = object("House");
    J walls = shape("Walls", "box", {0, 2.5f, 0}, {8, 5, 7}, rgb(0.85f, 0.8f, 0.69f));
    addComponent(walls, boxCollider({1, 1, 1}));
    addChild(o, walls);
    addChild(o, shape("Roof", "box", {0, 5.3f, 0}, {8.6f, 0.6f, 7.6f}, rgb(0.56f, 0.23f, 0.18f)));
    // The front wall is at z 3.5, so the door, spanning 3.495 to 3.545, shows just in front of it,
    // as do the windows. The house faces +z.
    addChild(o, shape("Door", "box", {0, 1.1f, 3.52f}, {1.2f, 2.2f, 0.05f}, rgb(0.36f, 0.25f, 0.2f)));
    for (float x : {-2.6f, 2.6f})
        addChild(o, shape("Window", "box", {x, 3, 3.52f}, {1.4f, 1.1f, 0.05f}, rgb(0.55f, 0.7f, 0.85f)));
    return prefab("house", o);
}

J grandstand() {
    J o = object("Grandstand");
    J base = shape("Base", "box", {0, 1, 0}, {30, 2, 8}, rgb(0.6f, 0.62f, 0.64f));
    addComponent(base, boxCollider({1, 1, 1}));
    addChild(o, base);
    const Color crowd[] = {rgb(0.85f, 0.25f, 0.2f), rgb(0.2f, 0.45f, 0.85f), rgb(0.95f, 0.8f, 0.2f)};
    // Each tier is 0.8 m higher and 2.2 m further back than the one before: y 2.4, 3.2, 4.0 and z
    // 2.4, 0.2, -2.0. The lowest starts at y 2, the top of the base. The count must not exceed the
    // colours in crowd.
    for (int i = 0; i < 3; ++i)
        addChild(o, shape("Seats " + std::to_string(i + 1), "box", {0, 2.4f + 0.8f * i, 2.4f - 2.2f * i},
                          {29, 0.8f, 2}, crowd[i]));
    for (float x : {-14.5f, 14.5f})
        addChild(o, shape("Pillar", "cylinder", {x, 3.5f, -3.5f}, {0.4f, 3.5f, 0.4f}, kWhite));
    addChild(o, shape("Roof", "box", {0, 7.1f, -0.5f}, {31, 0.3f, 9}, rgb(0.2f, 0.28f, 0.36f)));
    return prefab("grandstand", o);
}

} // namespace

// Names must be unique, because main() turns each into a file name and a second one would
// overwrite the first.
std::vector<std::pair<std::string, J>> allPrefabs() {
    std::vector<J> list = {
        coin(),
        booster(),
        jumpRamp(),
        gate("checkpoint", "Checkpoint", "checkpoint", rgb(0.16f, 0.62f, 0.3f), 1.0f),
        gate("lap_gate", "Lap gate", "1stLap", rgb(0.16f, 0.4f, 0.85f), 0.0f),
        finishLine(),
        fireworkMarker(),
        fireworks(),
        hazard("water_hazard", "Water", true),
        hazard("failed_zone", "Drop", false),
        train(),
        carBody(),
        truckBody(),
        vehicle("traffic_car", "Car", "car_body", {2.1f, 1.7f, 4.5f}, 0, 10),
        vehicle("traffic_truck", "Truck", "truck_body", {2.6f, 3.4f, 9}, -0.6f, 8),
        opponentRider(),
        riderModel("red", rgb(0.85f, 0.18f, 0.15f)),
        riderModel("blue", rgb(0.18f, 0.4f, 0.85f)),
        riderModel("green", rgb(0.15f, 0.65f, 0.3f)),
        riderModel("yellow", rgb(0.95f, 0.78f, 0.15f)),
        railTrack(),
        tree(false),
        tree(true),
        rock(),
        house(),
        grandstand(),
    };
    std::vector<std::pair<std::string, J>> out;
    for (auto& p : list)
        out.emplace_back(p["prefab"].get<std::string>(), std::move(p));
    return out;
}

} // namespace tg::levelgen
