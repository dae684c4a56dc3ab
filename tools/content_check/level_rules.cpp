/*
 * Turns one loaded level scene into a list of broken rules. checkLevelRules builds a short-lived
 * Rules, whose constructor indexes the runtime's objects and, by class name, their components; run
 * then works from that index, first on the controller and what it refers to, then on tags and the
 * level's own features. Field values are read by name through class descriptions as Json, so no
 * game class is used directly. A broken rule does not stop the run: fail appends a line and the
 * next check goes on. A class listed in LevelContext::removed satisfies carries, but has no
 * component whose fields could be read.
 */
#include "tools/content_check/level_rules.h"

#include "engine/core/class_desc.h"
#include "tools/levelgen/level_features.h"

#include <fmt/format.h>

#include <algorithm>

namespace tg::tools {

namespace {

// Trigger tags the race reacts to, and the controller fields their reactions reach.
struct TagNeeds {
    // Compared with an object's tag as an exact string, so the spelling must match the scene data.
    const char* tag;
    // Field names looked up on the level controller, not on the tagged object. They are needed
    // only when at least one object in the scene carries the tag.
    std::vector<const char*> fields;
};
const std::vector<TagNeeds>& tagNeeds() {
    static const std::vector<TagNeeds> needs = {
        {"Coin", {"adsorc"}},
        {"Jumpp", {"Yahoo"}},
        {"Firee", {"firework"}},
        {"booster", {"Boost"}},
        {"LightOff", {"DirectionLight"}},
        {"Collor", {"ContainTrans", "ContainerOrig"}},
    };
    // The table is built on the first call and shared afterwards, so the returned reference stays
    // valid.
    return needs;
}

// Tags whose objects the bike must be told it entered: each needs a trigger collider.
const std::vector<std::string>& triggerTags() {
    static const std::vector<std::string> tags = {
        "Coin",   "Jumpp",  "Firee",  "booster",      "Failed",       "Finish",       "checkpoint",
        "1stLap", "2ndLap", "3rdLap", "6th_Lvl_Lap1", "6th_Lvl_Lap2", "6th_Lvl_Lap3", "LightOff"};
    return tags;
}

// Holds references to the runtime, context and problem list, and raw pointers to objects and
// components. The three arguments must outlive it, and the scene must not gain or lose objects
// while it runs, because the index is taken once in the constructor.
class Rules {
public:
    // Fills both indexes before any check runs. objects_ keeps the runtime's visiting order, which
    // decides the "first" match wherever a check settles for one.
    Rules(const Runtime& rt, const LevelContext& c, std::vector<std::string>& problems)
        : rt_(rt), c_(c), problems_(problems) {
        rt_.forEachObject([&](GameObject& o) {
            objects_.push_back(&o);
            // The key is the name the component's own class description reports, so a lookup by a
            // base class name does not find components that report a derived name.
            for (auto& comp : o.components())
                byClass_[comp->classDesc().name].push_back(comp.get());
        });
    }

    // The two single calls come first because later steps need the controller they find. Without
    // one, the controller checks are skipped, but movers, tags and level content are still
    // examined, so the list covers more than the first failure.
    void run() {
        Component* gm = single("gameplay_manger");
        Component* checkpoints = single("CheckpointController");
        int bikes = tagged("Mypalyer");
        if (bikes != 1)
            fail(fmt::format("{} objects tagged \"Mypalyer\"; a level needs exactly one, the player's bike",
                             bikes));
        // A null entry was already reported by single. The tag is tested apart from the count,
        // since a scene can have exactly one tagged bike and still carry the controller on another
        // object.
        for (Component* c : {gm, checkpoints})
            if (c && !c->gameObject().compareTag("Mypalyer"))
                fail(fmt::format(
                    "object \"{}\", component \"{}\": its object is tagged \"{}\", not \"Mypalyer\"",
                    c->gameObject().path(), c->classDesc().name, c->gameObject().tag()));
        if (gm) controller(*gm);
        movers();
        tracks();
        levelContent();
        ownFeatures();
    }

private:
    // Zero matches give one problem and null. Two matches also give a problem but return the
    // first, so its fields are still checked in the same pass.
    Component* single(const std::string& cls) {
        auto it = byClass_.find(cls);
        size_t n = it == byClass_.end() ? 0 : it->second.size();
        if (n != 1) {
            fail(fmt::format(
                "{} \"{}\" components; a level needs exactly one, on the bike tagged \"Mypalyer\"", n, cls));
            return n > 0 ? it->second.front() : nullptr;
        }
        return it->second.front();
    }

    int tagged(const std::string& tag) const {
        return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                              [&](GameObject* o) { return o->compareTag(tag); }));
    }

    // Gives null Json for a field the class does not declare, the same as for a declared field
    // that holds null. need tells the two apart by asking the class description first. The getter
    // takes an untyped pointer, so the description must come from the same component.
    static Json value(const Component& c, const std::string& field) {
        const FieldDesc* f = c.classDesc().field(field);
        return f ? f->get(static_cast<const void*>(&c)) : Json();
    }
    // Only null, an empty string and an empty array count as unset. The number 0 and false count
    // as set, so a numeric field with a lower limit needs its own test, as faketimer and t1 have.
    static bool isSet(const Json& j) {
        if (j.is_null()) return false;
        if (j.is_string()) return !j.get<std::string>().empty();
        if (j.is_array()) return !j.empty();
        return true;
    }
    // References between objects arrive as path strings. Anything else, including null from an
    // unset field, gives nullptr, so callers must test the result.
    GameObject* objectAt(const Json& path) const {
        return path.is_string() ? rt_.findPath(path.get<std::string>()) : nullptr;
    }

    // Asks whether the object has the class or had it before a pending copy dropped it. The
    // removed map is keyed by object path, so its paths must be spelled as path() spells them.
    bool carries(GameObject& o, const std::string& cls) const {
        for (auto& comp : o.components())
            if (comp->classDesc().name == cls) return true;
        if (c_.removed) {
            auto it = c_.removed->find(o.path());
            if (it != c_.removed->end() && it->second.count(cls)) return true;
        }
        return false;
    }
    // Unlike carries, returns only a component that is really loaded, so the caller can read its
    // fields. It is null for a class that was taken out.
    static Component* component(GameObject& o, const std::string& cls) {
        for (auto& comp : o.components())
            if (comp->classDesc().name == cls) return comp.get();
        return nullptr;
    }

    // Reports at most one problem per field: either the class does not declare it, or it is
    // declared but isSet rejects its value. The reason text ends up in the message, so it should
    // say what depends on the field.
    void need(const Component& c, const std::string& field, const std::string& why) {
        if (!c.classDesc().field(field)) {
            fail(fmt::format("object \"{}\", component \"{}\": has no field \"{}\" ({})",
                             c.gameObject().path(), c.classDesc().name, field, why));
        } else if (!isSet(value(c, field))) {
            fail(fmt::format("object \"{}\", component \"{}\", field \"{}\": not set; {}",
                             c.gameObject().path(), c.classDesc().name, field, why));
        }
    }

    void controller(const Component& gm) {
        for (const char* f :
             {"game_pnl", "pause_pnl", "fail_pnl", "complete_pnl", "RevivalPannal", "Waringgpannal"})
            need(gm, f, "the level's panels are shown and hidden through it");
        need(gm, "timerText", "the countdown is shown there");
        need(gm, "cointext", "the coin balance is shown there");
        need(gm, "Racemanager", "the race position is read from it every frame");
        need(gm, "enemy", "the opponent catch-up moves it");
        need(gm, "cam3", "every finish shows or hides it");
        // Level 10 still needs this camera; from level 11 on it is not asked for.
        if (c_.level <= 10) need(gm, "Rotationcam", "the finish of levels 1 to 10 shows it");
        // A missing or non-numeric value is treated like zero and printed as 0 seconds. A value of
        // 0 or -5 is a problem, while 0.5 passes.
        Json timer = value(gm, "faketimer");
        if (!timer.is_number() || timer.get<float>() <= 0)
            fail(fmt::format(
                "object \"{}\", component \"gameplay_manger\", field \"faketimer\": {:g} seconds; the "
                "level would be lost at once",
                gm.gameObject().path(), timer.is_number() ? timer.get<float>() : 0.0f));
        // A scene without coins may leave adsorc unset; one "Coin" object is enough to make it
        // required. However many objects share the tag, each field is checked once per table row.
        for (const auto& n : tagNeeds())
            if (tagged(n.tag) > 0)
                for (const char* f : n.fields)
                    need(gm, f, fmt::format("objects tagged \"{}\" reach it", n.tag));
        if (c_.level == 4)
            for (const char* f : {"Lap1Speed", "Lap2Speed", "Lap3Speed", "TotalSpeedText", "CurrentSpeedText",
                                  "Lap1speed", "CurrentUpdate"})
                need(gm, f, "the lap speed readouts of \"level4\" use it");
        if (c_.level == 5)
            for (const char* f : {"OvertakeText", "OvertakeObject", "EliminateText"})
                need(gm, f, "the knockout race of \"level5\" uses it");
        if (c_.level == 6) need(gm, "LapPanel3", "the last lap line of \"level6\" shows it");

        // An unset Racemanager was already reported by need, so null is passed over here. If
        // Positioning was taken out as pending, carries accepts the object and component returns
        // null, which skips the field checks instead of reporting them.
        if (GameObject* rm = objectAt(value(gm, "Racemanager"))) {
            if (!carries(*rm, "Positioning"))
                fail(fmt::format("object \"{}\": the Racemanager carries no \"Positioning\"", rm->path()));
            if (Component* p = component(*rm, "Positioning")) positioning(*p);
        }
        // The mover's own path is not looked at here, because movers checks that for every hoMove
        // in the scene.
        if (GameObject* enemy = objectAt(value(gm, "enemy")))
            if (!carries(*enemy, "hoMove"))
                fail(fmt::format("object \"{}\": the enemy carries no path mover \"hoMove\"", enemy->path()));
    }

    void positioning(const Component& p) {
        need(p, "player", "the player's distance is read from it");
        need(p, "opponents", "the race position compares the player with them");
        need(p, "positionText", "the place is shown there");
        // Both values may be null or of another type, so each is tested as an array before its
        // size or entries are used.
        Json opponents = value(p, "opponents"), flags = value(p, "logicBool");
        if (opponents.is_array()) {
            // need has only shown that the array is not empty. An array of three with a null in
            // the middle passes there and is reported here as entry 1, counting from zero.
            for (size_t i = 0; i < opponents.size(); ++i)
                if (!isSet(opponents[i]))
                    fail(fmt::format(
                        "object \"{}\", component \"Positioning\", field \"opponents\": entry {} is not set",
                        p.gameObject().path(), i));
            // There must be at least one flag per opponent: 2 flags for 3 opponents is a problem,
            // 4 flags for 3 is accepted.
            if (flags.is_array() && flags.size() < opponents.size())
                fail(fmt::format(
                    "object \"{}\", component \"Positioning\", field \"logicBool\": {} entries for {} "
                    "opponents",
                    p.gameObject().path(), flags.size(), opponents.size()));
        }
    }

    void movers() {
        // Indexing the map adds an empty list when the scene has no such class, so the loop simply
        // does nothing. That insertion is also why methods using byClass_ this way cannot be
        // const.
        for (Component* m : byClass_["hoMove"])
            need(*m, "pathContainer", "a mover without a path stays where it is");
    }

    void tracks() {
        for (GameObject* o : objects_) {
            // Objects whose tag is not in the list need no trigger and are passed over.
            if (std::find(triggerTags().begin(), triggerTags().end(), o->tag()) == triggerTags().end())
                continue;
            // One component with isTrigger true is enough, whatever its class. A component without
            // that field yields null, which is not a boolean and does not count.
            bool trigger = std::any_of(o->components().begin(), o->components().end(), [](auto& comp) {
                Json t = value(*comp, "isTrigger");
                return t.is_boolean() && t.get<bool>();
            });
            if (!trigger)
                fail(fmt::format(
                    "object \"{}\": tagged \"{}\" but carries no trigger collider, so nothing rides "
                    "into it",
                    o->path(), o->tag()));
        }
        if (tagged("Finish") == 0) fail("no object tagged \"Finish\": the race cannot be won");
        if (tagged("checkpoint") == 0)
            fail("no object tagged \"checkpoint\": a revival would start from the start");
    }

    // The count must match exactly: with an expected 1, both a missing object and a duplicate are
    // reported.
    void expectTag(const std::string& tag, int count, const std::string& why) {
        int n = tagged(tag);
        if (n != count) fail(fmt::format("{} objects tagged \"{}\", expected {}: {}", n, tag, count, why));
    }

    void levelContent() {
        // Levels without a case have no fixed content rules here; from level 7 on, ownFeatures
        // checks them against the feature table.
        switch (c_.level) {
        case 2:
            for (const char* group : {"Model_Cars_Passied", "Model_Cars_Lingo", "Model_Trucks_Doser"}) {
                GameObject* g = nullptr;
                // Matches by name, not path, and takes the first object in index order, so the
                // group may sit anywhere in the hierarchy.
                for (GameObject* o : objects_)
                    if (o->name() == group) {
                        g = o;
                        break;
                    }
                if (!g) {
                    fail(fmt::format("no object named \"{}\": the traffic signals hold that group", group));
                } else {
                    if (!g->compareTag("Traffic"))
                        fail(fmt::format("object \"{}\": tagged \"{}\", not \"Traffic\"", g->path(),
                                         g->tag()));
                    // Uses carries, so a group whose mover was dropped as pending is not reported.
                    if (!carries(*g, "hoMove"))
                        fail(fmt::format("object \"{}\": carries no path mover \"hoMove\"", g->path()));
                }
            }
            if (tagged("Train") == 0) fail("no object tagged \"Train\": \"level2\" has a train to avoid");
            signals();
            break;
        case 3:
            if (tagged("Train") == 0) fail("no object tagged \"Train\": \"level3\" is the train crossing");
            break;
        case 4:
            for (const char* lap : {"1stLap", "2ndLap", "3rdLap"})
                expectTag(lap, 1, "\"level4\" reads the speed at each lap line once");
            break;
        case 5:
            // The two tags are separate strings: "MyPlayer" here is not the "Mypalyer" that marks
            // the bike.
            expectTag("enemy", 4, "the knockout race has four opponents");
            expectTag("MyPlayer", 1, "the player's racer in the knockout race");
            for (const char* lap : {"1stLap", "2ndLap", "3rdLap"})
                expectTag(lap, 1, "each knockout gate knocks one racer out");
            break;
        case 6:
            expectTag("6th_Lvl_Lap1", 1, "the first lap line of \"level6\"");
            expectTag("6th_Lvl_Lap3", 1, "the last lap line of \"level6\"");
            break;
        default:
            break;
        }
    }

    // Level 2's signals: trigger volumes that hold the traffic, each with both panels.
    void signals() {
        // A reference into byClass_ stays valid while other keys are added, since std::map does
        // not move its elements.
        const auto& all = byClass_["TrafficSignalScript"];
        // Three is a minimum, so extra signals are accepted. With fewer, the ones present are
        // still checked below.
        if (all.size() < 3)
            fail(fmt::format(
                "{} \"TrafficSignalScript\" components; \"level2\" holds each of its three traffic "
                "groups at a signal",
                all.size()));
        for (Component* s : all) {
            need(*s, "TrraficPanel", "it shows while the traffic is held");
            need(*s, "T_GreenPanel", "it shows when the traffic is released");
            if (!hasTrigger(s->gameObject()))
                fail(fmt::format("object \"{}\": a signal with no trigger collider holds nothing",
                                 s->gameObject().path()));
        }
    }

    // Asks the same as the test in tracks, but for a single object the caller already picked by
    // its component.
    bool hasTrigger(const GameObject& o) const {
        return std::any_of(o.components().begin(), o.components().end(), [](auto& comp) {
            Json t = value(*comp, "isTrigger");
            return t.is_boolean() && t.get<bool>();
        });
    }

    // At least one component of the class, each with the fields named set.
    bool present(const std::string& cls, const std::string& feature,
                 std::initializer_list<const char*> fields) {
        // False means only that no component of the class exists. Unset fields are reported but
        // still give true, so callers can go on to their further checks on the components.
        const auto& all = byClass_[cls];
        if (all.empty()) {
            fail(fmt::format("no \"{}\" component: the level's {} is missing", cls, feature));
            return false;
        }
        // Duplicates are allowed and each one is checked. An empty field list, as for RingCircle,
        // asks for presence alone.
        for (Component* c : all)
            for (const char* f : fields)
                need(*c, f, "the level's " + feature + " uses it");
        return true;
    }

    // What the levels table says the level has of its own.
    void ownFeatures() {
        // Levels below 7 are covered by levelContent, so the feature table is not consulted for
        // them.
        if (c_.level < 7) return;
        const levelgen::LevelFeatures& f = levelgen::levelFeatures(c_.level);
        // A level with one opponent or none is not counted here. For more, the number must match
        // exactly: a table value of 5 rejects both 4 and 6 riders.
        if (f.opponents > 1) {
            int riders = static_cast<int>(byClass_["opponentScript"].size());
            if (riders != f.opponents)
                fail(fmt::format("{} opponents carry \"opponentScript\", the level has {}", riders,
                                 f.opponents));
        }
        // The table gives a minimum: two railways need at least two "Train" objects, and a third
        // is accepted.
        if (f.railways > 0 && tagged("Train") < f.railways)
            fail(fmt::format("{} objects tagged \"Train\": the level has {} train crossings", tagged("Train"),
                             f.railways));
        if (f.trafficRoads > 0) {
            if (tagged("Traffic") < f.trafficRoads)
                fail(fmt::format("{} objects tagged \"Traffic\": the level has a traffic crossing",
                                 tagged("Traffic")));
            // The controller's traffic ramp hands t1 to the first car: below 15 it would drive backwards.
            for (Component* gm : byClass_["gameplay_manger"]) {
                // A missing or non-numeric t1 is reported too, with dump printing what was found,
                // such as null. The limit itself is rejected: 15 fails and 15.5 passes.
                Json t1 = value(*gm, "t1");
                if (!t1.is_number() || t1.get<float>() <= 15)
                    fail(fmt::format(
                        "object \"{}\", component \"gameplay_manger\", field \"t1\": {} would drive "
                        "the traffic backwards; set it above 15",
                        gm->gameObject().path(), t1.dump()));
            }
        }
        if (f.countdown) {
            present("count_down", "fuel countdown", {"pnl_fail", "timer"});
            present("Fuel_count_down", "opening count", {"fuel_counter_bg", "count_down_text"});
        }
        // The && runs present first, so a missing class gives one problem and the trigger loop is
        // entered only when there are components to look at.
        if (f.accidents && present("box", "accident notice", {"AccidentTag"}))
            for (Component* c : byClass_["box"])
                if (!hasTrigger(c->gameObject()))
                    fail(fmt::format("object \"{}\": an accident notice with no trigger collider never shows",
                                     c->gameObject().path()));
        if (f.ringJumps) present("RingCircle", "ring jumps", {});
        // Two objects are needed because one puts the sun out and another brings it back.
        if (f.tunnel && tagged("LightOff") < 2)
            fail(fmt::format("{} objects tagged \"LightOff\": the tunnel puts the sun out and back on",
                             tagged("LightOff")));
        // present has already reported unset lights. objectAt gives null for those, so the loop
        // tests only lights it can find, and each of the two fields is followed on its own.
        if (f.floodlights && present("flares", "floodlights", {"flarer", "flarel"}))
            for (Component* c : byClass_["flares"])
                for (const char* field : {"flarer", "flarel"})
                    if (GameObject* light = objectAt(value(*c, field));
                        light && !carries(*light, "LensFlare"))
                        fail(fmt::format("object \"{}\": the floodlight carries no \"LensFlare\"",
                                         light->path()));
        if (f.firstArrival && present("CheckCollider", "first-arrival arch", {"bike"}))
            for (Component* c : byClass_["CheckCollider"])
                if (!hasTrigger(c->gameObject()))
                    fail(fmt::format("object \"{}\": a first-arrival arch with no trigger collider",
                                     c->gameObject().path()));
    }

    // The single place where problems are added, so each line starts with the scene file's name.
    // It neither throws nor returns a status; a caller that cannot go on must return by itself.
    void fail(const std::string& what) { problems_.push_back(c_.file + ": " + what); }

    // These three are references, not copies, so a Rules must not be kept beyond the call that
    // made it.
    const Runtime& rt_;
    const LevelContext& c_;
    std::vector<std::string>& problems_;
    std::vector<GameObject*> objects_;
    std::map<std::string, std::vector<Component*>> byClass_;
};

} // namespace

// Appends to the list without clearing it, so results of several scenes can gather in one vector.
// The temporary Rules and its index are gone when the call returns.
void checkLevelRules(const Runtime& runtime, const LevelContext& context,
                     std::vector<std::string>& problems) {
    Rules(runtime, context, problems).run();
}

} // namespace tg::tools
