#pragma once
// What the ad manager tests share: a runtime with the ad service, a level controller stand-in that counts
// revivals, and a look at which banner slots show.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_stand_in.h"
#include "game/ads/ads_manager.h"
#include "game/hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tg::game::testing {

// Answers "Restartfromfail" the way the level controller does, by counting.
class LevelStub : public Component {
public:
    int restarts = 0;
    void Restartfromfail() { ++restarts; }
    static const ClassDesc& describe() {
        static const ClassDesc d =
            ClassBuilder<LevelStub>("LevelStub").op("Restartfromfail", &LevelStub::Restartfromfail).build();
        return d;
    }
};

inline Vec2 centre(AdRect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Settings where everything answers on the next frame and test mode is off.
inline AdSettings quickSettings() {
    AdSettings s;
    s.testMode = false;
    s.standIn.loadDelaySeconds = 0;
    s.standIn.videoSeconds = 2;
    s.standIn.videoSkipAfterSeconds = 1;
    s.standIn.interstitialCloseAfterSeconds = 0.5f;
    return s;
}

struct AdsFixture : ::testing::Test {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
    AdsService* ads = nullptr;

    void SetUp() override {
        log::setStderr(false);
        for (const auto& field : AdsManager::describe().classWide)
            field.reset();
        // The game revives its level controller; here the stand-in on the bike answers.
        gameHooks().reviveLevel = [](Runtime& r) {
            GameObject* bike = r.findWithTag("Mypalyer");
            LevelStub* level = bike ? bike->getComponent<LevelStub>() : nullptr;
            if (level) level->Restartfromfail();
            return level != nullptr;
        };
    }
    void TearDown() override {
        rt.reset();
        gameHooks() = {};
        log::setStderr(true);
    }
    AdsService& useSettings(AdSettings settings) {
        ads = &rt->addService(std::make_unique<AdsService>(std::move(settings)));
        return *ads;
    }
    StandInBannerNetwork& banners() { return *ads->standInBanners(); }
    StandInVideoNetwork& video() { return *ads->standInVideo(); }
    AdsManager& addManager(std::string name = "Ads") {
        return rt->createObject(std::move(name)).addComponent<AdsManager>();
    }
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i)
            rt->frame(dt);
    }
    // Slot names of the manager's banners that show now.
    std::vector<std::string> visibleSlots(const AdsManager& m) {
        const std::pair<const char*, BannerId> slots[] = {
            {"Smart", m.bannerViewSmart},
            {"TopLeft", m.bannerViewTopLeft},
            {"TopRight", m.bannerViewTopRight},
            {"BottomLeft", m.bannerViewBottomLeft},
            {"BottomRight", m.bannerViewBottomRight},
            {"TopLeftLarge", m.bannerViewTopLeftLarge},
            {"TopRightLarge", m.bannerViewTopRightLarge},
            {"BottomLeftLarge", m.bannerViewBottomLeftLarge},
            {"BottomRightLarge", m.bannerViewBottomRightLarge},
        };
        std::vector<std::string> out;
        for (auto [name, id] : slots)
            if (const auto* b = banners().banner(id); b && b->visible && !b->destroyed) out.push_back(name);
        return out;
    }
};

} // namespace tg::game::testing
