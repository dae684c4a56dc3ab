#pragma once
// Small value types the renderer hands out and takes back: handles to GPU-side meshes and textures, and
// RGBA images.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tg {

// A mesh held by a renderer: an index and a generation, reading as empty once the mesh is destroyed.
struct MeshId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 = no mesh
    bool valid() const { return generation != 0; }
    bool operator==(const MeshId&) const = default;
};

// A texture held by a renderer; empty (generation 0) means "no texture".
struct TextureId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    bool operator==(const TextureId&) const = default;
};

// 8-bit RGBA pixels, top row first, 4 bytes per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    Image() = default;
    // w × h pixels of one colour.
    Image(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 255)
        : width(w), height(h), rgba(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = a;
        }
    }
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// How a texture is sampled.
struct TextureSettings {
    bool linear = true;   // false: nearest texel (pixel art, data textures)
    bool repeat = true;   // false: clamp to the edge (UI images)
    bool mipmaps = false; // true for textures seen at a slant far away (roads)
};

} // namespace tg
