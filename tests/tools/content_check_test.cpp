// The content check on a tiny level: the good one passes, and each fault made in a copy of it is reported
// with a line naming the file, object, component and field.
#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "tests/scratch_dir.h"
#include "tools/content_check/content_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace tg::tools;

namespace {

// WholeRootChecksTheBuildListOnce checks this folder in place; the CheckedCopy tests read from it
// and write their changed level under the temp folder.
const fs::path kFixture = fs::path(TWISTGRIP_FIXTURES) / "content_check";

// A missing or malformed file makes parse throw, which fails the running test. The ordered JSON
// type keeps keys in file order, so a level written back differs from its source by the change
// made, not by sorted keys.
Json readJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

// Looks at top-level objects, not at children, and gives the first match. Callers dereference the
// result at once, so the name must exist in the level. The pointer goes into the scene's array:
// adding to or erasing from "objects" may leave it dangling.
Json* objectNamed(Json& scene, const std::string& name) {
    for (auto& o : scene["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// Throws rather than returning null, so a fixture that lost the component fails loudly instead of
// being edited in the wrong place. An object without "components" ends up here too: the lookup
// yields null, which iterates as empty.
Json& componentOf(Json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type);
}

// A content root in a temporary folder with the fixture's prefabs and a changed copy of its level.
struct CheckedCopy : ::testing::Test {
    fs::path root;
    // Positioning is written in the fixture; it may not be in this build yet.
    CheckOptions options;

    void SetUp() override {
        tg::log::setStderr(false);
        // The running test's name is part of the folder, so cases run side by side in separate
        // processes don't share one.
        root = fs::temp_directory_path() /
               ("tg-check-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that was cut short must go first: fs::copy below fails on files that
        // already exist.
        fs::remove_all(root);
        // Makes root as well, which has to exist before the copy, since fs::copy creates just the
        // last folder of its target. Without the recursive option it takes the files directly in
        // prefabs and no subfolders.
        fs::create_directories(root / "scenes");
        fs::copy(kFixture / "prefabs", root / "prefabs");
        options.root = root;
        options.pending = {"Positioning"};
    }
    // Runs after a failed or throwing test body too, so the log comes back on for whatever runs
    // next in the process.
    void TearDown() override {
        fs::remove_all(root);
        tg::log::setStderr(true);
    }
    // Starts from the untouched fixture on each call, so faults never add up and one test can call
    // it repeatedly; only options carry over between calls.
    CheckResult check(const std::function<void(Json&)>& change) {
        Json scene = readJson(kFixture / "scenes" / "level1.json");
        change(scene);
        // The stream is a temporary: it closes, and so flushes, at the end of this statement,
        // before the check opens the file.
        std::ofstream(root / "scenes" / "level1.json") << scene.dump(2);
        CheckResult result;
        checkSceneFile(options, root / "scenes" / "level1.json", result);
        return result;
    }
};

// Ends each entry with a newline, so a fragment without one can't match across two problems.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// The baseline for the fault tests: even unchanged, the level goes through parse and dump, so a
// problem seen there comes from the fault and not from the rewriting.
TEST_F(CheckedCopy, TheFixtureLevelPasses) {
    CheckResult r = check([](Json&) {});
    EXPECT_TRUE(r.ok()) << joined(r.problems);
    EXPECT_EQ(r.scenesChecked, 1);
}

struct Fault {
    const char* what;
    std::function<void(Json&)> change;
    const char* expected; // a fragment of the problem line
};

TEST_F(CheckedCopy, EachFaultIsReportedByName) {
    const std::vector<Fault> faults = {
        {"no level controller",
         [](Json& s) {
             // Relies on gameplay_manger being the first component listed on the bike; reordering
             // the fixture would take off another one.
             auto& comps = (*objectNamed(s, "Bike"))["components"];
             comps.erase(comps.begin());
         },
         "0 \"gameplay_manger\" components"},
        {"two checkpoint controllers",
         [](Json& s) {
             (*objectNamed(s, "Opponent"))["components"].push_back({{"type", "CheckpointController"}});
         },
         "2 \"CheckpointController\" components"},
        {"the bike not tagged", [](Json& s) { (*objectNamed(s, "Bike"))["tag"] = "Player"; },
         "object \"Bike\", component \"gameplay_manger\": its object is tagged \"Player\", not \"Mypalyer\""},
        {"no opponent set",
         [](Json& s) { componentOf(*objectNamed(s, "Bike"), "gameplay_manger").erase("enemy"); },
         "level1.json: object \"Bike\", component \"gameplay_manger\", field \"enemy\": not set"},
        {"the first finish camera unset",
         [](Json& s) { componentOf(*objectNamed(s, "Bike"), "gameplay_manger")["Rotationcam"] = nullptr; },
         "field \"Rotationcam\": not set"},
        {"no time limit",
         [](Json& s) { componentOf(*objectNamed(s, "Bike"), "gameplay_manger").erase("faketimer"); },
         "field \"faketimer\": 0 seconds"},
        {"a coin with no coin sound",
         [](Json& s) {
             // A braced list of pairs that start with a string becomes a JSON object, while {0, 1,
             // 20} becomes an array. The bike itself is untouched: the coin's arrival is what
             // makes the missing sound a problem.
             s["objects"].push_back({{"prefab", "coin"}, {"position", {0, 1, 20}}});
         },
         "field \"adsorc\": not set; objects tagged \"Coin\" reach it"},
        {"an opponent that cannot move",
         [](Json& s) { componentOf(*objectNamed(s, "Opponent"), "hoMove").erase("pathContainer"); },
         "object \"Opponent\", component \"hoMove\", field \"pathContainer\": not set"},
        {"a checkpoint nobody can ride into",
         [](Json& s) { componentOf(*objectNamed(s, "Checkpoint 1"), "BoxCollider")["isTrigger"] = false; },
         "object \"Checkpoint 1\": tagged \"checkpoint\" but carries no trigger collider"},
        {"no race position", [](Json& s) { (*objectNamed(s, "Racemanager"))["components"] = Json::array(); },
         "object \"Racemanager\": the Racemanager carries no \"Positioning\""},
        {"a reference to nothing",
         [](Json& s) {
             // The field is set, but its path leads to no object, so the expected fragment stops
             // before any "not set".
             componentOf(*objectNamed(s, "Bike"), "gameplay_manger")["fail_pnl"] = "Canvas/nowhere";
         },
         "component \"gameplay_manger\", field \"fail_pnl\""},
    };
    // A fragment may sit among other problems, as one fault can cause several. EXPECT lets the
    // remaining faults run after a miss.
    for (const auto& f : faults) {
        CheckResult r = check(f.change);
        std::string all = joined(r.problems);
        EXPECT_NE(all.find(f.expected), std::string::npos) << f.what << ":\n" << all;
    }
}

TEST_F(CheckedCopy, PendingNamesAreLeftOutOnlyWhileMissing) {
    // A class and a prefab this build will never have, on a level that is otherwise fine.
    auto change = [](Json& s) {
        (*objectNamed(s, "Opponent"))["components"].push_back({{"type", "NotYetBuilt"}});
        s["objects"].push_back({{"prefab", "not_yet_built"}, {"name", "Later"}});
    };
    CheckResult strict = check(change);
    EXPECT_NE(joined(strict.problems).find("unknown component \"NotYetBuilt\""), std::string::npos)
        << joined(strict.problems);

    // One set holds component and prefab names alike. The same change is checked again, and what
    // were problems must now be notes.
    options.pending.insert({"NotYetBuilt", "not_yet_built"});
    CheckResult tolerant = check(change);
    EXPECT_TRUE(tolerant.ok()) << joined(tolerant.problems);
    std::string notes = joined(tolerant.notes);
    EXPECT_NE(notes.find("object \"Opponent\": component \"NotYetBuilt\" is not in this build yet"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("prefab \"not_yet_built\" is not in this build yet"), std::string::npos) << notes;

    // A pending name the build has is checked for real: a bad field on it is still a problem.
    options.pending.insert("hoMove");
    CheckResult real =
        check([](Json& s) { componentOf(*objectNamed(s, "Opponent"), "hoMove")["speed"] = "fast"; });
    EXPECT_NE(joined(real.problems).find("field \"speed\""), std::string::npos) << joined(real.problems);
}

TEST(ContentCheck, WholeRootChecksTheBuildListOnce) {
    tg::log::setStderr(false);
    CheckOptions options;
    options.root = kFixture;
    options.pending = {"Positioning"};
    CheckResult r = checkContent(options);
    tg::log::setStderr(true);
    EXPECT_EQ(r.scenesChecked, 1); // level1.json is in the build list and a level file: checked once
    EXPECT_TRUE(r.ok()) << joined(r.problems);
    // Zero stands for a name that is no numbered level: 20 is still accepted, 21 is not.
    EXPECT_EQ(levelNumber("level20"), 20);
    EXPECT_EQ(levelNumber("level21"), 0);
    EXPECT_EQ(levelNumber("sandbox"), 0);
}

} // namespace

// Every component of the type, anywhere in the scene's objects, taken off.
void stripComponents(Json& objects, const std::string& type) {
    for (auto& o : objects) {
        // Asking first matters, because indexing a missing key would add a null "components" to
        // the object and to the written file.
        if (o.contains("components")) {
            auto& comps = o["components"];
            // erase returns the element after the removed one, so the iterator advances only when
            // nothing was erased. Stripping B from A, B, B thus removes both neighbours.
            for (auto it = comps.begin(); it != comps.end();)
                it = (*it)["type"] == type ? comps.erase(it) : it + 1;
        }
        if (o.contains("children")) stripComponents(o["children"], type);
    }
}

// Every object tagged so, anywhere in the scene, gone.
void stripTagged(Json& objects, const std::string& tag) {
    for (auto it = objects.begin(); it != objects.end();) {
        // Objects without a tag count as "" and stay. A match goes with its whole subtree, so only
        // kept objects are searched further down.
        if (it->value("tag", "") == tag) {
            it = objects.erase(it);
            continue;
        }
        if (it->contains("children")) stripTagged((*it)["children"], tag);
        ++it;
    }
}

// A shipped level (which passes as it is: the content-check entry) that loses what the levels table says it
// has is reported by the feature it lost.
TEST(ContentCheck, AShippedLevelLosingItsOwnFeatureIsReported) {
    tg::log::setStderr(false);
    const fs::path content = fs::path(TWISTGRIP_CONTENT_DIR);
    const tg::scratch::ScratchDir scratch("tg-check-own-features");
    const fs::path root = scratch.path();
    fs::create_directories(root / "scenes");
    fs::copy(content / "prefabs", root / "prefabs");
    CheckOptions options;
    options.root = root;
    struct Case {
        int level;
        std::function<void(Json&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {2, [](Json& s) { stripComponents(s["objects"], "TrafficSignalScript"); },
         "0 \"TrafficSignalScript\" components"},
        {9, [](Json& s) { stripComponents(s["objects"], "count_down"); }, "no \"count_down\" component"},
        {11, [](Json& s) { stripComponents(s["objects"], "box"); }, "no \"box\" component"},
        {12, [](Json& s) { stripTagged(s["objects"], "LightOff"); }, "0 objects tagged \"LightOff\""},
        {14, [](Json& s) { componentOf(*objectNamed(s, "Player Bike"), "gameplay_manger").erase("t1"); },
         "field \"t1\""},
        {15, [](Json& s) { stripComponents(s["objects"], "CheckCollider"); },
         "no \"CheckCollider\" component"},
        {16, [](Json& s) { stripComponents(s["objects"], "RingCircle"); }, "no \"RingCircle\" component"},
        {19, [](Json& s) { stripComponents(s["objects"], "flares"); }, "no \"flares\" component"},
    };
    for (const Case& c : cases) {
        const std::string file = "level" + std::to_string(c.level) + ".json";
        SCOPED_TRACE(file);
        Json scene = readJson(content / "scenes" / file);
        c.change(scene);
        std::ofstream(root / "scenes" / file) << scene.dump(2);
        // A fresh result per level, so a problem found in an earlier one can't satisfy this case.
        CheckResult r;
        checkSceneFile(options, root / "scenes" / file, r);
        EXPECT_NE(joined(r.problems).find(c.expected), std::string::npos) << joined(r.problems);
        fs::remove(root / "scenes" / file);
    }
    // The scratch folder's destructor covers an early exit by exception; after this line it finds
    // nothing left, which is no error.
    fs::remove_all(root);
    tg::log::setStderr(true);
}
