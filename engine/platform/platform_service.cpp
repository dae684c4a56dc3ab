/*
 * The base class records what was asked, and the desktop class calls it first before passing the
 * request to SDL. That keeps the address check in one place for both.
 */
#include "engine/platform/platform_service.h"

#include "engine/core/log.h"

#include <SDL.h>

namespace tg {

namespace {
// Only web addresses leave the game; anything else (a file, a custom scheme) is refused.
bool isWebAddress(const std::string& address) {
    return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}
} // namespace

bool PlatformService::openAddress(const std::string& address) {
    if (!isWebAddress(address)) {
        log::warningf("not opening \"{}\": only http and https addresses are opened", address);
        return false;
    }
    opened_.push_back(address);
    return true;
}

void DesktopPlatformService::setScreenNeverSleeps(bool never) {
    PlatformService::setScreenNeverSleeps(never);
    if (never)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool DesktopPlatformService::openAddress(const std::string& address) {
    if (!PlatformService::openAddress(address)) return false;
    // The address is already in openedAddresses here and stays there even when SDL fails to open
    // it.
    if (SDL_OpenURL(address.c_str()) != 0) {
        log::warningf("could not open {}: {}", address, SDL_GetError());
        return false;
    }
    return true;
}

} // namespace tg
