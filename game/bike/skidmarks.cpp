/*
 * Draws tyre marks as strips of quads in a single mesh. The first lateUpdate puts a WheelSkidmarks
 * on every object with a wheel collider; from then on each one checks its wheel's slip every
 * physics step and passes a point to AddSkidMark. The index it gets back goes into its next call,
 * which is what links points into a strip. Sections live in a ring sized in awake, where new ones
 * overwrite the oldest. AddSkidMark only records a section and sets updated; the mesh is rebuilt
 * at most once per frame, in lateUpdate.
 */
#include "game/bike/skidmarks.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

void Skidmarks::awake() {
    if (maxMarks < 1) {
        log::warningf("{}: Skidmarks maxMarks {} holds no marks; 1024 used", gameObject().path(), maxMarks);
        maxMarks = 1024;
    }
    skidmarks.assign(static_cast<size_t>(maxMarks), markSection{});
    renderer_ = gameObject().getComponent<MeshRenderer>();
    if (!renderer_) {
        // Marks carry their darkness in the vertex alpha, laid over the road.
        renderer_ = &gameObject().addComponent<MeshRenderer>();
        // These settings apply only to a renderer made here; one already on the object keeps its
        // own.
        renderer_->color = {1, 1, 1, 1};
        renderer_->vertexColors = true;
        renderer_->transparent = true;
        renderer_->doubleSided = true;
        renderer_->castShadows = false;
    }
    if (!renderer_->hasRuntimeMesh()) renderer_->setMesh({});
}

// The vertices are world positions: the holder must not move them.
void Skidmarks::start() {
    GameObject& o = gameObject();
    if (o.position() != Vec3(0) || o.rotation() != Quat(1, 0, 0, 0) || o.lossyScale() != Vec3(1)) {
        o.setPosition(Vec3(0));
        o.setRotation(Quat(1, 0, 0, 0));
        o.setLocalScale(Vec3(1));
    }
}

// Returns the new mark's index for the caller to pass as lastIndex next time, or −1 if nothing was
// laid. A lastIndex of −1 starts a new strip.
int Skidmarks::AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex) {
    intensity = std::min(intensity, 1.0f);
    // Written as a negated comparison so that a NaN intensity is refused along with negative ones.
    if (!(intensity >= 0) || skidmarks.empty()) return -1;
    const auto ring = static_cast<int>(skidmarks.size());
    // numMarks counts every mark ever laid and is reduced to a slot only on access: in a ring of
    // 1024, mark 1030 goes into slot 6.
    markSection& curr = skidmarks[static_cast<size_t>(numMarks % ring)];
    curr.pos = pos + normal * groundOffset;
    curr.normal = normal;
    curr.intensity = intensity;
    curr.lastIndex = lastIndex;
    if (lastIndex != -1) {
        // The second modulo keeps the slot in range for a negative index too: −3 in a ring of 1024
        // gives 1021.
        markSection& last = skidmarks[static_cast<size_t>(((lastIndex % ring) + ring) % ring)];
        // The cross product of the travel direction and the road normal points sideways along the
        // road, which gives the strip its width.
        Vec3 across = glm::cross(curr.pos - last.pos, normal);
        const float length = glm::length(across);
        // Two sections on one spot have no direction between them: the strip keeps the last one's.
        across = length > 1e-6f ? across / length : Vec3(last.tangent);
        const Vec3 half = across * (markWidth * 0.5f);
        curr.posl = curr.pos + half;
        curr.posr = curr.pos - half;
        curr.tangent = Vec4(across, 1);
        // A strip's first section was stored without edges, since one point has no direction. It
        // takes them from this one, so the quad between the two has no area and the strip shows
        // from its third mark on.
        if (last.lastIndex == -1) {
            // The strip's first edge lies at its second point.
            last.tangent = curr.tangent;
            last.posl = curr.pos + half;
            last.posr = curr.pos - half;
        }
    }
    updated = true;
    return numMarks++;
}

void Skidmarks::lateUpdate() {
    // Runs once, so a wheel collider created after this pass gets no WheelSkidmarks from here.
    if (!skidmake) {
        runtime().forEachObject([](GameObject& o) {
            if (o.getComponent<WheelCollider>() && !o.getComponent<WheelSkidmarks>())
                o.addComponent<WheelSkidmarks>();
        });
        skidmake = true;
    }
    if (updated) {
        updated = false;
        rebuildMesh();
    }
}

void Skidmarks::rebuildMesh() {
    if (!renderer_) return;
    const int ring = static_cast<int>(skidmarks.size());
    // Until the ring has filled, only the first numMarks slots hold marks.
    const int held = std::min(numMarks, ring);
    // A section is drawn only if it has a predecessor that has not been overwritten. With 1030
    // marks in a ring of 1024, marks 0 to 5 are gone, and links to mark 7 or later pass.
    auto kept = [&](const markSection& s) { return s.lastIndex != -1 && s.lastIndex > numMarks - ring; };
    int n = 0;
    for (int i = 0; i < held; ++i)
        n += kept(skidmarks[static_cast<size_t>(i)]) ? 1 : 0;

    MeshData& mesh = renderer_->meshData();
    // The quads are counted first so that the arrays fit exactly; left-over entries from a larger
    // mesh would otherwise still be drawn.
    const auto vertices = static_cast<size_t>(4 * n);
    mesh.vertices.resize(vertices);
    mesh.normals.resize(vertices);
    mesh.tangents.resize(vertices);
    mesh.colors.resize(vertices);
    mesh.uvs.resize(vertices);
    mesh.triangles.resize(static_cast<size_t>(6 * n));
    size_t b = 0, t = 0;
    for (int i = 0; i < held; ++i) {
        const markSection& curr = skidmarks[static_cast<size_t>(i)];
        if (!kept(curr)) continue;
        const markSection& last = skidmarks[static_cast<size_t>(curr.lastIndex % ring)];
        // Each quad runs from the predecessor's edge to this section's edge and has its own four
        // vertices, so neighbouring quads share positions but no indices.
        mesh.vertices[b] = last.posl;
        mesh.vertices[b + 1] = last.posr;
        mesh.vertices[b + 2] = curr.posl;
        mesh.vertices[b + 3] = curr.posr;
        mesh.normals[b] = mesh.normals[b + 1] = last.normal;
        mesh.normals[b + 2] = mesh.normals[b + 3] = curr.normal;
        mesh.tangents[b] = mesh.tangents[b + 1] = last.tangent;
        mesh.tangents[b + 2] = mesh.tangents[b + 3] = curr.tangent;
        // The colour is black and the intensity goes into alpha, so darkness blends along the quad
        // from one mark to the next.
        mesh.colors[b] = mesh.colors[b + 1] = Color{0, 0, 0, last.intensity};
        mesh.colors[b + 2] = mesh.colors[b + 3] = Color{0, 0, 0, curr.intensity};
        mesh.uvs[b] = {0, 0};
        mesh.uvs[b + 1] = {1, 0};
        mesh.uvs[b + 2] = {0, 1};
        mesh.uvs[b + 3] = {1, 1};
        const auto v = static_cast<uint32_t>(b);
        // The two triangles share the diagonal between v + 1 and v + 2 and wind the same way.
        const uint32_t quad[6] = {v, v + 2, v + 1, v + 2, v + 3, v + 1};
        std::copy(std::begin(quad), std::end(quad), mesh.triangles.begin() + static_cast<std::ptrdiff_t>(t));
        b += 4;
        t += 6;
    }
    quads_ = n;
    renderer_->meshChanged();
}

const ClassDesc& Skidmarks::describe() {
    static const ClassDesc d = ClassBuilder<Skidmarks>("Skidmarks")
                                   .field("maxMarks", &Skidmarks::maxMarks)
                                   .field("markWidth", &Skidmarks::markWidth)
                                   .field("groundOffset", &Skidmarks::groundOffset)
                                   .field("minDistance", &Skidmarks::minDistance)
                                   .field("indexShift", &Skidmarks::indexShift)
                                   .field("numMarks", &Skidmarks::numMarks)
                                   .field("updated", &Skidmarks::updated)
                                   .field("skidmake", &Skidmarks::skidmake)
                                   .build();
    return d;
}

// Walks up to the topmost object because layMark looks for the RigidBody there, while this
// component sits on the wheel collider's own object.
void WheelSkidmarks::start() {
    GameObject* root = &gameObject();
    while (root->parent())
        root = root->parent();
    skidCaller = root;
    wheel_col = gameObject().getComponent<WheelCollider>();
    skidmarks = runtime().findObjectOfType<Skidmarks>();
    if (!skidmarks) log::line("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::fixedUpdate() {
    WheelCollider* wheel = wheel_col.get();
    if (!wheel || !skidmarks) return;
    WheelHit hit;
    const bool contact = wheel->getGroundHit(hit);
    layMark(contact, hit, deltaTime());
}

void WheelSkidmarks::layMark(bool contact, const WheelHit& hit, float dt) {
    Skidmarks* marks = skidmarks.get();
    const float slip = contact ? std::fabs(hit.sidewaysSlip) : 0.0f;
    // Losing contact or grip recovering ends the strip: with lastSkidmark at −1, the next slide
    // starts a new one instead of being joined to this one across the gap.
    if (!marks || !(slip > startSlipValue)) {
        lastSkidmark = -1;
        return;
    }
    // Laid where the wheel will be two steps on, so the mark keeps up with the drawn wheel.
    const GameObject* caller = skidCaller.get();
    const RigidBody* body = caller ? caller->getComponent<RigidBody>() : nullptr;
    // Without a body the mark is laid at the contact point itself. At 20 m/s and a step of 0.02 s,
    // the lead below is 0.8 m.
    const Vec3 velocity = body ? body->velocity() : Vec3(0);
    // Half the slip becomes the intensity, which AddSkidMark caps at 1, so marks are darkest from
    // a slip of 2 upwards.
    lastSkidmark =
        marks->AddSkidMark(hit.point + velocity * 2.0f * dt, hit.normal, slip * 0.5f, lastSkidmark);
}

const ClassDesc& WheelSkidmarks::describe() {
    static const ClassDesc d = ClassBuilder<WheelSkidmarks>("WheelSkidmarks")
                                   .field("skidCaller", &WheelSkidmarks::skidCaller)
                                   .field("startSlipValue", &WheelSkidmarks::startSlipValue)
                                   .field("skidmarks", &WheelSkidmarks::skidmarks)
                                   .field("lastSkidmark", &WheelSkidmarks::lastSkidmark)
                                   .field("wheel_col", &WheelSkidmarks::wheel_col)
                                   .build();
    return d;
}

} // namespace tg::game
