/*
 * Gives the fuzz targets one temporary folder per process and runs the game from files placed
 * there. scratch() makes the folder on its first call, and runHeadless() puts its state dump in
 * it. setUp() has to come before the runs, because runHeadless() passes no content path in its
 * options.
 */
#include "fuzz/fuzz_support.h"

#include "app/session.h"
#include "engine/core/data_paths.h"
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tg::fuzz {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp fills in the trailing X's in place, so the
        // pattern must be writable and afterwards holds the real path.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/twistgrip-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return fs::path(pattern);
    }();
    return dir;
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
}

int runHeadless(const std::string& scene, const fs::path& dataDir, int frames) {
    app::Options o;
    o.headless = true;
    o.scene = scene;
    o.frames = frames;
    o.dataDir = dataDir.string();
    o.dumpState = (scratch() / "dump.json").string();
    return app::runGame(o);
}

void setUp(const fs::path& content) {
    log::setStderr(false);
    DataPaths paths = buildTreeDataPaths();
    paths.content = content;
    setDataPaths(paths);
}

} // namespace tg::fuzz
