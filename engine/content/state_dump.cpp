/*
 * Builds one JSON snapshot of a running game by reading it, without changing the runtime.
 * Run-level values come first, then each visited object with its components, whose fields are
 * written through their class descriptions. Class-wide fields belong to no object, so they are
 * gathered last from the global class registry.
 */
#include "engine/content/state_dump.h"

#include "engine/core/class_desc.h"

namespace tg {

nlohmann::json dumpState(const Runtime& rt) {
    Json out;
    out["scene"] = rt.sceneName();
    out["buildIndex"] = rt.sceneIndex();
    out["frames"] = rt.frameCount();
    out["timeScale"] = rt.timeScale();
    out["levelTime"] = rt.levelTime();
    Json objects = Json::array();
    rt.forEachObject([&](GameObject& o) {
        Json obj;
        obj["path"] = o.path();
        obj["tag"] = o.tag();
        obj["active"] = o.activeSelf();
        obj["showing"] = o.showing();
        obj["position"] = Codec<Vec3>::toJson(o.position());
        obj["rotation"] = Codec<Vec3>::toJson(o.eulerAngles());
        Json comps = Json::array();
        for (auto& c : o.components()) {
            Json comp;
            comp["type"] = c->classDesc().name;
            comp["enabled"] = c->enabled();
            // The field accessors cast this untyped pointer back to Component* before stepping
            // down to the class, so it must be the Component pointer itself.
            comp["fields"] = writeFields(c->classDesc().fields, static_cast<const void*>(c.get()));
            comps.push_back(std::move(comp));
        }
        obj["components"] = std::move(comps);
        objects.push_back(std::move(obj));
    });
    out["objects"] = std::move(objects);
    Json wide = Json::object();
    for (const ClassDesc* d : ClassRegistry::global().all()) {
        if (d->classWide.empty()) continue;
        Json fields = Json::object();
        for (const auto& w : d->classWide)
            fields[w.name] = w.get();
        wide[d->name] = std::move(fields);
    }
    out["classWide"] = std::move(wide);
    return out;
}

} // namespace tg
