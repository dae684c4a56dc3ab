// The chase camera's heads-up gauges: gear letter and colour, speed, tachometer needle, boost bar.
#include "game/bike/bike_camera.h"

#include <algorithm>
#include <string>

namespace tg::game {

namespace {
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
} // namespace

void BikeCamera::ShowBikeUI() {
    const BikeControl* bike = bikeScript.get();
    if (!bike) return;
    // The automatic branch below reads this copy, while the manual branch reads the bike directly.
    gearst = bike->currentGear;
    if (Text* t = BikeUI.speedText.get())
        t->text = std::to_string(static_cast<int>(bike->speed));
    else
        missing(BikeUI.speedText);

    std::string gear;
    Color colour;
    if (!bike->bikeSetting.automaticGear) {
        // NeutralGear is tested before the gear number because ShiftUp and ShiftDown leave
        // currentGear at 0 in neutral; tested the other way round, neutral would show as "R".
        if (bike->NeutralGear)
            gear = "N", colour = kWhite;
        else if (bike->currentGear != 0)
            gear = std::to_string(bike->currentGear), colour = kGreen;
        else
            gear = "R", colour = kRed;
    } else {
        // An automatic bike's letter follows speed as well as gear: in first gear at speed 0.5 it
        // shows "N", and "R" needs gear 0 with a speed above 1.
        if (gearst > 0 && bike->speed > 1)
            gear = std::to_string(gearst), colour = kGreen;
        else if (bike->speed <= 1)
            gear = "N", colour = kWhite;
        else
            gear = "R", colour = kRed;
    }
    if (Text* t = BikeUI.GearText.get()) {
        t->text = gear;
        t->color = colour;
    } else {
        missing(BikeUI.GearText);
    }

    // Rests at 120° until about 1100 rpm, reaches −90° at 5300 rpm.
    thisAngle = std::clamp(bike->motorRPM / 20 - 175, -120.0f, 90.0f);
    // The angle is negated for the z rotation, so rising rpm lowers it: 3500 rpm gives 0°, 4500
    // rpm gives −50°.
    if (UiImage* needle = BikeUI.tachometerNeedle.get())
        needle->gameObject().setLocalRotation(quatFromEuler({0, 0, -thisAngle}));
    else
        missing(BikeUI.tachometerNeedle);

    // A powerShift of 50 scales the bar to half along x.
    if (UiImage* bar = BikeUI.barShiftGUI.get())
        bar->gameObject().setLocalScale({bike->powerShift / 100, 1, 1});
    else
        missing(BikeUI.barShiftGUI);
}

} // namespace tg::game
