#pragma once
namespace tg::game {
// Adds every component class of the game to the class registry (once; later calls do nothing).
void registerGameClasses();
} // namespace tg::game
