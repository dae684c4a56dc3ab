/*
 * Opens an SDL window with an OpenGL context and wraps its size, swap, vsync, fullscreen and event
 * calls. open builds everything in a fixed order: video subsystem, context attributes, window,
 * context, version check. The destructor undoes it in reverse, also for a window that was only
 * half made. The other methods rely on open having succeeded.
 */
#include "engine/platform/window_sdl.h"

#include "engine/core/log.h"

#include <epoxy/gl.h>

namespace tg {

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::warningf("no window: SDL video did not start ({})", SDL_GetError());
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on each early return
    // runs the destructor, which also balances the SDL_InitSubSystem above.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->api_ = settings.api;
    w->fullscreen_ = settings.fullscreen;

    // SDL reads these attributes when it creates the window and context, so they are set before
    // both; the reset drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    if (settings.api == GlApi::Es30) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int width = settings.width, height = settings.height;
    // Made at the desktop's size from the start: without a window manager to grow it, a fullscreen window
    // made smaller keeps its size on the screen while SDL reports the desktop's, and only a corner is drawn.
    SDL_DisplayMode desktopMode{};
    // If the desktop's mode cannot be read, the size from the settings is kept.
    if (settings.fullscreen && SDL_GetDesktopDisplayMode(0, &desktopMode) == 0)
        width = desktopMode.w, height = desktopMode.h;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->window_) {
        log::warningf("no window: {}", SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    const char* wanted = settings.api == GlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    if (!w->context_) {
        log::warningf("no {} context: {}", wanted, SDL_GetError());
        return nullptr;
    }
    // epoxy asks the current context, which SDL_GL_CreateContext has just made current.
    bool desktop = epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    // epoxy gives the version as ten times major plus minor, so 3.3 is 33 and a 4.5 driver's 45
    // passes too. The kind must match as well: desktop OpenGL does not pass for ES.
    bool ok = settings.api == GlApi::Es30 ? (!desktop && version >= 30) : (desktop && version >= 33);
    if (!ok) {
        log::warningf("no {} context: the driver gave {}", wanted, w->glVersion());
        return nullptr;
    }
    // A refusal here is only logged; the window is still good to use.
    w->setVsync(settings.vsync);
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the video subsystem last. SDL counts subsystem
    // starts, so this takes back only the one made in open.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::width() const {
    int w = 0, h = 0;
    // Asked afresh on every call, so a resize or a fullscreen switch needs no stored size updated.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

std::string SdlWindow::glVersion() const {
    // The driver returns null when it cannot answer, for example without a current context.
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? reinterpret_cast<const char*>(v) : "unknown";
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

bool SdlWindow::setVsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) == 0) return true;
    // Drivers without swap control (virtual displays) do not wait anyway; only a refused "on" is news.
    if (on) log::warningf("vsync on refused by the driver: {}", SDL_GetError());
    return false;
}

void SdlWindow::setFullscreen(bool on) {
    // fullscreen_ follows only a switch that SDL accepted, so after a refusal it still tells the
    // window's real state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    } else {
        log::warningf("fullscreen {} refused: {}", on ? "on" : "off", SDL_GetError());
    }
}

std::vector<SDL_Event> SdlWindow::pollEvents() {
    std::vector<SDL_Event> events;
    SDL_Event e;
    // Empties the queue: an event returned here is not seen by a later poll, so the caller must
    // share this list among all its handlers.
    while (SDL_PollEvent(&e))
        events.push_back(e);
    return events;
}

} // namespace tg
