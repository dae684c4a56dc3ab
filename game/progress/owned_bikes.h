#pragma once
// Which bikes the player owns, and the chosen one to ride: the first is free, the second and third are owned
// once bought ("UBike1", "UBike2" = 1). Only an owned bike is ridden.
#include "engine/prefs/prefs_store.h"

namespace tg::game {

// Bike 1, 2 or 3 is owned; any other number is not.
bool bikeOwned(const PrefsStore& store, int bike);
// "Bike" as it stands when it names an owned bike (0, no choice yet, stays 0). One naming a bike not bought
// is put back to bike 1, with one warning line, so every reader after it agrees without another line.
int chosenBike(PrefsStore& store);

} // namespace tg::game
