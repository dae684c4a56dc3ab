#pragma once
// Trees, rocks and buildings scattered over a level's ground, made of boxes, cylinders and spheres, the same
// every time for the same seed, and kept off the roads and out of the dips. All of it is one mesh; trunks,
// rocks and buildings also go into one collider (crowns do not, so a bike brushing a crown rides on).
#include "engine/core/class_desc.h"
#include "engine/render/mesh_data.h"
#include "game/track/terrain.h"

#include <vector>

namespace tg::game {

struct SceneryRecipe {
    int seed = 1;
    int trees = 200;
    int rocks = 60;
    int buildings = 20;
    float keepOff = 6;       // m between a road's edge and anything scattered
    float band = 0;          // everything stands within this of a road edge, m; 0 = anywhere on the ground
    float buildingBand = 70; // buildings stand within this of a road edge, m
    Color trunkColor{0.4f, 0.28f, 0.18f, 1};
    Color leafColor{0.2f, 0.45f, 0.2f, 1};
    Color rockColor{0.5f, 0.5f, 0.48f, 1};
    Color wallColor{0.82f, 0.76f, 0.66f, 1};
    Color roofColor{0.55f, 0.25f, 0.2f, 1};
    static void describe(RecordBuilder<SceneryRecipe>& b);
};

struct SceneryMeshes {
    MeshData visual;
    std::vector<Vec3> solidVertices; // trunks, rocks and buildings
    std::vector<uint32_t> solidIndices;
    int placed = 0; // pieces that found a place
};

// In the space of an object at `origin`.
SceneryMeshes buildSceneryMeshes(const TerrainField& field, const SceneryRecipe& recipe, const Vec3& origin);

class Scenery : public Component {
public:
    // Scene content.
    Ref<Terrain> terrain; // the ground it stands on: its size, heights, roads and dips
    SceneryRecipe recipe; // written flat beside terrain in the scene file

    // Scatters anew into the object's MeshRenderer and MeshCollider (added when missing); runs when the
    // object wakes.
    void rebuild();
    void awake() override;

    static const ClassDesc& describe();
};

} // namespace tg::game
