// The opponents' models come from the player's bike and rider: only what is drawn, in the rider's pose and
// the opponent's colour. Anything else carried over (a collider, a body, a light) would change the race.
#include "tools/levelgen/parts.h"
#include "tools/levelgen/prefabs.h"
#include "tools/levelgen/rider_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tg::levelgen {
namespace {

// Red, green and blue all differ, so a mixed-up channel changes the expected colour strings.
const Color kBlue{0.2f, 0.4f, 0.8f, 1};

// Puts the MeshRenderer first because the colour checks below read component 0 of the part they
// find.
J drawnPart(const std::string& name, J colour) {
    return J{{"name", name},
             {"components", J::array({J{{"type", "MeshRenderer"}, {"color", std::move(colour)}},
                                      J{{"type", "ShapedMesh"}, {"shape", "torus"}}})}};
}

// A small player's bike that mixes parts to keep with things that must go: physics and control
// components, a sound branch, an empty foot target and a light. WheelDust has a MeshRenderer but
// is inactive, so being drawable is not enough to be kept. Tank and TailLight are both reddish,
// yet only Tank is expected to be repainted.
J bikeFixture() {
    return J::parse(R"({
      "name": "Bike1",
      "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}, {"type": "BikeControl"}],
      "children": [
        {"name": "MainBody", "children": [
          {"name": "Tank", "components": [{"type": "MeshRenderer", "color": [0.82, 0.08, 0.07]}]},
          {"name": "TailLight", "position": [0, 0.2, -0.9],
           "components": [{"type": "MeshRenderer", "color": [1, 0.05, 0.05]}, {"type": "Light"}]},
          {"name": "WheelFront", "components": [{"type": "SphereCollider"}],
           "children": [{"name": "Tyre", "components": [{"type": "MeshRenderer", "color": [0.05, 0.05, 0.05]}]}]},
          {"name": "Rider", "prefab": "rider", "position": [0, 0.12, -0.05]},
          {"name": "FootTargetL", "position": [0, 0, 0]}
        ]},
        {"name": "Sounds", "children": [{"name": "Crash", "components": [{"type": "AudioSource"}]}]},
        {"name": "WheelDust", "active": false,
         "components": [{"type": "MeshRenderer", "color": [1, 1, 1]}]}
      ]})");
}

// A rider whose base pose, "ride", is listed second, after a pose that turns the same bone
// differently. "Pelvis/Missing" names a bone this tree lacks, so posing has to cope with a path
// that leads nowhere.
J riderFixture() {
    J rider = J::parse(R"({
      "name": "Rider",
      "components": [{"type": "Animator", "basePose": "ride", "poses": [
        {"name": "lean_left", "bones": [{"bone": "Pelvis/Spine", "rotation": [0, 0, 26]}]},
        {"name": "ride", "bones": [{"bone": "Pelvis/Spine", "rotation": [55, 0, 0]},
                                   {"bone": "Pelvis/Missing", "rotation": [1, 2, 3]}]}]}],
      "children": [{"name": "Pelvis", "components": [{"type": "RigidBody"}, {"type": "CapsuleCollider"}],
        "children": [{"name": "Spine", "position": [0, 0.1, 0], "components": [{"type": "Joint"}],
          "children": [{"name": "Head", "components": [{"type": "SphereCollider"}], "children": []}]}]}]})");
    // The reference stays good while parts are added, because only the array inside Spine grows,
    // not the one Spine itself sits in. Index 0 below is Head as long as addChild appends.
    J& spine = rider["children"][0]["children"][0];
    addChild(spine, drawnPart("Torso", J::array({0.1, 0.13, 0.24})));
    addChild(spine["children"][0], drawnPart("Helmet", J::array({0.95, 0.78, 0.08})));
    return rider;
}

// Gathers each component type in the tree once, however often it occurs. A component with no type
// adds an empty string, which would make the exact comparison in the test fail.
void collectTypes(const J& o, std::set<std::string>& types) {
    for (const J& c : o.value("components", J::array()))
        types.insert(c.value("type", ""));
    for (const J& child : o.value("children", J::array()))
        collectTypes(child, types);
}

// Searches depth first and tests a node before its children, so the outermost match wins. The
// pointer leads into the tree passed in and is good only while that tree lives. The contains check
// matters: reading an absent key from a const object with [] is not allowed.
const J* find(const J& o, const std::string& name) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
        for (const J& child : o["children"])
            if (const J* f = find(child, name)) return f;
    return nullptr;
}

TEST(RiderModels, KeepOnlyTheDrawnPartsRepaintedAndPosed) {
    const J model = paintedRiderModel(bikeFixture(), riderFixture(), kBlue);

    std::set<std::string> types;
    collectTypes(model, types);
    // Comparing the whole set works both ways: a leftover collider fails it, and so does a lost
    // ShapedMesh.
    EXPECT_EQ(types, (std::set<std::string>{"MeshRenderer", "ShapedMesh"}));
    for (const char* gone : {"Sounds", "WheelDust", "FootTargetL"})
        EXPECT_EQ(find(model, gone), nullptr) << gone;

    struct Case {
        const char* part;
        J colour;
    };
    // Paint takes the blue itself and the suit 0.35 of it: 0.2, 0.4, 0.8 become 0.07, 0.14, 0.28.
    // Repainted parts hold a hex string, while untouched ones must still equal the number arrays
    // of the fixtures.
    const Case cases[] = {
        {"Tank", hex(kBlue)},
        {"Helmet", hex(kBlue)},
        {"Torso", hex({kBlue.r * 0.35f, kBlue.g * 0.35f, kBlue.b * 0.35f, 1})},
        {"Tyre", J::array({0.05, 0.05, 0.05})},
        {"TailLight", J::array({1, 0.05, 0.05})},
    };
    for (const Case& c : cases) {
        const J* part = find(model, c.part);
        ASSERT_NE(part, nullptr) << c.part;
        EXPECT_EQ(part->at("components").at(0).at("color"), c.colour) << c.part;
    }

    // The rider sits where the bike places him, in his base pose, not the first one listed.
    // (The model's own root is called "Rider" too: look under its one child, the bike.)
    const J* rider = find(model["children"][0], "Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ((*rider)["position"], J::array({0, 0.12, -0.05}));
    // 55 about x comes from "ride"; had the first listed pose been used, this would be 26 about z.
    EXPECT_EQ((*find(*rider, "Spine"))["rotation"], J::array({55, 0, 0}));
    EXPECT_EQ((*find(model, "TailLight"))["position"], J::array({0, 0.2, -0.9}));
}

// Null stands for a prefab that could not be read, which is also what readContentPrefab returns
// for an unknown name. The result must be a bare object, with no children or components.
TEST(RiderModels, AnUnreadablePlayerModelGivesAnEmptyModel) {
    const J model = paintedRiderModel(nullptr, nullptr, kBlue);
    EXPECT_EQ(model, object("Rider"));
    EXPECT_TRUE(readContentPrefab("no_such_prefab").is_null());
}

TEST(RiderModels, EveryOpponentModelWearsItsOwnColour) {
    std::set<std::string> seen;
    for (const auto& [name, json] : allPrefabs()) {
        if (name.rfind("rider_", 0) != 0) continue;
        // Only the repainted parts are written as "#rrggbb"; the rest keep the player's numbers.
        std::set<std::string> colours;
        std::function<void(const J&)> walk = [&](const J& o) {
            for (const J& c : o.value("components", J::array()))
                if (c.contains("color") && c["color"].is_string()) colours.insert(c["color"]);
            for (const J& child : o.value("children", J::array()))
                walk(child);
        };
        walk(json["object"]);
        EXPECT_EQ(colours.size(), 2u) << name << ": the paint and the suit";
        EXPECT_NE(find(json["object"], "Helmet"), nullptr) << name;
        seen.insert(colours.begin(), colours.end());
    }
    // Two colours for each of four models make eight only if none is shared, since the set merges
    // equal strings. A missing model lowers the count too.
    EXPECT_EQ(seen.size(), 8u) << "four opponents, each in colours of its own";
}

} // namespace
} // namespace tg::levelgen
