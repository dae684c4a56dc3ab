/*
 * Reads ad settings from JSON text into AdSettings, checking the top level and the standIn block
 * in separate passes. Loading a file only fetches its text and hands it to the parser. Every fault
 * logs one warning and returns a fresh default object, so a half-read result never reaches the
 * caller.
 */
#include "engine/platform/ads_settings.h"

#include "engine/content/json_lines.h"
#include "engine/core/log.h"

#include <fstream>
#include <sstream>

namespace tg {

Json Codec<AdFlags>::toJson(const AdFlags& f) {
    Json out = Json::object();
    for (const auto& [name, on] : f.values)
        out[name] = on;
    return out;
}

// Entries collect in a local map and replace the target only after all have passed, so a bad entry
// leaves f as it was. An empty object is valid and leaves every name on.
bool Codec<AdFlags>::fromJson(const Json& j, AdFlags& f, const LoadContext&, std::string& e) {
    if (!j.is_object()) return (e = "expected {\"name\": true or false, ...}"), false;
    AdFlags out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_boolean()) return (e = "\"" + it.key() + "\": expected true or false"), false;
        out.values[it.key()] = it.value().get<bool>();
    }
    f = std::move(out);
    return true;
}

// The strings are the keys used in the file, so renaming one changes what existing files must
// contain, while renaming a member alone doesn't.
void AdStandInSettings::describe(RecordBuilder<AdStandInSettings>& b) {
    b.field("loadDelaySeconds", &AdStandInSettings::loadDelaySeconds)
        .field("fill", &AdStandInSettings::fill)
        .field("videoReady", &AdStandInSettings::videoReady)
        .field("videoOutcome", &AdStandInSettings::videoOutcome)
        .field("videoSeconds", &AdStandInSettings::videoSeconds)
        .field("videoSkipAfterSeconds", &AdStandInSettings::videoSkipAfterSeconds)
        .field("interstitialCloseAfterSeconds", &AdStandInSettings::interstitialCloseAfterSeconds);
}

void AdSettings::describe(RecordBuilder<AdSettings>& b) {
    b.field("applicationId", &AdSettings::applicationId)
        .field("bannerTopL", &AdSettings::bannerTopL)
        .field("bannerTopR", &AdSettings::bannerTopR)
        .field("bannerBottomL", &AdSettings::bannerBottomL)
        .field("bannerBottomR", &AdSettings::bannerBottomR)
        .field("interstitialID", &AdSettings::interstitialID)
        .field("SplashinterstitialID", &AdSettings::SplashinterstitialID)
        .field("videoGameId", &AdSettings::videoGameId)
        .field("testMode", &AdSettings::testMode)
        .field("standIn", &AdSettings::standIn);
}

namespace {

// For faults found after parsing, where the caller knows the line.
AdSettings fallBack(std::string_view file, int line, std::string_view what) {
    log::warningf("{}:{}: {}; ads use their defaults (test mode, every unit fills)", file, line, what);
    return {};
}

// The stand-in block is read on its own so a fault in it names its own line.
bool readBlock(const std::vector<FieldDesc>& fields, void* base, const Json& object, const std::string& at,
               const JsonWithLines& doc, std::string_view file, std::string& failure) {
    std::string error, field;
    // The field list must describe the type that base points to, since the void pointer carries no
    // type to check.
    if (readFields(fields, base, object, {}, error, field)) return true;
    // The failing field's name builds both the lookup path and the readable label. With at =
    // "/standIn" and field "fill", the line is looked up at "/standIn/fill" and the message says
    // "standIn.fill"; with an empty at, the label is the bare field name.
    failure = fmt::format("{}:{}: {}{}: {}", file, doc.lineOf(at + "/" + field),
                          at.empty() ? "" : at.substr(1) + ".", field, error);
    return false;
}

} // namespace

AdSettings parseAdSettings(std::string_view text, std::string_view file) {
    JsonWithLines doc;
    std::string error;
    if (!parseJsonWithLines(text, doc, error)) {
        log::warningf("{}:{}; ads use their defaults (test mode, every unit fills)", file, error);
        return {};
    }
    if (!doc.value.is_object()) return fallBack(file, 1, "expected an object of settings");
    // Leaving standIn out is fine and keeps its defaults, but a null or an array there is refused.
    if (doc.value.contains("standIn") && !doc.value["standIn"].is_object())
        return fallBack(file, doc.lineOf("/standIn"), "standIn: expected an object of fields");

    AdSettings out;
    // The block is erased from a copy because the second pass still needs it in doc.value.
    Json top = doc.value;
    top.erase("standIn");
    std::string failure;
    // The second pass runs only if the first succeeded, so failure holds the first fault found.
    if (!readBlock(recordFields<AdSettings>(), &out, top, "", doc, file, failure) ||
        (doc.value.contains("standIn") && !readBlock(recordFields<AdStandInSettings>(), &out.standIn,
                                                     doc.value["standIn"], "/standIn", doc, file, failure))) {
        log::warningf("{}; ads use their defaults (test mode, every unit fills)", failure);
        return {};
    }
    // Zero is allowed. This check comes after both passes, when the numbers have their final
    // values, and it reports the line of the block, not of the field at fault.
    if (out.standIn.loadDelaySeconds < 0 || out.standIn.videoSeconds < 0 ||
        out.standIn.videoSkipAfterSeconds < 0 || out.standIn.interstitialCloseAfterSeconds < 0)
        return fallBack(file, doc.lineOf("/standIn"), "standIn: seconds must not be negative");
    return out;
}

AdSettings loadAdSettings(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as stored, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::warningf(
            "{}:1: cannot read the ad settings; ads use their defaults (test mode, every unit fills)",
            file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseAdSettings(text.str(), file.string());
}

} // namespace tg
