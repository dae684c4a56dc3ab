#pragma once
// A path for the path mover: a scene object whose waypoints, in order, are the path.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

#include <vector>

namespace tg::game {

class PathManager : public Component {
public:
    // The waypoint objects in order; their world positions are the path. Left empty in the scene file,
    // the path is the object's children in order.
    std::vector<ObjectRef> waypoints;

    // The waypoints as the mover copies them: `waypoints`, or the children when that is empty. Entries
    // that name no object (gone, or null in the file) are left out.
    std::vector<ObjectRef> resolvedWaypoints() const;

    static const ClassDesc& describe();
};

} // namespace tg::game
