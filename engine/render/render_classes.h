#pragma once
namespace tg {
// Adds the render component classes (Camera, MeshRenderer, Light, ParticleSystem, RenderSettings,
// LensFlare) to ClassRegistry::global(); later calls add nothing new.
void registerRenderClasses();
} // namespace tg
