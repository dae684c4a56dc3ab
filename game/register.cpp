#include "game/register.h"

#include "engine/core/class_desc.h"
#include "game/sample/sample_components.h"
#include "game/track/track_classes.h"

namespace tg::game {

void registerGameClasses() {
    auto& r = ClassRegistry::global();
    r.add(Spinner::describe());
    r.add(Pulse::describe());
    registerTrackClasses();
}

} // namespace tg::game
