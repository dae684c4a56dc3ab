/*
 * Writes a copy of the prefabs and one scene into a separate folder, without the classes and
 * prefabs this build lacks. missingNames narrows the pending list to what is really absent, and
 * makePendingCopy passes each parsed file through one Stripper, which edits the Json and records
 * notes and removed classes. Prefabs must go first, because a scene object built from a prefab
 * inherits the removals noted for that prefab's root. The source files are only read.
 */
#include "tools/content_check/pending_copy.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tg::tools {

namespace {

using Json = nlohmann::ordered_json;

// Binary mode keeps line endings as they are. On failure text is left untouched and false is
// returned.
bool readFile(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// One instance must handle the whole copy, since prefabRemoved_ carries what was learned from
// prefabs into the scene. file_ and current_ hold the place being worked on and are used to word
// the notes.
class Stripper {
public:
    Stripper(const std::set<std::string>& missing, PendingCopy& out, const fs::path& prefabs)
        : missing_(missing), out_(out), prefabs_(prefabs) {}

    // A prefab file: its root's removals are remembered for every instance of it.
    void prefab(const std::string& name, Json& doc, const std::string& file) {
        // A document without an "object" entry is left as it is, and the caller still writes it
        // out.
        if (!doc.is_object() || !doc.contains("object")) return;
        file_ = file;
        current_ = name;
        object(doc["object"], "", true);
        // Cleared so that notes for the scene are not worded as if they belonged to the last
        // prefab.
        current_.clear();
    }
    void scene(Json& doc, const std::string& file) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return;
        file_ = file;
        for (auto& o : doc["objects"])
            object(o, "", false);
    }

private:
    // Edits the node in place, then goes down to its children with the path built so far. The name
    // is settled before anything else, because removals are stored by path: under parent "Track",
    // an object "Car" is filed as "Track/Car".
    void object(Json& node, const std::string& parent, bool prefabRoot) {
        if (!node.is_object()) return;
        std::string name =
            node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
        std::set<std::string> inherited;
        if (node.contains("prefab") && node["prefab"].is_string()) {
            std::string p = node["prefab"];
            if (missing_.count(p)) {
                // With its prefab gone the node would lose its name as well, so an unnamed node
                // takes the prefab's: {"prefab": "Cone"} becomes {"name": "Cone"}. A name already
                // given is kept.
                node.erase("prefab");
                if (name.empty()) name = p, node["name"] = p;
                note(parent, name, "prefab \"" + p + "\" is not in this build yet; placed as a plain object");
            } else {
                // An instance that gives no name is filed under the name of its prefab's root
                // object.
                if (name.empty()) name = prefabRootName(p);
                inherited = prefabRemoved_[p];
            }
        }
        // The fallback serves only the path and the notes; it is not written into the node.
        if (name.empty()) name = "Object";
        std::string path = parent.empty() ? name : parent + "/" + name;
        if (!inherited.empty()) out_.removedByPath[path].insert(inherited.begin(), inherited.end());
        if (node.contains("components") && node["components"].is_array()) {
            // The kept components are gathered in a new array because erasing from the one being
            // walked would upset the loop.
            Json kept = Json::array();
            for (auto& c : node["components"]) {
                std::string type =
                    c.is_object() && c.contains("type") && c["type"].is_string() ? c["type"] : "";
                if (missing_.count(type)) {
                    note(parent, name, "component \"" + type + "\" is not in this build yet; left out");
                    // A prefab root has no fixed place in a scene, so its removals are stored by
                    // prefab name and turned into paths wherever an instance is met. Other objects
                    // are stored by path directly.
                    if (prefabRoot)
                        prefabRemoved_[current_].insert(type);
                    else
                        out_.removedByPath[path].insert(type);
                    continue;
                }
                // Must run before the push_back, which stores a copy; later edits to c would not
                // reach the kept array.
                bindings(c, path);
                kept.push_back(c);
            }
            node["components"] = kept;
        }
        if (node.contains("children") && node["children"].is_array())
            for (auto& child : node["children"])
                object(child, path, false);
    }

    void bindings(Json& component, const std::string& path) {
        // A kept component may still call one that was left out, so these event lists are filtered
        // too. Only the binding's "component" entry decides; one without it is kept.
        for (const char* field : {"onClick", "onDown", "onUp", "onValueChanged"}) {
            if (!component.contains(field) || !component[field].is_array()) continue;
            Json kept = Json::array();
            for (auto& b : component[field]) {
                if (b.is_object() && b.contains("component") && b["component"].is_string() &&
                    missing_.count(b["component"].get<std::string>())) {
                    // path is already complete here, so the parent is left empty to avoid adding
                    // it twice.
                    note("", path,
                         std::string("binding ") + field + " to \"" + b["component"].get<std::string>() +
                             "\" is not in this build yet; left out");
                    continue;
                }
                kept.push_back(b);
            }
            component[field] = kept;
        }
    }

    // Reads the source prefab, not the copy. An unreadable file gives the prefab's own name, while
    // one that does not parse or has no root name gives "Object".
    std::string prefabRootName(const std::string& prefab) {
        std::string text;
        if (!readFile(prefabs_ / (prefab + ".json"), text)) return prefab;
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_object() && doc.contains("object") && doc["object"].is_object() &&
            doc["object"].contains("name") && doc["object"]["name"].is_string())
            return doc["object"]["name"];
        return "Object";
    }

    void note(const std::string& parent, const std::string& name, const std::string& what) {
        std::string where = current_.empty() ? "" : "prefab \"" + current_ + "\", ";
        std::string path = parent.empty() ? name : parent + "/" + name;
        out_.notes.push_back("pending: " + file_ + ": " + where + "object \"" + path + "\": " + what);
    }

    const std::set<std::string>& missing_;
    PendingCopy& out_;
    fs::path prefabs_;
    std::string file_;
    std::string current_; // the prefab being read
    std::map<std::string, std::set<std::string>> prefabRemoved_;
};

} // namespace

std::set<std::string> missingNames(const fs::path& root, const std::set<std::string>& pending) {
    std::set<std::string> out;
    // A name counts as missing only if it is neither a registered class nor a prefab file. One
    // that exists as either is dropped from the set and stays in the content.
    for (const auto& name : pending)
        if (!ClassRegistry::global().find(name) && !fs::exists(root / "prefabs" / (name + ".json")))
            out.insert(name);
    return out;
}

bool makePendingCopy(const fs::path& root, const fs::path& scene, const std::set<std::string>& missing,
                     const fs::path& dir, PendingCopy& out) {
    std::error_code ec;
    // Wipes the target folder, so dir must be a scratch folder and never the content root. It also
    // keeps files of an earlier copy from mixing with this one.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "scenes", ec);
    fs::create_directories(dir / "prefabs", ec);
    if (ec) {
        log::errorf("cannot make the folder {}: {}", dir.string(), ec.message());
        return false;
    }
    out.root = dir;
    Stripper strip(missing, out, root / "prefabs");
    // A content root without a prefabs folder is accepted; the copy then has an empty one.
    if (fs::is_directory(root / "prefabs"))
        for (const auto& entry : fs::directory_iterator(root / "prefabs")) {
            if (entry.path().extension() != ".json") continue;
            std::string text;
            if (!readFile(entry.path(), text)) {
                log::errorf("cannot read {}", entry.path().string());
                return false;
            }
            // The last argument turns parse exceptions off, so broken text comes back as a
            // discarded value. Such a file is copied unchanged instead of being dropped or ending
            // the run.
            Json doc = Json::parse(text, nullptr, false);
            if (!doc.is_discarded()) {
                strip.prefab(entry.path().stem().string(), doc, entry.path().string());
                text = doc.dump(2);
            }
            if (!writeFile(dir / "prefabs" / entry.path().filename(), text)) {
                log::errorf("cannot write {}", (dir / "prefabs" / entry.path().filename()).string());
                return false;
            }
        }
    // The scene comes last, when the removals of the prefabs are known. A false return can leave a
    // partly filled folder and out, so the caller should use neither.
    std::string text;
    if (!readFile(scene, text)) {
        log::errorf("cannot read {}", scene.string());
        return false;
    }
    Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_discarded()) {
        strip.scene(doc, scene.string());
        text = doc.dump(2);
    }
    if (!writeFile(dir / "scenes" / scene.filename(), text)) {
        log::errorf("cannot write {}", (dir / "scenes" / scene.filename()).string());
        return false;
    }
    return true;
}

} // namespace tg::tools
