/*
 * Sends each message through emit, which writes it to standard error, to the open log file and to
 * each living Capture. All of them hang on one State, created on first use, and the prefixes are
 * added before emit, so every destination gets the same text.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace tg::log {
namespace {
struct State {
    std::FILE* file = nullptr;
    bool toStderr = true;
    std::vector<Capture*> captures;
};
State& state() {
    static State s;
    return s;
}
void emit(std::string_view text) {
    State& s = state();
    if (s.toStderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fputc('\n', s.file);
        // Flushing per line keeps the last messages in the file even if the process then crashes.
        std::fflush(s.file);
    }
    for (Capture* c : s.captures)
        c->add(text);
}
} // namespace

void line(std::string_view text) {
    emit(text);
}
void warning(std::string_view text) {
    emit(std::string("warning: ").append(text));
}
void error(std::string_view text) {
    emit(std::string("error: ").append(text));
}

bool openFile(const std::string& path) {
    // Closing first releases the earlier file, and leaves none set while the warning below is
    // written.
    closeFile();
    state().file = std::fopen(path.c_str(), "a");
    if (!state().file) {
        warningf("cannot open log file {}; logging to standard error only", path);
        return false;
    }
    return true;
}
void closeFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}
void setStderr(bool on) {
    state().toStderr = on;
}

Capture::Capture() {
    // The list holds a bare pointer, so the destructor must take it out before the object goes.
    state().captures.push_back(this);
}
Capture::~Capture() {
    std::erase(state().captures, this);
}
int Capture::count(std::string_view text) const {
    // Whole lines are compared, prefix included: "warning: x" is not counted for "x".
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
}
int Capture::countContaining(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}
} // namespace tg::log
