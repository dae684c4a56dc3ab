/*
 * When the level starts, this reads the menu's choice once and sets the wired group active for 1
 * to 3, inactive for any other value.
 */
#include "game/ui/on_screen_controls.h"

#include "game/ui/menu_handler.h"

namespace tg::game {

const ClassDesc& OnScreenControls::describe() {
    static const ClassDesc d = ClassBuilder<OnScreenControls>("OnScreenControls")
                                   .field("controls", &OnScreenControls::controls)
                                   .build();
    return d;
}

void OnScreenControls::start() {
    // 1 tilt, 2 or 3 touch; 0 until the menu has chosen.
    const int choice = Menu_Handler::chk;
    refs_.setShown(*this, controls, choice >= 1 && choice <= 3);
}

} // namespace tg::game
