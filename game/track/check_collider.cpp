/*
 * Counts entries into a volume and fails the level when the player's entry isn't the first. The
 * reason goes to the game hooks, then the message goes to the bike's object tree.
 */
#include "game/track/check_collider.h"

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/hooks.h"

namespace tg::game {

const ClassDesc& CheckCollider::describe() {
    static const ClassDesc d = ClassBuilder<CheckCollider>("CheckCollider")
                                   .field("counter", &CheckCollider::counter)
                                   .field("bike", &CheckCollider::bike)
                                   .build();
    return d;
}

void CheckCollider::onTriggerEnter(Collider& other) {
    ++counter;
    // Player first: counter is 1 and nothing happens. Another body first, then the player: counter
    // is 2 and the level fails.
    if (!other.gameObject().compareTag("Mypalyer") || counter < 2) return;
    if (GameObject* target = bike.get()) {
        // Recorded before the broadcast, so the message's handlers run with the reason already
        // noted.
        if (gameHooks().noteFailReason) gameHooks().noteFailReason(FailReason::BeatenToArch);
        runtime().broadcastMessage(*target, "LevelFailedDueToCrash");
    } else {
        missing_.report(*this, bike);
    }
}

} // namespace tg::game
