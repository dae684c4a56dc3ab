#pragma once
// The base of every game component. A component lives on one scene object and gets its hooks in the frame
// order written down in runtime.h. Its editor fields, operations, routines and message handlers are listed
// once, in its class description (class_desc.h).
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

#include <string>
#include <string_view>

namespace tg {

class GameObject;
class Runtime;
class Collider;
struct ClassDesc;
struct Collision;

class Component {
public:
    using Id = SlotTable<Component>::Id;

    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Runtime& runtime() const;
    const ClassDesc& classDesc() const { return *desc_; }
    Id id() const { return id_; }

    bool enabled() const { return enabled_; }
    // Disabling stops the frame hooks (onDisable runs); enabling brings them back (onEnable runs).
    void setEnabled(bool on);
    // Enabled and on a showing object.
    bool isActiveAndEnabled() const;

    // Conveniences that forward to the runtime.
    float deltaTime() const;
    // Calls the described operation `name` after `seconds` of scaled time.
    void invoke(std::string_view name, float seconds);
    void cancelInvoke(std::string_view name = {});
    bool isInvoking(std::string_view name = {}) const;
    // Starts a routine; it runs at once up to its first wait.
    void startRoutine(Routine routine, std::string_view name = {});
    // Starts a described routine by name; false (and an error line) when there is none.
    bool startRoutine(std::string_view name);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();

    // Lifecycle hooks; override the ones you need.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Asked once a file has set the fields: why they cannot be used (past a limit that would exhaust the
    // machine), or "" when they can. A non-empty answer fails the load with that line.
    virtual std::string fieldsError() const { return {}; }
    // Physics events, delivered after each step.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

private:
    friend class Runtime;
    friend class GameObject;
    GameObject* object_ = nullptr;
    const ClassDesc* desc_ = nullptr;
    Id id_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // onEnable ran and onDisable has not
    bool started_ = false;
    bool destroying_ = false;
    int hookSlot_[3] = {-1, -1, -1};
    int startSlot_ = -1; // index in the runtime's list of components waiting for their start hook
};

// Slot table shared by every runtime of the process, so a handle stays safe to read even in a class-wide
// field that outlives its scene or its runtime.
SlotTable<Component>& componentSlots();

// A weak reference to a component of type T (or a subclass).
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(T* c) : id_(c ? static_cast<Component*>(c)->id() : Component::Id{}) {}
    T* get() const { return static_cast<T*>(componentSlots().get(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    Component::Id id() const { return id_; }

private:
    Component::Id id_;
};

} // namespace tg
