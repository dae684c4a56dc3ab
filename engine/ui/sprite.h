#pragma once
// Sprites: named images drawn in code, no image files. A field of type Sprite is written in a scene file as
// its name ("sprite": "circle"); a name that is not in the catalogue is a load error listing the ones there
// are. The images are white shapes on transparent, so an Image's colour tints them.
//
// Catalogue: "white", "rounded" (drawn nine-sliced), "circle", "ring", "arrow_left", "arrow_right",
// "arrow_up", "arrow_down", "sound_on", "sound_off", "music_on", "music_off", "lock", "pause", "play",
// "restart", "home", "close", "check", "star", "coin", "needle", "dial".
#include "engine/core/codec.h"
#include "engine/render/render_types.h"

#include <span>
#include <string>
#include <string_view>

namespace tg {

// A sprite by name; empty = none (a plain colour rectangle, the same as "white").
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// One entry of the catalogue.
struct SpriteInfo {
    std::string_view name;
    int size;     // pixels across the square image
    float border; // pixels kept unstretched at each edge when drawn nine-sliced; 0 = stretched whole
};

// Every sprite there is, in catalogue order.
std::span<const SpriteInfo> spriteCatalogue();
// The entry for a name, or nullptr.
const SpriteInfo* findSprite(std::string_view name);
// Draws the sprite's image (RGBA, white with coverage in alpha); an empty image for an unknown name.
Image makeSpriteImage(std::string_view name);

template <> struct Codec<Sprite> {
    static std::string typeName() { return "sprite"; }
    static Json toJson(const Sprite& s) { return s.name; }
    static bool fromJson(const Json& j, Sprite& s, const LoadContext&, std::string& e);
};

} // namespace tg
