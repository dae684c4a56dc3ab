#pragma once
// A JSON reader that remembers the line of every value, so a content error can say "FILE:LINE".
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

// Parses text; on a syntax error returns false with error = "LINE: what".
bool parseJsonWithLines(std::string_view text, JsonWithLines& out, std::string& error);

} // namespace tg
