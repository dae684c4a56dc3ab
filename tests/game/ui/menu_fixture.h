#pragma once
// The real menu scene file in a runtime with a 22-entry build list (splash, "Menu", "level1" … "level20";
// the level scenes load empty), the save store in memory, and buttons pressed by path.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/platform/platform_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/register.h"
#include "game/ui/menu_classes.h"
#include "game/ui/menu_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tg::game::testing {

inline void registerAllClasses() {
    registerAudioClasses();
    registerUiClasses();
    registerGameClasses();
    registerMenuClasses();
}

struct MenuFixture : ::testing::Test {
    ContentLoader content{TWISTGRIP_CONTENT_DIR};
    std::unique_ptr<Runtime> rt;
    PrefsStore* prefs = nullptr;
    InputService* input = nullptr;
    UiService* ui = nullptr;
    PlatformService* platform = nullptr;

    void SetUp() override {
        registerAllClasses();
        ClassRegistry::global().resetClassWide();
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        makeRuntime();
    }
    void TearDown() override {
        rt.reset();
        log::setStderr(true);
    }

    // A fresh run; `levels` level scenes follow the menu in the build list.
    void makeRuntime(int levels = 20) {
        rt = std::make_unique<Runtime>();
        prefs = &rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory())).store();
        input = &rt->addService(std::make_unique<InputService>());
        ui = &rt->addService(std::make_unique<UiService>(*rt));
        ui->setInput(&input->state());
        rt->addService(std::make_unique<AudioService>());
        platform = &rt->addService(std::make_unique<PlatformService>());
        rt->buildList().add("splash", "");
        rt->buildList().add("Menu", "menu.json");
        for (int n = 1; n <= levels; ++n)
            rt->buildList().add("level" + std::to_string(n), "");
        rt->setSceneLoader([this](Runtime& r, const SceneEntry& e) {
            return e.name != "Menu" || content.loadScene(r, content.root() / "scenes" / e.file);
        });
    }
    // Loads the menu scene and runs its first frame.
    void openMenu() {
        ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byName("Menu")));
        frames(1);
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            rt->frame(dt);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    void click(const std::string& path) { ASSERT_TRUE(ui->click(path)) << path; }
    void backKey() {
        input->queue(KeyEvent{"escape", true});
        frames(1);
        input->queue(KeyEvent{"escape", false});
        frames(1);
    }
    GameObject& object(const std::string& path) {
        GameObject* o = rt->findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool showing(const std::string& path) { return object(path).showing(); }
    Menu_Handler& handler() { return *object("MenuManager").getComponent<Menu_Handler>(); }
    // The panels of the menu that show now, in scene order.
    std::string panels() {
        std::string out;
        for (const char* p :
             {"Menu", "Garage", "LevelSelection", "SettingDialog", "ExitDialog", "LoadingScreen"})
            if (showing(std::string("Canvas/") + p)) out += out.empty() ? p : std::string(" ") + p;
        return out;
    }
};

} // namespace tg::game::testing
