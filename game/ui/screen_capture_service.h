#pragma once
// Screenshots asked for by game components (the "f9" key), written once the frame is drawn. With the
// renderer that draws the window it saves that picture; without one (the headless twin) it saves what the
// null renderer reads back, a black picture of the screen's size, so the files and their names are the
// same in tests as on the desktop.
//
// Wiring (app/): add it after whatever draws the frame in the services' render step, and hand it the
// window's renderer when there is one:
//   rt.addService(std::make_unique<game::ScreenCaptureService>(&renderer)); // or no renderer headless
#include "engine/core/service.h"
#include "engine/platform/screenshot.h"

#include <memory>
#include <string>

namespace tg {
class NullRenderer;
}

namespace tg::game {

class ScreenCaptureService : public Service {
public:
    // renderer: the one that draws the frames; nullptr writes from the null renderer.
    explicit ScreenCaptureService(Renderer* renderer = nullptr);
    ~ScreenCaptureService() override;
    ScreenCaptureService(const ScreenCaptureService&) = delete;
    ScreenCaptureService& operator=(const ScreenCaptureService&) = delete;

    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    // The file (path as given, relative to the working directory) appears after this frame is drawn.
    void request(const std::string& path) { capture_.request(path); }

    void render(Runtime& runtime) override;

private:
    Renderer* renderer_ = nullptr;
    std::unique_ptr<NullRenderer> headless_; // made on the first headless capture
    ScreenCapture capture_;
};

} // namespace tg::game
