#pragma once
// What the menu and screen components need from the scene they are wired into. A reference left empty is
// a content fault: the first time a step needs it, one line names the object, the class and the field, and
// the step is skipped; the game goes on.
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace tg {
class PrefsStore;
}

namespace tg::game {

class SceneRefs {
public:
    // "error: PATH: CLASS.FIELD is not set", once per field for this component.
    void missing(const Component& owner, std::string_view field);
    // Sets the object's own active flag.
    void setShown(const Component& owner, const ObjectRef& ref, std::string_view field, bool shown);
    // Active in the hierarchy, its parents included; a missing reference reads false.
    bool showing(const Component& owner, const ObjectRef& ref, std::string_view field);
    // The object's own active flag; a missing reference reads false.
    bool activeSelf(const Component& owner, const ObjectRef& ref, std::string_view field);
    // The component, or nullptr after the missing line.
    template <typename T> T* get(const Component& owner, const Ref<T>& ref, std::string_view field) {
        if (T* t = ref.get()) return t;
        missing(owner, field);
        return nullptr;
    }
    // The runtime's save store, or nullptr after one line saying the runtime has none.
    PrefsStore* store(const Component& owner);
    // True the first time it is asked about `what`: for other lines said once per component.
    bool once(std::string_view what);

private:
    std::vector<std::string> reported_;
};

} // namespace tg::game
