// A level's scene: sky and light, the road, the ground and its scenery, the player's bike with the level
// controller, the opponents on the race line and the race position, the track's pickups and markers, the
// level's own crossings and lap lines, the finish with its cameras, and the canvas.
//
// The opponents' speeds and the level controller's catch-up are chosen together. The path mover's rate is
// (v − 15) / its starting speed, so the controller's default target of 10 would send the opponent
// backwards the moment the player takes the lead, and its default start of 0 would too. Here the catch-up
// starts at 15 + the opponent's speed (rate 1: no jolt when the player first leads) and eases to
// 15 + catchUp × that speed, so a led opponent speeds up by the table's factor and no more.
#include "tools/levelgen/level_scene.h"

#include "tools/levelgen/hud.h"
#include "tools/levelgen/level_build.h"
#include "tools/levelgen/sound_settings.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

namespace {

J environment(const LevelBuild& b) {
    const Theme& t = *b.level.theme;
    J env = object("Environment");
    addComponent(env, J{{"type", "RenderSettings"},
                        {"fog", true},
                        {"fogColor", hex(t.fog)},
                        {"fogStartDistance", t.fogStart},
                        {"fogEndDistance", t.fogEnd},
                        {"skyTopColor", hex(t.skyTop)},
                        {"skyHorizonColor", hex(t.skyHorizon)},
                        {"skyBottomColor", hex(t.skyBottom)},
                        {"ambientLight", hex(t.ambient)},
                        {"shadowDistance", 60}});
    return env;
}

J sun(const LevelBuild& b) {
    const Theme& t = *b.level.theme;
    J s = placed("Sun", Vec3(0.0f), t.sunRotation);
    s.erase("position");
    addComponent(s, J{{"type", "Light"},
                      {"lightType", "directional"},
                      {"color", hex(t.sun)},
                      {"intensity", round2(t.sunIntensity)},
                      {"shadows", true}});
    addComponent(s, J{{"type", "LensFlare"}, {"brightness", 0.35}});
    return s;
}

// Beside the opponent on the start line; behind the riders where there are several.
Place bikeStart(const LevelBuild& b) {
    if (b.level.number == 5 || b.features.opponents > 1)
        return placeOn(b.course, b.course.start - 12, 0, 0.6f);
    return placeOn(b.course, b.course.start, -b.width() / 4, 0.6f);
}

J mainCamera(const LevelBuild& b) {
    Place bike = bikeStart(b);
    J cam = placed("Main Camera", bike.position + Vec3(0, 2.2f, -6), {12, 0, 0});
    addComponent(cam, J{{"type", "Camera"},
                        {"fieldOfView", 60},
                        {"nearClipPlane", 0.3},
                        {"farClipPlane", b.level.theme->fogEnd + 200}});
    addComponent(cam, J{{"type", "AudioListener"}});
    addChild(cam, soundPlayer());
    addComponent(cam, J{{"type", "BikeCamera"},
                        {"Bike1", kBike},
                        {"Bike2", kBike},
                        {"Bike3", kBike},
                        {"target", kBike},
                        {"TargetRef", "Start/Heading"},
                        {"distance", 5.5},
                        {"height", 1.6},
                        {"Angle", 12},
                        {"BikeUI",
                         {{"tachometerNeedle", hud::kNeedle},
                          {"barShiftGUI", hud::kBoostBar},
                          {"speedText", hud::kSpeed},
                          {"GearText", hud::kGear}}},
                        {"PoliceButton", hud::kPolice},
                        {"ViewText", hud::kViewLabel}});
    return cam;
}

J road(const LevelBuild& b) {
    J o = object("Road");
    o = surface(o, "street");
    J r{{"type", "RoadSpline"}, {"points", J::array()}};
    for (const auto& p : b.course.points) {
        J point{{"position", vec(p.position)}};
        if (p.bank != 0) point["bank"] = round2(p.bank);
        r["points"].push_back(point);
    }
    r["width"] = b.width();
    r["segmentLength"] = 3;
    if (b.level.rails) r["rails"] = true;
    r["surfaceColor"] = hex(b.level.theme->road);
    addComponent(o, r);
    return o;
}

J ground(const LevelBuild& b) {
    const Theme& t = *b.level.theme;
    game::TerrainSettings s = b.terrainSettings();
    J o = placed("Ground", b.terrainOrigin());
    o = surface(o, "grass");
    J roads = J::array({"Road"});
    for (const auto& r : b.extraRoads)
        roads.push_back("Crossings/" + r.name);
    J dips = J::array();
    for (const auto& d : b.dips)
        dips.push_back(J{{"center", vec2(d.center.x, d.center.y)},
                         {"radius", round2(d.radius)},
                         {"depth", round2(d.depth)}});
    J terrain{{"type", "Terrain"},      {"seed", b.level.seed()},     {"size", vec2(s.size.x, s.size.y)},
              {"cellSize", s.cellSize}, {"height", round2(s.height)}, {"featureSize", s.featureSize},
              {"roads", roads},         {"flatMargin", s.flatMargin}};
    if (!dips.empty()) terrain["dips"] = dips;
    terrain["lowColor"] = hex(t.groundLow);
    terrain["highColor"] = hex(t.groundHigh);
    terrain["rockColor"] = hex(t.groundRock);
    terrain["vergeColor"] = hex(t.verge);
    addComponent(o, terrain);
    return o;
}

J scenery(const LevelBuild& b) {
    const Theme& t = *b.level.theme;
    float roadLength = b.course.runOut;
    const float band = 140;
    float hectares = 2 * band * roadLength / 10000;
    int trees = std::min(700, static_cast<int>(hectares * t.treeDensity));
    int buildings = std::min(60, static_cast<int>(t.buildingRate * roadLength / 100));
    J o = object("Scenery");
    addComponent(o, J{{"type", "Scenery"},
                      {"terrain", "Ground"},
                      {"seed", b.level.seed() + 1},
                      {"trees", trees},
                      {"rocks", std::max(20, trees / 3)},
                      {"buildings", buildings},
                      {"keepOff", 7},
                      {"band", band},
                      {"buildingBand", 45},
                      {"trunkColor", hex(t.trunk)},
                      {"leafColor", hex(t.leaf)},
                      {"rockColor", hex(t.rock)},
                      {"wallColor", hex(t.wall)},
                      {"roofColor", hex(t.roof)}});
    return o;
}

J start(const LevelBuild& b, const game::TerrainField& field) {
    Place p = placeOn(b.course, b.course.start);
    J o = placed("Start", p.position);
    addChild(o, object("Heading")); // faces +z: the chase camera resets a bike that turns away from it
    J line = shape("Start line", "box", {0, 0.02f, 0}, {b.width(), 0.02f, 0.6f}, {0.95f, 0.95f, 0.95f, 1});
    line["components"][0]["castShadows"] = false;
    addChild(o, line);
    // A few houses and trees by the start, placed by hand.
    float side = b.halfWidth() + 16;
    const std::pair<const char*, Vec3> pieces[] = {{"house", {-side, 0, 12}},
                                                   {"house", {side + 4, 0, -8}},
                                                   {"tree", {-side + 2, 0, -14}},
                                                   {"pine", {side - 3, 0, 24}},
                                                   {"rock", {-side - 6, 0, 30}}};
    int n = 0;
    for (const auto& [prefab, offset] : pieces) {
        Vec3 at = p.position + offset;
        at.y = field.heightAt(at.x, at.z) - p.position.y - 0.1f;
        J piece = instance(prefab, std::string(prefab) + " " + std::to_string(++n),
                           {offset.x, at.y, offset.z}, {0, offset.x < 0 ? 90.0f : -90.0f, 0});
        addChild(o, piece);
    }
    return o;
}

J raceLine(const LevelBuild& b) {
    J path = object("Race line");
    addComponent(path, J{{"type", "PathManager"}});
    int n = 0;
    for (size_t i = b.course.gridPoint; i < b.course.points.size(); ++i)
        addChild(path, placed("P" + std::to_string(n++), b.course.points[i].position));
    return path;
}

J opponents(LevelBuild& b) {
    struct Rider {
        std::string name, model;
        float lane, speed;
    };
    std::vector<Rider> riders;
    const float w = b.width();
    if (b.level.number == 5) {
        const char* models[] = {"rider_red", "rider_blue", "rider_green", "rider_yellow"};
        const float lanes[] = {-0.34f, -0.12f, 0.12f, 0.34f};
        // The knockout race is won by passing riders before the gates thin the field, so the pack rides
        // near a good ride's own pace: the slowest is caught early, the second about a third of the way in,
        // and the two fastest are a match for the player.
        const float pace[] = {0.76f, 0.86f, 0.95f, 1.02f};
        for (int i = 0; i < 4; ++i)
            riders.push_back(
                {"Opponent " + std::to_string(i + 1), models[i], lanes[i] * w, b.level.par * pace[i]});
    } else {
        riders.push_back({"Opponent", "rider_red", w / 4, b.level.opponentSpeed()});
        // A field of several: the others a little slower, spread over the lanes, for the player to pass.
        const char* models[] = {"rider_blue", "rider_green", "rider_yellow", "rider_blue"};
        const float lanes[] = {-0.3f, 0.05f, -0.1f, 0.36f};
        const float pace[] = {0.92f, 0.86f, 0.8f, 0.75f};
        for (int i = 1; i < std::min(b.features.opponents, 5); ++i)
            riders.push_back({"Opponent " + std::to_string(i + 1), models[i - 1], lanes[i - 1] * w,
                              b.level.opponentSpeed() * pace[i - 1]});
    }
    float pathLength = b.course.curve.length() - b.course.start;
    J group = J::array();
    for (const auto& r : riders) {
        Place p = placeOn(b.course, b.course.start);
        J o = instance("opponent_rider", r.name, p.position, {0, p.rotation.y, 0});
        addComponent(o, J{{"type", "hoMove"},
                          {"pathContainer", "Race line"},
                          {"speed", round2(r.speed)},
                          {"lookAhead", round2(std::max(0.0005f, 5 / pathLength) * 10000) / 10000}});
        addComponent(o, boxCollider({0.8f, 1.6f, 2}, {r.lane, 0.8f, 0}, true));
        addComponent(o, J{{"type", "opponentScript"}, {"destination", kDestination}});
        if (b.level.number == 5) addComponent(o, J{{"type", "knockout"}, {"bike", kBike}});
        addChild(o, instance(r.model, "Rider", {r.lane, 0, 0}));
        group.push_back(o);
        b.opponents.push_back(r.name);
    }
    // The fastest one is the level controller's opponent.
    auto fastest =
        std::max_element(riders.begin(), riders.end(), [](auto& a, auto& c) { return a.speed < c.speed; });
    b.enemy = fastest->name;
    b.enemySpeed = fastest->speed;
    return group;
}

J raceManager(const LevelBuild& b) {
    J o = object("Racemanager");
    int n = static_cast<int>(b.opponents.size());
    J flags = J::array();
    for (int i = 0; i < std::max(5, n); ++i)
        flags.push_back(true);
    // The player starts last: behind every opponent. The knockout race keeps the editor's 6, one more than
    // its racers, because the overtaking rule counts its drops from there: the third drop wins it.
    J positioning{{"type", "Positioning"}, {"opponents", b.opponents}, {"player", kBike}};
    if (b.level.number != 5) positioning["position"] = n + 1;
    positioning["logicBool"] = flags;
    positioning["positionText"] = hud::kPlace;
    addComponent(o, positioning);
    return o;
}

J controller(const LevelBuild& b) {
    const int level = b.level.number;
    J gm{{"type", "gameplay_manger"},
         {"faketimer", b.level.faketimer()},
         {"Waringgpannal", "Canvas/Waringgpannal"},
         {"cam3", "Finish/cam3"},
         {"adsorc", "Sounds/Coin"},
         {"Yahoo", "Sounds/Jump"},
         {"firework", "Sounds/Firework"},
         {"game_pnl", "Canvas/game_pnl"},
         {"pause_pnl", "Canvas/pause_pnl"},
         {"fail_pnl", "Canvas/fail_pnl"},
         {"complete_pnl", "Canvas/complete_pnl"},
         {"Ad_pnl", "Canvas/Ad_pnl"},
         {"timerText", hud::kTime},
         {"Racemanager", "Racemanager"}};
    if (level == 6) gm["LapPanel3"] = "Canvas/LapPanel3";
    if (level == 5) gm["EliminateText"] = "Canvas/EliminateText";
    gm["maximum_speed"] = round2(b.level.maximumSpeed(b.enemySpeed));
    if (b.traffic) {
        // Traffic ramps from its own pace (rate 1) to 30% faster over the race.
        gm["maximum_speed_2"] = round2(15 + 1.3f * b.trafficSpeed);
        gm["t1"] = round2(15 + b.trafficSpeed);
    }
    gm["t"] = round2(LevelSpec::catchUpStart(b.enemySpeed));
    gm["enemy"] = b.enemy;
    if (level == 4) {
        gm["Lap1Speed"] = "Canvas/Lap1speed/Lap1Speed";
        gm["Lap2Speed"] = "Canvas/Lap1speed/Lap2Speed";
        gm["Lap3Speed"] = "Canvas/Lap1speed/Lap3Speed";
        gm["Lap1speed"] = "Canvas/Lap1speed";
        gm["CurrentUpdate"] = "Canvas/CurrentUpdate";
        gm["TotalSpeedText"] = "Canvas/Lap1speed/TotalSpeedText";
        gm["CurrentSpeedText"] = "Canvas/CurrentUpdate/CurrentSpeedText";
    }
    if (level == 5) {
        gm["OvertakeText"] = "Canvas/OvertakeObject/OvertakeText";
        gm["OvertakeObject"] = "Canvas/OvertakeObject";
    }
    gm["Boost"] = hud::kBoostHint;
    if (level <= 10) gm["Rotationcam"] = "Finish/Rotationcam";
    gm["DirectionLight"] = "Sun";
    gm["cointext"] = hud::kCoins;
    gm["RevivalPannal"] = "Canvas/RevivalPannal";
    return gm;
}

J playerBike(const LevelBuild& b) {
    Place p = bikeStart(b);
    J bike = instance("bike_1", kBike, p.position, {0, p.rotation.y, 0});
    // The bike chosen in the garage; the three share the object names the scene refers to.
    bike["prefabChoice"] =
        J{{"key", "Bike"}, {"prefabs", {{"1", "bike_1"}, {"2", "bike_2"}, {"3", "bike_3"}}}};
    bike = tagged(bike, "Mypalyer");
    addRaceMusic(bike, *b.level.theme);
    addComponent(bike, controller(b));
    addComponent(bike, J{{"type", "CheckpointController"}});
    addComponent(bike, J{{"type", "playerScript"}, {"destination", kDestination}});
    addComponent(bike, J{{"type", "BikeControl"}, {"Touch", hud::kLean}, {"activeControl", true}});
    if (b.level.number == 4)
        addComponent(bike, J{{"type", "BikeAnimation"},
                             {"Health_bar", hud::kHealthBar},
                             {"health_value", hud::kHealthValue}});
    if (b.level.number == 5) {
        // The racer the knockout gates count: a trigger on the bike with its own tag.
        J racer = object("Racer");
        racer = tagged(racer, "MyPlayer");
        addComponent(racer, boxCollider({0.7f, 1.4f, 1.8f}, {0, 0.7f, 0}, true));
        addComponent(racer, J{{"type", "knockout"}, {"bike", kBike}});
        addChild(bike, racer);
    }
    return bike;
}

J sounds() {
    J o = object("Sounds");
    const std::pair<const char*, const char*> clips[] = {
        {"Coin", "coin"}, {"Jump", "jump_shout"}, {"Firework", "firework"}};
    for (auto [name, clip] : clips) {
        J s = object(name);
        addComponent(s, J{{"type", "AudioSource"}, {"clip", clip}, {"playOnAwake", false}});
        o["children"].push_back(s);
    }
    return o;
}

J finish(const LevelBuild& b, const game::TerrainField& field) {
    Place p = placeOn(b.course, b.course.finish);
    const float w = b.width();
    J o = placed("Finish", p.position, {0, p.rotation.y, 0});
    J line = instance("finish_line", "Finish line", Vec3(0.0f));
    line["scale"] = vec(w / 10, 1, 1);
    addChild(o, line);
    J marker = instance("firework_marker", "Firework marker", {0, 0, 0.5f});
    marker["scale"] = vec(w / 10, 1, 1);
    addChild(o, marker);
    for (float side : {-1.0f, 1.0f})
        addChild(o, instance("fireworks", side < 0 ? "Fireworks left" : "Fireworks right",
                             {side * (w / 2 + 3), 0, 4}));

    // The finish cameras: levels 1 to 10 show the turning one, the later levels the fixed one.
    Vec3 lookAt(0, 1.2f, 0);
    Vec3 fixedAt(-(w / 2 + 4), 3.5f, 14);
    J cam3 = placed("cam3", fixedAt, lookRotation(lookAt - fixedAt));
    cam3["active"] = false;
    addComponent(cam3, J{{"type", "Camera"},
                         {"fieldOfView", 55},
                         {"depth", 1},
                         {"farClipPlane", b.level.theme->fogEnd + 200}});
    addChild(o, cam3);
    Vec3 turnAt(w / 2 + 6, 4, -10);
    J rotationCam = placed("Rotationcam", turnAt, lookRotation(lookAt - turnAt));
    rotationCam["active"] = false;
    addComponent(rotationCam, J{{"type", "Camera"},
                                {"fieldOfView", 55},
                                {"depth", 1},
                                {"farClipPlane", b.level.theme->fogEnd + 200}});
    addChild(o, rotationCam);
    addChild(o, placed("CamPos", {0, 4, -12}, {12, 0, 0}));

    Vec3 standLocal(w / 2 + 14, 0, 6);
    Vec3 standWorld = p.position + glm::angleAxis(p.rotation.y * kDeg2Rad, Vec3(0, 1, 0)) * standLocal;
    standLocal.y = field.heightAt(standWorld.x, standWorld.z) - p.position.y - 0.2f;
    addChild(o, instance("grandstand", "Grandstand", standLocal, {0, -90, 0}));
    return o;
}

} // namespace

game::TerrainSettings LevelBuild::terrainSettings() const {
    game::TerrainSettings s;
    s.seed = level.seed();
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : course.points) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    const float margin = 260;
    s.size = {std::round(hi.x - lo.x + 2 * margin), std::round(hi.z - lo.z + 2 * margin)};
    s.cellSize = s.size.x * s.size.y > 1.5e6f ? 8 : 6;
    s.flatMargin = s.cellSize + 1;
    s.height = level.hills * 1.2f + 4;
    s.featureSize = 140;
    s.dips = dips;
    return s;
}

Vec3 LevelBuild::terrainOrigin() const {
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : course.points) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    return {std::round((lo.x + hi.x) / 2), 0, std::round((lo.z + hi.z) / 2)};
}

game::TerrainField LevelBuild::terrainField() const {
    game::TerrainField field(terrainSettings(), terrainOrigin());
    field.addRoad(course.curve, Mat4(1.0f), level.width);
    for (const auto& r : extraRoads)
        field.addRoad(r.curve, Mat4(1.0f), r.width);
    return field;
}

J makeLevelScene(const LevelSpec& level) {
    LevelBuild b(level);
    b.slots.take(0, b.course.start + 60);
    b.slots.take(b.course.finish - 40, b.course.runOut + 1);

    // Crossings first: they need straight stretches, and they add roads the ground is flattened along.
    J crossing = crossings(b);
    J ownBefore = featuresBeforeTrack(b);
    J track = trackItems(b);
    J ownAfter = featuresAfterTrack(b);
    J riders = opponents(b);
    game::TerrainField field = b.terrainField();

    J objects = J::array();
    objects.push_back(environment(b));
    objects.push_back(sun(b));
    objects.push_back(mainCamera(b));
    objects.push_back(road(b));
    J marks = object("Skidmarks"); // the one mesh of every tyre mark
    addComponent(marks, J{{"type", "Skidmarks"}});
    objects.push_back(marks);
    objects.push_back(ground(b));
    objects.push_back(scenery(b));
    objects.push_back(start(b, field));
    objects.push_back(raceLine(b));
    for (auto& r : riders)
        objects.push_back(r);
    // The race position after the bike: its frame then reads distances the racers measured this frame.
    // Before it, the first frame would compare the opponents with a player at distance 0 and put the player
    // ahead of riders that start more than 10 m up the road, where nothing gives the places back.
    objects.push_back(playerBike(b));
    objects.push_back(raceManager(b));
    objects.push_back(sounds());
    if (!crossing.is_null())
        for (auto& c : crossing)
            objects.push_back(c);
    objects.push_back(track);
    for (J* own : {&ownBefore, &ownAfter})
        for (auto& o : *own)
            objects.push_back(std::move(o));
    objects.push_back(finish(b, field));
    J dest = placed(kDestination, placeOn(b.course, b.course.finish).position + Vec3(0, 0, 3000));
    objects.push_back(dest);
    J finishCamera = object("Finish Camera");
    // The finish view that shows glides to CamPos, so the player sees the camera fly.
    const char* shown = level.number <= 10 ? "Finish/Rotationcam" : "Finish/cam3";
    addComponent(finishCamera, J{{"type", "cam"}, {"cam1", shown}, {"campos4", "Finish/CamPos"}});
    objects.push_back(finishCamera);
    HudOptions hud;
    hud.level = level.number;
    J canvas = makeCanvas(hud);
    addFeatureWidgets(canvas, b);
    objects.push_back(std::move(canvas));
    return J{{"scene", level.sceneName()}, {"objects", objects}};
}

} // namespace tg::levelgen
