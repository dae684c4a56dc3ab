/*
 * Builds a game session from the options and runs it. Session::open registers the classes, adds
 * the services in an order that matters, links them to each other and loads the first scene,
 * returning null as soon as a step fails. A run then steps the runtime and calls finish() at its
 * end for the outputs and the save. The session keeps plain pointers to services that the runtime
 * owns, so they hold only as long as the runtime does.
 */
#include "app/session.h"

#include "app/ad_gate.h"
#include "app/autopilot_run.h"
#include "app/window_run.h"
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/content/state_dump.h"
#include "engine/core/data_paths.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_settings.h"
#include "engine/platform/platform_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_service.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/autopilot/autopilot.h"
#include "game/progress/owned_bikes.h"
#include "game/progress/progress.h"
#include "game/register.h"
#include "game/ui/store_pages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tg::app {

namespace fs = std::filesystem;

namespace {

// A scene of the build list by name, or a scene file a designer is trying out.
bool pickScene(const Options& o, ContentLoader& content, const BuildList& list, SceneEntry& out) {
    if (o.scene.empty()) {
        // The comma copies the entry out and then yields true.
        if (const SceneEntry* e = list.byIndex(0)) return (out = *e), true;
        log::error("the build list is empty");
        return false;
    }
    // The build list comes first, so a listed name wins over a file with the same name.
    if (const SceneEntry* e = list.byName(o.scene)) return (out = *e), true;
    fs::path file(o.scene);
    std::error_code ec;
    // With an error code, a path that cannot be examined counts as no file and does not throw.
    if (file.extension() == ".json" && fs::is_regular_file(file, ec)) {
        std::string name = content.sceneNameOf(file);
        if (name.empty()) return false;
        const SceneEntry* listed = list.byName(name);
        // A file whose scene name is listed keeps that index but is loaded from the given path;
        // any other gets -1. The absolute path no longer depends on the working directory.
        out = {listed ? listed->index : -1, name, fs::absolute(file).string()};
        return true;
    }
    log::errorf("no scene \"{}\": not in the build list and not a scene file", o.scene);
    return false;
}

bool writeDump(const Runtime& rt, const std::string& file) {
    // Text first: a failure to build it must not leave an empty file behind.
    const std::string text =
        dumpState(rt).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        log::errorf("cannot write the state dump {} ({})", file, std::strerror(errno));
        return false;
    }
    out << text;
    // Brings write errors such as a full disk into the test below; left to the destructor, they
    // would go unseen.
    out.flush();
    if (!out) {
        log::errorf("cannot write the state dump {} ({})", file, std::strerror(errno));
        return false;
    }
    return true;
}

int runHeadless(const Options& o) {
    auto session = Session::open(o, {std::make_unique<NullRenderer>(), false, std::nullopt});
    if (!session) return 2;
    Runtime& rt = session->runtime();
    if (!o.screenshot.empty()) log::warning("a headless run draws nothing, so its screenshot is black");
    // Without --frames this is 10 game seconds at the default 1/60 s.
    int frames = o.frames.value_or(600);
    for (int i = 0; i < frames && !rt.quitRequested(); ++i)
        rt.frame(o.dt);
    return session->finish();
}

} // namespace

// The content directory is taken here, so setDataPaths must have run before a session is made.
Session::Session(const Options& options) : options_(options), content_(dataPaths().content) {}

Session::~Session() = default;

std::unique_ptr<Session> Session::open(const Options& o, Backends backends) {
    // Registration comes before the scene load at the end, which creates objects of these classes.
    registerAudioClasses();
    registerUiClasses();
    registerRenderClasses();
    registerPhysicsClasses();
    game::registerGameClasses();

    std::unique_ptr<Session> s(new Session(o));
    // The lambda below keeps this reference. It stays good because the session is on the heap and
    // does not move when its pointer is handed on.
    Runtime& rt = s->runtime_;
    if (!s->content_.loadBuildList(rt.buildList())) return nullptr;
    rt.setSceneLoader(s->content_.sceneLoader());
    // Added before the first scene loads, since the scene's prefab choices are read from this
    // store.
    rt.addService(std::make_unique<PrefsService>(
        PrefsStore::open(o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir))));
    // Scenes may place the prefab a setting picks, such as the bike chosen in the garage.
    s->content_.setChoiceReader([&rt](std::string_view key) {
        auto* prefs = rt.service<PrefsService>();
        // Without a store the choice falls back to 0.
        if (!prefs) return 0;
        // Only a bike the player owns is placed.
        return key == game::keys::kBike ? game::chosenBike(prefs->store()) : prefs->store().getInt(key);
    });

    s->input_ = &rt.addService(std::make_unique<InputService>());
    if (!o.replay.empty()) {
        // An unreadable replay or a recording that cannot start ends the run here, before any
        // frame.
        auto events = readReplay(o.replay);
        if (!events) return nullptr;
        s->input_->setReplay(std::move(*events));
    }
    if (!o.record.empty() && !s->input_->startRecording(o.record)) return nullptr;
    // Right after the input service: it queues for the next frame what it read after this one's steps.
    if (o.autopilot || o.benchmark) rt.addService(std::make_unique<game::Autopilot>());
    s->ui_ = &rt.addService(std::make_unique<UiService>(rt));
    // The UI reads the same input state that the device or the replay fills.
    s->ui_->setInput(&s->input_->state());
    rt.addService(std::make_unique<TweenService>());
    rt.addService(std::make_unique<PhysicsService>());
    s->ads_ = &rt.addService(
        std::make_unique<AdsService>(loadAdSettings(dataPaths().content / "settings" / "ads.json")));
    // Every press, a person's or a replay's, meets the ads first; after the ads' tick, for the clock hold.
    auto& route = rt.addService(std::make_unique<PressRoute>(rt, s->input_->state(), *s->ui_, *s->ads_));
    // Capturing the route by reference works because the runtime now owns it and keeps it at its
    // address.
    s->input_->setRoute([&route](const InputEvent& e, std::vector<InputEvent>& out) { route.route(e, out); });
    rt.addService(std::make_unique<game::StorePagesService>(
        game::loadStorePages(dataPaths().content / "settings" / "store.json")));
    if (backends.windowed)
        rt.addService(std::make_unique<DesktopPlatformService>());
    else
        rt.addService(std::make_unique<PlatformService>());
    // Audio settings passed in by the caller win; otherwise they depend on whether the run has a
    // window.
    rt.addService(std::make_unique<AudioService>(
        backends.audio.value_or(AudioService::settingsFor(!backends.windowed))));
    // Last, so it draws once every other service has had its say in the frame.
    s->render_ = &rt.addService(std::make_unique<RenderService>(std::move(backends.renderer)));
    // The renderer is created after the UI and the ads, so these links can be made only now.
    s->ui_->setRenderer(&s->render_->renderer());
    s->render_->setUi(s->ui_);
    s->render_->setAds(s->ads_);

    SceneEntry first;
    // The scene is loaded last, so its objects find the services in place when they start.
    if (!pickScene(o, s->content_, rt.buildList(), first)) return nullptr;
    if (!rt.loadSceneNow(first)) return nullptr;
    return s;
}

// All four need the same size: PressRoute turns pixels into fractions with the input's size, while
// the ads and the UI are hit in pixels of their own. A size given to only some would shift
// presses.
void Session::setScreenSize(int width, int height) {
    input_->state().setScreenSize(width, height);
    ui_->setScreenSize(width, height);
    ads_->setScreenSize(width, height);
    render_->setFrameSize(width, height);
}

void Session::background(bool away) {
    // A repeated notice is ignored, so the game gets one pause or resume for each change.
    if (away == away_) return;
    away_ = away;
    runtime_.applicationPause(away);
    if (auto* audio = runtime_.service<AudioService>()) audio->system().setSuspended(away);
    // Saved only when going away, in case the program is ended there, and after applicationPause,
    // so what the game stores in its pause handlers is included.
    if (away)
        if (auto* prefs = runtime_.service<PrefsService>()) prefs->store().flush();
}

// A failed step sets the code to 1 but does not stop the later ones, so a bad screenshot path
// cannot cost the player the save.
int Session::finish() {
    int code = 0;
    if (!options_.screenshot.empty() && !render_->saveScreenshot(options_.screenshot)) code = 1;
    if (!options_.dumpState.empty() && !writeDump(runtime_, options_.dumpState)) code = 1;
    if (!input_->finishRecording()) code = 1;
    // open() adds this service to each session, so the lookup is used without a test.
    if (!runtime_.service<PrefsService>()->store().flush()) {
        log::error("the progress of this run could not be saved (see the warning above)");
        code = 1;
    }
    return code;
}

int runGame(const Options& o) {
    // Opened first, so the messages of the start-up reach the file too.
    if (!o.logFile.empty()) log::openFile(o.logFile);
    // --headless wins over --window for a benchmark. With --window alone it goes on to
    // runWindowed, and it never reaches runHeadless, which measures nothing.
    if (o.benchmark && (o.headless || !o.window)) return runBenchmark(o);
    return o.headless ? runHeadless(o) : runWindowed(o);
}

} // namespace tg::app
