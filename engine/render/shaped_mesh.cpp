/*
 * Generates a mesh from a handful of fields and gives it to the MeshRenderer on the same object.
 * The shape field picks the generator in build and the matching checks in fieldsError, and several
 * shapes share fields such as radius and thickness. awake does the handover once it runs; changing
 * a field afterwards does not rebuild the mesh.
 */
#include "engine/render/shaped_mesh.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/render_components.h"

#include <algorithm>

namespace tg {

// Finer divisions are derived from segments: 24 gives a torus 12 around its tube and a rounded box
// 6 per corner. At 3 the halves and quarters would be 1 and 0, so they are held at 3 and 1. Fields
// the shape does not use are ignored.
MeshData ShapedMesh::build() const {
    switch (shape) {
    case ShapeKind::Lathe:
        return makeLathe(profile, segments, sweep);
    case ShapeKind::Torus:
        return makeTorus(radius, thickness, segments, std::max(3, segments / 2));
    case ShapeKind::RoundedBox:
        return makeRoundedBox(size, radius, std::max(1, segments / 4));
    case ShapeKind::Tube:
        return makeTube(path, radius, segments);
    case ShapeKind::Spokes:
        return makeSpokes(count, innerRadius, radius, thickness);
    }
    // Reached only when shape holds none of the listed values; the mesh is then empty.
    return {};
}

// The renderer must already be on the object. Without one this logs the object's path and leaves
// nothing drawn.
void ShapedMesh::awake() {
    auto* renderer = gameObject().getComponent<MeshRenderer>();
    if (!renderer) {
        log::errorf("{}: ShapedMesh has no MeshRenderer on its object to draw it; add one",
                    gameObject().path());
        return;
    }
    renderer->setMesh(build());
}

// Returns the first problem found, or an empty string when the fields are usable. The limit on
// segments holds for every shape, even spokes, which do not use it.
std::string ShapedMesh::fieldsError() const {
    if (segments < 3 || segments > 128) return "segments must be 3 … 128";
    switch (shape) {
    case ShapeKind::Lathe:
        if (profile.size() < 2) return "a lathe needs a profile of at least two points";
        break;
    case ShapeKind::Torus:
        if (radius <= 0 || thickness <= 0) return "a torus needs radius and thickness above 0";
        break;
    case ShapeKind::RoundedBox:
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) return "a roundedBox needs a size above 0 every way";
        break;
    case ShapeKind::Tube:
        if (path.size() < 2 || radius <= 0)
            return "a tube needs a path of at least two points and a radius above 0";
        break;
    case ShapeKind::Spokes:
        if (count < 1 || count > 64) return "count must be 1 … 64";
        if (thickness <= 0 || radius <= innerRadius)
            return "spokes need a thickness above 0 and radius above innerRadius";
        break;
    }
    return {};
}

const ClassDesc& ShapedMesh::describe() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ClassDesc d = ClassBuilder<ShapedMesh>("ShapedMesh")
                                   .field("shape", &ShapedMesh::shape)
                                   .field("profile", &ShapedMesh::profile)
                                   .field("sweep", &ShapedMesh::sweep)
                                   .field("radius", &ShapedMesh::radius)
                                   .field("thickness", &ShapedMesh::thickness)
                                   .field("innerRadius", &ShapedMesh::innerRadius)
                                   .field("size", &ShapedMesh::size)
                                   .field("path", &ShapedMesh::path)
                                   .field("count", &ShapedMesh::count)
                                   .field("segments", &ShapedMesh::segments)
                                   .build();
    return d;
}

} // namespace tg
