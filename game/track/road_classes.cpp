/*
 * Puts the three ground-building components into the global registry after the engine classes.
 */
#include "game/track/road_classes.h"

#include "engine/core/class_desc.h"
#include "engine/physics/physics_classes.h"
#include "engine/render/render_classes.h"
#include "game/track/road_spline.h"
#include "game/track/scenery.h"
#include "game/track/terrain.h"

namespace tg::game {

void registerRoadClasses() {
    // RoadSpline::rebuild adds a MeshRenderer and a MeshCollider where its object has none.
    registerRenderClasses();
    registerPhysicsClasses();
    auto& r = ClassRegistry::global();
    r.add(RoadSpline::describe());
    r.add(Terrain::describe());
    r.add(Scenery::describe());
}

} // namespace tg::game
