#pragma once
// A scene object: name, tag, layer, its own active flag, a parent and children, a transform and components.
// "Showing" is active in the hierarchy: its own flag and every parent's.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/type_cast.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

class Runtime;

class GameObject {
public:
    using Id = SlotTable<GameObject>::Id;

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Runtime& runtime() const { return *runtime_; }
    Id id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer = 0; // 0..31, for ray masks
    // Path from the scene root: "Canvas/HUD/Time".
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool showing() const { return showing_; }
    // Shows or hides this object; components below are created, enabled or disabled as it changes.
    void setActive(bool active);
    // Marked for destruction at the end of this frame.
    bool destroyed() const { return destroyPending_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Reparents; keepWorld holds the world pose. nullptr makes it a root.
    void setParent(GameObject* newParent, bool keepWorld = true);
    // Child by relative path ("Wheels/Front"), showing or not.
    GameObject* findChild(std::string_view path) const;
    bool isDescendantOf(const GameObject& other) const;

    // Transform, local to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        localChanged();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        localChanged();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        localChanged();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) {
        localRotation_ = quatFromEuler(e);
        localChanged();
    }
    // World space.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const {
        return !parent_                              ? localRotation_
               : (worldKnown_ & kWorldRotationKnown) ? worldRotation_
                                                     : findRotation();
    }
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 lossyScale() const;
    Mat4 localToWorld() const {
        return (worldKnown_ & kWorldMatrixKnown) ? worldMatrix_ : findLocalToWorld();
    }
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    // True while the world matrix last worked out still holds: neither this object nor one above it has
    // moved, turned, scaled or changed parent since. A cheap "unmoved since I last called localToWorld()".
    bool worldMatrixKnown() const { return (worldKnown_ & kWorldMatrixKnown) != 0; }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
    void lookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));
    void rotate(const Vec3& eulerDegrees); // local axes

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <typename T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = cachedCast<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = cachedCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // This object first, then its children depth-first; includeHidden also looks under hidden children.
    template <typename T> T* getComponentInChildren(bool includeHidden = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& child : children_) {
            if (!includeHidden && !child->activeSelf_) continue;
            if (auto* t = child->getComponentInChildren<T>(includeHidden)) return t;
        }
        return nullptr;
    }
    template <typename T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // Adds a component; on a showing object it wakes and enables at once.
    template <typename T> T& addComponent() { return *static_cast<T*>(addComponent(T::describe())); }
    Component* addComponent(const ClassDesc& desc);

private:
    friend class Runtime;
    GameObject(Runtime& runtime, std::string name);

    Runtime* runtime_;
    Id id_;
    uint64_t sequence_ = 0; // creation order; loaded scenes are created in scene order
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool showing_ = false;
    bool destroyPending_ = false;
    bool keepOnLoad_ = false;
    bool erasing_ = false; // its hooks have run; its memory goes at the end of the same pass
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};

    // World matrix and rotation, kept until this object or one above it moves: every mesh, collider and
    // child asks for them, often many times a frame. Known below implies known above, so a change
    // marks the subtree and stops where nothing was known.
    enum : uint8_t { kWorldMatrixKnown = 1, kWorldRotationKnown = 2 };
    void transformChanged() {
        if (worldKnown_) forgetWorld();
    }
    void localChanged() {
        localMatrixKnown_ = false;
        transformChanged();
    }
    void forgetWorld();
    Mat4 localMatrix() const;
    Mat4 findLocalToWorld() const;
    Quat findRotation() const;
    mutable uint8_t worldKnown_ = 0;
    mutable bool localMatrixKnown_ = false;
    mutable Mat4 localMatrix_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Mat4 worldMatrix_{1};
};

// Slot table for objects, shared like componentSlots().
SlotTable<GameObject>& objectSlots();

// A weak reference to a scene object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* o) : id_(o ? o->id() : GameObject::Id{}) {}
    GameObject* get() const { return objectSlots().get(id_); }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }

private:
    GameObject::Id id_;
};

} // namespace tg
