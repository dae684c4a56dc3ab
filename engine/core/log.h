#pragma once
// The log: every line goes out as the game's own text, to standard error and to the log file when one is
// set, flushed line by line. Engine errors and warnings carry the "error: " / "warning: " prefix.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tg::log {

// A line exactly as the game words it.
void line(std::string_view text);
// "warning: " + text: bad content or device, with a fallback that keeps the game going.
void warning(std::string_view text);
// "error: " + text: a content error or a misuse that names its fix.
void error(std::string_view text);

template <typename... Args> void linef(fmt::format_string<Args...> f, Args&&... args) {
    line(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void warningf(fmt::format_string<Args...> f, Args&&... args) {
    warning(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void errorf(fmt::format_string<Args...> f, Args&&... args) {
    error(fmt::format(f, std::forward<Args>(args)...));
}

// Copies the log to a file (appending); false and a warning when it cannot be opened.
bool openFile(const std::string& path);
void closeFile();
// Standard error on or off (tests keep it quiet).
void setStderr(bool on);

// Collects every line written while it lives, for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    // How many lines equal text exactly.
    int count(std::string_view text) const;
    // How many lines contain the fragment.
    int countContaining(std::string_view fragment) const;
    void clear() { lines_.clear(); }
    void add(std::string_view text) { lines_.emplace_back(text); }

private:
    std::vector<std::string> lines_;
};

} // namespace tg::log
