/*
 * Pairs clip names with the functions that render them. The caller walks the table and hands each
 * entry to synthesise, which runs that function and puts the table's name on the result.
 */
#include "tools/synth/clips.h"

#include "tools/synth/recipes.h"

namespace tg::synth {

const std::vector<ClipRecipe>& clipRecipes() {
    using namespace recipes;
    static const std::vector<ClipRecipe> list = {
        {"engine_idle", engineIdle},
        {"engine_low", engineLow},
        {"engine_high", engineHigh},
        {"gear_switch", gearSwitch},
        {"crash", crash},
        {"coin", coin},
        {"jump_shout", jumpShout},
        {"firework", firework},
        {"boost", boost},
        {"siren", siren},
        {"button_click", buttonClick},
        {"skid", skid},
        {"gravel_roll", gravelRoll},
        {"siren_yelp", sirenYelp},
        {"tyre_roll", tyreRoll},
        {"music_menu", musicMenu},
        {"music_race", musicRace},
        {"music_race_sun", musicRaceSun},
        {"music_race_night", musicRaceNight},
        {"countdown_beeps", countdownBeeps},
        {"win_sting", winSting},
        {"fail_sting", failSting},
        {"coin_tick", coinTick},
        {"coin_chime", coinChime},
    };
    return list;
}

Clip synthesise(const ClipRecipe& recipe) {
    Clip clip = recipe.synthesise();
    // The engine, gear and music recipes return their clips with an empty name, so the table entry
    // alone decides what the WAV file is called.
    clip.name = recipe.name;
    return clip;
}

} // namespace tg::synth
