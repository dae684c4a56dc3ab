#include "game/register.h"

#include "engine/core/class_desc.h"
#include "game/ads/ad_panels.h"
#include "game/ads/ads_manager.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_seams.h"
#include "game/cameras/cam.h"
#include "game/level/gameplay_manger.h"
#include "game/sample/sample_components.h"
#include "game/track/checkpoint_controller.h"
#include "game/track/race_classes.h"
#include "game/track/road_classes.h"
#include "game/track/track_classes.h"
#include "game/ui/menu_classes.h"
#include "game/ui/menu_handler.h"

namespace tg::game {

void registerGameClasses() {
    auto& r = ClassRegistry::global();
    r.add(Spinner::describe());
    r.add(Pulse::describe());
    r.add(ClickCounter::describe());
    registerTrackClasses();
    registerRaceClasses();
    registerRoadClasses();
    wireRaceSeams();
    r.add(gameplay_manger::describe());
    r.add(CheckpointController::describe());
    r.add(cam::describe());
    r.add(AdsManager::describe());
    r.add(AdsBannerss::describe());
    r.add(MediumbannerAdd::describe());
    r.add(GamePlayScri::describe());
    r.add(DemoScript::describe());
    registerMenuClasses();
    registerBikeClasses();
    wireBikeSeams();
    bikeSeams().menuControlChoice = [] { return Menu_Handler::chk; };
}

} // namespace tg::game
