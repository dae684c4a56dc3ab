// twistgrip-levelgen: writes content/scenes/level1.json … level20.json and the prefabs they place, from the
// level table. The files are committed as it writes them (a test compares): change the table or the
// generator, run this, and commit its output with the change.
#include "engine/core/log.h"
#include "tools/levelgen/json_writer.h"
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/level_table.h"
#include "tools/levelgen/prefabs.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the newlines as written; text mode on Windows would expand each one and change
// the file's bytes. The stream is tested after the insertion, so a file that could not be opened
// and an insertion that failed end in the same message.
bool write(const fs::path& file, const tg::levelgen::J& json) {
    std::ofstream out(file, std::ios::binary);
    out << tg::levelgen::writeReadable(json);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the level scenes and their prefabs"};
    std::string out = TWISTGRIP_CONTENT_DIR;
    std::vector<int> only;
    bool prefabs = true;
    bool table = false;
    app.add_option("--out", out, "content folder to write scenes/ and prefabs/ into");
    app.add_option("--level", only, "only these levels (1..20)")->check(CLI::Range(1, 20));
    // The leading ! makes the flag store false, so prefabs stays true unless --no-prefabs is
    // given.
    app.add_flag("!--no-prefabs", prefabs, "leave the prefab files alone");
    app.add_flag("--table", table, "print the levels table of docs/levels.md and write nothing");
    // On --help or a bad argument the macro prints and returns from main, so nothing below runs.
    CLI11_PARSE(app, argc, argv);

    if (table) {
        std::printf("| level | theme | length | features | par time |\n|---|---|---|---|---|\n");
        for (const auto& level : tg::levelgen::levelTable()) {
            std::string features;
            for (const auto& f : tg::levelgen::featureNames(level.number))
                features += (features.empty() ? "" : ", ") + f;
            std::printf("| %d | %s | %.0f m | %s | %.0f s |\n", level.number, level.theme->name.c_str(),
                        level.length, features.empty() ? "the first race" : features.c_str(),
                        level.parTime());
        }
        return 0;
    }

    fs::path root(out);
    std::error_code ec;
    fs::create_directories(root / "scenes", ec);
    fs::create_directories(root / "prefabs", ec);
    // write() stands to the left of && here and in the level loop, so one failed file still lets
    // the rest be written while ok stays false.
    bool ok = true;
    if (prefabs)
        for (const auto& [name, json] : tg::levelgen::allPrefabs())
            ok = write(root / "prefabs" / (name + ".json"), json) && ok;
    for (const auto& level : tg::levelgen::levelTable()) {
        // Without --level the list is empty and no level is skipped.
        if (!only.empty() && std::find(only.begin(), only.end(), level.number) == only.end()) continue;
        ok =
            write(root / "scenes" / (level.sceneName() + ".json"), tg::levelgen::makeLevelScene(level)) && ok;
        // With the default length 1200, par 30 and lead 0.3, par is 1200 / 30 = 40 s and the
        // opponent's finish 40 × 1.3 = 52 s.
        std::printf("%s: %.0f m, %d bends, par %.0f s, opponent %.1f m/s, catch-up to x%.2f, at the finish "
                    "%.0f s, clock %.0f s\n",
                    level.sceneName().c_str(), level.length, level.bends, level.parTime(),
                    level.opponentSpeed(), level.catchUp, level.opponentTime(), level.faketimer());
    }
    return ok ? 0 : 1;
}
