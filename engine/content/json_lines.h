#pragma once
// A JSON reader that remembers the line of every value, so a content error can say "FILE:LINE".
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tg {

struct JsonWithLines {
    nlohmann::json value;
    // JSON pointer ("/objects/3/components/0/speed") → 1-based line where that value starts.
    std::unordered_map<std::string, int> lines;
    // The line of the value at pointer, or of its nearest parent that has one.
    int lineOf(std::string pointer) const;
};

// Parses text; on a syntax error returns false with error = "LINE: what".
bool parseJsonWithLines(std::string_view text, JsonWithLines& out, std::string& error);

} // namespace tg
