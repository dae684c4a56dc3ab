/*
 * Reads bike ownership from the save store and rewrites a stored choice that names an unbought
 * bike.
 */
#include "game/progress/owned_bikes.h"

#include "engine/core/log.h"
#include "game/progress/progress.h"

namespace tg::game {

bool bikeOwned(const PrefsStore& store, int bike) {
    switch (bike) {
    case 1:
        return true;
    case 2:
        return store.getInt(keys::kUBike1) == 1;
    case 3:
        return store.getInt(keys::kUBike2) == 1;
    default:
        return false;
    }
}

int chosenBike(PrefsStore& store) {
    const int bike = store.getInt(keys::kBike);
    // Numbers other than 2 and 3 pass through unchanged, so 0 stays 0 and 7 stays 7; an unbought 2
    // or 3 goes on to be rewritten.
    if (bike < 2 || bike > 3 || bikeOwned(store, bike)) return bike;
    log::warningf("save store: \"Bike\" is {}, a bike not bought; bike 1 is ridden", bike);
    store.setInt(keys::kBike, 1);
    return 1;
}

} // namespace tg::game
