/*
 * Turns a path into an ordered waypoint list, built anew on each call from the named entries or,
 * if none are listed, from the object's live children.
 */
#include "game/track/path_manager.h"

#include "engine/core/log.h"

namespace tg::game {

std::vector<ObjectRef> PathManager::resolvedWaypoints() const {
    std::vector<ObjectRef> out;
    if (waypoints.empty()) {
        for (const auto& child : gameObject().children())
            if (!child->destroyed()) out.emplace_back(child.get());
        return out;
    }
    int missing = 0;
    // Gaps close up: A, missing, C gives A, C, with C at index 1. If all are missing the result is
    // empty, without falling back to children.
    for (const ObjectRef& w : waypoints) {
        if (w)
            out.push_back(w);
        else
            ++missing;
    }
    if (missing > 0)
        log::warningf(
            "{}: PathManager.waypoints names {} missing objects; the path runs through the other {}",
            gameObject().path(), missing, out.size());
    return out;
}

const ClassDesc& PathManager::describe() {
    static const ClassDesc d =
        ClassBuilder<PathManager>("PathManager").field("waypoints", &PathManager::waypoints).build();
    return d;
}

} // namespace tg::game
