/*
 * Turns a bike prefab and a rider prefab, both JSON trees, into one still model in another rider's
 * colour. The pose is written into the rider's bones first; then a recursive walk copies the drawn
 * parts of the bike, puts the rider in where the bike places a prefab, and drops branches left
 * empty. Null means "nothing here" along the way: an unreadable file gives null, a null rider
 * leaves the bike riderless, and a null bike leaves a bare "Rider" object.
 */
#include "tools/levelgen/rider_models.h"

#include "tools/levelgen/parts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tg::levelgen {

namespace {

// The player's colours that a rider's own colour replaces: the bike's paint, the helmet, the suit.
const J kBikePaint = J::array({0.82, 0.08, 0.07});
const J kHelmet = J::array({0.95, 0.78, 0.08});
const J kSuit = J::array({0.1, 0.13, 0.24});

bool drawn(const J& component) {
    const std::string type = component.value("type", "");
    return type == "MeshRenderer" || type == "ShapedMesh";
}

struct Painter {
    Color colour;

    J paint(J renderer) const {
        const J& c = renderer["color"];
        // The match is exact, number for number, so a part in a slightly different shade keeps its
        // own colour. A rider's colour of (0.8, 0.4, 0.2) gives a suit of (0.28, 0.14, 0.07).
        if (c == kBikePaint || c == kHelmet)
            renderer["color"] = hex(colour);
        else if (c == kSuit)
            renderer["color"] = hex({colour.r * 0.35f, colour.g * 0.35f, colour.b * 0.35f, 1});
        return renderer;
    }

    // The drawn part of `source`, or null when nothing under it is drawn (or it starts switched off).
    J visible(const J& source, const J& rider) const {
        if (!source.is_object()) return nullptr;
        if (source.contains("prefab")) {
            // The one prefab a bike places is its rider: his parts go in at the instance's place.
            J placed = visible(rider, rider);
            if (placed.is_null()) return placed;
            // The instance's own name and transform win; a key it lacks keeps the rider prefab's
            // value.
            for (const char* key : {"name", "position", "rotation", "scale"})
                if (source.contains(key)) placed[key] = source[key];
            return placed;
        }
        // Returning here drops the children too, even those that are active themselves.
        if (!source.value("active", true)) return nullptr;
        J out = object(source.value("name", ""));
        for (const char* key : {"position", "rotation", "scale"})
            if (source.contains(key)) out[key] = source[key];
        for (const J& component : source.value("components", J::array()))
            if (drawn(component))
                addComponent(out,
                             component.value("type", "") == "MeshRenderer" ? paint(component) : component);
        for (const J& child : source.value("children", J::array())) {
            J part = visible(child, rider);
            if (!part.is_null()) addChild(out, std::move(part));
        }
        // Children are handled first, so a chain of undrawn nodes vanishes from the bottom up,
        // while an undrawn node above a drawn one stays because its transform places that part.
        if (!out.contains("components") && !out.contains("children")) return nullptr;
        return out;
    }
};

J* childAt(J& root, const std::string& path) {
    J* at = &root;
    // For "Hips/Spine" the first pass takes "Hips" and the second starts after the slash at 5. The
    // pointer returned leads into `root`, so it holds only while that tree's arrays are not
    // changed.
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string name = path.substr(from, to - from);
        J* next = nullptr;
        if (at->contains("children"))
            for (J& child : (*at)["children"])
                if (child.value("name", "") == name) {
                    next = &child;
                    break;
                }
        if (!next) return nullptr;
        at = next;
        from = to + 1;
    }
    return at;
}

// The rider with his bones turned as the animator's base pose turns them.
J posed(J rider) {
    if (!rider.is_object()) return rider;
    // value() hands back copies, so the bones in `rider` can be changed while these loops run. A
    // bone whose path is not found, or that has no rotation, is passed over.
    for (const J& component : rider.value("components", J::array())) {
        if (component.value("type", "") != "Animator") continue;
        const std::string base = component.value("basePose", "");
        for (const J& pose : component.value("poses", J::array())) {
            if (pose.value("name", "") != base) continue;
            for (const J& bone : pose.value("bones", J::array()))
                if (J* at = childAt(rider, bone.value("bone", "")); at && bone.contains("rotation"))
                    (*at)["rotation"] = bone["rotation"];
        }
    }
    return rider;
}

} // namespace

J paintedRiderModel(const J& bike, const J& rider, const Color& colour) {
    const Painter painter{colour};
    // The pose has to go in before the walk, which leaves the Animator and its poses behind.
    const J body = painter.visible(bike, posed(rider));
    J o = object("Rider");
    if (body.is_null()) return o;
    // The bike's origin rides above its axles; the model stands on its tyres.
    J lifted = placed("Bike", {0, 0.75f, 0});
    // The bike root's own name and transform are not copied, so the lift alone places the model.
    for (const char* key : {"components", "children"})
        if (body.contains(key)) lifted[key] = body[key];
    addChild(o, std::move(lifted));
    return o;
}

J readContentPrefab(const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(TWISTGRIP_CONTENT_DIR) / "prefabs" / (name + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file\n", file.string().c_str());
        return nullptr;
    }
    // Parse errors derive from J::exception, so a malformed file ends as a message and null too.
    try {
        const J doc = J::parse(in);
        if (doc.is_object() && doc.contains("object") && doc["object"].is_object()) return doc["object"];
        std::fprintf(stderr, "%s: no \"object\" at the top\n", file.string().c_str());
    } catch (const J::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.string().c_str(), e.what());
    }
    return nullptr;
}

} // namespace tg::levelgen
