#include "game/ui/scene_refs.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"

#include <algorithm>

namespace tg::game {

bool SceneRefs::once(std::string_view what) {
    if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return false;
    reported_.emplace_back(what);
    return true;
}

void SceneRefs::missing(const Component& owner, std::string_view field) {
    if (!once(field)) return;
    log::errorf("{}: {}.{} is not set", owner.gameObject().path(), owner.classDesc().name, field);
}

void SceneRefs::setShown(const Component& owner, const ObjectRef& ref, std::string_view field, bool shown) {
    if (GameObject* o = ref.get())
        o->setActive(shown);
    else
        missing(owner, field);
}

bool SceneRefs::showing(const Component& owner, const ObjectRef& ref, std::string_view field) {
    if (GameObject* o = ref.get()) return o->showing();
    missing(owner, field);
    return false;
}

bool SceneRefs::activeSelf(const Component& owner, const ObjectRef& ref, std::string_view field) {
    if (GameObject* o = ref.get()) return o->activeSelf();
    missing(owner, field);
    return false;
}

PrefsStore* SceneRefs::store(const Component& owner) {
    if (auto* s = owner.runtime().service<PrefsService>()) return &s->store();
    if (once("(save store)"))
        log::errorf("{}: {} has no save store to read (add a PrefsService to the runtime)",
                    owner.gameObject().path(), owner.classDesc().name);
    return nullptr;
}

} // namespace tg::game
