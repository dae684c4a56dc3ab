/*
 * Keeps the scene tree and drives its life, from creating objects and components through their
 * hooks to freeing them and swapping scenes. A component wakes when its object shows, queues for
 * its start hook, and then joins the per-frame hook lists that frame() runs between services,
 * routines and rendering. Removal is deferred: destroy() marks and queues, and finishDestroys() at
 * the end of the frame runs the last hooks and frees memory, before a pending scene load. Hooks
 * may change the tree while it is being walked, so loops go by index or by weak handle, and list
 * slots are nulled first and compacted later. Between beginBatch and endBatch showing flags are
 * kept up to date but waking waits.
 */
#include "engine/core/runtime.h"

#include "engine/core/check.h"
#include "engine/core/log.h"

#include <algorithm>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tg {

namespace {
// Indexed by the same 0, 1, 2 as kFixed, kUpdate and kLate, and so as hooks_, hooksDirty_ and a
// component's hookSlot_.
constexpr unsigned kHookBit[3] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
enum { kFixed = 0, kUpdate = 1, kLate = 2 };

// Visits the parent before its children, which callers rely on when a child's showing flag is
// worked out from its parent's. The size is read again on each turn, so children appended by fn
// are visited too.
void walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
    fn(o);
    for (size_t i = 0; i < o.children().size(); ++i)
        walk(*o.children()[i], fn);
}
} // namespace

// The index stored is the entry's position in the list, so byIndex can subscript directly: the
// first scene added is 0, the second 1.
void BuildList::add(std::string name, std::string file) {
    entries_.push_back({static_cast<int>(entries_.size()), std::move(name), std::move(file)});
}
// A negative or too large index gives nullptr. The result points into the list itself, so copy the
// entry to keep it past later additions.
const SceneEntry* BuildList::byIndex(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[index] : nullptr;
}
// With duplicate names the entry added first wins.
const SceneEntry* BuildList::byName(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

Runtime::Runtime() = default;

Runtime::~Runtime() {
    // Hooks of a going runtime still run in order: children before parents, onDisable before onDestroy.
    for (auto& r : roots_)
        r->keepOnLoad_ = false;
    for (auto& r : roots_)
        destroy(*r);
    // Runs before the services are cleared, so onDisable and onDestroy hooks still find them in
    // place.
    finishDestroys();
    services_.clear();
}

// The new object is owned by its parent, or by roots_ when there is none. Its own active flag
// starts true, so whether it shows depends on the parent alone.
GameObject& Runtime::createObject(std::string name, GameObject* parent) {
    ++structureVersion_;
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *obj;
    ref.sequence_ = nextSequence_++;
    ref.parent_ = parent;
    ref.showing_ = parent ? parent->showing_ : true;
    if (parent)
        parent->children_.push_back(std::move(obj));
    else
        roots_.push_back(std::move(obj));
    // A new object has the highest sequence number so far, so appending keeps the tag list sorted
    // without a search.
    tags_[ref.tag_].push_back(&ref);
    return ref;
}

// Tag lists stay sorted by creation order, so finding the first showing one needs no scan of the scene.
void Runtime::untag(GameObject& object, const std::string& tag) {
    auto& list = tags_[tag];
    auto at = std::lower_bound(list.begin(), list.end(), &object,
                               [](GameObject* a, GameObject* b) { return a->sequence_ < b->sequence_; });
    // lower_bound gives the first entry not older than this object, which may be a different one
    // or the end, so the pointer is compared before erasing.
    if (at != list.end() && *at == &object) list.erase(at);
}

// Expects tag_ to hold the new tag already; the old one is passed in because the object no longer
// knows it. An object with sequence 5 joining a list of 2 and 9 goes between them.
void Runtime::onTagChanged(GameObject& object, const std::string& oldTag) {
    untag(object, oldTag);
    auto& to = tags_[object.tag_];
    auto at = std::lower_bound(to.begin(), to.end(), &object,
                               [](GameObject* a, GameObject* b) { return a->sequence_ < b->sequence_; });
    to.insert(at, &object);
}

// Returns the earliest created match that is showing and not marked for destruction, or nullptr.
GameObject* Runtime::findWithTag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->showing_ && !o->destroyPending_) return o;
    return nullptr;
}

std::vector<GameObject*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return out;
    for (GameObject* o : it->second)
        if (o->showing_ && !o->destroyPending_) out.push_back(o);
    return out;
}

// Hidden objects and those waiting for destruction are visited as well; fn must filter them if it
// cares.
void Runtime::forEachObject(const std::function<void(GameObject&)>& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        walk(*roots_[i], fn);
}

// Matches the first segment against the roots and leaves the rest to findChild: "Canvas/HUD/Time"
// looks for a root "Canvas", then "HUD/Time" below it. If several roots share the name, the next
// is tried when one lacks the rest. Hidden objects count as matches.
GameObject* Runtime::findPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name_ != first || r->destroyPending_) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// A slash selects the path lookup; a plain name is searched depth-first from the roots. Either way
// the result must be showing.
GameObject* Runtime::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findPath(nameOrPath);
        return o && o->showing_ ? o : nullptr;
    }
    GameObject* found = nullptr;
    std::function<bool(GameObject&)> search = [&](GameObject& o) {
        // A hidden object hides its whole subtree, so the search need not go below it.
        if (!o.showing_ || o.destroyPending_) return false;
        if (o.name_ == nameOrPath) return (found = &o), true;
        for (auto& c : o.children_)
            if (search(*c)) return true;
        return false;
    };
    for (auto& r : roots_)
        if (search(*r)) break;
    return found;
}

// Returns nullptr for a class that cannot be created. Object, description and id are filled in
// before waking, because awake may already use them. On a hidden object or within a batch the
// component stays asleep until a later wake.
Component* Runtime::attachComponent(GameObject& object, const ClassDesc& desc) {
    if (!desc.create) {
        log::errorf("{} cannot be added: it is an abstract class", desc.name);
        return nullptr;
    }
    auto comp = desc.create();
    ++structureVersion_;
    Component& c = *comp;
    c.object_ = &object;
    c.desc_ = &desc;
    c.id_ = componentSlots().insert(&c);
    object.components_.push_back(std::move(comp));
    if (object.showing_ && batchDepth_ == 0) wakeComponent(c);
    return &c;
}

// Can be called repeatedly: awake runs once in a component's life, and onEnable once for each
// change from not live to live.
void Runtime::wakeComponent(Component& c) {
    if (c.destroying_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // awake may have hidden the object or disabled the component.
    if (c.enabled_ && c.object_->showing_ && !c.live_) {
        // Set before onEnable so that a nested wake from inside the hook does not enable it a
        // second time.
        c.live_ = true;
        c.onEnable();
        // onEnable may have disabled the component again; it must then stay out of the hook lists.
        if (c.live_) addHooks(c);
    }
}

void Runtime::sleepComponent(Component& c) {
    // Comes before the live check, so stop is also called for a component that was disabled while
    // its object still showed.
    scheduler_.stop(c, {});
    if (!c.live_) return;
    c.live_ = false;
    removeHooks(c);
    c.onDisable();
}

void Runtime::addHooks(Component& c) {
    // Frame hooks begin after the start hook, so the frame loops need no check of their own.
    if (!c.started_) {
        // A slot of -1 means not queued, so enabling twice before the start hook still leaves one
        // entry.
        if (c.startSlot_ < 0) {
            c.startSlot_ = static_cast<int>(pendingStart_.size());
            pendingStart_.push_back(&c);
        }
        return;
    }
    for (int l = 0; l < 3; ++l) {
        // Joins just the lists whose hooks the class declares, and skips those it already stands
        // in.
        if (!(c.desc_->hooks & kHookBit[l]) || c.hookSlot_[l] >= 0) continue;
        TG_ASSERT(std::find(hooks_[l].begin(), hooks_[l].end(), &c) == hooks_[l].end(),
                  "a component stands once in a hook list");
        c.hookSlot_[l] = static_cast<int>(hooks_[l].size());
        hooks_[l].push_back(&c);
    }
}

// Nulls the entries rather than erasing them: a hook loop may be running over the same list, and
// the other components' stored slots must stay right. compactHooks closes the gaps afterwards.
void Runtime::removeHooks(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (c.hookSlot_[l] < 0) continue;
        TG_ASSERT(static_cast<size_t>(c.hookSlot_[l]) < hooks_[l].size() && hooks_[l][c.hookSlot_[l]] == &c,
                  "a component's hook slot holds that component");
        hooks_[l][c.hookSlot_[l]] = nullptr;
        c.hookSlot_[l] = -1;
        hooksDirty_[l] = true;
    }
    if (c.startSlot_ >= 0) {
        pendingStart_[c.startSlot_] = nullptr;
        c.startSlot_ = -1;
    }
}

// Closes gaps while keeping call order, and updates the stored slots: A, null, B becomes A, B, and
// B's slot goes from 2 to 1. Must not run during a loop over the same list, since entries shift
// down.
void Runtime::compactHooks(int l) {
    if (!hooksDirty_[l]) return;
    hooksDirty_[l] = false;
    auto& list = hooks_[l];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[r]->hookSlot_[l] = static_cast<int>(w);
        list[w++] = list[r];
    }
    list.resize(w);
}

// The caller has already set showing_ on this object; the flags below it are set here on the way
// down.
void Runtime::wake(GameObject& object) {
    ++structureVersion_;
    // Parents first, then children.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // An earlier component's hook may have hidden the object, and the remaining ones must then
        // not wake.
        if (!object.showing_) return;
        wakeComponent(*object.components_[i]);
    }
    // A waking component may move children away (keepOnLoad, setParent): walk them by handle.
    std::vector<ObjectRef> kids;
    kids.reserve(object.children_.size());
    for (auto& c : object.children_)
        kids.emplace_back(c.get());
    for (auto& k : kids) {
        GameObject* child = k.get();
        // A child that was destroyed is gone from the handle, and one that was moved away has been
        // dealt with by reparent.
        if (!child || child->parent_ != &object) continue;
        if (child->activeSelf_ && object.showing_) {
            child->showing_ = true;
            wake(*child);
        }
    }
}

// The mirror of wake, in reverse order throughout. The caller has already cleared showing_ on this
// object; children that were hidden before are passed over, as they went to sleep then.
void Runtime::sleep(GameObject& object) {
    ++structureVersion_;
    // Children first, then parents.
    for (size_t i = object.children_.size(); i-- > 0;) {
        GameObject& child = *object.children_[i];
        if (child.showing_) {
            child.showing_ = false;
            sleep(child);
        }
    }
    for (size_t i = object.components_.size(); i-- > 0;)
        sleepComponent(*object.components_[i]);
}

void Runtime::setObjectActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    ++structureVersion_;
    object.activeSelf_ = active;
    bool parentShowing = !object.parent_ || object.parent_->showing_;
    bool nowShowing = active && parentShowing;
    // Activating an object under a hidden parent changes its own flag and nothing else; it shows
    // once the parent does.
    if (nowShowing == object.showing_) return;
    object.showing_ = nowShowing;
    if (batchDepth_ > 0) {
        // Parents are visited first, so parent_->showing_ is already up to date when a child reads
        // it. No hooks run here.
        walk(object, [&](GameObject& o) {
            if (&o != &object) o.showing_ = o.activeSelf_ && o.parent_->showing_;
        });
        return;
    }
    if (nowShowing)
        wake(object);
    else
        sleep(object);
}

void Runtime::setComponentEnabled(Component& c, bool on) {
    ++structureVersion_;
    c.enabled_ = on;
    if (batchDepth_ > 0 || c.destroying_) return;
    if (on) {
        if (c.object_->showing_) wakeComponent(c);
    } else if (c.live_) {
        c.live_ = false;
        removeHooks(c);
        c.onDisable();
    }
}

void Runtime::endBatch() {
    TG_ASSERT(batchDepth_ > 0, "endBatch closes a batch that beginBatch opened");
    // Batches nest, and just the outermost close wakes the scene.
    if (--batchDepth_ > 0) return;
    // Waking may create, move or destroy roots, so the walk goes over handles taken beforehand and
    // not over roots_ itself.
    std::vector<ObjectRef> roots;
    roots.reserve(roots_.size());
    for (auto& r : roots_)
        roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* o = r.get(); o && o->showing_) wake(*o);
}

std::unique_ptr<GameObject>* Runtime::ownerSlot(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    for (auto& p : list)
        if (p.get() == &object) return &p;
    return nullptr;
}

void Runtime::reparent(GameObject& object, GameObject* newParent, bool keepWorld) {
    if (newParent == object.parent_) return;
    // Such a move would close a loop in the tree, cut off from the roots, and walks up or down it
    // would not end.
    if (newParent && (newParent == &object || newParent->isDescendantOf(object))) {
        log::errorf("cannot put {} under its own child {}", object.path(), newParent->path());
        return;
    }
    ++structureVersion_;
    // The world pose has to be read while the old parent is still in place.
    Vec3 worldPos = object.position();
    Quat worldRot = object.rotation();
    Vec3 worldScale = object.lossyScale();
    std::unique_ptr<GameObject>* slot = ownerSlot(object);
    if (!slot) return;
    // Leaves a null entry in the old list, which the erase below removes. The object is held here
    // in between, so it survives the change of lists.
    std::unique_ptr<GameObject> owned = std::move(*slot);
    auto& oldList = object.parent_ ? object.parent_->children_ : roots_;
    std::erase_if(oldList, [](auto& p) { return !p; });
    object.parent_ = newParent;
    // The cached world matrix and rotation were worked out through the old parent.
    object.forgetWorld();
    (newParent ? newParent->children_ : roots_).push_back(std::move(owned));
    if (keepWorld) {
        object.setPosition(worldPos);
        object.setRotation(worldRot);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scaled by 2 gives a local scale of 3. The lower bound
        // keeps a parent scale of zero from dividing by zero.
        object.setLocalScale(worldScale / glm::max(ps, Vec3(1e-6f)));
    }
    bool nowShowing = object.activeSelf_ && (!newParent || newParent->showing_);
    bool wasShowing = object.showing_;
    object.showing_ = nowShowing;
    if (batchDepth_ > 0) {
        walk(object, [&](GameObject& o) {
            if (&o != &object) o.showing_ = o.activeSelf_ && o.parent_->showing_;
        });
        return;
    }
    // Waking is idempotent, so an object moved while its old parent was still waking its children is
    // woken here rather than skipped.
    if (nowShowing)
        wake(object);
    else if (wasShowing)
        sleep(object);
}

void Runtime::keepOnLoad(GameObject& object) {
    // unloadScene looks at the flag on roots alone, so a kept object must be a root itself.
    if (object.parent_) object.setParent(nullptr, true);
    object.keepOnLoad_ = true;
}

// Marks the whole subtree at once, so lookups by tag or name skip it from now on, but queues the
// top object alone. Hooks and freeing wait for finishDestroys.
void Runtime::destroy(GameObject& object) {
    if (object.destroyPending_) return;
    ++structureVersion_;
    walk(object, [](GameObject& o) { o.destroyPending_ = true; });
    destroyObjects_.push_back(object.id_);
}

// Nothing is marked here, so the same component may be queued twice; finishDestroys looks the id
// up again and skips one already gone.
void Runtime::destroy(Component& component) {
    if (component.destroying_) return;
    destroyComponents_.push_back(component.id_);
}

// Works in two phases: first the hooks for all the objects given, then the memory. Pointers
// therefore stay good while hooks run, even when the list holds both an object and its child.
void Runtime::eraseObjects(const std::vector<GameObject*>& tops) {
    ++structureVersion_;
    // Hooks first (children before parents), per object in the order asked.
    std::vector<GameObject*> retired;
    for (GameObject* top : tops) {
        if (top->erasing_) continue; // went with an earlier one
        if (top->showing_) {
            top->showing_ = false;
            sleep(*top);
        }
        // Covers components under hidden objects, which the sleep above did not reach, so that
        // their routines are stopped too. For those already asleep no second onDisable follows.
        walk(*top, [&](GameObject& o) {
            for (auto& c : o.components_) {
                sleepComponent(*c);
                scheduler_.forget(*c);
            }
        });
        walk(*top, [&](GameObject& o) {
            if (o.erasing_) return;
            for (size_t i = o.components_.size(); i-- > 0;) {
                Component& c = *o.components_[i];
                if (c.destroying_) continue;
                c.destroying_ = true;
                // A component that never woke gets no onDestroy, so that hook can count on awake
                // having run.
                if (c.awoken_) c.onDestroy();
            }
            o.erasing_ = true;
            o.destroyPending_ = true;
        });
        retired.push_back(top);
    }
    if (retired.empty()) return;
    // Then the memory: each list that loses something is compacted once. An object whose parent goes too
    // goes with it.
    std::unordered_set<std::string> tags;
    for (GameObject* top : retired)
        walk(*top, [&](GameObject& o) { tags.insert(o.tag_); });
    // Must come before freeing, since the test reads erasing_ from the objects themselves.
    for (const std::string& tag : tags) {
        auto it = tags_.find(tag);
        if (it != tags_.end()) std::erase_if(it->second, [](GameObject* o) { return o->erasing_; });
    }
    // Holds the objects until the lists are compacted, so no destructor runs while a child list
    // still has null gaps.
    std::vector<std::unique_ptr<GameObject>> gone;
    std::unordered_set<std::vector<std::unique_ptr<GameObject>>*> lists;
    for (GameObject* top : retired)
        if (!top->parent_ || !top->parent_->erasing_)
            lists.insert(top->parent_ ? &top->parent_->children_ : &roots_);
    for (auto* list : lists) {
        for (auto& p : *list)
            if (p->erasing_) gone.push_back(std::move(p));
        std::erase_if(*list, [](auto& p) { return !p; });
    }
    gone.clear();
}

// Runs the hooks and frees the memory before returning, unlike destroy, so the reference is dead
// afterwards.
void Runtime::discard(GameObject& object) {
    eraseObjects({&object});
}

void Runtime::discard(const std::vector<GameObject*>& objects) {
    eraseObjects(objects);
}

void Runtime::finishDestroys() {
    // Destroying may destroy more (onDestroy hooks); go on until nothing is left.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        // Takes the queue out first, so requests made by hooks land in a fresh list and are
        // handled on the next turn of the loop.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto id : comps) {
            Component* c = componentSlots().get(id);
            if (!c || c->destroying_) continue;
            sleepComponent(*c);
            scheduler_.forget(*c);
            c->destroying_ = true;
            ++structureVersion_;
            if (c->awoken_) c->onDestroy();
            auto& list = c->object_->components_;
            // Found by pointer after the hook, as onDestroy may have changed the component list in
            // the meantime.
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        std::vector<GameObject*> tops;
        tops.reserve(objs.size());
        for (auto id : objs)
            if (GameObject* o = objectSlots().get(id)) tops.push_back(o);
        eraseObjects(tops);
    }
    // No hook loop of the frame is running at this point, so entries can be moved.
    for (int l = 0; l < 3; ++l)
        compactHooks(l);
    std::erase(pendingStart_, nullptr);
    reindexPendingStarts();
}

void Runtime::reindexPendingStarts() {
    for (size_t i = 0; i < pendingStart_.size(); ++i)
        if (pendingStart_[i]) pendingStart_[i]->startSlot_ = static_cast<int>(i);
}

// Called before the physics steps and again before the update hooks, so components woken in
// between also start before their first update.
void Runtime::runStarts() {
    // Start hooks may wake more components; those start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->started_ || !c->live_) continue;
        pendingStart_[i] = nullptr;
        c->startSlot_ = -1;
        // Set before start() so that, if the component is disabled and enabled inside it, addHooks
        // puts it in the frame lists instead of queueing a second start.
        c->started_ = true;
        c->start();
        // One that was disabled in its start hook joins the frame lists when it is next enabled.
        if (c->live_) addHooks(*c);
    }
    std::erase_if(pendingStart_, [](Component* c) { return !c || c->started_; });
    reindexPendingStarts();
}

template <int L> void Runtime::runHook() {
    auto& list = hooks_[L];
    // Components started during the pass are appended and get their first call in this same pass.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Components live apart on the heap; fetching a few ahead hides most of the pointer chase.
        if (i + 8 < list.size()) __builtin_prefetch(list[i + 8]);
        // The component was disabled or removed since the last compaction.
        if (!c) continue;
        if constexpr (L == kFixed)
            c->fixedUpdate();
        else if constexpr (L == kUpdate)
            c->update();
        else
            c->lateUpdate();
    }
    compactHooks(L);
}

void Runtime::setTimeScale(float scale) {
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with negative values.
    if (!(scale >= 0.0f)) {
        log::errorf("time scale {} ignored: it must be 0 or more", scale);
        return;
    }
    timeScale_ = scale;
}

void Runtime::frame(float realDt) {
    realDt = std::max(0.0f, realDt);
    unscaledDeltaTime_ = realDt;
    for (auto& s : services_)
        s->beginFrame(*this, realDt);
    runStarts();

    // 1. Physics steps due.
    float scaled = realDt * timeScale_;
    physicsAccumulator_ += scaled;
    // A long stall runs at most a quarter second of physics rather than spiralling.
    physicsAccumulator_ = std::min(physicsAccumulator_, 0.25f + kPhysicsStep);
    // The small tolerance lets a sum that rounding left just short of a full step still count as
    // one.
    while (physicsAccumulator_ >= kPhysicsStep - 1e-6f) {
        physicsAccumulator_ -= kPhysicsStep;
        // Fixed hooks read the step length as their delta time; the scaled frame time is put back
        // once the steps are done.
        deltaTime_ = kPhysicsStep;
        runHook<kFixed>();
        for (auto& s : services_)
            s->physicsStep(*this, kPhysicsStep);
    }

    // 2. Frame hooks.
    deltaTime_ = realDt * timeScale_;
    scheduler_.advance(deltaTime_);
    levelTime_ += deltaTime_;
    runStarts();
    runHook<kUpdate>();
    // 3. Deferred calls and routines. Once a scene load is asked for, the leaving scene's calls are dropped:
    // a stop of time queued on a failure panel would otherwise fall due in the frame its Restart starts
    // time again, and freeze the next scene.
    scheduler_.runDue([this](const Component& c) {
        if (!pendingLoad_) return false;
        // The keep flag counts on the topmost object, so the walk goes up from the component's
        // own. Calls under a kept root still run during a pending load.
        const GameObject* root = &c.gameObject();
        while (root->parent())
            root = root->parent();
        return !root->keepOnLoad_;
    });
    // 4. After-frame hooks.
    runHook<kLate>();
    // 5. Rendering.
    for (auto& s : services_)
        s->render(*this);
    // 6. End of frame.
    finishDestroys();
    if (pendingLoad_) {
        SceneEntry entry = std::move(*pendingLoad_);
        // Cleared before loading, so a load asked for by a hook of the new scene is kept for the
        // end of the next frame.
        pendingLoad_.reset();
        loadSceneNow(entry);
    }
    for (auto& s : services_)
        s->endFrame(*this);
    ++frameCount_;
}

// Just records a copy of the entry; the switch happens at the end of the frame. A later request in
// the same frame replaces it, and an unknown index leaves an earlier one standing.
void Runtime::loadScene(int buildIndex) {
    const SceneEntry* e = buildList_.byIndex(buildIndex);
    if (!e) {
        log::errorf("no scene at build index {}; the build list has {} scenes", buildIndex,
                    buildList_.entries().size());
        return;
    }
    pendingLoad_ = *e;
}

void Runtime::loadScene(std::string_view name) {
    const SceneEntry* e = buildList_.byName(name);
    if (!e) {
        log::errorf("no scene named \"{}\" in the build list", name);
        return;
    }
    pendingLoad_ = *e;
}

void Runtime::reloadScene() {
    if (!currentScene_) {
        log::error("no scene is loaded, so there is nothing to reload");
        return;
    }
    // Uses the last scene that loaded successfully, not one whose load failed.
    pendingLoad_ = *currentScene_;
}

// Roots marked keepOnLoad stay, with their children. finishDestroys also carries out destroys
// queued earlier, including those inside kept objects.
void Runtime::unloadScene() {
    for (auto& r : roots_)
        if (!r->keepOnLoad_) destroy(*r);
    finishDestroys();
}

namespace {

// The scene gone and the file read for the new one leave freed memory in the middle of the heap, which the
// allocator keeps: without this, each level's first visit grows the process for good.
void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

bool Runtime::loadSceneNow(const SceneEntry& entry) {
    if (!sceneLoader_) {
        log::error("no scene loader is set; the runtime cannot load scenes");
        return false;
    }
    // Comes before the name and index change, so the leaving scene's last hooks still see their
    // own scene.
    unloadScene();
    sceneName_ = entry.name;
    sceneIndex_ = entry.index;
    // Name, index and clocks are set before the loader runs, so hooks that it wakes read the new
    // scene's values.
    levelTime_ = 0;
    physicsAccumulator_ = 0;
    if (sceneLoader_(*this, entry)) {
        currentScene_ = entry;
        giveBackFreedMemory();
        return true;
    }
    // The broken scene left nothing behind; the one that ran before comes back so the game goes on.
    if (currentScene_ && currentScene_->file != entry.file) {
        SceneEntry previous = *currentScene_;
        log::errorf("scene \"{}\" did not load; back to \"{}\"", entry.name, previous.name);
        sceneName_ = previous.name;
        sceneIndex_ = previous.index;
        // If the earlier scene fails as well, no scene counts as current and reloadScene reports
        // that. The result is false even when going back worked, since the scene asked for is not
        // the one running.
        if (!sceneLoader_(*this, previous)) currentScene_.reset();
    }
    return false;
}

// Each component is asked for a message handler of this name first, then for an operation. All
// that have one are called, and components added by a handler are reached too, as the size is read
// again on each turn.
bool Runtime::deliver(GameObject& object, std::string_view name, const Value& arg) {
    bool handled = false;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroying_) continue;
        const OpDesc* h = c.desc_->message(name);
        if (!h) h = c.desc_->op(name);
        if (!h) continue;
        handled = true;
        h->call(c, arg);
    }
    return handled;
}

bool Runtime::sendMessage(GameObject& object, std::string_view name, const Value& arg, bool requireReceiver) {
    // A hidden object receives nothing, which counts as having no receiver.
    bool handled = object.showing_ && deliver(object, name, arg);
    if (!handled && requireReceiver)
        log::errorf("message \"{}\" sent to {} has no receiver", name, object.path());
    return handled;
}

bool Runtime::broadcastMessage(GameObject& object, std::string_view name, const Value& arg,
                               bool requireReceiver) {
    bool handled = false;
    ObjectRef self(&object);
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        // A hidden object ends the broadcast for its whole subtree.
        if (!o.showing_) return;
        handled |= deliver(o, name, arg);
        // A handler may change the children; walk them by handle.
        std::vector<ObjectRef> kids;
        for (auto& k : o.children_)
            kids.emplace_back(k.get());
        for (auto& k : kids)
            if (GameObject* child = k.get()) visit(*child);
    };
    visit(object);
    if (!handled && requireReceiver)
        log::errorf("message \"{}\" broadcast to {} has no receiver", name, self ? object.path() : "?");
    return handled;
}

void Runtime::applicationPause(bool paused) {
    std::vector<ObjectRef> roots;
    for (auto& root : roots_)
        roots.emplace_back(root.get());
    for (ObjectRef& root : roots)
        if (GameObject* o = root.get()) broadcastMessage(*o, "OnApplicationPause", Value(paused));
}

// Looks among operations alone, not messages, and calls it whether or not the object is showing.
// True means it was found and called.
bool Runtime::callOperation(Component& component, std::string_view name, const Value& arg) {
    const OpDesc* op = component.desc_->op(name);
    if (!op) {
        log::errorf("{} has no operation \"{}\"", component.desc_->name, name);
        return false;
    }
    op->call(component, arg);
    return true;
}

} // namespace tg
