#pragma once
// What the game asks of the device besides drawing, sound and input: the screen-sleep setting and opening
// an external address. The headless twin only remembers what was asked, so tests can read it.
#include "engine/core/service.h"

#include <string>
#include <vector>

namespace tg {

class PlatformService : public Service {
public:
    // true: the screen never dims while the game runs.
    virtual void setScreenNeverSleeps(bool never) { screenNeverSleeps_ = never; }
    bool screenNeverSleeps() const { return screenNeverSleeps_; }
    // Opens an address (a store page) in the device's browser; never through a shell. False when refused.
    virtual bool openAddress(const std::string& address);
    const std::vector<std::string>& openedAddresses() const { return opened_; }

protected:
    bool screenNeverSleeps_ = false;
    std::vector<std::string> opened_;
};

// The desktop: SDL's screen saver switch and SDL_OpenURL.
class DesktopPlatformService : public PlatformService {
public:
    void setScreenNeverSleeps(bool never) override;
    bool openAddress(const std::string& address) override;
};

} // namespace tg
