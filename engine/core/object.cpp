/*
 * Stores each object's transform relative to its parent and derives world values by walking up the
 * parents. Setters convert world input to local values and then call localChanged(), while the
 * find functions fill world caches and mark them known. Changes to tags, activity, parents and
 * components go through the runtime.
 */
#include "engine/core/object.h"

#include "engine/core/runtime.h"

#include <glm/gtc/matrix_transform.hpp>

namespace tg {

SlotTable<GameObject>& objectSlots() {
    static SlotTable<GameObject> table;
    return table;
}

GameObject::GameObject(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {
    id_ = objectSlots().insert(this);
}

GameObject::~GameObject() {
    // Children first, then our own components, so nothing below outlives what it hangs on.
    children_.clear();
    // The object's own slot is still filled here, so a handle to it resolves while its components
    // are destroyed.
    components_.clear();
    objectSlots().erase(id_);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    // The runtime is told after the change, so the old tag is kept to pass along.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    runtime_->onTagChanged(*this, old);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::setActive(bool active) {
    runtime_->setObjectActive(*this, active);
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    runtime_->reparent(*this, newParent, keepWorld);
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        // Takes one name per round: "Arm/Hand" looks for Arm here, then Hand below it. The first
        // child of that name wins, a missing one ends in null, and an empty path gives this
        // object.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

bool GameObject::isDescendantOf(const GameObject& other) const {
    // Starts at the parent, so an object is not its own descendant.
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

void GameObject::forgetWorld() {
    // Clears both world marks but not the local matrix, which does not depend on the parent.
    worldKnown_ = 0;
    for (auto& c : children_)
        c->transformChanged();
}

Mat4 GameObject::localMatrix() const {
    if (!localMatrixKnown_) {
        // Read from right to left: scale, then rotate, then move.
        localMatrix_ = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1), localScale_);
        localMatrixKnown_ = true;
    }
    return localMatrix_;
}

Mat4 GameObject::findLocalToWorld() const {
    worldMatrix_ = parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
    // Marks the matrix alone; the world rotation has its own bit and is found separately.
    worldKnown_ |= kWorldMatrixKnown;
    return worldMatrix_;
}

Vec3 GameObject::position() const {
    // The parent's matrix is enough, so this object's own need not be built.
    return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition_, 1)) : localPosition_;
}

void GameObject::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p;
    localChanged();
}

Quat GameObject::findRotation() const {
    // Needs a parent, which is used without a check.
    worldRotation_ = parent_->rotation() * localRotation_;
    worldKnown_ |= kWorldRotationKnown;
    return worldRotation_;
}

void GameObject::setRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    localChanged();
}

Vec3 GameObject::lossyScale() const {
    // Multiplies axis by axis and ignores rotation: a parent of (2,1,1) and a local (3,1,1) give
    // (6,1,1) even when the child is turned.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 GameObject::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 GameObject::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1));
}

void GameObject::lookAt(const Vec3& worldTarget, const Vec3& upDir) {
    Vec3 d = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, upDir));
}

void GameObject::rotate(const Vec3& eulerDegrees) {
    // A turn about the vertical alone (a spinning pickup, every frame) skips the two identity factors;
    // multiplying by them changes no bit.
    const Quat turn = eulerDegrees.x == 0 && eulerDegrees.z == 0 ? angleAxis(eulerDegrees.y, Vec3(0, 1, 0))
                                                                 : quatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    localRotation_ = glm::normalize(localRotation_ * turn);
    localChanged();
}

Component* GameObject::addComponent(const ClassDesc& desc) {
    return runtime_->attachComponent(*this, desc);
}

} // namespace tg
