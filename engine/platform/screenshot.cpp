/*
 * Reads the renderer's last frame back into memory and encodes it as PNG, either at once or for a
 * list of requested paths. Failures are logged and reported by the return value.
 */
#include "engine/platform/screenshot.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tg {

bool writePng(const std::string& path, const Image& image) {
    // Four bytes per pixel: a 2 × 2 picture needs exactly 16. The cast makes the product size_t,
    // so large sizes do not overflow int.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        log::warningf("screenshot {} not written: no picture", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log::warningf("screenshot {} could not be written", path);
        return false;
    }
    return true;
}

bool saveScreenshot(Renderer& renderer, const std::string& path) {
    Image image;
    if (!renderer.readPixels(image)) {
        log::warningf("screenshot {} not written: nothing has been drawn yet", path);
        return false;
    }
    return writePng(path, image);
}

int ScreenCapture::afterRender(Renderer& renderer) {
    if (pending_.empty()) return 0;
    int written = 0;
    Image image;
    // Read once, so all the paths get the same picture.
    bool have = renderer.readPixels(image);
    for (const std::string& path : pending_) {
        if (!have) {
            log::warningf("screenshot {} not written: nothing has been drawn yet", path);
            continue;
        }
        if (writePng(path, image)) ++written;
    }
    // Failed requests are dropped too, not tried again next frame.
    pending_.clear();
    return written;
}

} // namespace tg
