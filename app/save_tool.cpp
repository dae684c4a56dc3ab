/*
 * Carries out one save command on the store in the chosen directory. The exit code is 0 when done,
 * 1 when the store or the key fails and 2 for wrong usage. The store is opened before the command
 * is recognised, so even a mistyped command first needs a store that works. Typed values are
 * checked in full before they are set, so a refused one changes nothing.
 */
#include "app/save_tool.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/prefs/prefs_store.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tg::app {

namespace {

nlohmann::json toJson(const PrefValue& v) {
    // The JSON type follows the type the value is stored with.
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

// Returns the exit code so that a caller can report and leave in one statement.
int usage(const std::string& why) {
    std::fprintf(stderr,
                 "error: %s (usage: twistgrip save show|get KEY|set KEY int|float|string VALUE|reset)\n",
                 why.c_str());
    return 2;
}

} // namespace

int runSaveTool(const std::vector<std::string>& args, const std::string& dataDir) {
    if (args.empty()) return usage("save needs a command");
    const std::string& cmd = args[0];
    const std::filesystem::path dir = dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir);
    PrefsStore store = PrefsStore::open(dir);
    // A store that fell back to memory has nothing to show, and whatever is set in it is gone on exit.
    if (!store.persistent()) {
        std::fprintf(stderr,
                     "error: cannot use the save store in %s (see the warning above); nothing was %s\n",
                     dir.c_str(), cmd == "show" || cmd == "get" ? "read" : "changed");
        return 1;
    }

    // Each command also tests its argument count, so "show" with an extra word falls through to
    // the usage error at the end.
    if (cmd == "show" && args.size() == 1) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& e : store.entries())
            out[e.key] = {{"type", std::string(prefTypeName(e.value))}, {"value", toJson(e.value)}};
        // Bytes that are not UTF-8 are replaced, since dump throws on them by default and the
        // listing would be lost.
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return 0;
    }
    if (cmd == "get" && args.size() == 2) {
        // Searches the entries because the type of the value is not known beforehand, and a typed
        // getter would need it.
        for (const auto& e : store.entries())
            if (e.key == args[1]) {
                std::printf("%s\n", nlohmann::json({{"type", std::string(prefTypeName(e.value))},
                                                    {"value", toJson(e.value)}})
                                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                        .c_str());
                return 0;
            }
        std::fprintf(stderr, "error: no key \"%s\" in the store\n", args[1].c_str());
        return 1;
    }
    if (cmd == "set" && args.size() == 4) {
        const std::string &key = args[1], &type = args[2], &text = args[3];
        if (!isValidUtf8(key)) return usage("the key " + quotedForLog(key) + " is not UTF-8 text");
        if (type == "int") {
            int v = 0;
            // from_chars stops at the first character that does not fit, so "12a" fails the end
            // test, and 99999999999 fails with a range error.
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || p != text.data() + text.size())
                return usage("\"" + text + "\" is not an int");
            store.setInt(key, v);
        } else if (type == "float") {
            char* end = nullptr;
            float v = std::strtof(text.c_str(), &end);
            // Empty text needs its own test, because strtof then leaves end at the terminator as
            // if all had been read. "1e99" turns into infinity and "nan" is accepted by strtof, so
            // both are caught by isfinite.
            if (text.empty() || *end != '\0' || !std::isfinite(v))
                return usage("\"" + text + "\" is not a float");
            store.setFloat(key, v);
        } else if (type == "string") {
            if (!isValidUtf8(text)) return usage("the value " + quotedForLog(text) + " is not UTF-8 text");
            store.setString(key, text);
        } else {
            return usage("type must be int, float or string");
        }
        // The flush decides the exit code, so a script can tell that a value was not written.
        return store.flush() ? 0 : 1;
    }
    if (cmd == "reset" && args.size() == 1) return store.reset() ? 0 : 1;
    return usage("unknown save command \"" + cmd + "\" or wrong number of arguments");
}

} // namespace tg::app
