#pragma once
// One TrueType font: measurement and layout for any size, and glyph atlases baked per pixel size on first
// use. Works without a window; the GL renderer uploads the atlases. Characters cover Latin-1; anything
// else shows as '?'.
#include "engine/core/math.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_types.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

// One glyph placed on screen: pixel corners (top-left, bottom-right) and atlas uvs.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Glyphs of one pixel size in one RGBA image (white, coverage in alpha).
struct FontAtlas {
    int pixelSize = 0;
    Image image;
    struct Glyph {
        float x0, y0, x1, y1; // offsets from the pen at the baseline, pixels at pixelSize
        float u0, v0, u1, v1;
    };
    std::vector<Glyph> glyphs; // indexed like Font's character table
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a .ttf file; false and a warning when it is missing or not a font (text then measures roughly
    // and draws nothing).
    bool load(const std::string& path);
    bool loaded() const { return !fontFile_.empty(); }

    // Width of the widest line in pixels at fontSize (pixels per em).
    float measureWidth(std::string_view utf8, float fontSize) const;
    // Widest line and total height (lines × line height).
    Vec2 measure(std::string_view utf8, float fontSize) const;
    // Distance between baselines, pixels.
    float lineHeight(float fontSize) const;

    // Places the glyphs of text inside its rectangle; atlasSize receives the pixel size of the atlas the
    // uvs refer to (fetch it with atlas()). Spaces give no quads.
    void layout(const UiText& text, std::vector<GlyphQuad>& out, int& atlasSize);
    // The atlas for a pixel size, baked now if new. Sizes above 96 use the 96 atlas scaled up.
    const FontAtlas& atlas(int pixelSize);
    // Pixel size of the atlas used for fontSize.
    static int atlasSizeFor(float fontSize);
    // Bumps whenever an atlas is baked, so a GPU cache knows to look for new ones.
    int atlasCount() const { return static_cast<int>(atlases_.size()); }

private:
    struct Metrics;
    float scaleFor(float fontSize) const;
    // Lines of text after '\n' and wrapping, as byte ranges with their widths.
    struct Line {
        size_t begin, end;
        float width;
    };
    void breakLines(std::string_view utf8, float fontSize, float wrapWidth, std::vector<Line>& lines) const;
    float runWidth(std::string_view utf8, float scale) const;

    std::vector<unsigned char> fontFile_;
    std::unique_ptr<Metrics> metrics_;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// Decodes the next UTF-8 character of text at pos (advancing pos); bad bytes read as '?'.
uint32_t nextCodepoint(std::string_view text, size_t& pos);

} // namespace tg
