#pragma once
// The render scale setting: from the command line, else from the save store, else picked by the window.
#include "engine/prefs/prefs_store.h"

#include <optional>
#include <string>

namespace tg::app {

// "auto" → 0; a number from 0.25 to 1 → itself; anything else → nothing.
std::optional<float> parseRenderScale(const std::string& text);
// The stored "RenderScale": 0 (auto) when absent; a value that is not 0 or 0.25 … 1, or not a float, gives
// one warning line naming the store and the key, and auto.
float storedRenderScale(const PrefsStore& store);

} // namespace tg::app
