#include "game/register.h"

#include "engine/core/class_desc.h"
#include "game/sample/sample_components.h"

namespace tg::game {

void registerGameClasses() {
    auto& r = ClassRegistry::global();
    r.add(Spinner::describe());
    r.add(Pulse::describe());
}

} // namespace tg::game
