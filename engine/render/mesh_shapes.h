#pragma once
// Shaped meshes for models built in code or described in scene files: a turned profile, a ring, a box with
// rounded edges, a tube along a path and a wheel's spokes. Every shape is centred on its own axis (y) and
// comes out with normals, uvs and front faces outwards; the object's scale and rotation give its proportions
// and direction.
#include "engine/render/mesh_data.h"

#include <vector>

namespace tg {

// A profile turned about y: points [radius, height] from one end to the other. A point at radius 0 closes
// that end; a point written twice makes a sharp edge there (a crease) instead of a smooth bend. `sweep`
// is the part of the turn, degrees [from, to], measured about y from +z towards +x ([0, 360] is whole; a
// visor is a front band like [-60, 60]).
MeshData makeLathe(const std::vector<Vec2>& profile, int segments = 16, Vec2 sweep = {0, 360});
// A ring about y in the x-z plane: `radius` to the middle of the tube, `tube` the tube's own radius.
MeshData makeTorus(float radius, float tube, int segments = 24, int sides = 8);
// A box of `size` whose edges and corners are rounded by `radius` (at most half the smallest side), with
// `steps` bends per quarter round.
MeshData makeRoundedBox(const Vec3& size, float radius, int steps = 3);
// A round tube of `radius` along the points of `path` (at least two), its ends closed flat.
MeshData makeTube(const std::vector<Vec3>& path, float radius, int segments = 8);
// `count` spokes in the x-z plane from `inner` to `outer` radius, each `width` across and deep.
MeshData makeSpokes(int count, float inner, float outer, float width);

} // namespace tg
