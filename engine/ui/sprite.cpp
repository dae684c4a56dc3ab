/*
 * Draws the named sprites from formulas. Each catalogue entry pairs a name, a pixel size and a
 * border with a function giving the signed distance from a point to the shape's edge, built from a
 * few primitives joined by min and max. makeSpriteImage evaluates that function at every pixel
 * centre and turns the distance into alpha. Name lookups use a list copied once from the same
 * table, and the scene-file reader accepts the same names, so a new table entry is known to all of
 * them.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace tg {

namespace {

// Shapes are signed distances in a square from -1 to 1, y up; negative inside. Coverage comes from the
// distance, so every edge is anti-aliased at any size.
using Shape = std::function<float(Vec2)>;

float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

// half includes the rounding: the box is shrunk by radius, measured, then grown back. The first
// term is the distance outside, the second the negative depth inside, and at least one of them is
// zero at any point.
float box(Vec2 p, Vec2 c, Vec2 half, float radius = 0) {
    Vec2 d = glm::abs(p - c) - half + Vec2(radius);
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

// Distance to the nearest point between a and b, less r, so r is half the stroke's width and the
// ends are round. a and b must differ, or the division is 0/0.
float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Any simple polygon, corners in order.
float polygon(Vec2 p, std::initializer_list<Vec2> corners) {
    const Vec2* v = corners.begin();
    size_t n = corners.size();
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Counts the edges that cross a sideways ray from p. Rising and falling edges both flip
        // the sign, so the corners may run either way round; an odd count leaves s at -1, which
        // means inside.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A thick arc of a circle from angle a0 to a1 (degrees, counter-clockwise from +x), with round ends.
float arc(Vec2 p, Vec2 c, float r, float a0, float a1, float thickness) {
    Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * kRad2Deg;
    // atan2 gives -180 to 180, so the angle is lifted by full turns to at least a0; it is never
    // lowered, so a0 should be -180 or more. With a0 120 and a1 420, 0 degrees becomes 360 and
    // lies on the arc, while 90 becomes 450 and falls in the gap.
    while (a < a0)
        a += 360;
    if (a <= a1) return std::abs(glm::length(q) - r) - thickness;
    auto end = [&](float deg) { return c + r * Vec2(std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)); };
    return std::min(glm::length(p - end(a0)), glm::length(p - end(a1))) - thickness;
}

float unite(float a, float b) {
    return std::min(a, b);
}
float subtract(float a, float b) {
    return std::max(a, -b);
}

// Turns the sample point counter-clockwise, so the shape drawn from it appears turned clockwise.
// For arrow_up, -90 carries (0, 0.9) to (0.9, 0), the tip of arrowRight.
Vec2 rotated(Vec2 p, float degrees) {
    float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float arrowRight(Vec2 p) {
    return unite(polygon(p, {{0.9f, 0}, {0.05f, 0.8f}, {0.05f, -0.8f}}), box(p, {-0.4f, 0}, {0.5f, 0.24f}));
}

float speaker(Vec2 p) {
    return unite(box(p, {-0.62f, 0}, {0.22f, 0.28f}),
                 polygon(p, {{-0.55f, 0.28f}, {-0.1f, 0.72f}, {-0.1f, -0.72f}, {-0.55f, -0.28f}}));
}

float note(Vec2 p) {
    float heads = unite(circle(p, {-0.47f, -0.55f}, 0.24f), circle(p, {0.5f, -0.4f}, 0.24f));
    float stems = unite(segment(p, {-0.28f, -0.55f}, {-0.28f, 0.6f}, 0.07f),
                        segment(p, {0.69f, -0.4f}, {0.69f, 0.75f}, 0.07f));
    return unite(unite(heads, stems), segment(p, {-0.28f, 0.58f}, {0.69f, 0.73f}, 0.13f));
}

// shape is the distance already taken at p. A band of half-width 0.17 is cut out first and the
// 0.08 slash drawn inside it, leaving 0.09 clear on either side.
float slashed(float shape, Vec2 p) {
    float gap = segment(p, {-0.85f, 0.85f}, {0.85f, -0.85f}, 0.17f);
    return unite(subtract(shape, gap), segment(p, {-0.85f, 0.85f}, {0.85f, -0.85f}, 0.08f));
}

float star(Vec2 p) {
    // Ten corners alternating between the outer and the inner radius, the first pointing up.
    std::array<Vec2, 10> v;
    for (int i = 0; i < 10; ++i) {
        float a = (90 + 36 * i) * kDeg2Rad, r = i % 2 ? 0.4f : 0.95f;
        // The shift down brings the margins closer: unshifted, the top point reaches 0.95 but the
        // lowest ones only about -0.77.
        v[i] = {r * std::cos(a), r * std::sin(a) - 0.05f};
    }
    return polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

float dial(Vec2 p) {
    float d = std::abs(glm::length(p) - 0.9f) - 0.04f;
    // Eleven ticks, 24 degrees apart from -120 to 120; numbers 0, 5 and 10, where i % 5 is zero,
    // are the thicker ones.
    for (int i = 0; i <= 10; ++i) {
        float a = (-120 + 24 * i) * kDeg2Rad; // from straight up, clockwise
        Vec2 dir(std::sin(a), std::cos(a));
        d = unite(d, segment(p, dir * 0.68f, dir * 0.84f, i % 5 ? 0.03f : 0.05f));
    }
    return d;
}

struct Entry {
    SpriteInfo info;
    Shape shape;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {{"white", 4, 0}, [](Vec2) { return -1.0f; }},
        {{"rounded", 64, 16},
         [](Vec2 p) {
             // The corner radius 0.5 is a quarter of the square's width of 2, so 16 of 64 pixels.
             // That equals the border, and nine-slicing keeps the corners whole.
             return box(p, {0, 0}, {1, 1}, 0.5f);
         }},
        {{"circle", 128, 0},
         [](Vec2 p) {
             return circle(p, {0, 0}, 0.98f);
         }},
        {{"ring", 128, 0}, [](Vec2 p) { return std::abs(glm::length(p) - 0.84f) - 0.14f; }},
        {{"arrow_left", 128, 0}, [](Vec2 p) { return arrowRight(rotated(p, 180)); }},
        {{"arrow_right", 128, 0}, [](Vec2 p) { return arrowRight(p); }},
        {{"arrow_up", 128, 0}, [](Vec2 p) { return arrowRight(rotated(p, -90)); }},
        {{"arrow_down", 128, 0}, [](Vec2 p) { return arrowRight(rotated(p, 90)); }},
        {{"sound_on", 128, 0},
         [](Vec2 p) {
             float waves =
                 unite(arc(p, {-0.1f, 0}, 0.45f, -45, 45, 0.08f), arc(p, {-0.1f, 0}, 0.78f, -45, 45, 0.08f));
             return unite(speaker(p), waves);
         }},
        {{"sound_off", 128, 0},
         [](Vec2 p) {
             float cross = unite(segment(p, {0.2f, 0.3f}, {0.8f, -0.3f}, 0.08f),
                                 segment(p, {0.2f, -0.3f}, {0.8f, 0.3f}, 0.08f));
             return unite(speaker(p), cross);
         }},
        {{"music_on", 128, 0}, [](Vec2 p) { return note(p); }},
        {{"music_off", 128, 0}, [](Vec2 p) { return slashed(note(p), p); }},
        {{"lock", 128, 0},
         [](Vec2 p) {
             float body = box(p, {0, -0.35f}, {0.68f, 0.52f}, 0.12f);
             // The legs run down to y 0, below the body's top edge at 0.17, so no gap shows
             // between them.
             float shackle = unite(arc(p, {0, 0.3f}, 0.4f, 0, 180, 0.11f),
                                   unite(segment(p, {-0.4f, 0.3f}, {-0.4f, 0}, 0.11f),
                                         segment(p, {0.4f, 0.3f}, {0.4f, 0}, 0.11f)));
             float keyhole = unite(circle(p, {0, -0.25f}, 0.14f), box(p, {0, -0.5f}, {0.06f, 0.2f}));
             return unite(subtract(body, keyhole), shackle);
         }},
        {{"pause", 128, 0},
         [](Vec2 p) {
             return unite(box(p, {-0.38f, 0}, {0.2f, 0.75f}, 0.05f),
                          box(p, {0.38f, 0}, {0.2f, 0.75f}, 0.05f));
         }},
        {{"play", 128, 0},
         [](Vec2 p) {
             return polygon(p, {{-0.55f, 0.8f}, {-0.55f, -0.8f}, {0.85f, 0}});
         }},
        {{"restart", 128, 0},
         [](Vec2 p) {
             // The arc covers 300 degrees; the arrowhead sits on its end at 120 and points into
             // the gap.
             float ring = arc(p, {0, 0}, 0.62f, 120, 420, 0.12f);
             return unite(ring, polygon(p, {{-0.6f, 0.95f}, {-0.05f, 0.6f}, {-0.6f, 0.25f}}));
         }},
        {{"home", 128, 0},
         [](Vec2 p) {
             float house = unite(polygon(p, {{-0.95f, 0.05f}, {0, 0.9f}, {0.95f, 0.05f}}),
                                 box(p, {0, -0.42f}, {0.62f, 0.5f}));
             // The door reaches down to -0.94, past the foot of the walls at -0.92, so it is open
             // at the bottom.
             return subtract(house, box(p, {0, -0.62f}, {0.18f, 0.32f}));
         }},
        {{"close", 128, 0},
         [](Vec2 p) {
             return unite(segment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.15f),
                          segment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.15f));
         }},
        {{"check", 128, 0},
         [](Vec2 p) {
             return unite(segment(p, {-0.72f, 0.02f}, {-0.22f, -0.5f}, 0.14f),
                          segment(p, {-0.22f, -0.5f}, {0.75f, 0.6f}, 0.14f));
         }},
        {{"star", 128, 0}, [](Vec2 p) { return star(p); }},
        {{"coin", 128, 0},
         [](Vec2 p) {
             return subtract(circle(p, {0, 0}, 0.97f), std::abs(glm::length(p) - 0.72f) - 0.06f);
         }},
        {{"needle", 128, 0},
         [](Vec2 p) {
             return polygon(p, {{-1, -1}, {1, -1}, {0.2f, 1}, {-0.2f, 1}});
         }},
        {{"dial", 128, 0}, [](Vec2 p) { return dial(p); }},
        {{"camera", 128, 0},
         [](Vec2 p) {
             float body =
                 unite(box(p, {0, -0.1f}, {0.9f, 0.55f}, 0.14f), box(p, {-0.35f, 0.5f}, {0.25f, 0.14f}));
             float lens = std::abs(glm::length(p - Vec2(0.05f, -0.1f)) - 0.3f) - 0.09f;
             return subtract(body, lens);
         }},
    };
    return all;
}

std::vector<SpriteInfo> infos() {
    std::vector<SpriteInfo> out;
    for (const Entry& e : entries())
        out.push_back(e.info);
    return out;
}

} // namespace

std::span<const SpriteInfo> spriteCatalogue() {
    // Copied once and never changed, so the pointers findSprite returns into it stay valid while
    // the program runs.
    static const std::vector<SpriteInfo> all = infos();
    return all;
}

const SpriteInfo* findSprite(std::string_view name) {
    for (const SpriteInfo& s : spriteCatalogue())
        if (s.name == name) return &s;
    return nullptr;
}

Image makeSpriteImage(std::string_view name) {
    for (const Entry& e : entries()) {
        if (e.info.name != name) continue;
        int n = e.info.size;
        Image img(n, n, 255, 255, 255, 0);
        float pixel = 2.0f / n;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples pixel centres; rows run down while y runs up, hence the flip. At size
                // 128 a pixel is 1/64 wide and the first sample is about (-0.992, 0.992).
                Vec2 p((x + 0.5f) * pixel - 1, 1 - (y + 0.5f) * pixel);
                // Alpha ramps over one pixel centred on the edge: half a pixel outside gives 0, on
                // the edge 0.5 (stored as 128), half a pixel inside 1.
                float coverage = std::clamp(0.5f - e.shape(p) / pixel, 0.0f, 1.0f);
                img.pixel(x, y)[3] = static_cast<uint8_t>(std::lround(coverage * 255));
            }
        return img;
    }
    return {};
}

// null and an empty name both mean no sprite. s is written only on success.
bool Codec<Sprite>::fromJson(const Json& j, Sprite& s, const LoadContext&, std::string& e) {
    if (j.is_null()) return (s = {}), true;
    if (j.is_string()) {
        std::string name = j.get<std::string>();
        if (name.empty() || findSprite(name)) return (s = {std::move(name)}), true;
    }
    std::string all;
    for (const SpriteInfo& info : spriteCatalogue())
        all += (all.empty() ? "\"" : ", \"") + std::string(info.name) + "\"";
    e = (j.is_string() ? "no sprite \"" + j.get<std::string>() + "\"; " : std::string()) +
        "expected one of " + all;
    return false;
}

} // namespace tg
