/*
 * Collects the describe() results of the render components and ShapedMesh in the global class
 * registry; a further component class needs its own add() call here.
 */
#include "engine/render/render_classes.h"

#include "engine/core/class_desc.h"
#include "engine/render/render_components.h"
#include "engine/render/shaped_mesh.h"

namespace tg {

void registerRenderClasses() {
    auto& r = ClassRegistry::global();
    r.add(Camera::describe());
    r.add(MeshRenderer::describe());
    r.add(Light::describe());
    r.add(ParticleSystem::describe());
    r.add(RenderSettings::describe());
    r.add(LensFlareSource::describe());
    r.add(ShapedMesh::describe());
}

} // namespace tg
