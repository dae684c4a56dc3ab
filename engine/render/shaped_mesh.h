#pragma once
// A model part described in a scene or prefab file: it builds its shape (mesh_shapes.h) when its object is
// created and hands it to the MeshRenderer on the same object, which draws it with its own material. The
// object's scale and rotation give the shape its proportions and direction, as with the built-in shapes.
#include "engine/core/class_desc.h"
#include "engine/render/mesh_data.h"

#include <vector>

namespace tg {

enum class ShapeKind { Lathe, Torus, RoundedBox, Tube, Spokes };

class ShapedMesh : public Component {
public:
    ShapeKind shape = ShapeKind::Lathe;
    // lathe: [radius, height] points from one end to the other; a point written twice is a sharp edge
    std::vector<Vec2> profile;
    Vec2 sweep{0, 360}; // lathe: the part of the turn, degrees about y from +z towards +x
    // torus: to the tube's middle; roundedBox: the rounding; tube: the tube's; spokes: the outer end
    float radius = 0.5f;
    float thickness = 0.1f; // torus: the tube's radius; spokes: each spoke's width and depth
    float innerRadius = 0;  // spokes: where they start
    Vec3 size{1, 1, 1};     // roundedBox
    std::vector<Vec3> path; // tube: the centre line, at least two points
    int count = 8;          // spokes
    int segments = 16;      // around (lathe, torus, tube); a quarter of it per rounded edge

    // The mesh these fields describe.
    MeshData build() const;

    void awake() override;
    // Radii above 0, segments 3 … 128, count 1 … 64, a profile and a path of at least two points.
    std::string fieldsError() const override;
    static const ClassDesc& describe();
};

} // namespace tg

template <> struct tg::EnumNames<tg::ShapeKind> {
    static constexpr const char* names[] = {"lathe", "torus", "roundedBox", "tube", "spokes"};
};
