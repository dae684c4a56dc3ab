#pragma once
// The player's place in an opponent race, from the distances playerScript and opponentScript measure,
// shown as "2nd / 5". The level controller reads `position` every frame and at the
// finish; knockout lowers `totalOpponents` for each opponent it knocks out.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"
#include "game/track/race_classes.h"

#include <string>
#include <vector>

namespace tg::game {

class Positioning : public Component {
public:
    // The opponents, each carrying opponentScript; only the first totalOpponents take part.
    std::vector<ObjectRef> opponents;
    // The player's object, carrying playerScript.
    ObjectRef player;
    // Opponents still racing: the length of opponents at start, one less per knock-out.
    int totalOpponents = 0;
    // The player's place, 1 = leading. Starts at the editor value (6), not at the field's size.
    int position = 6;
    // Per opponent: it counts as ahead of the player. Trap: needs an entry for every opponent.
    std::vector<bool> logicBool = std::vector<bool>(5, true);
    // Shows the place among totalOpponents + 1 racers, as placeText writes it.
    Ref<Text> positionText;

    // The best place the player can still take: 1 plus every "Finish" entry of an opponent this scene.
    static inline int MaxPosition = 1;
    // The Positioning of the running scene, set at its start.
    static inline Ref<Positioning> instance;

    // How far (units) the player must lead an opponent to pass it, and how near behind it may come before
    // it takes the place back.
    static constexpr float kPassMargin = 10;

    // Becomes the instance, MaxPosition 1, totalOpponents the length of opponents.
    void start() override;
    // Passes or gives back places against the first totalOpponents entries, then shows the place.
    void update() override;
    static const ClassDesc& describe();

    // "2nd / 5": the place as an ordinal, out of the racers.
    static std::string placeText(int place, int racers);

private:
    MissingRefs missing_;
};

} // namespace tg::game

// The place flags as a scene file writes them: a list of true / false.
template <> struct tg::Codec<std::vector<bool>> {
    static std::string typeName() { return "list<bool>"; }
    static Json toJson(const std::vector<bool>& v);
    static bool fromJson(const Json& j, std::vector<bool>& v, const LoadContext&, std::string& error);
};
