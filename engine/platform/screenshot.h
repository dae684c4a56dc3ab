#pragma once
// Saving what is on screen as PNG files. A capture asked for during a frame is taken after that frame is
// drawn and before the window swaps (ScreenCapture), so it shows the finished picture.
#include "engine/render/render_types.h"

#include <string>
#include <vector>

namespace tg {

class Renderer;

// Writes RGBA pixels (top row first) as a PNG; false and a warning line when the file cannot be written.
bool writePng(const std::string& path, const Image& image);
// The frame the renderer drew last, saved to path (call between render() and the swap).
bool saveScreenshot(Renderer& renderer, const std::string& path);

// Captures requested at any time in a frame, written once the frame is drawn.
class ScreenCapture {
public:
    // Remembers path; the file appears after the next afterRender.
    void request(const std::string& path) { pending_.push_back(path); }
    bool pending() const { return !pending_.empty(); }
    // Writes every pending capture from the frame just drawn; how many were written.
    int afterRender(Renderer& renderer);

private:
    std::vector<std::string> pending_;
};

} // namespace tg
