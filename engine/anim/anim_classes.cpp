#include "engine/anim/anim_classes.h"

#include "engine/anim/animation_player.h"

namespace tg {

void registerAnimClasses() {
    ClassRegistry::global().add(AnimationPlayer::describe());
}

} // namespace tg
