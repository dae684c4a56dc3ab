#pragma once
// Skid marks: dark strips left where a wheel slides sideways.
//   Skidmarks       one per scene: a ring buffer of mark sections and the one mesh every mark draws in,
//                   rebuilt after frames in which marks were added. Its vertices are world positions, so it
//                   moves itself to the world origin.
//   WheelSkidmarks  on a wheel collider's object (Skidmarks adds one to each): lays a section every physics
//                   step while its wheel slides. The bike's drive step switches it with the ground contact.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/render_components.h"

#include <vector>

namespace tg::game {

// One point of a strip.
struct markSection {
    Vec3 pos{0};         // centre on the ground, lifted by groundOffset
    Vec3 normal{0};      // ground normal
    Vec4 tangent{0};     // across the strip, and 1
    Vec3 posl{0};        // left edge
    Vec3 posr{0};        // right edge
    float intensity = 0; // darkness 0..1, the vertex colour's alpha
    int lastIndex = 0;   // number of the strip's previous section; -1 starts a strip
};

class Skidmarks : public Component {
public:
    int maxMarks = 1024;                // ring capacity, sections; section n lives at n % maxMarks
    float markWidth = 0.275f;           // m
    float groundOffset = 0.02f;         // m above the ground along its normal, clear of z-fighting
    float minDistance = 0.1f;           // not used
    int indexShift = 0;                 // not used
    int numMarks = 0;                   // sections added since the scene started; never wraps
    std::vector<markSection> skidmarks; // the ring, made at set-up
    bool updated = false;               // sections were added since the mesh was last built
    bool skidmake = false;              // the wheels have their emitters

    // Adds a section and returns its number; -1 (nothing added) for a negative intensity. lastIndex is the
    // number of the strip's previous section, -1 to start a strip.
    int AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex);
    // Builds the mesh from the ring: one quad per section whose predecessor is still in it.
    void rebuildMesh();
    // Quads of the last build.
    int quadCount() const { return quads_; }

    void awake() override;
    void start() override;
    void lateUpdate() override;
    static const ClassDesc& describe();

private:
    MeshRenderer* renderer_ = nullptr;
    int quads_ = 0;
};

class WheelSkidmarks : public Component {
public:
    ObjectRef skidCaller;        // root of the wheel's hierarchy; its rigid body gives the velocity
    float startSlipValue = 0.4f; // sideways slip above which a mark is laid
    Ref<Skidmarks> skidmarks;    // the scene's
    int lastSkidmark = -1;       // number of the last section this wheel laid; -1 between strips
    Ref<WheelCollider> wheel_col;

    // One physics step's work on what the wheel reports: a section while it slides past startSlipValue,
    // the end of the strip otherwise (and without contact). dt is the step time.
    void layMark(bool contact, const WheelHit& hit, float dt);

    void start() override;
    void fixedUpdate() override;
    static const ClassDesc& describe();
};

} // namespace tg::game
