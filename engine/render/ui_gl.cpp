// Screen-space drawing of the GL renderer: the UI list (rectangles, images with fill, text) and lens
// flares. Everything is quads in window pixels, batched while the texture stays the same.
#include "engine/render/gl_internal.h"

#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace tg::gl {

namespace {

// One run of quads that share a texture, counted in vertices. Two atlas quads followed by one
// image quad give {atlas, 0, 12} and {image, 12, 6}.
struct Range {
    GLuint texture;
    size_t first, count;
};

// Works on the caller's lists and empties both when constructed. Flares and UI fill the same
// s.uiVertices, so one batch must be drawn before the next is made.
class QuadBatch {
public:
    QuadBatch(std::vector<UiVertex>& vertices, std::vector<Range>& ranges) : v_(vertices), ranges_(ranges) {
        v_.clear();
        ranges_.clear();
    }

    // Corners clockwise from the top-left; uv = (u0, v0) at the top-left, (u1, v1) at the bottom-right.
    void add(GLuint texture, const Vec2 (&p)[4], const Vec4& uv, const Color& c) {
        // Only the last range is compared, which keeps the submission order: textures A, B, A make
        // three draws. Merging the two A runs would change what covers what, since nothing here is
        // depth-tested.
        if (ranges_.empty() || ranges_.back().texture != texture) ranges_.push_back({texture, v_.size(), 0});
        uint8_t r = toByte(c.r), g = toByte(c.g), b = toByte(c.b), a = toByte(c.a);
        UiVertex corner[4] = {{p[0].x, p[0].y, r, g, b, a, uv.x, uv.y},
                              {p[1].x, p[1].y, r, g, b, a, uv.z, uv.y},
                              {p[2].x, p[2].y, r, g, b, a, uv.z, uv.w},
                              {p[3].x, p[3].y, r, g, b, a, uv.x, uv.w}};
        for (int i : {0, 1, 2, 0, 2, 3})
            v_.push_back(corner[i]);
        ranges_.back().count += 6;
    }

    void addRect(GLuint texture, float x, float y, float w, float h, const Vec4& uv, const Color& c) {
        Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        add(texture, p, uv, c);
    }

private:
    std::vector<UiVertex>& v_;
    std::vector<Range>& ranges_;
};

// Uploads s.uiVertices and issues one call per range, so ranges must come from the batch that
// filled it. Viewport, scissor, blend and depth state are the caller's to set first.
void draw(State& s, const std::vector<Range>& ranges, int width, int height, RenderStats& stats) {
    if (s.uiVertices.empty()) return;
    glUseProgram(s.ui.id);
    glUniform2f(s.ui.at("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiBuffer);
    size_t bytes = s.uiVertices.size() * sizeof(UiVertex);
    // Growth at least doubles: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives
    // 5000.
    if (bytes > s.uiCapacity) s.uiCapacity = std::max(bytes, s.uiCapacity * 2);
    // Respecifying the store with no data lets the driver hand out fresh memory instead of waiting
    // for earlier draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.uiVertices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Range& r : ranges) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

void addUiRect(State& s, QuadBatch& batch, const UiRect& rect) {
    const Texture* t = s.textures.get(rect.texture);
    GLuint texture = t ? t->id : s.uiAtlas;
    float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // Plain rectangles sample the atlas's white block, so they batch with text.
    Vec4 uv = t ? rect.uv : Vec4(s.whiteUv, s.whiteUv);
    // The fill crops position and uv by the same fraction, so an image is uncovered rather than
    // squeezed. With x 100, width 200, fill 0.25 from the end and u 0..1, x becomes 250, the width
    // 50 and u starts at 0.75.
    float f = std::clamp(rect.fillAmount, 0.0f, 1.0f);
    if (rect.fill == FillMethod::Horizontal) {
        if (rect.fillFromEnd) {
            x += w * (1 - f);
            uv.x += (uv.z - uv.x) * (1 - f);
        } else {
            uv.z = uv.x + (uv.z - uv.x) * f;
        }
        // Scaled last, because the shift of x above needs the full width.
        w *= f;
    } else if (rect.fill == FillMethod::Vertical) {
        if (rect.fillFromEnd) {
            uv.w = uv.y + (uv.w - uv.y) * f;
        } else {
            // The default vertical fill keeps the bottom edge: y 100, height 40 and fill 0.25 give
            // y 130, height 10. Filling from the end keeps the top edge instead.
            y += h * (1 - f);
            uv.y += (uv.w - uv.y) * (1 - f);
        }
        h *= f;
    }
    if (w <= 0 || h <= 0) return;
    Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    if (rect.rotationDegrees != 0) {
        // Taken from the uncropped rectangle, so a rotated bar turns about the same point at every
        // fill amount.
        Vec2 pivot(rect.x + rect.pivot.x * rect.width, rect.y + rect.pivot.y * rect.height);
        float c = std::cos(rect.rotationDegrees * kDeg2Rad), sn = std::sin(rect.rotationDegrees * kDeg2Rad);
        // y points down, so this turns clockwise on screen.
        for (Vec2& q : p) {
            Vec2 d = q - pivot;
            q = pivot + Vec2(d.x * c - d.y * sn, d.x * sn + d.y * c);
        }
    }
    batch.add(texture, p, uv, rect.color);
}

// Uploads a font atlas the first time its size is asked for and remembers where it went. An empty
// image is remembered too, with a default place, so it is not tried again.
const State::FontPlace& fontPlace(State& s, Font& font, int atlasSize) {
    auto found = s.fontPlaces.find(atlasSize);
    if (found != s.fontPlaces.end()) return found->second;
    const FontAtlas& atlas = font.atlas(atlasSize);
    State::FontPlace place;
    const Image& image = atlas.image;
    if (!image.empty()) {
        // Shelves: left to right, a new shelf below when the row is full.
        if (s.shelfX + image.width > s.uiAtlasSide) {
            s.shelfX = 0;
            s.shelfY += s.shelfHeight;
            s.shelfHeight = 0;
        }
        // Fails when the image is wider than the whole atlas or too little height is left. It then
        // gets its own texture with offset 0 and scale 1, so addUiText's uv formula serves both
        // cases.
        if (s.shelfX + image.width <= s.uiAtlasSide && s.shelfY + image.height <= s.uiAtlasSide) {
            glBindTexture(GL_TEXTURE_2D, s.uiAtlas);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, s.shelfX, s.shelfY, image.width, image.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, image.rgba.data());
            float side = static_cast<float>(s.uiAtlasSide);
            place = {s.uiAtlas, Vec2(s.shelfX, s.shelfY) / side, Vec2(image.width, image.height) / side,
                     false};
            s.shelfX += image.width;
            // The tallest image decides where the next shelf starts, so shelves cannot overlap.
            s.shelfHeight = std::max(s.shelfHeight, image.height);
        } else {
            place = {makeTexture(image.width, image.height, image.rgba.data(), {true, false, false}), Vec2(0),
                     Vec2(1), true};
        }
    }
    return s.fontPlaces.emplace(atlasSize, place).first->second;
}

void addUiText(State& s, Font& font, QuadBatch& batch, const UiText& text) {
    if (text.text.empty() || text.color.a <= 0) return;
    s.glyphs.clear();
    int atlasSize = 0;
    font.layout(text, s.glyphs, atlasSize);
    if (s.glyphs.empty()) return;
    const State::FontPlace& place = fontPlace(s, font, atlasSize);
    if (!place.texture) return;
    for (const GlyphQuad& g : s.glyphs) {
        // Moves glyph uv from the font's image into the texture that holds it: an image 256 wide
        // at x 512 of a 1024 atlas has offset 0.5 and scale 0.25, so u 0.5 becomes 0.625.
        Vec2 a = place.offset + Vec2(g.u0, g.v0) * place.scale,
             b = place.offset + Vec2(g.u1, g.v1) * place.scale;
        batch.addRect(place.texture, g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0, {a.x, a.y, b.x, b.y}, text.color);
    }
}

} // namespace

// Projects each flare to target pixels, adds a core and a wider, fainter halo, then draws them
// additively inside the camera's viewport.
void renderFlares(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj,
                  int viewportX, int viewportY, int viewportW, int viewportH, RenderStats& stats) {
    std::vector<Range> ranges;
    QuadBatch batch(s.uiVertices, ranges);
    // A zero direction cannot be normalized, so the sun then counts as straight overhead.
    Vec3 towardsSun =
        glm::length(frame.sun.direction) > 0 ? -glm::normalize(frame.sun.direction) : Vec3(0, 1, 0);
    for (const LensFlare& flare : frame.flares) {
        if (flare.brightness <= 0) continue;
        Vec3 at = flare.atSun ? camera.position + towardsSun * (camera.farClip * 0.5f) : flare.position;
        Vec4 clip = viewProj * Vec4(at, 1);
        // Points behind the camera must go before the divide, which would mirror them into view.
        if (clip.w <= 0) continue;
        Vec3 ndc = Vec3(clip) / clip.w;
        // The centre may lie somewhat off screen, since the glow around it can still reach in.
        // Only placed flares are dropped for lying beyond the far plane.
        if (std::fabs(ndc.x) > 1.3f || std::fabs(ndc.y) > 1.3f || (!flare.atSun && ndc.z > 1)) continue;
        float sx = viewportX + (ndc.x * 0.5f + 0.5f) * viewportW;
        // GL viewports count up from the bottom, quads down from the top: with a full 720-high
        // target, ndc.y 0.5 lands at 720 - 540 = 180.
        float sy = s.targetHeight - (viewportY + (ndc.y * 0.5f + 0.5f) * viewportH);
        // Brightness drives size up to 3 but alpha only up to 1. In a 720-high viewport, 0.5 gives
        // 90 pixels at half alpha and 2 gives 360 at full alpha.
        float size = viewportH * 0.25f * std::min(flare.brightness, 3.0f);
        Color core = flare.color;
        core.a *= std::min(flare.brightness, 1.0f);
        Color halo = core;
        halo.a *= 0.25f;
        batch.addRect(s.glow, sx - size * 0.5f, sy - size * 0.5f, size, size, {0, 0, 1, 1}, core);
        batch.addRect(s.glow, sx - size * 1.25f, sy - size * 1.25f, size * 2.5f, size * 2.5f, {0, 0, 1, 1},
                      halo);
    }
    if (s.uiVertices.empty()) return;
    // Quad positions are in whole-target pixels, so the viewport spans the target and the scissor
    // keeps the glow inside this camera's part.
    glViewport(0, 0, s.targetWidth, s.targetHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewportX, viewportY, viewportW, viewportH);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw(s, ranges, s.targetWidth, s.targetHeight, stats);
    // Blend and depth are put back; the scissor test stays on.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Batches the items in list order, so later ones cover earlier ones. Depth test and face culling
// are still off on return.
void renderUi(State& s, Font& font, const RenderFrame& frame, RenderStats& stats) {
    if (frame.ui.empty()) return;
    std::vector<Range> ranges;
    QuadBatch batch(s.uiVertices, ranges);
    for (const UiItem& item : frame.ui) {
        if (const UiRect* rect = std::get_if<UiRect>(&item))
            addUiRect(s, batch, *rect);
        else
            addUiText(s, font, batch, std::get<UiText>(item));
    }
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses factor one for the source so that an opaque target stays opaque: 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw(s, ranges, frame.width, frame.height, stats);
    glDisable(GL_BLEND);
}

} // namespace tg::gl
