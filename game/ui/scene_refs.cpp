/*
 * These helpers look the reference or service up again on each call. When nothing is found they
 * report it and fall back to no action, false or nullptr, so only a returned pointer needs a check
 * by the caller.
 */
#include "game/ui/scene_refs.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"

namespace tg::game {

void SceneRefs::setShown(const Component& owner, const ObjectRef& ref, bool shown) {
    if (GameObject* o = ref.get())
        o->setActive(shown);
    else
        missing(owner, ref);
}

bool SceneRefs::showing(const Component& owner, const ObjectRef& ref) {
    if (GameObject* o = ref.get()) return o->showing();
    missing(owner, ref);
    return false;
}

bool SceneRefs::activeSelf(const Component& owner, const ObjectRef& ref) {
    if (GameObject* o = ref.get()) return o->activeSelf();
    missing(owner, ref);
    return false;
}

// The store stays with the PrefsService; the caller borrows it.
PrefsStore* SceneRefs::store(const Component& owner) {
    if (auto* s = owner.runtime().service<PrefsService>()) return &s->store();
    if (once("(save store)"))
        log::errorf("{}: {} has no save store to read (add a PrefsService to the runtime)",
                    owner.gameObject().path(), owner.classDesc().name);
    return nullptr;
}

} // namespace tg::game
