/*
 * Feeds a rising speed value to the opponent's hoMove each frame until the mover is close to the
 * maximum. The value is kept here, apart from the mover's own speed.
 */
#include "game/track/enemy_speed_control.h"

#include "game/track/ho_move.h"

namespace tg::game {

const ClassDesc& Enemy_speed_control::describe() {
    using E = Enemy_speed_control;
    static const ClassDesc d = ClassBuilder<E>("Enemy_speed_control")
                                   .field("enemy", &E::enemy)
                                   .field("maximum_speed", &E::maximum_speed)
                                   .field("t", &E::t)
                                   .build();
    return d;
}

void Enemy_speed_control::update() {
    GameObject* opponent = enemy.get();
    auto* mover = opponent ? opponent->getComponent<hoMove>() : nullptr;
    if (!mover) return missing_.report(*this, enemy);
    // With a maximum of 10 the limit is 9.75: a mover raised to 12 is not pulled back.
    if (mover->speed < maximum_speed - 0.25f) mover->ChangeSpeed(t);
    // At 60 frames a second this closes 0.0025 of the gap: from 0 towards 10 the first step adds
    // 0.025.
    t = lerp(t, maximum_speed, deltaTime() * 0.15f);
}

} // namespace tg::game
