#pragma once
// A scene reference left empty is a content fault: the first time a step needs it, one line names the
// object, the component's class and the field, and the step is skipped; the game goes on. The field's name
// comes from the class description, found from the member itself, so no caller spells it.
#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace tg {

class MissingRefs {
public:
    // "PATH: CLASS.FIELD is not set", or "PATH: CLASS.FIELD (DETAIL) is not set", once per field and
    // detail. `field` is a member of `owner` (or of a record or list inside it) that its class describes.
    template <typename F> void report(const Component& owner, const F& field, std::string_view detail = {}) {
        reportAt(owner, &field, detail);
    }
    // "PATH: CLASS finds no WHAT", once: for a class-wide instance the component reaches for.
    void reportNone(const Component& owner, std::string_view what);
    // True the first time it is asked about `key`: for the other lines a component says once.
    bool once(std::string_view key);

private:
    void reportAt(const Component& owner, const void* field, std::string_view detail);
    std::vector<std::string> reported_;
};

} // namespace tg
