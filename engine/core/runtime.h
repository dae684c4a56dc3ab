#pragma once
// The runtime: the scene's objects, the frame, time, deferred calls and routines, named messages, scene
// loads and the engine services.
//
// One frame, in this order:
//   0. services' beginFrame (input); start hooks of components that have not started
//   1. physics steps due, each 0.02 s of scaled time: every component's fixedUpdate, then the services'
//      physicsStep (simulation, then trigger and collision events)
//   2. start hooks still due, then every component's update
//   3. deferred calls and routines whose wait is over (none of a scene whose replacement is asked for)
//   4. every component's lateUpdate
//   5. services' render
//   6. end of frame: destroyed objects go, then a requested scene load replaces the scene; services' endFrame
//
// Lifecycle: a component wakes (awake, then onEnable) when its object first shows; start runs before its
// first frame hook. Showing runs parents before children; hiding runs children before parents and ends the
// routines of every component below. Disabling a component stops its frame hooks. Destroy waits for the end
// of the frame. Time scale 0 stops physics, deferred calls and routines alike.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/core/scheduler.h"
#include "engine/core/service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tg {

// One scene of the build list.
struct SceneEntry {
    int index = -1;
    std::string name;
    std::string file; // path of the scene file
};

// The build list: index → scene name → file.
class BuildList {
public:
    void add(std::string name, std::string file);
    const SceneEntry* byIndex(int index) const;
    const SceneEntry* byName(std::string_view name) const;
    const std::vector<SceneEntry>& entries() const { return entries_; }

private:
    std::vector<SceneEntry> entries_;
};

class Runtime {
public:
    // Fills the runtime with the scene's objects; false (after logging why) leaves nothing behind.
    using SceneLoader = std::function<bool(Runtime&, const SceneEntry&)>;

    static constexpr float kPhysicsStep = 0.02f;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Objects.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Marks an object (and everything below it) or a component for destruction at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // The object survives scene loads (it becomes a root).
    void keepOnLoad(GameObject& object);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // First showing object with that name in scene order; a name with '/' is a path from the root.
    GameObject* find(std::string_view nameOrPath) const;
    // First showing object with that tag in scene order, without scanning the scene.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Any object by path, showing or not.
    GameObject* findPath(std::string_view path) const;
    // Every object in scene order (depth first), showing or not.
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    // Changes whenever an object or component appears, goes, shows, hides, is enabled or disabled, or moves
    // in the hierarchy. A scan of the scene (its canvases, its road) stays good while this stays the same.
    uint64_t structureVersion() const { return structureVersion_; }
    template <typename T> T* findObjectOfType() const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (!found && o.showing())
                if (auto* c = o.getComponent<T>(); c && c->enabled()) found = c;
        });
        return found;
    }

    // Frame.
    void frame(float realDt);
    int frameCount() const { return frameCount_; }
    // Scaled duration of this frame (0.02 inside physics-step hooks).
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    // Scaled seconds since the scene loaded.
    double levelTime() const { return levelTime_; }
    // Scaled seconds since the runtime began; what waits are measured in.
    double scaledClock() const { return scheduler_.now(); }

    // Scenes.
    BuildList& buildList() { return buildList_; }
    const BuildList& buildList() const { return buildList_; }
    void setSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    // Requests a load at the end of the frame; an unknown index or name logs one error and changes nothing.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // Requests the current scene again (also one tried from a file outside the build list).
    void reloadScene();
    // Loads at once (start-up, tools, tests); false when it failed.
    bool loadSceneNow(const SceneEntry& entry);
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const { return sceneIndex_; }

    // Named messages. send: the object only; broadcast: the object and everything below it (showing only).
    // With requireReceiver, nobody handling it is logged as an error. Returns whether someone handled it.
    bool sendMessage(GameObject& object, std::string_view name, const Value& arg = {},
                     bool requireReceiver = false);
    bool broadcastMessage(GameObject& object, std::string_view name, const Value& arg = {},
                          bool requireReceiver = false);
    // The application went to the background (true: focus lost, minimised, a phone's home key) or came back
    // (false): "OnApplicationPause" with that flag to every showing object of the loaded scenes.
    void applicationPause(bool paused);
    // Calls a described operation now; an unknown name logs an error naming the class.
    bool callOperation(Component& component, std::string_view name, const Value& arg = {});

    Scheduler& scheduler() { return scheduler_; }

    // Services, called at their points of the frame in the order added.
    template <typename T> T& addService(std::unique_ptr<T> service) {
        T& ref = *service;
        services_.push_back(std::move(service));
        return ref;
    }
    template <typename T> T* service() const {
        for (auto& s : services_)
            if (auto* t = cachedCast<T>(s.get())) return t;
        return nullptr;
    }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Engine internals used by GameObject and Component.
    void onTagChanged(GameObject& object, const std::string& oldTag);
    void setComponentEnabled(Component& c, bool on);
    Component* attachComponent(GameObject& object, const ClassDesc& desc);
    void setObjectActive(GameObject& object, bool active);
    void reparent(GameObject& object, GameObject* newParent, bool keepWorld);
    // While a batch is open (scene loading), objects and components wait to wake until it closes.
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    // Removes at once objects that never woke (a load that failed half-way); no hooks run.
    void discard(GameObject& object);
    void discard(const std::vector<GameObject*>& objects);

private:
    void wake(GameObject& object);
    void wakeComponent(Component& c);
    void sleep(GameObject& object);
    void sleepComponent(Component& c);
    void addHooks(Component& c);
    void removeHooks(Component& c);
    void runStarts();
    template <int L> void runHook();
    void untag(GameObject& object, const std::string& tag);
    void compactHooks(int list);
    void finishDestroys();
    // Runs the going hooks of every object in tops and their children, then frees them all in one pass
    // over each list they leave, so unloading n objects costs O(n).
    void eraseObjects(const std::vector<GameObject*>& tops);
    void reindexPendingStarts();
    void unloadScene();
    bool deliver(GameObject& object, std::string_view name, const Value& arg);
    std::unique_ptr<GameObject>* ownerSlot(GameObject& object);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    std::vector<Component*> hooks_[3];
    bool hooksDirty_[3] = {false, false, false};
    std::vector<Component*> pendingStart_;
    std::vector<GameObject::Id> destroyObjects_;
    std::vector<Component::Id> destroyComponents_;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<Service>> services_;
    BuildList buildList_;
    SceneLoader sceneLoader_;
    std::optional<SceneEntry> pendingLoad_;
    std::optional<SceneEntry> currentScene_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    uint64_t nextSequence_ = 1;
    uint64_t structureVersion_ = 1;
    int batchDepth_ = 0;
    int frameCount_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double levelTime_ = 0;
    float physicsAccumulator_ = 0;
    bool quitRequested_ = false;
};

} // namespace tg
