/*
 * Hands a test's input event to the input service's queue.
 */
#include "bike_rig.h"

namespace tg::game::testing {

void queueInput(InputService& input, const InputEvent& event) {
    input.queue(event);
}

} // namespace tg::game::testing
