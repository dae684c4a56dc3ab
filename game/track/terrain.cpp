/*
 * Gives the ground's height at any point and turns it into a grid mesh and a collider. The height
 * is layered noise less the dips, drawn towards the roads near them. TerrainField keeps the roads
 * as world-space samples in a spatial index, and roadsNear answers from it for heights, edge
 * distances and the pass that lowers the mesh under roads. Roads are therefore added before
 * anything is asked, and their order decides who has the ground at a crossing. Terrain builds the
 * field on demand and keeps it until rebuild.
 */
#include "game/track/terrain.h"

#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tg::game {

namespace {

constexpr float kRoadSampleStep = 2.0f; // m between centre-line samples the ground is flattened by
constexpr float kCell = 16.0f;          // m, bucket size of the sample index

// Each step can be undone, so different inputs never give the same output. Unsigned arithmetic
// wraps, which this relies on.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// A value in −1..1 fixed by the lattice corner and the seed.
float lattice(int ix, int iz, int seed) {
    // Cast to unsigned before multiplying: negative corners are ordinary here, and signed overflow
    // would be undefined.
    uint32_t h = static_cast<uint32_t>(ix) * 0x8da6b343u ^ static_cast<uint32_t>(iz) * 0xd8163841u ^
                 static_cast<uint32_t>(seed) * 0xcb1ab31fu;
    // 24 bits fit a float exactly, so 0 maps to -1 and 0xffffff to 1.
    return static_cast<float>(mix(h) & 0xffffff) / static_cast<float>(0xffffff) * 2.0f - 1.0f;
}

// Expects 0..1. The slope is 0 at both ends, so blends join without a crease: 0.25 gives about
// 0.16, 0.5 gives 0.5.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

float valueNoise(float x, float z, int seed) {
    // Floor, not truncation: -0.3 lies in cell -1 at fraction 0.7, so the noise runs on unbroken
    // across 0.
    float fx = std::floor(x), fz = std::floor(z);
    int ix = saturatingInt(fx), iz = saturatingInt(fz);
    float u = smooth(x - fx), v = smooth(z - fz);
    float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    // Blended along x on both sides of the cell, then along z; the result stays within the
    // corners' -1..1.
    return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

// Rise over run of the steepest triangle; infinite when one stands on its edge.
float steepestSlope(const MeshData& mesh) {
    float steepest = 0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const Vec3& a = mesh.vertices[mesh.triangles[t]];
        // The normal's length cancels in rise / run, so it is left unnormalised: (3, 4, 0) gives
        // 0.75.
        Vec3 n =
            glm::cross(mesh.vertices[mesh.triangles[t + 1]] - a, mesh.vertices[mesh.triangles[t + 2]] - a);
        float run = std::abs(n.y), rise = glm::length(Vec2(n.x, n.z));
        // Tested before run, so a triangle without area, whose normal is all 0, is skipped and not
        // taken for an upright one.
        if (rise == 0) continue;
        if (run == 0) return std::numeric_limits<float>::infinity();
        steepest = std::max(steepest, rise / run);
    }
    return steepest;
}

Color mixColor(const Color& a, const Color& b, float t) {
    // Clamped here, so callers may pass weights outside 0..1, as the height and rock colours do.
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

void TerrainDip::describe(RecordBuilder<TerrainDip>& b) {
    b.field("center", &TerrainDip::center)
        .field("radius", &TerrainDip::radius)
        .field("depth", &TerrainDip::depth);
}

TerrainField::TerrainField(TerrainSettings settings, const Vec3& origin)
    : settings_(std::move(settings)), origin_(origin) {
    // Cell and feature size are divided by, so they are kept well above 0. A blend distance of 0
    // is allowed and means no blend.
    settings_.cellSize = std::max(0.5f, settings_.cellSize);
    settings_.featureSize = std::max(1.0f, settings_.featureSize);
    settings_.blendDistance = std::max(0.0f, settings_.blendDistance);
    settings_.flatMargin = std::max(0.0f, settings_.flatMargin);
}

void TerrainField::addRoad(const RoadCurve& curve, const Mat4& toWorld, float width) {
    if (curve.length() <= 0) return;
    // Road numbers index the fixed arrays in roadsNear, so there can be no more than these.
    if (halfWidths_.size() >= kMaxRoads) {
        log::warningf("the ground follows at most {} roads; one more is left out", kMaxRoads);
        return;
    }
    int road = static_cast<int>(halfWidths_.size());
    halfWidths_.push_back(std::max(0.0f, width / 2));
    widestHalf_ = std::max(widestHalf_, width / 2);
    // The farthest from a centre line that any road so far shapes the ground: width 10, margin 2
    // and blend 20 give 27 m.
    reach_ = std::max(reach_, width / 2 + settings_.flatMargin + settings_.blendDistance);
    // Rounded up, so samples lie at most about 2 m apart: a 25 m road gets 13 segments and 14
    // samples.
    int n = saturatingInt(std::ceil(curve.length() / kRoadSampleStep));
    int count = n + 1; // a closed road repeats its start, so its seam has a segment too
    for (int i = 0; i < count; ++i) {
        // The min keeps rounding from asking for a point past the end.
        float d = std::min(curve.length(), i * curve.length() / static_cast<float>(n));
        RoadFrame f = curve.frameAt(d);
        // w = 1 moves the position with the object; w = 0 turns and scales the direction but does
        // not move it.
        Sample s{Vec3(toWorld * Vec4(f.position, 1.0f)), Vec3(toWorld * Vec4(f.right, 0.0f)), road};
        samples_.push_back(s);
    }
    // Rebuilt from all samples after each road, so the field can be asked between two calls.
    indexSamples();
}

// Files the samples by cell, in flat arrays when the roads' bounding box is small enough and in a
// map otherwise. Both keep the samples of a cell in the order they were added.
void TerrainField::indexSamples() {
    cells_.clear();
    gridStart_.clear();
    gridSamples_.clear();
    // A column count of 0 also tells roadsNear to look in the map.
    gridColumns_ = gridRows_ = 0;
    if (samples_.empty()) return;
    auto cellOf = [](const Sample& s) {
        return std::pair(saturatingInt(std::floor(s.position.x / kCell)),
                         saturatingInt(std::floor(s.position.z / kCell)));
    };
    auto [x0, z0] = cellOf(samples_.front());
    int x1 = x0, z1 = z0;
    for (const Sample& s : samples_) {
        auto [cx, cz] = cellOf(s);
        x0 = std::min(x0, cx), x1 = std::max(x1, cx);
        z0 = std::min(z0, cz), z1 = std::max(z1, cz);
    }
    // Wide integers, since the spread between far roads and the product of the two sides can pass
    // an int.
    const long long columns = static_cast<long long>(x1) - x0 + 1, rows = static_cast<long long>(z1) - z0 + 1;
    // A few roads far apart would need a huge and mostly empty grid; the map stores just the cells
    // in use.
    if (columns * rows > kMaxGridCells) {
        for (size_t k = 0; k < samples_.size(); ++k) {
            auto [cx, cz] = cellOf(samples_[k]);
            cells_[cellKey(cx, cz)].push_back(static_cast<int>(k));
        }
        return;
    }
    gridX0_ = x0, gridZ0_ = z0;
    gridColumns_ = static_cast<int>(columns), gridRows_ = static_cast<int>(rows);
    auto cellIndex = [&](const Sample& s) {
        auto [cx, cz] = cellOf(s);
        // Cells along z are neighbours in the array, which lets roadsNear read part of a column as
        // one run.
        return static_cast<size_t>(cx - gridX0_) * static_cast<size_t>(gridRows_) +
               static_cast<size_t>(cz - gridZ0_);
    };
    // Counted, then filed in sample order, so each cell lists its samples as they were added.
    gridStart_.assign(static_cast<size_t>(columns * rows) + 1, 0);
    // Counted one place ahead, so the running sum leaves each cell's start at its index and its
    // end at the next: counts 2, 0, 3 become 0, 2, 2, 5.
    for (const Sample& s : samples_)
        ++gridStart_[cellIndex(s) + 1];
    for (size_t c = 1; c < gridStart_.size(); ++c)
        gridStart_[c] += gridStart_[c - 1];
    gridSamples_.resize(samples_.size());
    // A copy of the starts that moves on as the cells fill; gridStart_ itself must stay as it is.
    std::vector<int> next(gridStart_.begin(), gridStart_.end() - 1);
    for (size_t k = 0; k < samples_.size(); ++k)
        gridSamples_[static_cast<size_t>(next[cellIndex(samples_[k])]++)] = static_cast<int>(k);
}

// Gives at most one hit per road, in road order. The nearest sample is found first, then the
// closest point on the segments that touch it, so height and bank run smoothly between samples.
TerrainField::Hits TerrainField::roadsNear(float x, float z, float reach) const {
    Hits hits;
    if (samples_.empty()) return hits;
    // Whole cells to each side: a reach of 27 m looks 2 cells out.
    int range = saturatingInt(std::ceil(reach / kCell));
    auto cx = saturatingInt(std::floor(x / kCell));
    auto cz = saturatingInt(std::floor(z / kCell));
    // The nearest sample of each road, measured from above.
    std::array<int, kMaxRoads> best;
    std::array<float, kMaxRoads> bestSq;
    best.fill(-1);
    // Starting from the reach makes it the limit: a road with no sample inside it keeps -1 and
    // gives no hit.
    bestSq.fill(reach * reach);
    auto look = [&](int k) {
        float dx = samples_[k].position.x - x, dz = samples_[k].position.z - z;
        float sq = dx * dx + dz * dz;
        int road = samples_[k].road;
        // On a tie the later sample wins, so the order of visits matters, and both branches below
        // keep to the same one.
        if (sq <= bestSq[road]) bestSq[road] = sq, best[road] = k;
    };
    if (gridColumns_ > 0) {
        // Cells in the same order as by key: column by column, each from its lowest z; a column's cells are
        // one run of samples.
        const long long lo = std::max<long long>(static_cast<long long>(cz) - range, gridZ0_);
        const long long hi = std::min<long long>(static_cast<long long>(cz) + range, gridZ0_ + gridRows_ - 1);
        const long long first = std::max<long long>(static_cast<long long>(cx) - range, gridX0_);
        const long long last =
            std::min<long long>(static_cast<long long>(cx) + range, gridX0_ + gridColumns_ - 1);
        // lo passes hi when the search lies wholly before or beyond the grid along z; there is
        // then no run to read.
        for (long long i = first; lo <= hi && i <= last; ++i) {
            const size_t column = static_cast<size_t>(i - gridX0_) * static_cast<size_t>(gridRows_);
            const int from = gridStart_[column + static_cast<size_t>(lo - gridZ0_)];
            const int to = gridStart_[column + static_cast<size_t>(hi - gridZ0_) + 1];
            for (int n = from; n < to; ++n)
                look(gridSamples_[static_cast<size_t>(n)]);
        }
    } else {
        for (int i = cx - range; i <= cx + range; ++i)
            for (int j = cz - range; j <= cz + range; ++j)
                if (auto it = cells_.find(cellKey(i, j)); it != cells_.end())
                    for (int k : it->second)
                        look(k);
    }
    const Vec2 p(x, z);
    for (int road = 0; road < static_cast<int>(halfWidths_.size()); ++road) {
        int k = best[road];
        if (k < 0) continue;
        // The closer of the two segments either side of that sample.
        Hit hit;
        float closestSq = std::numeric_limits<float>::max();
        for (int other : {k - 1, k + 1}) {
            // All roads share one array, so the sample next door may belong to another road, and
            // joining them would invent a segment.
            if (other < 0 || other >= static_cast<int>(samples_.size()) ||
                samples_[other].road != samples_[k].road)
                continue;
            const Sample& a = samples_[k];
            const Sample& b = samples_[other];
            Vec2 a2(a.position.x, a.position.z), ab(b.position.x - a.position.x, b.position.z - a.position.z);
            float lenSq = glm::dot(ab, ab);
            // Clamped to the segment's ends; two samples on the same spot have no direction, so
            // the first is taken.
            float t = lenSq > 0 ? std::clamp(glm::dot(p - a2, ab) / lenSq, 0.0f, 1.0f) : 0.0f;
            Vec2 c = a2 + ab * t;
            float sq = glm::dot(p - c, p - c);
            if (sq >= closestSq) continue;
            closestSq = sq;
            hit.found = true;
            hit.position = a.position + (b.position - a.position) * t;
            hit.right = a.right + (b.right - a.right) * t;
            hit.road = a.road;
        }
        if (!hit.found) { // a road of one sample
            hit.found = true;
            hit.position = samples_[k].position;
            hit.right = samples_[k].right;
            hit.road = samples_[k].road;
            closestSq =
                glm::dot(p - Vec2(hit.position.x, hit.position.z), p - Vec2(hit.position.x, hit.position.z));
        }
        Vec2 flatRight(hit.right.x, hit.right.z);
        // Seen from above a banked surface looks narrower, so the distance is stretched back: at
        // 60 degrees of bank 3 m become 6 m along the surface. The floor of 0.2 keeps a nearly
        // upright road from dividing by almost 0.
        float across = std::max(0.2f, glm::length(flatRight));
        Vec2 offset = p - Vec2(hit.position.x, hit.position.z);
        float side = glm::dot(offset, flatRight) >= 0 ? 1.0f : -1.0f;
        // The whole distance to the segment counts, so past an open road's end the ground blends
        // away around it too. Positive is to the right.
        hit.lateral = side * std::sqrt(closestSq) / across;
        hits.at[hits.count++] = hit;
    }
    return hits;
}

float TerrainField::naturalHeight(float x, float z) const {
    const auto& s = settings_;
    float px = x / s.featureSize, pz = z / s.featureSize;
    // Each layer has twice the detail and half the strength. The weights add up to 1.75, so
    // dividing by that keeps the hills within `height` of the origin.
    float n = valueNoise(px, pz, s.seed) + 0.5f * valueNoise(2 * px + 17.3f, 2 * pz - 5.1f, s.seed + 1) +
              0.25f * valueNoise(4 * px - 9.7f, 4 * pz + 3.3f, s.seed + 2);
    float y = origin_.y + s.height * n / 1.75f;
    for (const auto& dip : s.dips) {
        float r = glm::length(Vec2(x, z) - dip.center);
        // Full depth at the centre, half of it halfway out, none at the rim. Dips that overlap add
        // up.
        if (dip.radius > 0 && r < dip.radius) y -= dip.depth * smooth(1 - r / dip.radius);
    }
    return y;
}

float TerrainField::heightAt(float x, float z) const {
    float natural = naturalHeight(x, z);
    Hits hits = roadsNear(x, z, reach_);
    // Where the flat strips of two roads meet (a crossing), the road added first has the ground: its
    // surface slopes along where the other lies level, and the ground must not drop below its edge.
    const Hit* flat = nullptr;
    // Nearest by the distance beyond the flat strip, not to the centre line, so a wide road can
    // win over a closer narrow one.
    const Hit* nearest = nullptr;
    float nearestBeyond = std::numeric_limits<float>::max();
    for (int i = 0; i < hits.count; ++i) {
        const Hit& h = hits.at[i];
        // 0 or less on the road and its margin: lateral 12 with half width 5 and margin 2 leaves 5
        // m.
        float beyond = std::abs(h.lateral) - halfWidths_[h.road] - settings_.flatMargin;
        if (beyond <= 0 && (!flat || h.road < flat->road)) flat = &h;
        if (beyond < nearestBeyond) nearestBeyond = beyond, nearest = &h;
    }
    const Hit* h = flat ? flat : nearest;
    if (!h) return natural;
    float half = halfWidths_[h->road];
    // Beyond the edge the height at the edge is carried on level, so the margin does not go on
    // climbing or falling with the bank.
    float onSurface = std::clamp(h->lateral, -half, half);
    float road = h->position.y + h->right.y * onSurface - settings_.roadClearance;
    if (flat) return road;
    // Also keeps a blend distance of 0 from reaching the division below.
    if (settings_.blendDistance <= 0 || nearestBeyond >= settings_.blendDistance) return natural;
    // Starts at the road's height and ends at the natural one: 5 m into a 20 m blend the ground is
    // about 16% natural.
    return road + (natural - road) * smooth(nearestBeyond / settings_.blendDistance);
}

// Negative on the road itself, and the largest float when no road is found.
float TerrainField::roadEdgeDistance(float x, float z, float within) const {
    float edge = std::numeric_limits<float>::max();
    // roadsNear measures from the centre line, so half the widest road is added to reach an edge
    // `within` away.
    Hits hits = roadsNear(x, z, std::max(reach_, within + widestHalf_));
    for (int i = 0; i < hits.count; ++i)
        edge = std::min(edge, std::abs(hits.at[i].lateral) - halfWidths_[hits.at[i].road]);
    return edge;
}

// Unlike heightAt it lets no road go first: where strips cross, the lowest counts. Off every strip
// it gives the largest float, so the caller lowers nothing.
float TerrainField::lowestRoadHere(float x, float z) const {
    float lowest = std::numeric_limits<float>::max();
    Hits hits = roadsNear(x, z, reach_);
    for (int i = 0; i < hits.count; ++i) {
        const Hit& h = hits.at[i];
        const float half = halfWidths_[h.road];
        if (std::abs(h.lateral) - half - settings_.flatMargin > 0) continue;
        const float onSurface = std::clamp(h.lateral, -half, half);
        lowest = std::min(lowest, h.position.y + h.right.y * onSurface - settings_.roadClearance);
    }
    return lowest;
}

bool TerrainField::inDip(float x, float z) const {
    for (const auto& dip : settings_.dips)
        if (glm::length(Vec2(x, z) - dip.center) < dip.radius) return true;
    return false;
}

namespace {

// Near a road the ground's flat triangles span several metres of a road that may sag between their corners
// (a dip's bottom, a crossing road). Each triangle edge there is checked halfway along: where the road runs
// below the edge, both its ends go down by the difference, so no triangle shows through the road. A road that
// only climbs or banks lowers nothing. The grid is (nx + 1) × (nz + 1) points, row by row.
// `edges` holds each point's road edge distance.
void lowerUnderRoads(const TerrainField& field, std::vector<Vec3>& grid, const std::vector<float>& edges,
                     int nx, int nz) {
    // The grid is relative to the origin while the field works in world space, so o is added to
    // ask and taken off the answer.
    const Vec3& o = field.origin();
    const float margin = field.settings().flatMargin;
    std::vector<float> lower(grid.size(), 0.0f);
    std::vector<char> nearRoad(grid.size(), 0);
    for (size_t k = 0; k < grid.size(); ++k)
        nearRoad[k] = edges[k] <= margin;
    auto index = [&](int i, int j) { return static_cast<size_t>(j * (nx + 1) + i); };
    // The three edges that start at a point, in the grid's split of each cell into two triangles.
    constexpr int kEdges[3][2] = {{1, 0}, {0, 1}, {-1, 1}};
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const size_t a = index(i, j);
            for (const auto& e : kEdges) {
                const int i2 = i + e[0], j2 = j + e[1];
                // No test for j2 below 0, since no edge steps back along z.
                if (i2 < 0 || i2 > nx || j2 > nz) continue;
                const size_t b = index(i2, j2);
                if (!nearRoad[a] && !nearRoad[b]) continue;
                const Vec3 mid = (grid[a] + grid[b]) * 0.5f;
                const float below = mid.y - (field.lowestRoadHere(mid.x + o.x, mid.z + o.z) - o.y);
                if (below <= 0) continue;
                // A little more than the difference: the road also curves across the triangle's inside.
                const float by = below * 2 + 0.03f;
                // Collected first and applied at the end, so each edge is measured on the
                // untouched grid and their order does not matter. A point takes the largest drop
                // asked of it: an edge 0.1 m too high lowers both ends by 0.23 m.
                lower[a] = std::max(lower[a], by);
                lower[b] = std::max(lower[b], by);
            }
        }
    for (size_t k = 0; k < grid.size(); ++k)
        grid[k].y -= lower[k];
}

} // namespace

// Without a size the mesh comes back empty, which Terrain::rebuild reports, and `solid` is left
// alone.
MeshData buildTerrainMesh(const TerrainField& field, const TerrainColors& colors, std::vector<Vec3>* solid) {
    MeshData mesh;
    const auto& s = field.settings();
    if (s.size.x <= 0 || s.size.y <= 0) return mesh;
    // Rounded up, and the cells then shrink to fit the size exactly: 100 m at 3 m makes 34 cells
    // of about 2.94 m.
    int nx = std::max(1, saturatingInt(std::ceil(s.size.x / s.cellSize)));
    int nz = std::max(1, saturatingInt(std::ceil(s.size.y / s.cellSize)));
    const Vec3& o = field.origin();
    float x0 = o.x - s.size.x / 2, z0 = o.z - s.size.y / 2;
    float dx = s.size.x / nx, dz = s.size.y / nz;
    mesh.vertices.reserve(static_cast<size_t>(nx + 1) * (nz + 1));
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            float x = x0 + i * dx, z = z0 + j * dz;
            mesh.vertices.push_back(Vec3(x, field.heightAt(x, z), z) - o);
        }
    auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (nx + 1) + i); };
    // Copied before the lowering, so the collider keeps the heights that heightAt gives and only
    // the visible ground drops.
    if (solid) *solid = mesh.vertices;
    // Asked once a point: the pass under the roads and the colours both need it, and lowering keeps x, z.
    std::vector<float> edges(mesh.vertices.size());
    for (size_t k = 0; k < edges.size(); ++k)
        edges[k] = field.roadEdgeDistance(mesh.vertices[k].x + o.x, mesh.vertices[k].z + o.z);
    lowerUnderRoads(field, mesh.vertices, edges, nx, nz);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Wound so that both faces point up. The split runs from b to c, the same diagonal
            // lowerUnderRoads checks; the two must change together.
            uint32_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
            mesh.triangles.insert(mesh.triangles.end(), {a, c, b, b, c, d});
        }
    // After the lowering, since the rock colour below reads these normals.
    computeNormals(mesh);
    mesh.colors.reserve(mesh.vertices.size());
    for (size_t k = 0; k < mesh.vertices.size(); ++k) {
        Vec3 w = mesh.vertices[k] + o;
        // From `height` below the origin to `height` above it is 0 to 1: at height 10, a point 5 m
        // up gets 0.75. Dips and roads may go past either end.
        float t = s.height > 0 ? (w.y - o.y) / (2 * s.height) + 0.5f : 0.5f;
        Color c = mixColor(colors.low, colors.high, t);
        // Rock starts where the normal's y falls below 0.9: at 0.8 its weight is 0.6, and near
        // 0.73 it covers the ground.
        const float edge = edges[k];
        // Banks made to meet a road are grass, not rock: rock there shows the grid as dark teeth.
        if (edge > s.flatMargin) c = mixColor(c, colors.rock, (0.9f - mesh.normals[k].y) * 6);
        // Last, so the verge wins over the other colours; on the road the distance is negative and
        // counts too.
        if (edge < 3) c = colors.verge;
        mesh.colors.push_back(c);
    }
    return mesh;
}

// Built when first asked for, so scenery that wakes before the ground still gets a finished field.
const TerrainField& Terrain::field() const {
    if (!fieldBuilt_) {
        TerrainSettings s;
        s.seed = seed;
        s.size = size;
        s.cellSize = cellSize;
        s.height = height;
        s.featureSize = featureSize;
        s.flatMargin = flatMargin;
        s.blendDistance = blendDistance;
        s.roadClearance = roadClearance;
        s.dips = dips;
        field_ = TerrainField(std::move(s), gameObject().position());
        // Added in list order, which is the order heightAt goes by at a crossing; empty entries
        // are passed over.
        for (const auto& ref : roads)
            if (RoadSpline* road = ref.get())
                field_.addRoad(road->curve(), road->gameObject().localToWorld(), road->shape.width);
        fieldBuilt_ = true;
    }
    return field_;
}

void Terrain::rebuild() {
    // Drops the kept field, so changed settings and moved roads are read again.
    fieldBuilt_ = false;
    for (size_t i = 0; i < roads.size(); ++i)
        if (!roads[i])
            log::warningf(
                "object \"{}\", component Terrain, field roads[{}]: no road there, so nothing is flattened",
                gameObject().path(), i);
    std::vector<Vec3> solid;
    MeshData mesh = buildTerrainMesh(field(), {lowColor, highColor, rockColor, vergeColor}, &solid);
    if (mesh.vertices.empty()) {
        log::warningf("object \"{}\", component Terrain, field size: the ground needs a size above 0",
                      gameObject().path());
        return;
    }
    GameObject& o = gameObject();
    auto* collider = o.getComponent<MeshCollider>();
    if (!collider) collider = &o.addComponent<MeshCollider>();
    // The unlowered points share the visible mesh's triangles, as lowering moves points but adds
    // none.
    collider->setMesh(solid, mesh.triangles);
    auto* renderer = o.getComponent<MeshRenderer>();
    if (!renderer) renderer = &o.addComponent<MeshRenderer>();
    renderer->vertexColors = true;
    // A grid of heights never lies over itself: under a sun steeper than its hills it shadows nothing.
    renderer->groundSlope = steepestSlope(mesh);
    // Last, because the move gives the mesh away and both the collider and the slope are taken
    // from it.
    renderer->setMesh(std::move(mesh));
}

void Terrain::awake() {
    rebuild();
}

// Returns an empty string when the fields are fine.
std::string Terrain::fieldsError() const {
    // The field clamps cellSize to 0.5 m; count the cells it will really make.
    const double cell = std::max(0.5f, cellSize);
    // Counted in double, so a huge size gives a large number and not an overflow: 500 x 500 m at 2
    // m makes 62500.
    const double cells = std::ceil(std::max(0.0f, size.x) / cell) * std::ceil(std::max(0.0f, size.y) / cell);
    // Negated so that not-a-number fails too, as when one side is infinite and the other 0.
    if (!(cells <= kMaxCells))
        return fmt::format("size {} x {} m at {} m cells makes {:.0f} cells; at most {:.0f}", size.x, size.y,
                           cell, cells, kMaxCells);
    return {};
}

const ClassDesc& Terrain::describe() {
    using T = Terrain;
    static const ClassDesc d = ClassBuilder<T>("Terrain")
                                   .field("seed", &T::seed)
                                   .field("size", &T::size)
                                   .field("cellSize", &T::cellSize)
                                   .field("height", &T::height)
                                   .field("featureSize", &T::featureSize)
                                   .field("roads", &T::roads)
                                   .field("flatMargin", &T::flatMargin)
                                   .field("blendDistance", &T::blendDistance)
                                   .field("roadClearance", &T::roadClearance)
                                   .field("dips", &T::dips)
                                   .field("lowColor", &T::lowColor)
                                   .field("highColor", &T::highColor)
                                   .field("rockColor", &T::rockColor)
                                   .field("vergeColor", &T::vergeColor)
                                   .op("rebuild", &T::rebuild)
                                   .build();
    return d;
}

} // namespace tg::game
