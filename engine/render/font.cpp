/*
 * Turns UTF-8 text into positioned glyph quads, and font outlines into alpha atlases, using
 * stb_truetype. Loading fills a table of glyph indices and advances, and measuring, line breaking,
 * baking and layout all index by the same character order. Layout breaks the text into byte ranges
 * with widths, aligns them in the rectangle, then walks each range adding quads from the atlas
 * baked for the nearest pixel size. Font units become pixels through one em-based scale, so
 * measured widths agree with drawn ones. Until a font loads, measuring falls back to rough widths
 * and layout adds no quads.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace tg {

namespace {

// Character table: printable ASCII, then the printable half of Latin-1.
constexpr int kAsciiFirst = 32, kAsciiCount = 95;
constexpr int kLatinFirst = 160, kLatinCount = 96;
constexpr int kCharCount = kAsciiCount + kLatinCount;
constexpr int kQuestion = '?' - kAsciiFirst;
constexpr int kLargestAtlas = 96;

// Maps a code point to its table slot: 'A' (65) gives 33, and 233 gives 95 + 233 - 160 = 168.
// Everything outside the two ranges, control characters included, lands on the question mark's
// slot.
int charIndex(uint32_t cp) {
    if (cp >= kAsciiFirst && cp < kAsciiFirst + kAsciiCount) return static_cast<int>(cp) - kAsciiFirst;
    if (cp >= kLatinFirst && cp < kLatinFirst + kLatinCount)
        return kAsciiCount + static_cast<int>(cp) - kLatinFirst;
    return kQuestion;
}

} // namespace

// The caller must pass pos < text.size(). Each call consumes at least one byte, so loops over pos
// end even on malformed input.
uint32_t nextCodepoint(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(pos++);
    if (c < 0x80) return c;
    int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) return '?';
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for one, two or three following bytes.
    // For C3 A9 that is 3, then (3 << 6) | 0x29 = 233.
    uint32_t cp = c & (0x3f >> extra);
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed, so it is decoded as a character of
        // its own next time.
        if (pos >= text.size() || (byte(pos) & 0xc0) != 0x80) return '?';
        cp = (cp << 6) | (byte(pos++) & 0x3f);
    }
    return cp;
}

// Vertical metrics and advances are in font units; both arrays are indexed by charIndex().
struct Font::Metrics {
    stbtt_fontinfo info{};
    float emScale = 0; // font units to pixels at 1 pixel per em
    int ascent = 0, descent = 0, lineGap = 0;
    int glyph[kCharCount] = {};
    int advance[kCharCount] = {};
};

Font::Font() = default;
// Defined here, where Metrics is complete, because unique_ptr needs the full type to delete it.
Font::~Font() = default;

// Drops the old font first, so a failed load leaves none behind. References handed out by atlas()
// die here too.
bool Font::load(const std::string& path) {
    fontFile_.clear();
    metrics_.reset();
    atlases_.clear();
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto m = std::make_unique<Metrics>();
    // A file that cannot be opened shows up as empty bytes, and that test must come first because
    // stbtt reads the data without knowing its length.
    if (bytes.empty() || stbtt_GetFontOffsetForIndex(bytes.data(), 0) < 0 ||
        !stbtt_InitFont(&m->info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        log::warningf("font {} could not be read; text will not be drawn", path);
        return false;
    }
    fontFile_ = std::move(bytes);
    // stbtt keeps a pointer to the bytes; the vector's buffer survived the move.
    m->info.data = fontFile_.data();
    m->emScale = stbtt_ScaleForMappingEmToPixels(&m->info, 1);
    stbtt_GetFontVMetrics(&m->info, &m->ascent, &m->descent, &m->lineGap);
    for (int i = 0; i < kCharCount; ++i) {
        // The inverse of charIndex(): slot 94 is 126, slot 95 is 160, slot 190 is 255.
        int cp = i < kAsciiCount ? kAsciiFirst + i : kLatinFirst + i - kAsciiCount;
        // Characters the font lacks get glyph 0, its missing-glyph shape.
        m->glyph[i] = stbtt_FindGlyphIndex(&m->info, cp);
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&m->info, m->glyph[i], &m->advance[i], &lsb);
    }
    metrics_ = std::move(m);
    return true;
}

float Font::scaleFor(float fontSize) const {
    return metrics_ ? metrics_->emScale * fontSize : 0;
}

float Font::lineHeight(float fontSize) const {
    if (!metrics_) return fontSize * 1.2f;
    // Descent is normally negative, so subtracting it adds height: 800, -200 and 100 at scale 0.02
    // give 22 pixels.
    return (metrics_->ascent - metrics_->descent + metrics_->lineGap) * scaleFor(fontSize);
}

// With a font, scale is pixels per font unit; without one it is the width of a whole character.
float Font::runWidth(std::string_view utf8, float scale) const {
    float width = 0;
    int previous = -1;
    for (size_t pos = 0; pos < utf8.size();) {
        int c = charIndex(nextCodepoint(utf8, pos));
        if (!metrics_) {
            width += scale;
            continue;
        }
        if (previous >= 0)
            width +=
                stbtt_GetGlyphKernAdvance(&metrics_->info, metrics_->glyph[previous], metrics_->glyph[c]) *
                scale;
        width += metrics_->advance[c] * scale;
        previous = c;
    }
    return width;
}

// Appends to lines without clearing it. Ranges are byte offsets into utf8 and leave out the
// newline or space that ended the line; a wrapWidth of 0 or less breaks at newlines only.
void Font::breakLines(std::string_view utf8, float fontSize, float wrapWidth,
                      std::vector<Line>& lines) const {
    // Without a font every character is half an em wide, enough for rough layout.
    float scale = metrics_ ? scaleFor(fontSize) : fontSize * 0.5f;
    size_t start = 0;
    // The <= gives empty text one empty line, and text ending in a newline a last empty one.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view paragraph = utf8.substr(start, end - start);
        if (wrapWidth <= 0) {
            lines.push_back({start, end, runWidth(paragraph, scale)});
        } else {
            // Greedy: take words while they fit; a word wider than the line stands alone.
            size_t lineBegin = 0;
            while (true) {
                // npos means no word has been accepted on this line yet; the first is then taken
                // whatever its width, so every round makes progress.
                size_t fit = std::string_view::npos;
                size_t cursor = lineBegin;
                while (true) {
                    size_t space = paragraph.find(' ', cursor);
                    size_t wordEnd = space == std::string_view::npos ? paragraph.size() : space;
                    // Measured again from the start of the line, so spaces and kerning between
                    // words count. Without a font at size 10, "aa bb cc" wrapped at 30 gives "aa
                    // bb" (25), then "cc" (10).
                    float w = runWidth(paragraph.substr(lineBegin, wordEnd - lineBegin), scale);
                    if (w > wrapWidth && fit != std::string_view::npos) break;
                    fit = wordEnd;
                    if (space == std::string_view::npos) break;
                    cursor = space + 1;
                }
                std::string_view part = paragraph.substr(lineBegin, fit - lineBegin);
                lines.push_back({start + lineBegin, start + fit, runWidth(part, scale)});
                if (fit >= paragraph.size()) break;
                lineBegin = fit + 1;
            }
        }
        start = end + 1;
    }
}

float Font::measureWidth(std::string_view utf8, float fontSize) const {
    return measure(utf8, fontSize).x;
}

Vec2 Font::measure(std::string_view utf8, float fontSize) const {
    std::vector<Line> lines;
    breakLines(utf8, fontSize, 0, lines);
    float width = 0;
    for (const Line& l : lines)
        width = std::max(width, l.width);
    return {width, lines.size() * lineHeight(fontSize)};
}

// Rounds, then clamps to 4..96: 13.4 gives 13, 200 gives 96.
int Font::atlasSizeFor(float fontSize) {
    return std::clamp(static_cast<int>(std::lround(fontSize)), 4, kLargestAtlas);
}

// Atlases sit behind unique_ptr, so a returned reference survives later bakes. A failed bake is
// stored as well, so it is not retried on every call.
const FontAtlas& Font::atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, kLargestAtlas);
    auto found = atlases_.find(pixelSize);
    if (found != atlases_.end()) return *found->second;
    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixelSize = pixelSize;
    // Zero-sized glyphs are what layout() skips, so an atlas without an image draws nothing.
    atlas->glyphs.assign(kCharCount, FontAtlas::Glyph{0, 0, 0, 0, 0, 0, 0, 0});
    if (metrics_) {
        int oversample = pixelSize <= 40 ? 2 : 1;
        stbtt_packedchar packed[kCharCount];
        std::vector<unsigned char> alpha;
        int side = 128;
        bool done = false;
        // Tries 128, 256 and so on up to 4096, starting from a blank bitmap each time.
        for (; side <= 4096 && !done; side *= 2) {
            alpha.assign(static_cast<size_t>(side) * side, 0);
            stbtt_pack_context pack;
            if (!stbtt_PackBegin(&pack, alpha.data(), side, side, 0, 1, nullptr)) break;
            stbtt_PackSetOversampling(&pack, oversample, 1);
            stbtt_pack_range ranges[2] = {};
            // STBTT_POINT_SIZE makes the size mean pixels per em, matching emScale; a plain number
            // would mean ascent-to-descent height and the glyphs would not fit their advances.
            ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
            ranges[0].first_unicode_codepoint_in_range = kAsciiFirst;
            ranges[0].num_chars = kAsciiCount;
            ranges[0].chardata_for_range = packed;
            ranges[1] = ranges[0];
            ranges[1].first_unicode_codepoint_in_range = kLatinFirst;
            ranges[1].num_chars = kLatinCount;
            // Latin-1 results follow the 95 ASCII ones, keeping packed in charIndex() order.
            ranges[1].chardata_for_range = packed + kAsciiCount;
            done = stbtt_PackFontRanges(&pack, fontFile_.data(), 0, ranges, 2) != 0;
            stbtt_PackEnd(&pack);
            // Leaves before the loop doubles side again, since the image and uvs below need the
            // size that worked.
            if (done) break;
        }
        if (done) {
            atlas->image = Image(side, side, 255, 255, 255, 0);
            for (size_t i = 0; i < alpha.size(); ++i)
                atlas->image.rgba[i * 4 + 3] = alpha[i];
            float inv = 1.0f / side;
            for (int i = 0; i < kCharCount; ++i) {
                const stbtt_packedchar& p = packed[i];
                atlas->glyphs[i] = {p.xoff,     p.yoff,     p.xoff2,    p.yoff2,
                                    p.x0 * inv, p.y0 * inv, p.x1 * inv, p.y1 * inv};
            }
        } else {
            log::warningf("font atlas for size {} did not fit; text of that size will not be drawn",
                          pixelSize);
        }
    }
    return *atlases_.emplace(pixelSize, std::move(atlas)).first->second;
}

// Appends to out, and sets atlasSize even when it returns early.
void Font::layout(const UiText& text, std::vector<GlyphQuad>& out, int& atlasSize) {
    atlasSize = atlasSizeFor(text.fontSize);
    if (!metrics_ || text.fontSize <= 0) return;
    const FontAtlas& baked = atlas(atlasSize);
    float scale = scaleFor(text.fontSize);
    // Stretches baked glyphs to the exact size: 192 drawn from the 96 atlas gives 2.
    float glyphScale = text.fontSize / atlasSize;
    std::vector<Line> lines;
    breakLines(text.text, text.fontSize, text.wrap ? text.width : 0, lines);
    float lh = lineHeight(text.fontSize);
    float blockHeight = lines.size() * lh;
    float top = text.y;
    // Text taller than its rectangle makes this negative, so it sticks out equally above and
    // below.
    if (text.vertical == VerticalAlign::Middle) top += (text.height - blockHeight) * 0.5f;
    if (text.vertical == VerticalAlign::Bottom) top += text.height - blockHeight;
    float baseline = top + metrics_->ascent * scale;
    for (const Line& line : lines) {
        float pen = text.x;
        if (text.horizontal == HorizontalAlign::Center) pen += (text.width - line.width) * 0.5f;
        if (text.horizontal == HorizontalAlign::Right) pen += text.width - line.width;
        // Whole pixels keep small text crisp.
        pen = std::round(pen);
        // Rounds a copy; baseline itself stays fractional so rounding does not build up over many
        // lines.
        float y = std::round(baseline);
        int previous = -1;
        std::string_view run(text.text.data() + line.begin, line.end - line.begin);
        for (size_t pos = 0; pos < run.size();) {
            int c = charIndex(nextCodepoint(run, pos));
            // Kerning and advances must follow runWidth(), or centred and right-aligned lines
            // would sit off their measured widths.
            if (previous >= 0)
                pen += stbtt_GetGlyphKernAdvance(&metrics_->info, metrics_->glyph[previous],
                                                 metrics_->glyph[c]) *
                       scale;
            const FontAtlas::Glyph& g = baked.glyphs[c];
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                out.push_back({pen + g.x0 * glyphScale, y + g.y0 * glyphScale, pen + g.x1 * glyphScale,
                               y + g.y1 * glyphScale, g.u0, g.v0, g.u1, g.v1});
            }
            // Advances for blank glyphs too, which is how spaces take up room.
            pen += metrics_->advance[c] * scale;
            previous = c;
        }
        baseline += lh;
    }
}

} // namespace tg
