/*
 * Keeps the player's place as a running count instead of sorting the riders. Each opponent has a
 * flag in logicBool for counting as ahead, and position moves by at most one when a flag flips, so
 * the loaded place and flags have to agree: five true flags go with place 6. Each update compares
 * distances, adjusts flags and place, then writes the text. The codec at the end carries the flags
 * to and from JSON.
 */
#include "game/track/positioning.h"

#include "engine/core/text.h"
#include "game/track/opponent_script.h"
#include "game/track/player_script.h"

#include <fmt/format.h>

#include <algorithm>

namespace tg::game {

const ClassDesc& Positioning::describe() {
    using P = Positioning;
    static const ClassDesc d = ClassBuilder<P>("Positioning")
                                   .field("opponents", &P::opponents)
                                   .field("player", &P::player)
                                   .field("totalOpponents", &P::totalOpponents)
                                   .field("position", &P::position)
                                   .field("logicBool", &P::logicBool)
                                   .field("positionText", &P::positionText)
                                   .classWide("MaxPosition", &P::MaxPosition)
                                   .classWide("instance", &P::instance)
                                   .build();
    return d;
}

std::string Positioning::placeText(int place, int racers) {
    return fmt::format("{} / {}", ordinal(place), racers);
}

void Positioning::start() {
    // instance and MaxPosition are class-wide, so without these two lines the values of an earlier
    // scene would carry over. position and logicBool are left as loaded.
    instance = this;
    MaxPosition = 1;
    totalOpponents = static_cast<int>(opponents.size());
}

void Positioning::update() {
    GameObject* playerObject = player.get();
    auto* own = playerObject ? playerObject->getComponent<playerScript>() : nullptr;
    // Without the player's distance nothing can be compared, so place, flags and text all stay as
    // they are.
    if (!own) return missing_.report(*this, player);
    const float p = own->PlayerDistance;

    // The riders still in the race, wherever they stand in the list: a knocked-out one is hidden.
    for (int i = 0; i < static_cast<int>(opponents.size()); ++i) {
        GameObject* opponent = opponents[i].get();
        auto* theirs = opponent ? opponent->getComponent<opponentScript>() : nullptr;
        if (!theirs) {
            missing_.report(*this, opponents);
            continue;
        }
        // Has to come before the first read of logicBool[i], which does no bounds check of its
        // own.
        if (i >= static_cast<int>(logicBool.size())) {
            missing_.report(*this, logicBool);
            continue;
        }
        if (!opponent->showing()) {
            // Out of the race while it still counted as ahead: one place fewer to make up.
            if (logicBool[i]) {
                if (position > MaxPosition) --position;
                // Clearing the flag makes the removal count once, however many frames the rider
                // stays hidden.
                logicBool[i] = false;
            }
            continue;
        }
        const float o = theirs->OpponentDistance;
        // With OpponentDistance 100, a PlayerDistance of 89 passes the opponent, while 90 up to
        // just under 110 gives the place back.
        if (p < o - kPassMargin) {
            if (logicBool[i]) {
                if (position > MaxPosition) --position;
                logicBool[i] = false;
            }
        } else if (p < o + kPassMargin) {
            // Within the margin either way: the opponent has its place back.
            if (!logicBool[i]) {
                // Stops the place at totalOpponents + 1: with five opponents it can climb from 5
                // to 6 but not to 7.
                if (position <= totalOpponents) ++position;
                logicBool[i] = true;
            }
        }
    }

    if (Text* text = positionText.get())
        // The place is counted from the scene's starting value, which may lie past the last rider.
        text->text = placeText(std::min(position, totalOpponents + 1), totalOpponents + 1);
    else
        missing_.report(*this, positionText);
}

} // namespace tg::game

namespace tg {

Json Codec<std::vector<bool>>::toJson(const std::vector<bool>& v) {
    Json out = Json::array();
    // Reading into a plain bool turns the vector's packed bit proxy into a real value, so the list
    // receives booleans.
    for (bool b : v)
        out.push_back(b);
    return out;
}

// Fills a separate list and moves it into v only at the end, so a failed read leaves v unchanged.
// Numbers are refused: [true, 1] fails with "[1]: expected true or false".
bool Codec<std::vector<bool>>::fromJson(const Json& j, std::vector<bool>& v, const LoadContext&,
                                        std::string& error) {
    if (!j.is_array()) return (error = "expected a list"), false;
    std::vector<bool> out;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_boolean()) return (error = "[" + std::to_string(i) + "]: expected true or false"), false;
        out.push_back(j[i].get<bool>());
    }
    v = std::move(out);
    return true;
}

} // namespace tg
