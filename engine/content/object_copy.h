#pragma once
// A copy of a scene object made while the game runs: a template kept in the scene (hidden, say) stamped out
// where it is needed, as a bike makes one dust emitter per wheel from one template.
#include "engine/core/runtime.h"

namespace tg {

// Copies `original` and everything below it under `parent` (nullptr: a root): names, tags, layers, active
// flags, local poses and every component with every described field. References keep pointing where the
// original's point, into the original too. The copy's root is shown, whatever the original's own flag;
// it wakes once the whole copy is there.
GameObject& copyObject(Runtime& runtime, const GameObject& original, GameObject* parent);

} // namespace tg
