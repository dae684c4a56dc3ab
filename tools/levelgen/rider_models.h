#pragma once
// The other riders look like the player: his first bike with its rider, repainted in their own colour.
#include "engine/core/math.h"
#include "tools/levelgen/json_writer.h"

#include <string>

namespace tg::levelgen {

// Only what is drawn of `bike`: its MeshRenderer and ShapedMesh parts in their places, with the `rider`
// prefab's parts (set in his riding pose, as nothing animates them) where the bike places him. The bike's
// paint becomes `colour`, the rider's helmet too, and his suit a dark shade of it. No collider, body, light
// or script comes along, so the model changes nothing of how an opponent rides.
J paintedRiderModel(const J& bike, const J& rider, const Color& colour);

// A prefab file from content/prefabs, or null after one line naming the file and what is wrong.
J readContentPrefab(const std::string& name);

} // namespace tg::levelgen
