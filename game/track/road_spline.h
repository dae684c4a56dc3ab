#pragma once
// The road a level is ridden on: a smooth curve through control points, built into a mesh (asphalt, edge
// stripes, dashed lane lines and side skirts, coloured through vertex colours) and a collider when its
// object wakes. Optional low side walls (rails) go into both.
//
// RoadCurve is the centre line alone, usable without a scene (the level generator, the autopilot, tests):
// positions, directions, banking and curvature by distance along it, and the nearest point to a place.
// RoadSpline is the component; its queries answer in world space.
#include "engine/core/class_desc.h"
#include "engine/render/mesh_data.h"
#include "engine/tween/path_curve.h"

#include <vector>

namespace tg::game {

// One control point of a road.
struct RoadPoint {
    Vec3 position{0.0f}; // metres, in the road object's space
    // Roll of the surface here, degrees, like a bike's lean: positive tilts it to the left (left edge
    // lower), for a left-hand bend; negative for a right-hand one. Usual −12..12.
    float bank = 0;
    static void describe(RecordBuilder<RoadPoint>& b);
};

// Where the road is at one distance along its centre line.
struct RoadFrame {
    Vec3 position{0.0f}; // on the centre line
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0}; // across the surface, tilted by the bank
    Vec3 up{0, 1, 0};    // the surface's normal
};

// The nearest place on the centre line to a point.
struct RoadNearest {
    float distance = 0;  // along the centre line from its start, m
    Vec3 position{0.0f}; // that place on the centre line
    float lateral = 0;   // how far the point lies to the right (+) or left (−) of it, across the surface, m
    float gap = 0;       // straight-line distance from the point to the centre line, m
};

class RoadCurve {
public:
    // Spacing of the table used to find the nearest point, m.
    static constexpr float kTableStep = 1.0f;

    RoadCurve() = default;
    // A closed curve joins its last point to its first. Needs two points (three to close) to have length.
    RoadCurve(std::vector<RoadPoint> points, bool closed);

    float length() const { return path_.length(); }
    bool closed() const { return path_.closed(); }
    const std::vector<RoadPoint>& points() const { return points_; }

    // By distance from the start, m. Open curves clamp to 0..length(); closed ones wrap.
    Vec3 positionAt(float distance) const { return path_.positionAt(distance); }
    Vec3 tangentAt(float distance) const;
    // Degrees, eased between the control points so the surface twists smoothly.
    float bankAt(float distance) const;
    // 1 / radius of the bend seen from above, 1/m: positive bends right, negative left, 0 straight.
    float curvatureAt(float distance) const;
    RoadFrame frameAt(float distance) const;
    // Height of the surface at a lateral offset from the centre line (banking included), m.
    float surfaceHeightAt(float distance, float lateral) const;
    // The nearest place on the centre line, searched over the whole curve.
    RoadNearest nearest(const Vec3& point) const;
    // Distance along the curve of control point i.
    float pointDistance(int i) const { return path_.pointDistance(i); }

private:
    float wrap(float distance) const;
    std::vector<RoadPoint> points_;
    PathCurve path_;
    std::vector<float> pointDistances_; // of each point, and of the closing return on a closed curve
    std::vector<Vec3> table_;           // positions every kTableStep
    // Bounding spheres of runs of table entries, so a nearest search looks closely at a few runs only.
    static constexpr size_t kChunkSize = 16;
    struct Chunk {
        Vec3 centre;
        double radius; // m, rounded up
    };
    std::vector<Chunk> chunks_;
    // Bounding spheres of runs of chunks: a long road is searched a group at a time.
    static constexpr size_t kGroupSize = 16;
    std::vector<Chunk> groups_;
};

// The curvature of a curve read once every kStep metres and kept, for readers that sample a long stretch
// ahead every frame: curvatureAt costs two tangent lookups, this a table read. Linear between entries, so
// it differs from curvatureAt by a small fraction of the change over kStep.
class RoadBends {
public:
    static constexpr float kStep = 0.5f; // m between entries

    RoadBends() = default;
    explicit RoadBends(const RoadCurve& curve);

    // As RoadCurve::curvatureAt, 1/m (positive bends right); open curves clamp, closed ones wrap. 0 when
    // empty.
    float at(float distance) const;

private:
    std::vector<float> table_; // curvature at i · kStep, the last entry at the curve's end
    float length_ = 0;
    bool closed_ = false;
};

// How a road's cross-section is made.
struct RoadShape {
    float width = 8;         // surface, edge to edge, m
    float segmentLength = 2; // spacing of cross-sections along the road, m; 1..5 usual
    float edgeWidth = 0.35f; // painted stripe at each edge, m
    int lanes = 2;           // dashed lines between lanes: lanes − 1
    float lineWidth = 0.15f; // m
    float dashLength = 3;    // painted and gap lengths of a lane line, m
    float skirtDepth = 1.2f; // side faces reaching down from the edges, m; 0 for none
    bool rails = false;      // low walls at both edges
    float railHeight = 0.7f; // m above the surface
    float railWidth = 0.25f; // m, outside the surface
    Color surfaceColor{0.23f, 0.23f, 0.25f, 1};
    Color edgeColor{0.92f, 0.92f, 0.9f, 1};
    Color lineColor{0.95f, 0.82f, 0.2f, 1};
    Color skirtColor{0.35f, 0.32f, 0.28f, 1};
    Color railColor{0.75f, 0.75f, 0.78f, 1};
    static void describe(RecordBuilder<RoadShape>& b);
};

// What a road builds: the mesh to draw and the triangles to collide with (surface and rails only).
struct RoadMeshes {
    MeshData visual;
    std::vector<Vec3> colliderVertices;
    std::vector<uint32_t> colliderIndices;
    int crossSections = 0; // along the road; a closed road reuses its first one at the end
};

RoadMeshes buildRoadMeshes(const RoadCurve& curve, const RoadShape& shape);

class RoadSpline : public Component {
public:
    // Scene content: the points, and the cross-section's fields written flat beside them.
    std::vector<RoadPoint> points;
    bool closed = false;
    RoadShape shape;

    // The centre line in the object's space, made from the fields when first asked (and by rebuild()).
    const RoadCurve& curve() const;

    // Queries in world space. Trap: they assume the object is not scaled.
    float totalLength() const { return curve().length(); }
    Vec3 positionAt(float distance) const;
    Vec3 tangentAt(float distance) const;
    float curvatureAt(float distance) const { return curve().curvatureAt(distance); }
    // Curvature from a table made on first use (see RoadBends): for previews that read hundreds a frame.
    float bendAt(float distance) const { return bends().at(distance); }
    const RoadBends& bends() const;
    RoadFrame frameAt(float distance) const;
    RoadNearest nearestPoint(const Vec3& worldPoint) const;

    // Builds the curve, the mesh (into the object's MeshRenderer, added when there is none) and the collider
    // (its MeshCollider, likewise) from the fields; runs when the object wakes.
    void rebuild();
    void awake() override;
    // Points within ±kMaxCoordinate m, at most kMaxLanes lanes.
    std::string fieldsError() const override;
    static constexpr float kMaxCoordinate = 100'000;
    static constexpr int kMaxLanes = 16;

    static const ClassDesc& describe();

private:
    mutable RoadCurve curve_;
    mutable bool curveBuilt_ = false;
    mutable RoadBends bends_;
    mutable bool bendsBuilt_ = false;
};

} // namespace tg::game
