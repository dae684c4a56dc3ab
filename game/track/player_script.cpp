/*
 * Stores the distance between its own object and destination on each update, resolving the
 * reference first so that nothing is measured without a goal.
 */
#include "game/track/player_script.h"

namespace tg::game {

const ClassDesc& playerScript::describe() {
    // Built on the first call; later calls return the same object.
    static const ClassDesc d = ClassBuilder<playerScript>("playerScript")
                                   .field("destination", &playerScript::destination)
                                   .field("PlayerDistance", &playerScript::PlayerDistance)
                                   .build();
    return d;
}

void playerScript::update() {
    GameObject* goal = destination.get();
    if (!goal) return missing_.report(*this, destination);
    PlayerDistance = glm::distance(gameObject().position(), goal->position());
}

} // namespace tg::game
