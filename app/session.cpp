#include "app/session.h"

#include "engine/content/scene_loader.h"
#include "engine/content/state_dump.h"
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_settings.h"
#include "engine/platform/platform_service.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/register.h"

#include <filesystem>
#include <fstream>

namespace tg::app {

namespace fs = std::filesystem;

namespace {

// A scene of the build list by name, or a scene file a designer is trying out.
bool pickScene(const Options& o, ContentLoader& content, const BuildList& list, SceneEntry& out) {
    if (o.scene.empty()) {
        if (const SceneEntry* e = list.byIndex(0)) return (out = *e), true;
        log::error("the build list is empty");
        return false;
    }
    if (const SceneEntry* e = list.byName(o.scene)) return (out = *e), true;
    fs::path file(o.scene);
    std::error_code ec;
    if (file.extension() == ".json" && fs::is_regular_file(file, ec)) {
        std::string name = content.sceneNameOf(file);
        if (name.empty()) return false;
        const SceneEntry* listed = list.byName(name);
        out = {listed ? listed->index : -1, name, fs::absolute(file).string()};
        return true;
    }
    log::errorf("no scene \"{}\": not in the build list and not a scene file", o.scene);
    return false;
}

bool writeDump(const Runtime& rt, const std::string& file) {
    std::ofstream out(file);
    out << dumpState(rt).dump(1) << "\n";
    if (!out) {
        log::errorf("cannot write the state dump {}", file);
        return false;
    }
    return true;
}

} // namespace

int runGame(const Options& o) {
    if (!o.logFile.empty()) log::openFile(o.logFile);
    registerAudioClasses();
    registerUiClasses();
    game::registerGameClasses();

    Runtime rt;
    ContentLoader content(TWISTGRIP_CONTENT_DIR);
    if (!content.loadBuildList(rt.buildList())) return 2;
    rt.setSceneLoader(content.sceneLoader());
    rt.addService(std::make_unique<PrefsService>(
        PrefsStore::open(o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir))));

    auto& input = rt.addService(std::make_unique<InputService>());
    if (!o.replay.empty()) {
        auto events = readReplay(o.replay);
        if (!events) return 2;
        input.setReplay(std::move(*events));
    }
    if (!o.record.empty()) input.startRecording(o.record);
    rt.addService(std::make_unique<UiService>(rt)).setInput(&input.state());
    rt.addService(std::make_unique<TweenService>());
    rt.addService(std::make_unique<AdsService>(loadAdSettings(fs::path(TWISTGRIP_CONTENT_DIR) / "settings" / "ads.json")));
    if (o.headless)
        rt.addService(std::make_unique<PlatformService>());
    else
        rt.addService(std::make_unique<DesktopPlatformService>());
    rt.addService(std::make_unique<AudioService>(AudioService::settingsFor(o.headless)));

    SceneEntry first;
    if (!pickScene(o, content, rt.buildList(), first)) return 2;
    if (!rt.loadSceneNow(first)) return 2;

    int frames = o.frames.value_or(600);
    if (!o.headless) log::warning("this build has no window yet; running headless");
    for (int i = 0; i < frames && !rt.quitRequested(); ++i) rt.frame(o.dt);

    int code = 0;
    if (!o.dumpState.empty() && !writeDump(rt, o.dumpState)) code = 1;
    rt.service<PrefsService>()->store().flush();
    return code;
}

} // namespace tg::app
