/*
 * A frame with no capture pending costs one test. Otherwise the capture reads from the window's
 * renderer, or from a null renderer given an empty frame first.
 */
#include "game/ui/screen_capture_service.h"

#include "engine/core/runtime.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/ui_service.h"

namespace tg::game {

ScreenCaptureService::ScreenCaptureService(Renderer* renderer) : renderer_(renderer) {}

// Defined here because deleting headless_ needs NullRenderer as a complete type.
ScreenCaptureService::~ScreenCaptureService() = default;

void ScreenCaptureService::render(Runtime& runtime) {
    if (!capture_.pending()) return;
    Renderer* renderer = renderer_;
    if (!renderer) {
        if (!headless_) headless_ = std::make_unique<NullRenderer>();
        // Without a UiService the picture is 1280 by 720.
        RenderFrame frame;
        frame.width = 1280;
        frame.height = 720;
        if (auto* ui = runtime.service<UiService>()) {
            frame.width = ui->screenWidth();
            frame.height = ui->screenHeight();
        }
        headless_->render(frame);
        renderer = headless_.get();
    }
    capture_.afterRender(*renderer);
}

} // namespace tg::game
