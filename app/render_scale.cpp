/*
 * Turns typed text or the stored setting into a render scale where 0 means automatic, refusing bad
 * text but answering a bad stored value with a warning and 0.
 */
#include "app/render_scale.h"

#include "engine/core/log.h"
#include "game/progress/progress.h"

#include <charconv>
#include <cmath>

namespace tg::app {

namespace {

bool usable(float scale) {
    return std::isfinite(scale) && (scale == 0 || (scale >= 0.25f && scale <= 1));
}

} // namespace

std::optional<float> parseRenderScale(const std::string& text) {
    if (text == "auto") return 0.0f;
    float value = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "0.5x" stops at the x and is refused. A typed 0 is refused
    // as well, though usable() accepts it, because automatic is spelled "auto" here.
    if (error != std::errc() || rest != end || value == 0 || !usable(value)) return std::nullopt;
    return value;
}

float storedRenderScale(const PrefsStore& store) {
    const std::string_view key = game::keys::kRenderScale;
    if (!store.hasKey(key)) return 0;
    // -1 is no usable scale, so as the default it marks a value that could not be read as a float.
    const float none = -1;
    float value = store.getFloat(key, none);
    if (value != none && usable(value)) return value;
    const std::string where = store.path().empty() ? std::string("the save store") : store.path().string();
    if (value == none)
        log::warningf("{}: \"{}\" is not a float; drawing at the automatic render scale", where, key);
    else
        log::warningf(
            "{}: \"{}\" is {}, not 0 (automatic) or 0.25 to 1; drawing at the automatic render scale", where,
            key, value);
    return 0;
}

} // namespace tg::app
