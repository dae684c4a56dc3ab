/*
 * Checks a font's measuring, layout and UTF-8 decoding against each other. Expected positions come
 * from measureWidth and lineHeight rather than from fixed pixel values, so another font file can
 * pass. Most layout checks go through the quads that layout fills in, together with the atlas size
 * it reports. The last test loads no font at all and pins down the fallback.
 */
#include "engine/core/log.h"
#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tg;

namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.load(TWISTGRIP_FONT)); }
    Font font;
};

TEST_F(FontTest, TextWidthGrowsWithSizeInProportion) {
    float previous = 0;
    for (float size : {8.0f, 12.0f, 24.0f, 48.0f, 96.0f, 150.0f}) {
        float w = font.measureWidth("Coins 1250", size);
        EXPECT_GT(w, previous) << size;
        // Width per unit of size must match the one at size 100 to within 0.01, which allows 0.08
        // at size 8 and 1.5 at size 150.
        EXPECT_NEAR(w / size, font.measureWidth("Coins 1250", 100) / 100, 0.01f) << size;
        previous = w;
    }
    EXPECT_GT(font.measureWidth("WWW", 20), font.measureWidth("iii", 20));
    EXPECT_EQ(font.measureWidth("", 20), 0);
}

TEST_F(FontTest, BlockIsAsWideAsItsWidestLineAndOneLineHeightPerLine) {
    // The trailing newline opens a third, empty line, which counts towards the height but not the
    // width.
    Vec2 block = font.measure("short\na much longer line\n", 20);
    EXPECT_FLOAT_EQ(block.x, font.measureWidth("a much longer line", 20));
    EXPECT_FLOAT_EQ(block.y, 3 * font.lineHeight(20));
    EXPECT_GT(font.lineHeight(20), 20);
    EXPECT_LT(font.lineHeight(20), 30);
}

// The horizontal extent of the glyphs laid out for text.
std::pair<float, float> glyphSpan(Font& font, const UiText& text, size_t* count = nullptr) {
    std::vector<GlyphQuad> quads;
    int atlasSize = 0;
    font.layout(text, quads, atlasSize);
    if (count) *count = quads.size();
    // Without quads these start values come back unchanged, with left greater than right.
    float left = 1e9f, right = -1e9f;
    for (const GlyphQuad& q : quads) {
        left = std::min(left, q.x0);
        right = std::max(right, q.x1);
    }
    return {left, right};
}

TEST_F(FontTest, LayoutAlignsInsideTheRectangle) {
    UiText t;
    t.text = "59.50";
    t.x = 100;
    t.y = 50;
    t.width = 300;
    t.height = 100;
    t.fontSize = 32;
    float width = font.measureWidth(t.text, t.fontSize);
    struct Case {
        HorizontalAlign align;
        float expectedLeft;
    };
    // With x = 100 and width = 300 the right edge is 400; a text 80 wide would start at 100, 210
    // or 320.
    for (Case c : {Case{HorizontalAlign::Left, 100}, Case{HorizontalAlign::Center, 100 + (300 - width) / 2},
                   Case{HorizontalAlign::Right, 400 - width}}) {
        t.horizontal = c.align;
        auto [left, right] = glyphSpan(font, t);
        EXPECT_NEAR(left, c.expectedLeft, 4) << static_cast<int>(c.align);
        EXPECT_NEAR(right - left, width, 6);
    }
    std::vector<GlyphQuad> quads;
    int atlasSize = 0;
    t.vertical = VerticalAlign::Bottom;
    font.layout(t, quads, atlasSize);
    for (const GlyphQuad& q : quads) {
        // The rectangle ends at 50 + 100 = 150, with half a unit of slack for the glyph edges.
        EXPECT_LE(q.y1, 150.5f);
        EXPECT_GT(q.y0, 50 + 100 - font.lineHeight(32) - 1);
    }
    EXPECT_EQ(atlasSize, 32);
    EXPECT_FALSE(font.atlas(atlasSize).image.empty());
}

TEST_F(FontTest, WrapBreaksAtSpacesToFitTheWidth) {
    UiText t;
    t.text = "one two three four five six";
    // Room for the first three words but not for "four", so the break must fall after "three".
    t.width = font.measureWidth("one two three", 20) + 1;
    t.height = 200;
    t.fontSize = 20;
    t.wrap = true;
    std::vector<GlyphQuad> quads;
    int atlasSize = 0;
    font.layout(t, quads, atlasSize);
    float bottom = 0;
    for (const GlyphQuad& q : quads) {
        EXPECT_LE(q.x1, t.width + 2);
        bottom = std::max(bottom, q.y1);
    }
    EXPECT_GT(bottom, font.lineHeight(20)) << "more than one line";
    // Also needs the block to start at the top: two lines placed at the bottom of a rectangle 200
    // high would end far below this.
    EXPECT_LT(bottom, 3 * font.lineHeight(20)) << "two lines";
}

TEST_F(FontTest, Utf8AndBadBytes) {
    EXPECT_GT(font.measureWidth("\xc3\xa9", 20), 0) << "é";
    EXPECT_FLOAT_EQ(font.measureWidth("\xff", 20), font.measureWidth("?", 20));
    // Three bytes form one codepoint, U+20AC, so the result is a single question mark and not
    // three.
    EXPECT_FLOAT_EQ(font.measureWidth("\xe2\x82\xac", 20), font.measureWidth("?", 20)) << "outside Latin-1";
    size_t pos = 0;
    EXPECT_EQ(nextCodepoint("\xc3", pos), static_cast<uint32_t>('?')) << "cut short";
    // The position must move on even over a broken sequence, or a loop over the text would never
    // end.
    EXPECT_EQ(pos, 1u);
}

TEST(FontMissing, WarnsOnceMeasuresRoughlyAndDrawsNothing) {
    // The capture has to exist before load, which is where the warning is logged.
    log::Capture logged;
    Font font;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf"));
    EXPECT_EQ(logged.countContaining("could not be read"), 1);
    EXPECT_GT(font.measureWidth("abc", 20), font.measureWidth("a", 20));
    UiText t;
    t.text = "abc";
    std::vector<GlyphQuad> quads;
    int atlasSize = 0;
    font.layout(t, quads, atlasSize);
    EXPECT_TRUE(quads.empty());
}

} // namespace
