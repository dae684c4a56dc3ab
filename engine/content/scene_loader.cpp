/*
 * Turns JSON scene and prefab files into live objects, or logs an error and discards what was
 * made. A load takes two passes inside one runtime batch: placing walks the JSON, makes objects
 * and components and records each component's JSON node; applying then sets the recorded fields,
 * when objects written further down the file can be found too. Prefab files are parsed once and
 * kept by the loader, and the recorded nodes point into those documents and the scene's own. The
 * order is fixed: place, record ids, apply, discard on failure, close the batch.
 */
#include "engine/content/scene_loader.h"

#include "engine/core/log.h"

#include <fstream>
#include <set>
#include <sstream>

namespace tg {

namespace fs = std::filesystem;

namespace {

// Opens in binary so the bytes reach the parser as they are on disk. An empty file still returns
// true with empty text, and the JSON parser then rejects it. On false, text is left untouched.
bool readText(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// The complete set of keys an object may have, for plain objects, prefab roots and prefab
// placements alike. A new key must be added here as well as where it is read, or place() rejects
// the object that uses it.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name",  "id",         "tag",        "layer",    "active", "position",    "rotation",
    "scale", "keepOnLoad", "components", "children", "prefab", "prefabChoice"};

// Escapes a key for use in a JSON pointer, where "/" separates levels and "~" starts an escape:
// "a/b~c" becomes "a~1b~0c". Going one character at a time keeps the "~" of a fresh "~1" from
// being escaped again.
std::string escapeKey(const std::string& key) {
    std::string out;
    for (char c : key)
        out += c == '/' ? std::string("~1") : c == '~' ? std::string("~0") : std::string(1, c);
    return out;
}

} // namespace

ContentLoader::ContentLoader(fs::path root) : root_(std::move(root)) {}

// One load: objects are made inside a runtime batch, then every field is read; any error discards all.
class ContentLoader::Build {
public:
    Build(ContentLoader& loader, Runtime& rt) : loader_(loader), rt_(rt) {}

    // One namespace of ids. The scene has one and each prefab placement gets its own, so two
    // placements of a prefab that uses the id "door" inside do not clash.
    struct Scope {
        GameObject* root = nullptr;
        std::map<std::string, GameObject*, std::less<>> ids;
    };

    // The common way in for top-level objects, children and prefab roots; it recurses through
    // children() and placePrefab(). out is set as soon as the object exists, even if a later step
    // fails, and instantiate() needs that to discard a half-built object.
    bool place(const Document& doc, const Json& node, const std::string& pointer, GameObject* parent,
               Scope* scope, GameObject*& out) {
        if (!node.is_object()) return fail(doc, pointer, "", "an object must be written as { ... }");
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                return fail(doc, pointer + "/" + escapeKey(it.key()), label(node, parent),
                            "unknown key " + quotedForLog(it.key()));
        if (node.contains("name") && !node["name"].is_string())
            return fail(doc, pointer + "/name", label(node, parent), "name must be a string");
        // A prefab's placement and the prefab's root are one object: count its level once.
        const int level = node.contains("prefab") ? 0 : 1;
        // depth_ goes back down on the failing path as well as after placeCounted(), so it is
        // balanced however the call ends.
        if ((depth_ += level) > kMaxObjectDepth) {
            depth_ -= level;
            return fail(doc, pointer, label(node, parent),
                        "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        const bool ok = placeCounted(doc, node, pointer, parent, scope, out);
        depth_ -= level;
        return ok;
    }

private:
    bool placeCounted(const Document& doc, const Json& node, const std::string& pointer, GameObject* parent,
                      Scope* scope, GameObject*& out) {
        if (node.contains("prefab")) return placePrefab(doc, node, pointer, parent, scope, out);
        // A prefab placement has already branched off above, so its object is counted once, when
        // the prefab's root gets here. The count belongs to one Build: it limits a single load,
        // not everything alive in the runtime.
        if (++objects_ > kMaxSceneObjects)
            return fail(doc, pointer, label(node, parent),
                        "a scene holds at most " + std::to_string(kMaxSceneObjects) + " objects");
        std::string name = node.contains("name") ? node["name"].get<std::string>() : std::string("Object");
        GameObject& obj = rt_.createObject(name, parent);
        // Only roots are recorded here, since children hang below them. A prefab instantiated
        // under an existing parent is added by instantiate() itself.
        if (!parent) made_.push_back(&obj);
        out = &obj;
        if (!scope->root) scope->root = &obj;
        if (!header(doc, node, pointer, obj, scope)) return false;
        if (node.contains("components")) {
            const Json& list = node["components"];
            if (!list.is_array())
                return fail(doc, pointer + "/components", obj.path(), "components must be a list");
            // Without overriding, two entries of the same type make two components.
            for (size_t i = 0; i < list.size(); ++i)
                if (!addComponent(doc, list[i], pointer + "/components/" + std::to_string(i), obj, scope,
                                  false))
                    return false;
        }
        return children(doc, node, pointer, obj, scope);
    }

public:
    // Reads every recorded field; runs once the whole tree exists so references can be resolved.
    bool applyFields() {
        for (auto& p : pending_) {
            // Each entry resolves references in the scope it was written in, so "#door" in a
            // prefab file finds that placement's door and not one in the scene.
            LoadContext ctx{[&](std::string_view ref) { return resolve(p.scope, p.scopeRoot, ref); }};
            // A JSON object iterates in key order, not file order, so a field's setter cannot
            // count on fields written above it having been set.
            for (auto it = p.node->begin(); it != p.node->end(); ++it) {
                // Both were already used by addComponent() and are not described fields.
                if (it.key() == "type" || it.key() == "enabled") continue;
                std::string ptr = p.pointer + "/" + escapeKey(it.key());
                const FieldDesc* f = p.component->classDesc().field(it.key());
                auto where = [&] {
                    return "object \"" + p.component->gameObject().path() + "\", component \"" +
                           p.component->classDesc().name + "\", field \"" + it.key() + "\"";
                };
                if (!f) return failAt(*p.doc, ptr, where() + ": unknown field");
                std::string e;
                if (!f->set(static_cast<void*>(p.component), it.value(), ctx, e))
                    return failAt(*p.doc, ptr, where() + ": " + e);
            }
            // Asked once all fields of this entry are in, so a component can judge them together.
            // A component overridden at a placement has two entries and is asked after each, so
            // the prefab's own values must already pass without the override.
            if (std::string e = p.component->fieldsError(); !e.empty())
                return failAt(*p.doc, p.pointer,
                              "object \"" + p.component->gameObject().path() + "\", component \"" +
                                  p.component->classDesc().name + "\": " + e);
        }
        return true;
    }

    // Hands the runtime the recorded objects, last made first. Each is looked up by id, so one
    // that no longer exists is skipped instead of being reached through an old pointer.
    void discard() {
        std::vector<GameObject*> alive;
        for (size_t i = made_.size(); i-- > 0;)
            if (GameObject* o = objectSlots().get(madeIds_[i])) alive.push_back(o);
        rt_.discard(alive);
    }
    // Run once, after the last object is in made_ and before discard(), which reads madeIds_ at
    // the same index as made_.
    void recordIds() {
        for (auto* o : made_)
            madeIds_.push_back(o->id());
    }
    std::vector<GameObject*>& made() { return made_; }
    // Scopes are held by pointer because Pending entries keep a Scope*, which must stay valid
    // while the vector grows.
    Scope* newScope() {
        scopes_.push_back(std::make_unique<Scope>());
        return scopes_.back().get();
    }

private:
    // One component entry waiting for applyFields(). doc and node are borrowed, so the document
    // they point into must stay alive and unchanged until the fields are applied.
    struct Pending {
        Component* component;
        const Document* doc;
        std::string pointer;
        const Json* node;
        Scope* scope;
        GameObject* scopeRoot; // what "./" starts from
    };

    // Names an object in an error before it has been made, from its parent's path: under
    // "Car/Body", a node without a usable name gives "Car/Body/Object". It checks the node's type
    // itself, since it is called on nodes that are already known to be wrong.
    static std::string label(const Json& node, GameObject* parent) {
        std::string name = node.is_object() && node.contains("name") && node["name"].is_string()
                               ? node["name"].get<std::string>()
                               : "Object";
        return parent ? parent->path() + "/" + name : name;
    }

    bool fail(const Document& doc, const std::string& pointer, const std::string& object,
              const std::string& what) {
        return failAt(doc, pointer, "object \"" + object + "\": " + what);
    }
    // Returns false in every case, so a caller can log and give up in one return statement.
    bool failAt(const Document& doc, const std::string& pointer, const std::string& what) {
        log::errorf("{}:{}: {}", doc.file, doc.json.lineOf(pointer), what);
        return false;
    }

    // Applies the keys that plain objects and prefab placements share. Only keys that are present
    // change anything, so a placement giving just "position" keeps the prefab's rotation and
    // scale.
    bool header(const Document& doc, const Json& node, const std::string& pointer, GameObject& obj,
                Scope* scope) {
        std::string e;
        // The values read here hold no references, so the context needs no resolver.
        LoadContext none;
        auto key = [&](const char* k) { return pointer + "/" + k; };
        if (node.contains("id")) {
            if (!node["id"].is_string()) return fail(doc, key("id"), obj.path(), "id must be a string");
            std::string id = node["id"];
            if (scope->ids.count(id))
                return fail(doc, key("id"), obj.path(), "id " + quotedForLog(id) + " is used twice");
            scope->ids[id] = &obj;
        }
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) return fail(doc, key("tag"), obj.path(), "tag must be a string");
            obj.setTag(node["tag"]);
        }
        if (node.contains("layer")) {
            int layer = 0;
            // Both ends are allowed: 0 and 31 pass, -1 and 32 fail.
            if (!Codec<int>::fromJson(node["layer"], layer, none, e) || layer < 0 || layer > 31)
                return fail(doc, key("layer"), obj.path(), "layer must be a whole number 0..31");
            obj.layer = layer;
        }
        if (node.contains("active")) {
            bool a = true;
            if (!Codec<bool>::fromJson(node["active"], a, none, e))
                return fail(doc, key("active"), obj.path(), e);
            obj.setActive(a);
        }
        if (node.contains("keepOnLoad")) {
            bool k = false;
            // Only true is refused on a child; an explicit false is accepted anywhere. A prefab
            // whose root sets it to true can therefore be placed only as a root.
            if (!Codec<bool>::fromJson(node["keepOnLoad"], k, none, e) || (k && obj.parent()))
                return fail(doc, key("keepOnLoad"), obj.path(),
                            "keepOnLoad must be true or false, on a root object");
            if (k) rt_.keepOnLoad(obj);
        }
        Vec3 v;
        if (node.contains("position")) {
            if (!Codec<Vec3>::fromJson(node["position"], v, none, e))
                return fail(doc, key("position"), obj.path(), e);
            obj.setLocalPosition(v);
        }
        if (node.contains("rotation")) {
            if (!Codec<Vec3>::fromJson(node["rotation"], v, none, e))
                return fail(doc, key("rotation"), obj.path(), e);
            obj.setLocalEulerAngles(v);
        }
        if (node.contains("scale")) {
            if (!Codec<Vec3>::fromJson(node["scale"], v, none, e))
                return fail(doc, key("scale"), obj.path(), e);
            obj.setLocalScale(v);
        }
        return true;
    }

    // Children share their parent's scope, so an id must be unique across the whole tree written
    // in one file, not just among siblings.
    bool children(const Document& doc, const Json& node, const std::string& pointer, GameObject& obj,
                  Scope* scope) {
        if (!node.contains("children")) return true;
        const Json& list = node["children"];
        if (!list.is_array()) return fail(doc, pointer + "/children", obj.path(), "children must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            GameObject* child = nullptr;
            if (!place(doc, list[i], pointer + "/children/" + std::to_string(i), &obj, scope, child))
                return false;
        }
        return true;
    }

    // In a prefab instance a listed component of a type the prefab has overrides its fields; others are
    // added.
    bool addComponent(const Document& doc, const Json& node, const std::string& pointer, GameObject& obj,
                      Scope* scope, bool mayOverride) {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
            return fail(doc, pointer, obj.path(), "a component needs a \"type\"");
        std::string type = node["type"];
        const ClassDesc* desc = ClassRegistry::global().find(type);
        if (!desc) return fail(doc, pointer + "/type", obj.path(), "unknown component " + quotedForLog(type));
        Component* comp = nullptr;
        // Matches the exact class, by the address of its description, and skips components already
        // claimed. With one Light in the prefab and two listed at the placement, the first entry
        // overrides it and the second adds another.
        if (mayOverride)
            for (auto& c : obj.components())
                if (&c->classDesc() == desc && !overridden_.count(c.get())) {
                    comp = c.get();
                    break;
                }
        if (!comp) {
            comp = obj.addComponent(*desc);
            if (!comp)
                return fail(doc, pointer + "/type", obj.path(), "component \"" + type + "\" cannot be added");
        }
        // Newly added components are marked too, so a later entry of the same type does not
        // overwrite one added by an earlier entry.
        if (mayOverride) overridden_.insert(comp);
        if (node.contains("enabled")) {
            if (!node["enabled"].is_boolean())
                return fail(doc, pointer + "/enabled", obj.path(), "enabled must be true or false");
            comp->setEnabled(node["enabled"].get<bool>());
        }
        // Entries are applied in this order. A prefab's own entries go in while its root is
        // placed, before those of the placement, so the placement's values are set last and win.
        pending_.push_back({comp, &doc, pointer, &node, scope, scope->root});
        return true;
    }

    // Builds the prefab's tree in a scope of its own, then lays the placement's name, header keys,
    // components and children over its root, in the placing file's scope.
    bool placePrefab(const Document& doc, const Json& node, const std::string& pointer, GameObject* parent,
                     Scope* scope, GameObject*& out) {
        if (!node["prefab"].is_string())
            return fail(doc, pointer + "/prefab", label(node, parent), "prefab must be a name");
        std::string name = node["prefab"];
        if (node.contains("prefabChoice") && !choosePrefab(doc, node, pointer, parent, name)) return false;
        // stack_ holds the prefabs being built right now. If A places B and B places A, the second
        // A is found in [A, B] and refused, where it would otherwise recurse without end. Two
        // copies side by side are fine, as the first has been popped by then.
        if (std::count(stack_.begin(), stack_.end(), name))
            return fail(doc, pointer + "/prefab", label(node, parent),
                        "prefab " + quotedForLog(name) + " contains itself");
        std::string e;
        const Document* pdoc = loader_.prefab(name, e);
        if (!pdoc) return failAt(doc, pointer + "/prefab", "object \"" + label(node, parent) + "\": " + e);
        stack_.push_back(name);
        Scope* inner = newScope();
        // prefab() accepts only files whose "object" is a JSON object, so the key is there to
        // read.
        bool ok = place(*pdoc, pdoc->json.value["object"], "/object", parent, inner, out);
        // Popped before the result is checked, to keep the stack balanced on failure. The
        // placement's own children come later, so they may place this same prefab again.
        stack_.pop_back();
        if (!ok) return false;
        GameObject& obj = *out;
        if (node.contains("name")) {
            if (!node["name"].is_string())
                return fail(doc, pointer + "/name", obj.path(), "name must be a string");
            obj.setName(node["name"]);
        }
        // Only header() reads this copy; the id is registered below. Components and children must
        // still come from node, because pending entries keep pointers into it and head is gone
        // when this function returns.
        Json head = node;
        head.erase("id");
        if (!header(doc, head, pointer, obj, scope)) return false;
        if (node.contains("id")) {
            if (!node["id"].is_string()) return fail(doc, pointer + "/id", obj.path(), "id must be a string");
            if (scope->ids.count(node["id"].get<std::string>()))
                return fail(doc, pointer + "/id", obj.path(), "id is used twice");
            // This id belongs to the placing file. An id on the root inside the prefab stays in
            // the inner scope, so the same object can be known by a different id on each side.
            scope->ids[node["id"]] = &obj;
        }
        if (node.contains("components")) {
            const Json& list = node["components"];
            if (!list.is_array())
                return fail(doc, pointer + "/components", obj.path(), "components must be a list");
            for (size_t i = 0; i < list.size(); ++i)
                if (!addComponent(doc, list[i], pointer + "/components/" + std::to_string(i), obj, scope,
                                  true))
                    return false;
        }
        // These are added to the children the prefab already made; they do not replace them.
        return children(doc, node, pointer, obj, scope);
    }

    // "prefabChoice": {"key": K, "prefabs": {"1": P1, ...}}: the int setting K picks the prefab; any value
    // not listed keeps "prefab". Every listed prefab must exist, whatever the setting says today, so a
    // content check with an empty store still sees them all.
    bool choosePrefab(const Document& doc, const Json& node, const std::string& pointer, GameObject* parent,
                      std::string& name) {
        const std::string at = pointer + "/prefabChoice";
        const Json& c = node["prefabChoice"];
        // The size check rejects any third key, so a misspelled extra is reported and not ignored.
        if (!c.is_object() || !c.contains("key") || !c["key"].is_string() || !c.contains("prefabs") ||
            !c["prefabs"].is_object() || c.size() != 2)
            return fail(doc, at, label(node, parent),
                        "prefabChoice must be {\"key\": setting, \"prefabs\": {...}}");
        std::string picked;
        // With no chooser installed the setting reads as 0, so a prefab listed under "0" is then
        // picked over the plain "prefab".
        const int value = loader_.choice_ ? loader_.choice_(c["key"].get<std::string>()) : 0;
        for (auto it = c["prefabs"].begin(); it != c["prefabs"].end(); ++it) {
            if (!it.value().is_string())
                return fail(doc, at + "/prefabs/" + escapeKey(it.key()), label(node, parent),
                            "prefab must be a name");
            std::string e;
            if (!loader_.prefab(it.value().get<std::string>(), e))
                return failAt(doc, at + "/prefabs/" + escapeKey(it.key()),
                              "object \"" + label(node, parent) + "\": " + e);
            // Compared as decimal text: the value 1 matches "1" but not "01". The loop runs on
            // after a match so that the remaining prefabs are checked too.
            if (it.key() == std::to_string(value)) picked = it.value().get<std::string>();
        }
        // An empty name cannot get this far, since prefab() refuses it, so empty here means that
        // nothing matched.
        if (!picked.empty()) name = picked;
        return true;
    }

    // "#id" searches the given scope, "." and "./path" start from the given root, and anything
    // else is a path through the whole runtime. It returns nullptr when nothing is found, and the
    // field's setter decides whether that is an error.
    GameObject* resolve(Scope* scope, GameObject* root, std::string_view ref) {
        if (ref.starts_with("#")) {
            auto it = scope->ids.find(ref.substr(1));
            return it == scope->ids.end() ? nullptr : it->second;
        }
        if (ref == ".") return root;
        if (ref.starts_with("./")) return root ? root->findChild(ref.substr(2)) : nullptr;
        return rt_.findPath(ref);
    }

    ContentLoader& loader_;
    Runtime& rt_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> made_;
    std::vector<GameObject::Id> madeIds_;
    std::vector<std::string> stack_;
    std::set<Component*> overridden_;
    int depth_ = 0;
    size_t objects_ = 0;
};

// Reads a file afresh on each call and hands ownership to the caller. The parser's error already
// starts with the line, so adding the file name gives "FILE:LINE: what".
std::unique_ptr<ContentLoader::Document> ContentLoader::document(const fs::path& file,
                                                                 std::string& error) const {
    auto doc = std::make_unique<Document>();
    doc->file = file.string();
    std::string text;
    if (!readText(file, text)) {
        error = "cannot read " + doc->file;
        return nullptr;
    }
    std::string e;
    if (!parseJsonWithLines(text, doc->json, e)) {
        error = doc->file + ":" + e;
        return nullptr;
    }
    return doc;
}

// Returns a document owned by the cache, which callers must not free. Failures are not cached, so
// a missing or broken prefab is read again the next time it is asked for.
const ContentLoader::Document* ContentLoader::prefab(const std::string& name, std::string& error) const {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second.get();
    // The name becomes part of a file path, so it must be a plain name directly under "prefabs".
    // The ".." test looks anywhere in it, so "a..b" is refused as well.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
        error = "bad prefab name " + quotedForLog(name);
        return nullptr;
    }
    fs::path file = root_ / "prefabs" / (name + ".json");
    auto doc = std::make_unique<Document>();
    doc->file = file.string();
    std::string text, e;
    if (!readText(file, text)) {
        error = "no prefab \"" + name + "\" (" + doc->file + ")";
        return nullptr;
    }
    if (!parseJsonWithLines(text, doc->json, e)) {
        error = "prefab \"" + name + "\": " + doc->file + ":" + e;
        return nullptr;
    }
    const Json& top = doc->json.value;
    auto shapeError = [&](const std::string& pointer, const std::string& what) {
        error = "prefab \"" + name + "\": " + doc->file + ":" + std::to_string(doc->json.lineOf(pointer)) +
                ": " + what;
        return nullptr;
    };
    if (!top.is_object() || !top.contains("object") || !top["object"].is_object())
        return shapeError("", "a prefab file holds {\"prefab\": NAME, \"object\": {...}}");
    for (auto it = top.begin(); it != top.end(); ++it)
        if (it.key() != "prefab" && it.key() != "object")
            return shapeError("/" + escapeKey(it.key()), "unknown key " + quotedForLog(it.key()));
    if (top.contains("prefab") && !top["prefab"].is_string())
        return shapeError("/prefab", "prefab must be a name");
    // Stored only after every shape check, so whatever the cache returns needs no second check.
    return (prefabs_[name] = std::move(doc)).get();
}

// All checks on the top level come before beginBatch(), so their early returns leave no batch
// open. From there on errors go through ok, and the single path out reaches endBatch().
bool ContentLoader::loadScene(Runtime& runtime, const fs::path& file) {
    std::string e;
    const std::unique_ptr<Document> doc = document(file, e);
    if (!doc) {
        log::error(e);
        return false;
    }
    const Json& root = doc->json.value;
    auto failTop = [&](const std::string& pointer, const std::string& what) {
        log::errorf("{}:{}: {}", doc->file, doc->json.lineOf(pointer), what);
        return false;
    };
    if (!root.is_object()) return failTop("", "a scene file holds {\"scene\": NAME, \"objects\": [...]}");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "scene" && it.key() != "objects")
            return failTop("/" + escapeKey(it.key()), "unknown key " + quotedForLog(it.key()));
    if (!root.contains("scene") || !root["scene"].is_string())
        return failTop("", "the scene needs a \"scene\" name");
    if (!root.contains("objects") || !root["objects"].is_array())
        return failTop("", "the scene needs an \"objects\" list");

    // Declared after doc, which must outlive it because the pending entries point into that
    // document.
    Build build(*this, runtime);
    Build::Scope* scope = build.newScope();
    runtime.beginBatch();
    bool ok = true;
    const Json& objects = root["objects"];
    for (size_t i = 0; ok && i < objects.size(); ++i) {
        GameObject* made = nullptr;
        ok = build.place(*doc, objects[i], "/objects/" + std::to_string(i), nullptr, scope, made);
        scope->root = nullptr; // in a scene, "./" starts from the top-level object it is written in
    }
    // Done even when placing failed, because discard() needs the ids of whatever was made before
    // the error.
    build.recordIds();
    if (ok) ok = build.applyFields();
    // Discarding before the batch ends keeps a half-filled scene from being left in the runtime
    // when endBatch() runs.
    if (!ok) build.discard();
    runtime.endBatch();
    return ok;
}

// Parses the whole file just for its name and makes no objects. A failure is logged and gives an
// empty string.
std::string ContentLoader::sceneNameOf(const fs::path& file) const {
    std::string e;
    const std::unique_ptr<Document> doc = document(file, e);
    if (!doc) {
        log::error(e);
        return {};
    }
    const Json& root = doc->json.value;
    if (!root.is_object() || !root.contains("scene") || !root["scene"].is_string()) {
        log::errorf("{}:1: the scene needs a \"scene\" name", doc->file);
        return {};
    }
    return root["scene"];
}

// Wraps the name in a one-key placement, so a prefab made from code takes the same route as one
// written in a scene. Returns nullptr on failure, with the error logged.
GameObject* ContentLoader::instantiate(Runtime& runtime, const std::string& prefabName, GameObject* parent) {
    Json node = {{"prefab", prefabName}};
    // Stands in for a file, so an error in the placement itself names "(instantiate)". It is
    // declared before build because pending entries may point into it.
    Document inline_{"(instantiate)", {}};
    inline_.json.value = node;
    Build build(*this, runtime);
    Build::Scope* scope = build.newScope();
    runtime.beginBatch();
    GameObject* out = nullptr;
    bool ok = build.place(inline_, inline_.json.value, "", parent, scope, out);
    // placeCounted() records only objects without a parent, so one made under a parent is added
    // here for discard(). Doing it for a root as well would list it twice.
    if (parent && out) build.made().push_back(out);
    build.recordIds();
    if (ok) ok = build.applyFields();
    if (!ok) {
        build.discard();
        out = nullptr;
    }
    runtime.endBatch();
    return out;
}

bool ContentLoader::loadBuildList(BuildList& list) const {
    fs::path file = root_ / "scenes" / "build.json";
    std::string text, e;
    JsonWithLines doc;
    if (!readText(file, text)) {
        log::errorf("cannot read the build list {}", file.string());
        return false;
    }
    if (!parseJsonWithLines(text, doc, e)) {
        log::errorf("{}:{}", file.string(), e);
        return false;
    }
    // Mixing a member with a temporary makes this a copy, which the reference keeps alive. A
    // missing list becomes null, so the array check below covers both cases.
    const Json& scenes = doc.value.is_object() && doc.value.contains("scenes") ? doc.value["scenes"] : Json();
    if (!scenes.is_array()) {
        log::errorf("{}:1: the build list holds {{\"scenes\": [{{\"name\": ..., \"file\": ...}}]}}",
                    file.string());
        return false;
    }
    // Filled on the side and moved over at the end, so a bad entry leaves the caller's list as it
    // was.
    BuildList out;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string()) {
            log::errorf("{}:{}: scene {} needs a \"name\" and a \"file\"", file.string(),
                        doc.lineOf("/scenes/" + std::to_string(i)), i);
            return false;
        }
        // The file is given relative to "scenes": "a.json" becomes root_/scenes/a.json.
        out.add(s["name"], (root_ / "scenes" / s["file"].get<std::string>()).string());
    }
    list = std::move(out);
    return true;
}

Runtime::SceneLoader ContentLoader::sceneLoader() {
    // Captures this, so the loader must outlive the returned function.
    return [this](Runtime& rt, const SceneEntry& entry) { return loadScene(rt, entry.file); };
}

} // namespace tg
