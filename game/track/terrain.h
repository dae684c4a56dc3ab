#pragma once
// The ground of a level: rolling hills from a seed, basins (lakes, gorges) where asked, and kept flat at
// road level under and beside every road it is given, blending back to the hills further out. Built into a
// mesh and a collider when its object wakes.
//
// TerrainField is the height function alone (the level generator and the scenery ask it too); Terrain is the
// component. Heights are world y; the ground is laid out around the object's position, which must be neither
// turned nor scaled.
#include "engine/core/class_desc.h"
#include "engine/render/mesh_data.h"
#include "game/track/road_spline.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace tg::game {

// A round hollow in the ground: a lake bed or a gorge beside the road.
struct TerrainDip {
    Vec2 center{0.0f}; // world x, z
    float radius = 20; // m
    float depth = 6;   // m at the centre, below the hills
    static void describe(RecordBuilder<TerrainDip>& b);
};

struct TerrainSettings {
    int seed = 1;
    Vec2 size{400, 400};     // x and z extent around the object, m
    float cellSize = 5;      // grid spacing, m; smaller is finer and heavier
    float height = 12;       // how far hills rise above and sink below the object's y, m
    float featureSize = 160; // width of a typical hill, m
    // Ground at road level this far beyond each road edge, m. Trap: keep it above cellSize, or the grid's
    // slope to the next vertex dips below the road's edge and shows its side.
    float flatMargin = 6;
    float blendDistance = 25;   // then back to the hills over this distance, m
    float roadClearance = 0.1f; // the ground sits this far below the road surface, m
    std::vector<TerrainDip> dips;
};

class TerrainField {
public:
    TerrainField() = default;
    TerrainField(TerrainSettings settings, const Vec3& origin);

    // Keeps the ground flat along a road (its curve in its own space, placed by toWorld; width in m).
    void addRoad(const RoadCurve& curve, const Mat4& toWorld, float width);

    const TerrainSettings& settings() const { return settings_; }
    const Vec3& origin() const { return origin_; }
    // The hills and dips alone, world y.
    float naturalHeight(float x, float z) const;
    // The ground, world y.
    float heightAt(float x, float z) const;
    // Horizontal distance from the nearest road edge, m: negative on a road. Roads are looked for as far as
    // they change the ground, or `within` m of their edges if that is further; none found reads as huge.
    float roadEdgeDistance(float x, float z, float within = 0) const;
    // The lowest of the road surfaces that flatten the ground here, less the clearance; huge when none does.
    // Where two roads cross, the ground follows one of them and may stand above the other.
    float lowestRoadHere(float x, float z) const;
    // Inside a dip's radius.
    bool inDip(float x, float z) const;

private:
    struct Sample {
        Vec3 position; // world, on the centre line
        Vec3 right;    // world, across the banked surface
        int road;
    };
    struct Hit {
        bool found = false;
        float lateral = 0; // m across the road, + right
        Vec3 position{0.0f};
        Vec3 right{1, 0, 0};
        int road = 0;
    };
    static constexpr int kMaxRoads = 16;
    struct Hits {
        std::array<Hit, kMaxRoads> at;
        int count = 0;
    };
    // The nearest centre-line place of each road within `reach` m of (x, z).
    Hits roadsNear(float x, float z, float reach) const;
    long long cellKey(int cx, int cz) const {
        return (static_cast<long long>(cx) << 32) ^ (cz & 0xffffffffLL);
    }
    // Files every sample in the grid of cells below.
    void indexSamples();

    TerrainSettings settings_;
    Vec3 origin_{0.0f};
    std::vector<Sample> samples_;
    std::vector<float> halfWidths_;
    // The samples by kCell-square cell: a dense grid over the cells the roads cross, each cell's samples
    // in the order they were added, a cell column's cells one after another. Roads spread over more cells
    // than kMaxGridCells (no level's are) are filed by key instead.
    static constexpr long long kMaxGridCells = 1 << 22;
    int gridX0_ = 0, gridZ0_ = 0, gridColumns_ = 0, gridRows_ = 0;
    std::vector<int> gridStart_;   // per cell, column by column, and one past the end
    std::vector<int> gridSamples_; // sample indices, cell by cell
    std::unordered_map<long long, std::vector<int>> cells_;
    float reach_ = 0;      // farthest a road changes the ground, m from its centre line
    float widestHalf_ = 0; // m
};

// The ground's mesh (vertex colours by height, slope and verge) and the same triangles for its collider,
// in the space of an object at field.origin().
struct TerrainColors {
    Color low{0.33f, 0.52f, 0.25f, 1};
    Color high{0.55f, 0.6f, 0.38f, 1};
    Color rock{0.48f, 0.45f, 0.42f, 1};
    Color verge{0.5f, 0.44f, 0.33f, 1};
};
// The ground's mesh for drawing. Where a road sags between grid points its points are lowered so no triangle
// shows through the road; `solid`, when given, gets the same grid at the ground's own heights, for the
// collider (the wheels meet the ground as they always did).
MeshData buildTerrainMesh(const TerrainField& field, const TerrainColors& colors,
                          std::vector<Vec3>* solid = nullptr);

class Terrain : public Component {
public:
    // Scene content.
    int seed = 1;
    Vec2 size{400, 400};
    float cellSize = 5;
    float height = 12;
    float featureSize = 160;
    std::vector<Ref<RoadSpline>> roads; // the ground is kept flat under these
    float flatMargin = 6;
    float blendDistance = 25;
    float roadClearance = 0.1f;
    std::vector<TerrainDip> dips;
    Color lowColor = TerrainColors{}.low;
    Color highColor = TerrainColors{}.high;
    Color rockColor = TerrainColors{}.rock;
    Color vergeColor = TerrainColors{}.verge;

    // The height function, made from the fields when first asked (and by rebuild()).
    const TerrainField& field() const;
    float heightAt(float x, float z) const { return field().heightAt(x, z); }

    // Builds the field, the mesh (the object's MeshRenderer, added when there is none) and the collider (its
    // MeshCollider, likewise); runs when the object wakes.
    void rebuild();
    void awake() override;
    // At most kMaxCells grid cells, and a cellSize above 0.
    std::string fieldsError() const override;
    static constexpr double kMaxCells = 1'000'000;

    static const ClassDesc& describe();

private:
    mutable TerrainField field_;
    mutable bool fieldBuilt_ = false;
};

} // namespace tg::game
