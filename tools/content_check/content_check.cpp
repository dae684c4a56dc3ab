/*
 * Loads scenes with the game's own loader and services, but without a window, and gathers what
 * goes wrong as lines of text. checkContent collects the files from the build list, adds level
 * files found on disk and hands each to checkSceneFile. That loads the scene into a Runtime of its
 * own, turns logged errors and warnings into problems and, for a numbered level that loaded, runs
 * the level rules. Names that are still pending are first taken out in a temporary copy, which is
 * then loaded in place of the real tree. All findings add up in one CheckResult.
 */
#include "tools/content_check/content_check.h"

#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/platform_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_service.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/register.h"
#include "game/track/road_classes.h"
#include "tools/content_check/level_rules.h"
#include "tools/content_check/pending_copy.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace tg::tools {

namespace {

// The services a scene meets when the game loads it, without a window or a sound device.
void addServices(Runtime& rt) {
    // Preferences live in memory, so a check neither reads nor changes saved ones.
    rt.addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
    auto& input = rt.addService(std::make_unique<InputService>());
    auto& ui = rt.addService(std::make_unique<UiService>(rt));
    ui.setInput(&input.state());
    rt.addService(std::make_unique<TweenService>());
    rt.addService(std::make_unique<AdsService>(AdSettings{}));
    rt.addService(std::make_unique<PlatformService>());
    rt.addService(std::make_unique<PhysicsService>());
    rt.addService(std::make_unique<AudioService>(AudioService::settingsFor(true)));
    // UI and renderer need each other, so they are joined once both exist. The Runtime owns them
    // all; the links are plain pointers.
    auto& render = rt.addService(std::make_unique<RenderService>(std::make_unique<NullRenderer>()));
    ui.setRenderer(&render.renderer());
    render.setUi(&ui);
}

// Searching goes on after the inserted text, so replacing "a" by "aa" ends instead of matching its
// own output. An empty search text would match everywhere without end, hence the early return.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Parsing is told not to throw: a missing or broken file gives a value that is no object, and so
// an empty name. levelNumber turns that into 0 and no level rules run.
std::string sceneNameIn(const fs::path& file) {
    std::ifstream in(file);
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("scene") && doc["scene"].is_string()) return doc["scene"];
    return "";
}

} // namespace

// Runs in checkContent and again for each scene, so that checkSceneFile can also be called by
// itself. Registering the same classes twice therefore has to be harmless.
void registerCheckedClasses() {
    registerAudioClasses();
    registerUiClasses();
    registerRenderClasses();
    registerPhysicsClasses();
    game::registerGameClasses();
    game::registerRoadClasses();
}

// The whole name must match: "level12" gives 12, while "level07", "level21" and "level3b" give 0,
// meaning not a numbered level.
int levelNumber(const std::string& sceneName) {
    static const std::regex level("level([1-9]|1[0-9]|20)");
    std::smatch m;
    return std::regex_match(sceneName, m, level) ? std::stoi(m[1]) : 0;
}

void checkSceneFile(const CheckOptions& options, const fs::path& file, CheckResult& result) {
    registerCheckedClasses();
    // The registry is global and outlives the Runtime below, so it is reset before each scene.
    ClassRegistry::global().resetClassWide();
    ++result.scenesChecked;
    const std::string shown = file.string();

    std::set<std::string> missing = missingNames(options.root, options.pending);
    fs::path loadRoot = options.root, loadFile = file;
    PendingCopy copy;
    if (!missing.empty()) {
        // The process id keeps two checks running at once out of each other's copy. Within one run
        // the scenes use this path in turn, each removing it when done.
        fs::path dir = fs::temp_directory_path() / ("twistgrip-content-check-" + std::to_string(getpid()));
        if (!makePendingCopy(options.root, file, missing, dir, copy)) {
            result.problems.push_back(shown + ": cannot make a copy without the pending names");
            return;
        }
        loadRoot = copy.root;
        loadFile = copy.root / "scenes" / file.filename();
        result.notes.insert(result.notes.end(), copy.notes.begin(), copy.notes.end());
    }

    Runtime rt;
    addServices(rt);
    ContentLoader loader(loadRoot);
    bool loaded = false;
    std::vector<std::string> lines;
    {
        // The capture ends with this block, so it holds only what the loader logged.
        log::Capture capture;
        loaded = loader.loadScene(rt, loadFile);
        lines = capture.lines();
    }
    // Lines about the copy name the files the designer edits.
    for (auto& line : lines) {
        line = replaceAll(line, (copy.root / "scenes").string(), (options.root / "scenes").string());
        line = replaceAll(line, (copy.root / "prefabs").string(), (options.root / "prefabs").string());
        line = replaceAll(line, loadFile.string(), shown);
        if (line.starts_with("error: ") || line.starts_with("warning: ")) result.problems.push_back(line);
    }
    if (!loaded) {
        if (lines.empty()) result.problems.push_back(shown + ": does not load");
    } else {
        std::string scene = sceneNameIn(file);
        if (int n = levelNumber(scene)) {
            // The context points into copy, which must therefore outlive the rule check. With
            // nothing pending, no copy has been made and its record of removals is as constructed.
            LevelContext context{shown, scene, n, &copy.removedByPath};
            checkLevelRules(rt, context, result.problems);
        }
    }
    if (!missing.empty()) {
        // With an error code, a failed clean-up does not throw and end the whole check.
        std::error_code ec;
        fs::remove_all(copy.root, ec);
    }
}

CheckResult checkContent(const CheckOptions& options) {
    CheckResult result;
    registerCheckedClasses();
    std::vector<fs::path> files;
    BuildList list;
    {
        log::Capture capture;
        // An unreadable build list is reported, but the check goes on with the level files found
        // on disk.
        if (!ContentLoader(options.root).loadBuildList(list))
            for (const auto& line : capture.lines())
                result.problems.push_back(line);
    }
    for (const auto& entry : list.entries())
        files.push_back(fs::path(entry.file));
    std::vector<fs::path> levels;
    if (fs::is_directory(options.root / "scenes"))
        for (const auto& e : fs::directory_iterator(options.root / "scenes")) {
            std::string stem = e.path().stem().string();
            if (e.path().extension() == ".json" && levelNumber(stem)) levels.push_back(e.path());
        }
    // Sorted by number, since as text level10 would come before level2 and a directory is listed
    // in no fixed order.
    std::sort(levels.begin(), levels.end(), [](const fs::path& a, const fs::path& b) {
        return levelNumber(a.stem().string()) < levelNumber(b.stem().string());
    });
    for (const auto& l : levels) {
        // Compares the files themselves, so two spellings of one path count as the same. If a file
        // cannot be examined the result is false rather than an exception.
        bool listed = std::any_of(files.begin(), files.end(), [&](const fs::path& f) {
            std::error_code ec;
            return fs::equivalent(f, l, ec);
        });
        if (!listed) files.push_back(l);
    }
    for (const auto& f : files)
        checkSceneFile(options, f, result);
    return result;
}

} // namespace tg::tools
