/*
 * Keeps one process-wide set of data locations and works out which set suits a program. The set
 * starts as the compiled-in paths; findDataPaths only returns a choice, which takes effect once it
 * is handed to setDataPaths.
 */
#include "engine/core/data_paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tg {

namespace {

DataPaths& current() {
    static DataPaths paths = buildTreeDataPaths();
    return paths;
}

bool isFile(const fs::path& p) {
    // The error_code form makes an unreadable path count as absent instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

} // namespace

DataPaths buildTreeDataPaths() {
    return {fs::path(TWISTGRIP_CONTENT_DIR), fs::path(TWISTGRIP_GENERATED_DIR) / "sounds",
            fs::path(TWISTGRIP_FONT)};
}

const DataPaths& dataPaths() {
    return current();
}

void setDataPaths(DataPaths paths) {
    // Assigns in place, so references from dataPaths() stay valid and see the new paths.
    current() = std::move(paths);
}

DataPaths findDataPaths(const fs::path& executable, const fs::path& contentDir) {
    DataPaths paths = buildTreeDataPaths();
    fs::path root = contentDir;
    if (root.empty()) {
        // Drops the file name and its folder: /opt/bin/game leads to /opt/share/twistgrip.
        const fs::path installed = executable.parent_path().parent_path() / "share" / "twistgrip";
        if (!isFile(installed / "scenes" / "build.json")) return paths;
        root = installed;
    }
    paths.content = root;
    if (isFolder(root / "sounds")) paths.sounds = root / "sounds";
    if (isFile(root / "fonts" / "DejaVuSans.ttf")) paths.font = root / "fonts" / "DejaVuSans.ttf";
    return paths;
}

fs::path executablePath(const fs::path& fallback) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    return fs::absolute(fallback, ec);
}

} // namespace tg
