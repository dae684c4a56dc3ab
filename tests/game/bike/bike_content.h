#pragma once
// The game's own bike prefabs without their MeshRenderer parts, for the bike test rig and the bike
// benchmark: they ride exactly the shipped physics with no renderer.
#include "tests/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace tg::game::testing {

// Copies content/prefabs/bike_*.json, bike_controls.json and rider.json without their MeshRenderer components
// into a scratch content root (once per run) and returns it.
inline std::filesystem::path bikeContentRoot() {
    namespace fs = std::filesystem;
    static const tg::scratch::ScratchDir scratch("twistgrip-bike-rig");
    static const fs::path root = [] {
        const fs::path& dir = scratch.path();
        fs::create_directories(dir / "prefabs");
        fs::create_directories(dir / "scenes");
        std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& o) {
            if (o.contains("components")) {
                auto& list = o["components"];
                for (size_t i = list.size(); i-- > 0;)
                    if (list[i].value("type", "") == "MeshRenderer") list.erase(i);
            }
            if (o.contains("children"))
                for (auto& child : o["children"])
                    strip(child);
        };
        for (const char* name : {"bike_1", "bike_2", "bike_3", "bike_controls", "rider"}) {
            std::ifstream in(fs::path(TWISTGRIP_CONTENT_DIR) / "prefabs" / (std::string(name) + ".json"));
            nlohmann::json doc = nlohmann::json::parse(in);
            strip(doc["object"]);
            std::ofstream(dir / "prefabs" / (std::string(name) + ".json")) << doc.dump(2);
        }
        return dir;
    }();
    return root;
}

} // namespace tg::game::testing
