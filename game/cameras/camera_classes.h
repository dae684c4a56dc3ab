#pragma once
namespace tg::game {
// Adds the race and display cameras (cam, MotorCamera, the slow-motion zones, the orbiting, following and
// scrolled cameras, the map switch) to the class registry; later calls add nothing new.
void registerCameraClasses();
} // namespace tg::game
