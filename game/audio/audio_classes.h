#pragma once
// Registers the sound settings and effect components for scene files and calls by name.
namespace tg::game {

void registerSoundClasses();

} // namespace tg::game
