#pragma once
// Scene and prefab files: JSON, checked against the class descriptions. A wrong file never half-loads:
// one line "error: FILE:LINE: ..." naming the object, component and field, and nothing of it stays.
// The format is written up for level designers in docs/scene-format.md.
#include "engine/content/json_lines.h"
#include "engine/core/runtime.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tg {

// What one load may ask for; past these the file is refused, so a small file cannot exhaust the machine.
inline constexpr int kMaxObjectDepth = 64;          // parent-to-child levels, prefabs included
inline constexpr size_t kMaxSceneObjects = 250'000; // objects made by one scene load or one placement

class ContentLoader {
public:
    // root holds scenes/ (with build.json) and prefabs/.
    explicit ContentLoader(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // Reads scenes/build.json into the runtime's build list; false after an error line.
    bool loadBuildList(BuildList& list) const;
    // Loads a scene file into the runtime (inside a batch: nothing wakes until all of it is there).
    bool loadScene(Runtime& runtime, const std::filesystem::path& file);
    // The scene name a file gives, or "" after an error line.
    std::string sceneNameOf(const std::filesystem::path& file) const;
    // Places a prefab in the running scene; nullptr after an error line.
    GameObject* instantiate(Runtime& runtime, const std::string& prefab, GameObject* parent = nullptr);
    // The loader for Runtime::setSceneLoader: reads the entry's file under scenes/.
    Runtime::SceneLoader sceneLoader();
    // Where an instance's "prefabChoice" reads its setting: an int by key, 0 when absent. Without one,
    // every instance places its plain "prefab".
    using ChoiceReader = std::function<int(std::string_view key)>;
    void setChoiceReader(ChoiceReader reader) { choice_ = std::move(reader); }

private:
    struct Document {
        std::string file;
        JsonWithLines json;
    };
    // A scene file, read afresh for each load and gone after it: only what a load makes stays.
    std::unique_ptr<Document> document(const std::filesystem::path& file, std::string& error) const;
    // A prefab file, read once and kept (the game has a few dozen, placed again and again).
    const Document* prefab(const std::string& name, std::string& error) const;
    class Build;

    std::filesystem::path root_;
    ChoiceReader choice_;
    mutable std::map<std::string, std::unique_ptr<Document>> prefabs_; // by name
};

} // namespace tg
