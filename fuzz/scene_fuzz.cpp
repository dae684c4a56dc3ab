// Scene and prefab files. Each input first goes through the content files' JSON reader, which must agree
// with nlohmann's parser on whatever it accepts and give every value a line of the file. What it accepts is
// then read as a scene and, placed by a small host scene, as a prefab; the game runs a few frames of it and
// dumps its state. Bad files must end in an error line, never a crash, a sanitizer report or a runaway
// allocation.
#include "engine/content/json_lines.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace tg;

namespace {

struct Folders {
    fs::path content, scene, prefab, host, data;
};

Folders makeFolders() {
    const fs::path real = TWISTGRIP_CONTENT_DIR;
    Folders f;
    f.content = fuzz::scratch() / "content";
    // The game's own scenes, settings and prefabs, with the input added as one more prefab.
    fs::create_directories(f.content / "prefabs");
    fs::create_directory_symlink(real / "scenes", f.content / "scenes");
    fs::create_directory_symlink(real / "settings", f.content / "settings");
    for (const auto& entry : fs::directory_iterator(real / "prefabs"))
        fs::create_symlink(entry.path(), f.content / "prefabs" / entry.path().filename());
    f.prefab = f.content / "prefabs" / "fuzzed.json";
    f.scene = fuzz::scratch() / "fuzzed_scene.json";
    f.host = fuzz::scratch() / "host.json";
    fuzz::writeFile(f.host,
                    R"({"scene": "fuzzhost", "objects": [{"prefab": "fuzzed", "position": [0, 1, 0]}]})");
    f.data = fuzz::scratch() / "data";
    return f;
}

const Folders& folders() {
    static const Folders f = makeFolders();
    return f;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "json reader: %s\n", what.c_str());
    std::abort();
}

// True when the reader accepts the text; aborts when what it read is not what the text says.
bool readsTrue(std::string_view text) {
    JsonWithLines doc;
    std::string error;
    if (!parseJsonWithLines(text, doc, error)) {
        const int line = std::atoi(error.c_str());
        if (line < 1 || line > 1 + std::count(text.begin(), text.end(), '\n'))
            fail("error on no line: " + error);
        return false;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // skipped, as editors write it
    const nlohmann::json reference = nlohmann::json::parse(text, nullptr, false);
    if (reference.is_discarded()) fail("accepted what is not JSON");
    if (reference != doc.value) fail("read another value than the text holds");
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const nlohmann::json leaves = doc.value.flatten();
    for (auto it = leaves.begin(); it != leaves.end(); ++it) {
        const int line = doc.lineOf(it.key());
        if (line < 1 || line > lines) fail("value " + it.key() + " on line " + std::to_string(line));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(folders().content);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& f = folders();
    const std::string_view text = fuzz::asText(data, size);
    if (!readsTrue(text)) return 0; // the game reads its files with the same reader: refused there too
    fuzz::writeFile(f.scene, text);
    fuzz::writeFile(f.prefab, text);
    std::error_code ec;
    fs::remove_all(f.data, ec); // every input starts from a new player's store
    fuzz::runHeadless(f.scene.string(), f.data);
    fuzz::runHeadless(f.host.string(), f.data);
    return 0;
}
