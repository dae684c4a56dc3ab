/*
 * Keeps two separate results: update writes a distance into this component, while the trigger
 * raises a number held by Positioning, where entries of all opponents add up.
 */
#include "game/track/opponent_script.h"

#include "engine/physics/collider.h"
#include "game/track/positioning.h"

namespace tg::game {

const ClassDesc& opponentScript::describe() {
    static const ClassDesc d = ClassBuilder<opponentScript>("opponentScript")
                                   .field("destination", &opponentScript::destination)
                                   .field("OpponentDistance", &opponentScript::OpponentDistance)
                                   .build();
    return d;
}

void opponentScript::update() {
    GameObject* goal = destination.get();
    // Without a goal the last distance stays in place, so readers may see an old value.
    if (!goal) return missing_.report(*this, destination);
    OpponentDistance = glm::distance(gameObject().position(), goal->position());
}

void opponentScript::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Finish")) ++Positioning::MaxPosition;
}

} // namespace tg::game
