/*
 * Connects the road's centre line to a scene object: it caches the curve, answers queries by
 * converting between world and object space, and fills the object's renderer and collider. The
 * curve and the bend table are made on first use and kept, so a change to points or closed shows
 * only after rebuild() has dropped both.
 */
#include "game/track/road_spline.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"

#include <fmt/format.h>

#include <cmath>

namespace tg::game {

const RoadCurve& RoadSpline::curve() const {
    if (!curveBuilt_) {
        curve_ = RoadCurve(points, closed);
        curveBuilt_ = true;
    }
    return curve_;
}

const RoadBends& RoadSpline::bends() const {
    if (!bendsBuilt_) {
        // Goes through curve(), so the centre line is made first if nothing has asked for it yet.
        bends_ = RoadBends(curve());
        bendsBuilt_ = true;
    }
    return bends_;
}

void RoadShape::describe(RecordBuilder<RoadShape>& b) {
    using S = RoadShape;
    // These entries sit on the same level as points and closed in RoadSpline's description, so a
    // new name must differ from those.
    b.field("width", &S::width)
        .field("segmentLength", &S::segmentLength)
        .field("edgeWidth", &S::edgeWidth)
        .field("lanes", &S::lanes)
        .field("lineWidth", &S::lineWidth)
        .field("dashLength", &S::dashLength)
        .field("skirtDepth", &S::skirtDepth)
        .field("rails", &S::rails)
        .field("railHeight", &S::railHeight)
        .field("railWidth", &S::railWidth)
        .field("surfaceColor", &S::surfaceColor)
        .field("edgeColor", &S::edgeColor)
        .field("lineColor", &S::lineColor)
        .field("skirtColor", &S::skirtColor)
        .field("railColor", &S::railColor);
}

std::string RoadSpline::fieldsError() const {
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i].position;
        // Written as a negated "within range" test because comparisons with NaN are false: a NaN
        // coordinate is refused along with one that is too large.
        if (!(std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate &&
              std::abs(p.z) <= kMaxCoordinate))
            return fmt::format("points[{}] lies beyond ±{} m", i, kMaxCoordinate);
    }
    if (shape.lanes < 0 || shape.lanes > kMaxLanes) return fmt::format("lanes must be 0 … {}", kMaxLanes);
    return {};
}

Vec3 RoadSpline::positionAt(float distance) const {
    return gameObject().transformPoint(curve().positionAt(distance));
}

Vec3 RoadSpline::tangentAt(float distance) const {
    return gameObject().transformDirection(curve().tangentAt(distance));
}

RoadFrame RoadSpline::frameAt(float distance) const {
    RoadFrame f = curve().frameAt(distance);
    const GameObject& o = gameObject();
    return {o.transformPoint(f.position), o.transformDirection(f.forward), o.transformDirection(f.right),
            o.transformDirection(f.up)};
}

// Searches in the object's space and converts only the position back. distance, lateral and gap
// remain object-space lengths, which match world lengths as long as the object is unscaled.
RoadNearest RoadSpline::nearestPoint(const Vec3& worldPoint) const {
    RoadNearest n = curve().nearest(gameObject().inverseTransformPoint(worldPoint));
    n.position = gameObject().transformPoint(n.position);
    return n;
}

void RoadSpline::rebuild() {
    // Both flags must fall before the curve() call below, or the old centre line would be measured
    // and meshed again. The bend table is derived from the curve, so it goes too.
    curveBuilt_ = false;
    bendsBuilt_ = false;
    // Also true when all points coincide. Returning here leaves any renderer and collider as they
    // were.
    if (curve().length() <= 0) {
        log::warningf(
            "object \"{}\", component RoadSpline, field points: a road needs two points or more apart",
            gameObject().path());
        return;
    }
    RoadMeshes meshes = buildRoadMeshes(curve(), shape);
    GameObject& o = gameObject();
    auto* renderer = o.getComponent<MeshRenderer>();
    // Added only when absent, so repeated rebuilds replace the mesh in the same component; the
    // collider below follows the same rule.
    if (!renderer) renderer = &o.addComponent<MeshRenderer>();
    renderer->vertexColors = true; // the road's colours live in its vertices
    renderer->setMesh(std::move(meshes.visual));
    auto* collider = o.getComponent<MeshCollider>();
    if (!collider) collider = &o.addComponent<MeshCollider>();
    // The vectors are moved out, so meshes must not be read after this.
    collider->setMesh(std::move(meshes.colliderVertices), std::move(meshes.colliderIndices));
}

void RoadSpline::awake() {
    rebuild();
}

const ClassDesc& RoadSpline::describe() {
    using R = RoadSpline;
    static const ClassDesc d = ClassBuilder<R>("RoadSpline")
                                   .field("points", &R::points)
                                   .field("closed", &R::closed)
                                   .fields(&R::shape)
                                   .op("rebuild", &R::rebuild)
                                   .build();
    return d;
}

} // namespace tg::game
