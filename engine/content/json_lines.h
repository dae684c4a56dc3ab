#pragma once
// A JSON reader that remembers the line of every value, so a content error can say "FILE:LINE".
#include "engine/core/text.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tg {

// The lines are found only when asked for (an error is being reported), so a good file reads at full speed.
struct JsonWithLines {
    nlohmann::json value;
    std::string text;
    // The 1-based line where the value at a JSON pointer ("/objects/3/components/0/speed") starts, or of its
    // nearest parent.
    int lineOf(std::string pointer) const;

private:
    friend bool parseJsonWithLines(std::string_view, JsonWithLines&, std::string&);
    mutable std::unordered_map<std::string, int> lines_;
    mutable bool linesReady_ = false;
};

// Parses strict JSON (RFC 8259, valid UTF-8, nesting at most kJsonMaxDepth); on an error returns false with
// error = "LINE: what".
bool parseJsonWithLines(std::string_view text, JsonWithLines& out, std::string& error);

// Arrays and objects nest at most this deep in a file, so a small file cannot ask for a deep stack.
inline constexpr int kJsonMaxDepth = 128;

} // namespace tg
