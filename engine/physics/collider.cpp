/*
 * Connects collider components to the physics service. Enabling looks the service up and registers
 * the collider, and later changes, disabling and destruction are passed on through the pointer
 * kept from then. Setters store their value first and then tell the service, so they also work
 * before the collider was ever enabled. Each shape turns its own fields and the object's scale
 * into world settings in shapeSettings, and lists its scene fields in describe.
 */
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_service.h"

#include <algorithm>
#include <cmath>

namespace tg {

// --- Collider ------------------------------------------------------------------------------------------

void Collider::onEnable() {
    service_ = PhysicsService::find(runtime());
    // Without a service the component stays harmlessly idle: the other methods test service_
    // before using it.
    if (!service_) {
        log::errorf("{} on {} collides with nothing: the runtime has no PhysicsService (add it before the "
                    "scene loads)",
                    classDesc().name, gameObject().path());
        return;
    }
    service_->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (service_) service_->colliderDisabled(*this);
}

void Collider::onDestroy() {
    if (service_) service_->colliderDestroyed(*this);
}

// The flag is stored even without a service, while a collider that has one changes in the world at
// once.
void Collider::setTrigger(bool on) {
    isTrigger_ = on;
    if (service_) service_->world().setTrigger(handle_, on);
}

bool Collider::inWorld() const {
    return live_ && service_ && service_->world().enabled(handle_);
}

void Collider::shapeChanged() {
    if (service_) service_->colliderShapeChanged(*this);
}

void Collider::rebuild() {
    if (service_) service_->rebuildCollider(*this);
}

// --- Shapes --------------------------------------------------------------------------------------------

namespace {
// A mirrored object has negative scale, but sizes must stay positive.
Vec3 magnitude(const Vec3& scale) {
    return glm::abs(scale);
}
float largest(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
} // namespace

const ClassDesc& BoxCollider::describe() {
    // Built on the first call and shared afterwards, so each call returns the same object.
    static const ClassDesc d = [] {
        ClassBuilder<BoxCollider> b("BoxCollider");
        describeCommon(b).field("center", &BoxCollider::center_).field("size", &BoxCollider::size_);
        return b.build();
    }();
    return d;
}

void BoxCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    shapeChanged();
}

void BoxCollider::shapeSettings(physics::ColliderSettings& s, const Vec3& scale) const {
    s.shape = physics::ShapeType::Box;
    // Size (1, 2, 3) under scale (-2, 1, 1) gives (2, 2, 3).
    s.size = glm::abs(size_) * magnitude(scale);
}

const ClassDesc& SphereCollider::describe() {
    static const ClassDesc d = [] {
        ClassBuilder<SphereCollider> b("SphereCollider");
        describeCommon(b).field("center", &SphereCollider::center_).field("radius", &SphereCollider::radius_);
        return b.build();
    }();
    return d;
}

void SphereCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void SphereCollider::shapeSettings(physics::ColliderSettings& s, const Vec3& scale) const {
    s.shape = physics::ShapeType::Sphere;
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, -3, 2)
    // becomes 1.5.
    s.radius = std::fabs(radius_) * largest(scale.x, largest(scale.y, scale.z));
}

const ClassDesc& CapsuleCollider::describe() {
    static const ClassDesc d = [] {
        ClassBuilder<CapsuleCollider> b("CapsuleCollider");
        describeCommon(b)
            .field("center", &CapsuleCollider::center_)
            .field("radius", &CapsuleCollider::radius_)
            .field("height", &CapsuleCollider::height_)
            .field("direction", &CapsuleCollider::direction_);
        return b.build();
    }();
    return d;
}

void CapsuleCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection d) {
    direction_ = d;
    shapeChanged();
}

Quat CapsuleCollider::shapeRotation() const {
    // The world's capsule lies along its local y; turn y onto the chosen axis.
    switch (direction_) {
    case CapsuleDirection::x:
        // A turn of -90 degrees about z takes +y to +x; the +90 degrees about x below takes +y to
        // +z.
        return glm::angleAxis(-kPi / 2, Vec3(0, 0, 1));
    case CapsuleDirection::z:
        return glm::angleAxis(kPi / 2, Vec3(1, 0, 0));
    case CapsuleDirection::y:
        break;
    }
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::shapeSettings(physics::ColliderSettings& s, const Vec3& scale) const {
    // Uses the enumerator as an index into the scale, so x, y, z must keep the values 0, 1, 2.
    const int axis = static_cast<int>(direction_);
    const float along = std::fabs(scale[axis]);
    // The other two axes, wrapping round. For direction z and scale (2, 3, -4), along is 4 and
    // across is 3, so radius 0.5 becomes 1.5 and height 2 becomes 8.
    const float across = largest(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    s.shape = physics::ShapeType::Capsule;
    s.radius = std::fabs(radius_) * across;
    s.height = std::fabs(height_) * along;
}

const ClassDesc& MeshCollider::describe() {
    static const ClassDesc d = [] {
        ClassBuilder<MeshCollider> b("MeshCollider");
        // Only the common fields are described; the triangles come from setMesh.
        describeCommon(b);
        return b.build();
    }();
    return d;
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    // Seven indices, for example, make two triangles and one left over. This only warns: the list
    // is stored whole.
    if (indices.size() % 3 != 0)
        log::warningf(
            "MeshCollider on {}: {} indices is not a whole number of triangles; the rest is dropped",
            gameObject().path(), indices.size());
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    rebuild();
}

void MeshCollider::shapeSettings(physics::ColliderSettings& s, const Vec3& scale) const {
    s.shape = physics::ShapeType::Mesh;
    s.meshVertices.resize(vertices_.size());
    // Scale is applied to each vertex here, with its sign kept. Count and order stay the same, so
    // the indices can be passed on unchanged.
    for (size_t i = 0; i < vertices_.size(); ++i)
        s.meshVertices[i] = vertices_[i] * scale;
    s.meshIndices = indices_;
}

} // namespace tg
