// The shipped scenes as the sound settings need them: the splash, the menu and every level play their music
// through the components that apply the switches, and every button that takes a click clicks first.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Walks the object trees of the scene files listed in build.json and checks how their sound
// components are combined, without starting the engine. Object paths are built on the way down, so
// a button's click target, stored as a path, can be compared with the place where the effect
// player was found. A missing or broken file makes the parser throw, which fails the test.
json readScene(const std::string& file) {
    std::ifstream in(fs::path(TWISTGRIP_CONTENT_DIR) / "scenes" / file);
    return json::parse(in);
}

// Visits a parent before its children and joins names with "/", so a "Music" inside "Canvas" is
// reported as "Canvas/Music". Roots are passed an empty parent and get no leading slash.
void forEachObject(const json& objects, const std::string& parent,
                   const std::function<void(const json&, const std::string&)>& fn) {
    for (const json& o : objects) {
        const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
        fn(o, path);
        if (o.contains("children")) forEachObject(o["children"], path, fn);
    }
}

bool has(const json& object, const char* type) {
    for (const json& c : object.value("components", json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

} // namespace

TEST(SceneSound, EverySceneAppliesTheSwitchesToItsMusicAndEveryButtonClicks) {
    const json build = readScene("build.json");
    // Without this, an empty list would let the test pass with nothing checked.
    ASSERT_FALSE(build["scenes"].empty());
    for (const json& entry : build["scenes"]) {
        const std::string name = entry["name"];
        if (name == "sandbox" || name == "sample") continue; // try-out scenes, no part of the game's flow
        SCOPED_TRACE(name);
        const json scene = readScene(entry["file"]);
        int musicObjects = 0, players = 0;
        std::vector<std::string> playerPaths;
        forEachObject(scene["objects"], "", [&](const json& o, const std::string& path) {
            if (has(o, "MusicController")) {
                ++musicObjects;
                EXPECT_TRUE(has(o, "AudioSource") && has(o, "SoundController") && has(o, "SoundManager"))
                    << path;
            }
            if (has(o, "PlaySound")) {
                ++players;
                playerPaths.push_back(path);
                EXPECT_TRUE(has(o, "MyAudioSettings") && has(o, "AudioSource")) << path;
            }
        });
        EXPECT_EQ(musicObjects, 1);
        // A second walk is needed because a button may come before the effect player in the tree;
        // the count and path must be complete before any button is compared.
        forEachObject(scene["objects"], "", [&](const json& o, const std::string& path) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "Button" || !c.contains("onClick")) continue;
                // Inside the lambda a failed assertion leaves just this object, and the walk goes
                // on. It also guards playerPaths.front() below against an empty list.
                ASSERT_EQ(players, 1) << path << " clicks, so the scene needs one effect player";
                const json& first = c["onClick"].front();
                EXPECT_EQ(first.value("target", ""), playerPaths.front()) << path;
                EXPECT_EQ(first.value("op", ""), "PlayButtonSound") << path;
            }
        });
    }
}
