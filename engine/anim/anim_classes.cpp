/*
 * Adds the class descriptions of the two animation components to the one global class registry.
 */
#include "engine/anim/anim_classes.h"

#include "engine/anim/animation_player.h"
#include "engine/anim/animator.h"

namespace tg {

void registerAnimClasses() {
    ClassRegistry::global().add(AnimationPlayer::describe());
    ClassRegistry::global().add(Animator::describe());
}

} // namespace tg
