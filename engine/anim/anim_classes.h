#pragma once
// Registers the animation component classes (AnimationPlayer, Animator) with the class registry; later calls
// do nothing.
namespace tg {
void registerAnimClasses();
} // namespace tg
