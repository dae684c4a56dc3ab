/*
 * Scatters buildings, then trees, then rocks over a TerrainField and merges them into one coloured
 * mesh and one collider mesh. Buildings go first because their spots are remembered and later
 * pieces keep clear of them. Sizes, places and tints are drawn from a single seeded stream, so the
 * order of draws is part of the result. The work is done in world space, and each piece is shifted
 * into the object's space as it is added. Scenery::rebuild takes the field from its Terrain and
 * hands the meshes to the object's renderer and collider.
 */
#include "game/track/scenery.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tg::game {

namespace {

// Our own generator and ranges, so a seed gives the same scenery with every standard library.
class Dice {
public:
    // The seed passes through 32 bits unsigned, so a negative one is not sign-extended: -1 becomes
    // 0xffffffff.
    explicit Dice(int seed)
        : state_(0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(static_cast<uint32_t>(seed))) {}
    // A splitmix64 step: the state only moves on by a fixed odd number, and the scrambling is done
    // on a copy.
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 24 bits, as many as a float holds exactly, so the result starts at 0 and stays below
    // 1.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    // One draw per call. Rounding in the sum can still give hi itself.
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    uint64_t state_;
};

struct Piece {
    MeshData mesh;
    Color color;
    bool solid;
};

// Scales, turns (heading, degrees) and places a shape, with fresh normals for its new proportions.
MeshData placed(MeshData shape, const Vec3& scale, float heading, const Vec3& at) {
    // Scale first, then turn, then move: scaling after the turn would skew a box that stands at an
    // angle.
    Quat turn = angleAxis(heading, Vec3(0, 1, 0));
    for (auto& v : shape.vertices)
        v = at + turn * (v * scale);
    // Tangents would not fit the new normals, and append carries neither these nor the uvs on.
    shape.tangents.clear();
    shape.uvs.clear();
    computeNormals(shape);
    return shape;
}

// A piece's indices count from 0, so they are shifted by the vertices already there, counted
// before the insert: after 24 vertices, index 3 becomes 27. The piece needs one normal per vertex,
// which placed provides.
void append(MeshData& into, const MeshData& piece, const Color& color) {
    auto base = static_cast<uint32_t>(into.vertices.size());
    into.vertices.insert(into.vertices.end(), piece.vertices.begin(), piece.vertices.end());
    into.normals.insert(into.normals.end(), piece.normals.begin(), piece.normals.end());
    into.colors.insert(into.colors.end(), piece.vertices.size(), color);
    for (uint32_t i : piece.triangles)
        into.triangles.push_back(base + i);
}

Color shade(const Color& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Holds references to the field and the recipe, so it must not outlive either.
struct Scatter {
    const TerrainField& field;
    const SceneryRecipe& recipe;
    Dice dice;
    std::vector<Vec3> buildingSpots; // x, z and radius

    // A free spot for something of this radius, or false after enough tries.
    bool spot(float radius, bool nearRoad, float& x, float& z) {
        // The range is drawn in by the radius, so the footprint stays on the ground. After a
        // false, x and z hold the last place tried and mean nothing.
        const auto& s = field.settings();
        const Vec3& o = field.origin();
        for (int attempt = 0; attempt < 30; ++attempt) {
            x = o.x + dice.range(-s.size.x / 2 + radius, s.size.x / 2 - radius);
            z = o.z + dice.range(-s.size.y / 2 + radius, s.size.y / 2 - radius);
            // The distance must be known as far as the wider band. With no road found it is the
            // largest float, which fails a band that is in force.
            float within = std::max(recipe.band, nearRoad ? recipe.buildingBand : 0.0f);
            float edge = field.roadEdgeDistance(x, z, within);
            // The radius counts here but not in the bands: with keepOff 6 and radius 2 the centre
            // stays 8 m from the edge.
            if (edge < recipe.keepOff + radius) continue;
            if (recipe.band > 0 && edge > recipe.band) continue;
            if (nearRoad && edge > recipe.buildingBand) continue;
            if (field.inDip(x, z)) continue;
            // In a building spot y holds the world z, and z the radius. A radius of 8 keeps a tree
            // of radius 2 at least 12 m away, centre to centre.
            bool clear = std::none_of(buildingSpots.begin(), buildingSpots.end(), [&](const Vec3& b) {
                return glm::length(Vec2(b.x - x, b.y - z)) < b.z + radius + 2;
            });
            if (clear) return true;
        }
        return false;
    }

    // The lowest ground under a footprint, so nothing floats on a slope.
    float groundUnder(float x, float z, float radius) const {
        float y = field.heightAt(x, z);
        for (float dx : {-radius, radius})
            for (float dz : {-radius, radius})
                y = std::min(y, field.heightAt(x + dx, z + dz));
        return y;
    }
};

} // namespace

SceneryMeshes buildSceneryMeshes(const TerrainField& field, const SceneryRecipe& r, const Vec3& origin) {
    SceneryMeshes out;
    Scatter scatter{field, r, Dice(r.seed), {}};
    MeshData solid;
    // Takes a piece in world space; a solid one goes into both meshes with the same points.
    auto add = [&](const MeshData& m, const Color& c, bool isSolid) {
        Vec3 shift = -origin;
        MeshData local = m;
        for (auto& v : local.vertices)
            v += shift;
        append(out.visual, local, c);
        if (isSolid) append(solid, local, c);
    };

    for (int i = 0; i < r.buildings; ++i) {
        Vec3 size(scatter.dice.range(6, 12), scatter.dice.range(4, 12), scatter.dice.range(6, 12));
        // 1.42 is just over the square root of 2, so the circle covers the corners at any heading:
        // 12 by 8 m gives 8.52.
        float radius = 0.5f * std::max(size.x, size.z) * 1.42f;
        float x = 0, z = 0;
        if (!scatter.spot(radius, true, x, z)) continue;
        scatter.buildingSpots.push_back({x, z, radius});
        // A quarter turn, give or take 10 degrees. Rounding gives 0 and 4 half the chance of the
        // others, but both face the same way, so the four directions come out even.
        float heading = std::round(scatter.dice.range(0, 4)) * 90 + scatter.dice.range(-10, 10);
        // 0.7 of the radius is about half the longer side, so the heights are taken near the
        // corners. The half metre sunk here is added back in `tall`.
        float ground = scatter.groundUnder(x, z, radius * 0.7f) - 0.5f;
        float tall = size.y + 0.5f;
        float tint = scatter.dice.range(0.8f, 1.1f);
        add(placed(makeBox(), {size.x, tall, size.z}, heading, {x, ground + tall / 2, z}),
            shade(r.wallColor, tint), true);
        // The roof slab is 0.6 m thick, so its middle lies 0.3 m above the walls, and it overhangs
        // them by 0.3 m a side.
        add(placed(makeBox(), {size.x + 0.6f, 0.6f, size.z + 0.6f}, heading, {x, ground + tall + 0.3f, z}),
            r.roofColor, true);
        ++out.placed;
    }
    for (int i = 0; i < r.trees; ++i) {
        float x = 0, z = 0;
        // The tree's sizes are drawn only once it has a place, so the spacing radius is fixed.
        if (!scatter.spot(2.0f, false, x, z)) continue;
        float ground = scatter.field.heightAt(x, z);
        float trunk = scatter.dice.range(1.6f, 3.0f), girth = scatter.dice.range(0.35f, 0.6f);
        float tint = scatter.dice.range(0.75f, 1.15f);
        add(placed(makeCylinder(0.5f, 2, 6), {girth, trunk / 2, girth}, 0, {x, ground + trunk / 2 - 0.2f, z}),
            r.trunkColor, true);
        if (scatter.dice.unit() < 0.35f) { // a pine: tall and narrow
            float h = scatter.dice.range(4, 7), w = scatter.dice.range(1.4f, 2.2f);
            // The crown is lowered by 0.5 m and the trunk by only 0.2 m, so they overlap and no
            // gap shows between them.
            add(placed(makeCapsule(0.5f, 2, 8, 3), {w, h / 2, w}, 0, {x, ground + trunk + h / 2 - 0.5f, z}),
                shade(r.leafColor, tint * 0.8f), false);
        } else {
            float w = scatter.dice.range(2.5f, 4.5f);
            add(placed(makeSphere(0.5f, 8, 6), {w, w * 0.85f, w}, scatter.dice.range(0, 360),
                       {x, ground + trunk + w * 0.3f, z}),
                shade(r.leafColor, tint), false);
        }
        ++out.placed;
    }
    for (int i = 0; i < r.rocks; ++i) {
        Vec3 size(scatter.dice.range(1, 4), scatter.dice.range(0.6f, 2.2f), scatter.dice.range(1, 4));
        float x = 0, z = 0;
        if (!scatter.spot(0.5f * std::max(size.x, size.z), false, x, z)) continue;
        float ground = scatter.field.heightAt(x, z);
        // The middle sits a quarter of the height above the ground, so a rock 2 m high has 0.5 m
        // buried.
        add(placed(makeSphere(0.5f, 7, 5), size, scatter.dice.range(0, 360), {x, ground + size.y * 0.25f, z}),
            shade(r.rockColor, scatter.dice.range(0.8f, 1.15f)), true);
        ++out.placed;
    }
    out.solidVertices = std::move(solid.vertices);
    out.solidIndices = std::move(solid.triangles);
    return out;
}

void SceneryRecipe::describe(RecordBuilder<SceneryRecipe>& b) {
    using R = SceneryRecipe;
    // These names are written beside Scenery's own `terrain` field, so none of them may repeat it.
    b.field("seed", &R::seed)
        .field("trees", &R::trees)
        .field("rocks", &R::rocks)
        .field("buildings", &R::buildings)
        .field("keepOff", &R::keepOff)
        .field("band", &R::band)
        .field("buildingBand", &R::buildingBand)
        .field("trunkColor", &R::trunkColor)
        .field("leafColor", &R::leafColor)
        .field("rockColor", &R::rockColor)
        .field("wallColor", &R::wallColor)
        .field("roofColor", &R::roofColor);
}

void Scenery::rebuild() {
    Terrain* ground = terrain.get();
    if (!ground) {
        log::warningf(
            "object \"{}\", component Scenery, field terrain: no ground to stand on, nothing is scattered",
            gameObject().path());
        return;
    }
    // field() builds itself on first use, so this works even if the ground has not woken yet.
    SceneryMeshes meshes = buildSceneryMeshes(ground->field(), recipe, gameObject().position());
    GameObject& o = gameObject();
    auto* renderer = o.getComponent<MeshRenderer>();
    if (!renderer) renderer = &o.addComponent<MeshRenderer>();
    renderer->vertexColors = true;
    renderer->setMesh(std::move(meshes.visual));
    if (meshes.solidIndices.empty()) return;
    auto* collider = o.getComponent<MeshCollider>();
    if (!collider) collider = &o.addComponent<MeshCollider>();
    collider->setMesh(std::move(meshes.solidVertices), std::move(meshes.solidIndices));
}

void Scenery::awake() {
    rebuild();
}

const ClassDesc& Scenery::describe() {
    using S = Scenery;
    // Built on the first call and shared by every later one.
    static const ClassDesc d = ClassBuilder<S>("Scenery")
                                   .field("terrain", &S::terrain)
                                   .fields(&S::recipe)
                                   .op("rebuild", &S::rebuild)
                                   .build();
    return d;
}

} // namespace tg::game
