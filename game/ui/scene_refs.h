#pragma once
// What the menu and screen components need from the scene they are wired into. A reference left empty is
// a content fault (see MissingRefs): one line the first time a step needs it, and the step is skipped.
#include "engine/core/component.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"

#include <string_view>

namespace tg {
class PrefsStore;
}

namespace tg::game {

class SceneRefs : public MissingRefs {
public:
    // "error: PATH: CLASS.FIELD is not set", once per field for this component; `field` is the member.
    template <typename F> void missing(const Component& owner, const F& field, std::string_view detail = {}) {
        report(owner, field, detail);
    }
    // Sets the object's own active flag.
    void setShown(const Component& owner, const ObjectRef& ref, bool shown);
    // Active in the hierarchy, its parents included; a missing reference reads false.
    bool showing(const Component& owner, const ObjectRef& ref);
    // The object's own active flag; a missing reference reads false.
    bool activeSelf(const Component& owner, const ObjectRef& ref);
    // The component, or nullptr after the missing line.
    template <typename T> T* get(const Component& owner, const Ref<T>& ref) {
        if (T* t = ref.get()) return t;
        missing(owner, ref);
        return nullptr;
    }
    // The runtime's save store, or nullptr after one line saying the runtime has none.
    PrefsStore* store(const Component& owner);
};

} // namespace tg::game
