// The replay text format: parsing with one clear error line, and writing that reads back bit for bit.
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/input/replay.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace tg {

namespace {

// Highest finger number a replay line may name; 0 is the lowest.
constexpr int kMaxFinger = 31;

// Carriage return counts as a space, so files with CRLF line ends parse like those with LF.
// Newline is absent because parseReplay has already split the text there.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Walks a line token by token, and can hand over the rest of it.
class Cursor {
public:
    // rest_ is kept trimmed at both ends from here on. That is why empty() means no token is left,
    // and why next() and takeLast() can start reading at once without skipping spaces. The views
    // point into the caller's text, which must outlive them.
    explicit Cursor(std::string_view line) : rest_(trim(line)) {}
    bool empty() const { return rest_.empty(); }
    // Returns an empty token once the line is used up, so callers can read several tokens in a row
    // and check afterwards.
    std::string_view next() {
        size_t end = 0;
        while (end < rest_.size() && !isSpace(rest_[end]))
            ++end;
        std::string_view token = rest_.substr(0, end);
        rest_ = trim(rest_.substr(end));
        return token;
    }
    std::string_view rest() const { return rest_; }
    // Splits off the last token; rest() keeps what came before it.
    std::string_view takeLast() {
        size_t start = rest_.size();
        while (start > 0 && !isSpace(rest_[start - 1]))
            --start;
        std::string_view token = rest_.substr(start);
        rest_ = trim(rest_.substr(0, start));
        return token;
    }

private:
    std::string_view rest_;
};

// Accepts a token only when all of it is one finite number. The ptr check turns down "0.5x", where
// from_chars stops early, and isfinite turns down "inf" and "nan", which from_chars reads as
// numbers.
template <typename T> std::optional<T> parseNumber(std::string_view token) {
    T value{};
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (token.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Whole numbers only: for "1.5" from_chars stops at the dot, so ptr is not at the end and the
// token is refused.
std::optional<int> parseFinger(std::string_view token) {
    int value = -1;
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (token.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxFinger)
        return std::nullopt;
    return value;
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay as they are.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Key names are SDL's words joined by single spaces, whatever the spacing in the file.
std::string joinWords(std::string_view text) {
    Cursor words(text);
    std::string out;
    while (!words.empty()) {
        if (!out.empty()) out += ' ';
        out += words.next();
    }
    return out;
}

// Holds either an event or an error message; parseReplay tells them apart by whether event is set.
struct LineResult {
    std::optional<InputEvent> event;
    std::string error;
};

LineResult fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

// Parses the part after the time. down holds the fingers down so far, to catch a move before its down.
LineResult parseEvent(Cursor& c, std::set<int>& down) {
    const std::string_view word = c.next();
    if (word == "key") {
        const std::string_view direction = c.next();
        // The name is everything after the direction, so "key down Left   Shift" looks up "left
        // shift".
        const std::string name = lowerCase(joinWords(c.rest()));
        if ((direction != "down" && direction != "up") || name.empty())
            return fail("key needs down or up and a key name, like 'key down left shift'");
        if (!isKeyName(name))
            return fail(fmt::format("no key is named '{}' (SDL's key names in lower case)", name));
        return {KeyEvent{name, direction == "down"}, {}};
    }
    if (word == "axis") {
        const std::string_view name = c.next();
        const std::string_view valueText = c.next();
        // An empty valueText means too few words, and a cursor that is not empty means too many.
        if (name.empty() || valueText.empty() || !c.empty())
            return fail("axis needs a name and a value, like 'axis Horizontal -1'");
        const auto axis = axisNameFromText(name);
        if (!axis) return fail(fmt::format("no axis is named '{}' (Horizontal or Vertical)", name));
        const auto value = parseNumber<float>(valueText);
        if (!value || *value < -1 || *value > 1)
            return fail(fmt::format("axis value '{}' is not a number in -1..1", valueText));
        return {AxisEvent{*axis, *value}, {}};
    }
    if (word == "touch") {
        const std::string_view action = c.next();
        // Declarators are initialised from left to right, so the tokens are read in the order they
        // stand on the line.
        const std::string_view fingerText = c.next(), xText = c.next(), yText = c.next();
        TouchAction a;
        if (action == "down")
            a = TouchAction::Down;
        else if (action == "move")
            a = TouchAction::Move;
        else if (action == "up")
            a = TouchAction::Up;
        else if (action == "cancel")
            a = TouchAction::Cancel;
        else
            return fail("touch needs down, move, up or cancel, then finger x y, like 'touch down 0 0.5 0.5'");
        // Tokens run out from the right, so a present yText implies that the finger and x are
        // there too.
        if (yText.empty() || !c.empty())
            return fail("touch needs a finger and x y, like 'touch down 0 0.5 0.5'");
        const auto finger = parseFinger(fingerText);
        if (!finger)
            return fail(fmt::format("finger '{}' is not a whole number 0..{}", fingerText, kMaxFinger));
        const auto x = parseNumber<float>(xText), y = parseNumber<float>(yText);
        if (!x || *x < 0 || *x > 1)
            return fail(fmt::format("x '{}' is not a number in 0..1 of the screen", xText));
        if (!y || *y < 0 || *y > 1)
            return fail(fmt::format("y '{}' is not a number in 0..1 of the screen", yText));
        // The set changes only after finger, x and y have passed their checks. insert gives false
        // for a finger already in it, and the test on the action comes first so that only a down
        // inserts.
        if (a == TouchAction::Down && !down.insert(*finger).second)
            return fail(fmt::format("touch down {0} while finger {0} is already down", *finger));
        if (a != TouchAction::Down && !down.contains(*finger))
            return fail(fmt::format("touch {0} {1} before touch down {1}", action, *finger));
        // Once lifted or cancelled, a finger may go down again on a later line.
        if (a == TouchAction::Up || a == TouchAction::Cancel) down.erase(*finger);
        return {TouchEvent{a, *finger, *x, *y}, {}};
    }
    if (word == "mouse") {
        // A missing number needs no check of its own: next() gives an empty token, and parseNumber
        // refuses that.
        const auto dx = parseNumber<float>(c.next()), dy = parseNumber<float>(c.next());
        if (!dx || !dy || !c.empty()) return fail("mouse needs dx dy in pixels, like 'mouse 12 -3'");
        return {MouseMoveEvent{*dx, *dy}, {}};
    }
    if (word == "tilt") {
        const auto x = parseNumber<float>(c.next()), y = parseNumber<float>(c.next()),
                   z = parseNumber<float>(c.next());
        if (!x || !y || !z || !c.empty()) return fail("tilt needs x y z in g, like 'tilt 0.3 0 -0.95'");
        return {TiltEvent{Vec3(*x, *y, *z)}, {}};
    }
    if (word == "click") {
        if (c.empty()) return fail("click needs an object path, like 'click Canvas/Menu/Play'");
        // The path is the whole rest of the line, with its inner spaces kept as written, so object
        // names may contain spaces.
        return {ClickEvent{std::string(c.rest())}, {}};
    }
    if (word == "slider") {
        // The value is taken from the end because the path may contain spaces: "slider Canvas/Main
        // Menu/Music 0.5" gives 0.5 and leaves "Canvas/Main Menu/Music". With a single word after
        // slider nothing is left for the path, and the line is refused.
        const std::string_view valueText = c.takeLast();
        if (c.empty())
            return fail("slider needs an object path and a value, like 'slider Canvas/Settings/Music 0.5'");
        const auto value = parseNumber<float>(valueText);
        if (!value) return fail(fmt::format("slider value '{}' is not a number", valueText));
        return {SliderEvent{std::string(c.rest()), *value}, {}};
    }
    if (word == "ad") {
        const std::string_view what = c.next();
        if ((what != "close" && what != "skip") || !c.empty())
            return fail("ad needs close or skip, like 'ad close'");
        return {AdControlEvent{what == "skip"}, {}};
    }
    // Reached when a line holds a time and nothing else.
    if (word.empty()) return fail("an event must follow the time");
    return fail(fmt::format("unknown event '{}' (key, axis, touch, mouse, tilt, click, slider or ad)", word));
}

std::string_view actionText(TouchAction a) {
    switch (a) {
    case TouchAction::Down:
        return "down";
    case TouchAction::Move:
        return "move";
    case TouchAction::Up:
        return "up";
    case TouchAction::Cancel:
        return "cancel";
    }
    // Reached only by a value outside the enumerators, which the switch has no case for.
    return "?";
}

} // namespace

// Works through the text line by line, carrying two things from one line to the next: the last
// time, which may repeat but not go back, and the fingers that are down. Empty text, or text of
// comments alone, gives an empty list rather than nothing.
std::optional<std::vector<TimedEvent>> parseReplay(std::string_view text, std::string_view fileName) {
    std::vector<TimedEvent> events;
    std::set<int> fingersDown;
    double previous = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // what an editor shows.
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack a newline; the text then becomes empty and the loop ends after
        // this line.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // The comment goes first, so neither the length limit nor the UTF-8 check applies to it.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        Cursor c(line);
        if (c.empty()) continue;

        // Logs and gives nullopt, so each failed check can report and leave the function in a
        // single return.
        auto error = [&](std::string_view what) {
            log::errorf("{}:{}: {}", fileName, lineNumber, quotedForLog(what, 0));
            return std::nullopt;
        };
        if (line.size() > kMaxReplayLine)
            return error(fmt::format("a line holds at most {} characters", kMaxReplayLine));
        if (!isValidUtf8(line)) return error("the line is not UTF-8 text");
        const std::string_view timeText = c.next();
        const auto time = parseNumber<double>(timeText);
        if (!time || *time < 0)
            return error(fmt::format("time '{}' is not a number of seconds >= 0", timeText));
        if (*time > kMaxReplayTime)
            return error(fmt::format("time '{}' is past the last time a replay holds ({} s)", timeText,
                                     kMaxReplayTime));
        // ReplayPlayer::release stops at the first event that is not due, so an earlier time after
        // a later one would be held back. Equal times are fine: several events may share a frame.
        if (*time < previous)
            return error(fmt::format("time {} is before the time {} of an earlier line", timeText, previous));
        LineResult result = parseEvent(c, fingersDown);
        if (!result.event) return error(result.error);
        previous = *time;
        events.push_back({*time, std::move(*result.event)});
    }
    return events;
}

std::optional<std::vector<TimedEvent>> readReplay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::errorf("{}: cannot read replay", path);
        return std::nullopt;
    }
    // Read in pieces up to the limit: a device or a runaway file must not be read until memory runs out.
    std::string text;
    char piece[65536];
    // The last piece is usually short, which makes read fail although bytes arrived; gcount picks
    // them up. A file of 70000 bytes comes as 65536 and then 4464, and the next read gets 0 and
    // ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
        // Checked after each piece, so the text passes the limit by at most one piece before the
        // file is refused.
        if (text.size() > kMaxReplayBytes) {
            log::errorf("{}: a replay holds at most {} bytes", path, kMaxReplayBytes);
            return std::nullopt;
        }
    }
    return parseReplay(text, path);
}

// Writes the words parseEvent reads, in the same order, so a change to one needs the same change
// in the other. fmt prints a float with the fewest digits that read back to the same value. An
// event type without an overload here fails to compile.
std::string formatEvent(const InputEvent& event) {
    struct Formatter {
        std::string operator()(const KeyEvent& e) const {
            return fmt::format("key {} {}", e.down ? "down" : "up", e.name);
        }
        std::string operator()(const AxisEvent& e) const {
            return fmt::format("axis {} {}", axisNameText(e.axis), e.value);
        }
        std::string operator()(const TouchEvent& e) const {
            return fmt::format("touch {} {} {} {}", actionText(e.action), e.finger, e.x, e.y);
        }
        std::string operator()(const MouseMoveEvent& e) const {
            return fmt::format("mouse {} {}", e.dx, e.dy);
        }
        std::string operator()(const TiltEvent& e) const {
            return fmt::format("tilt {} {} {}", e.acceleration.x, e.acceleration.y, e.acceleration.z);
        }
        std::string operator()(const ClickEvent& e) const { return "click " + e.path; }
        std::string operator()(const AdControlEvent& e) const { return e.skip ? "ad skip" : "ad close"; }
        std::string operator()(const SliderEvent& e) const {
            return fmt::format("slider {} {}", e.path, e.value);
        }
    };
    return std::visit(Formatter{}, event);
}

std::string formatTime(double seconds) {
    // Written as a negated comparison so that NaN ends up here too, along with zero and negative
    // times.
    if (!(seconds > 0)) return "0";
    // Past the last time a replay holds the microseconds would not fit the count.
    seconds = std::min(seconds, kMaxReplayTime);
    // At the limit of 1e9 seconds the count is 1e15, which fits the integer and is still exact in
    // a double.
    auto micro = static_cast<std::int64_t>(std::floor(seconds * 1e6));
    // The written time must never read back later than the frame it came from, and a time read from a file
    // writes back as it stood (seconds * 1e6 can land just under a whole microsecond).
    if (static_cast<double>(micro) / 1e6 > seconds) --micro;
    if (static_cast<double>(micro + 1) / 1e6 <= seconds) ++micro;
    // The fraction is padded to six digits: 5 microseconds must give "0.000005", as without the
    // padding it would read as half a second.
    std::string out = fmt::format("{}.{:06}", micro / 1000000, micro % 1000000);
    // The dot stops the loop, so zeros of the whole part survive: "10.000000" becomes "10." and
    // then "10".
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// The header starts with '#', so parseReplay skips it. Recorder::open writes the same header by
// passing no events, and its later lines have the same form as these.
std::string formatReplay(std::span<const TimedEvent> events) {
    std::string out = "# Twistgrip replay: <seconds> <event> per line (docs/replay-format.md)\n";
    for (const TimedEvent& e : events)
        out += formatTime(e.time) + " " + formatEvent(e.event) + "\n";
    return out;
}

bool writeReplay(const std::string& path, std::span<const TimedEvent> events) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << formatReplay(events);
    // Flushed before the check, so an error in writing buffered text shows in the stream's state.
    // A file that could not be opened is caught by the same check.
    out.flush();
    if (!out) {
        log::errorf("{}: cannot write replay", path);
        return false;
    }
    return true;
}

} // namespace tg
