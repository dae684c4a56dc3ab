// What the UI draws into a frame: order, fills, sprites as textures, nine-slicing, texts and button tints.
#include "engine/render/null_renderer.h"
#include "tests/engine/ui/ui_test_support.h"

#include <cmath>
#include <limits>

using namespace tg;
using namespace tg::uitest;

namespace {

// Each test builds widgets on the fixture's canvas, has the UI service collect them into a render
// frame, and checks the list of rectangles and texts that comes out, where position in the list is
// drawing order. The helpers split the work: one makes a centred image, one redraws the shared
// frame, and one picks out the rectangles for indexing. Anything changed on a widget shows up only
// after another collect. Two tests fill a wide frame of their own instead, because a frame that
// carries a size also sets the UI's screen size. The last test needs no scene and checks the
// sprite images and their names directly.
struct UiDraw : UiWorld {
    RenderFrame frame;
    UiImage& image(const std::string& name, GameObject* parent, Color color, Vec2 size = {100, 100}) {
        auto& i = widget(name, parent, {0.5f, 0.5f}, {0, 0}, size).addComponent<UiImage>();
        i.color = color;
        return i;
    }
    // Returns copies with the texts left out, so an index here counts rectangles only and can
    // differ from the index in frame.ui.
    std::vector<UiRect> rects() const {
        std::vector<UiRect> out;
        for (auto& item : frame.ui)
            if (auto* r = std::get_if<UiRect>(&item)) out.push_back(*r);
        return out;
    }
    // The list is emptied first so that counts and indexes describe this draw alone. A size given
    // through setScreenSize stays in force across it, which the nine-slice test relies on.
    void draw() {
        frame.ui.clear();
        ui->collect(frame);
    }
};

} // namespace

TEST_F(UiDraw, CanvasesInSortingOrderThenHierarchyOrder) {
    GameObject& top = rt.createObject("Top");
    top.addComponent<Canvas>().sortingOrder = 1;
    // Made before the panel and still expected last: sortingOrder outranks the order of creation.
    image("Over", &top, {1, 0, 0, 1});
    auto& panel = image("Panel", nullptr, {0, 1, 0, 1});
    panel.gameObject().addComponent<Text>().text = "Coins";
    image("Icon", &panel.gameObject(), {0, 0, 1, 1});
    image("Hidden", nullptr, {1, 1, 0, 1}).gameObject().setActive(false);
    image("Disabled", nullptr, {1, 0, 1, 1}).setEnabled(false);
    // Fully transparent, so it adds no item. With the inactive object and the disabled image also
    // dropped, four of the seven widgets' items remain.
    image("Clear", nullptr, {1, 1, 1, 0});

    draw();
    ASSERT_EQ(frame.ui.size(), 4u);
    EXPECT_EQ(std::get<UiRect>(frame.ui[0]).color, (Color{0, 1, 0, 1})); // the panel, then its own text
    EXPECT_EQ(std::get<UiText>(frame.ui[1]).text, "Coins");
    EXPECT_EQ(std::get<UiRect>(frame.ui[2]).color, (Color{0, 0, 1, 1})); // its child
    EXPECT_EQ(std::get<UiRect>(frame.ui[3]).color, (Color{1, 0, 0, 1})); // the canvas sorted on top
}

TEST_F(UiDraw, FillAmountIsClampedWhereverItComesFrom) {
    auto& bar = image("Loading", nullptr, {1, 1, 1, 1});
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillFromEnd = true;
    struct Case {
        float set;
        float reads;
    };
    // NaN needs its own case because it compares false with every bound, so a clamp written as two
    // comparisons could let it through; it has to read 0.
    for (Case c : {Case{0.456f, 0.456f}, Case{1.5f, 1}, Case{-0.2f, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        bar.setFillAmount(c.set);
        EXPECT_EQ(bar.fillAmount(), c.reads) << c.set;
        draw();
        ASSERT_EQ(rects().size(), 1u);
        EXPECT_EQ(rects()[0].fillAmount, c.reads);
        EXPECT_EQ(rects()[0].fill, FillMethod::Horizontal);
        EXPECT_TRUE(rects()[0].fillFromEnd);
    }
    // A scene file may write any number; a loading bar that adds past full still reads exactly 1.
    std::string e;
    // Sets the value through the class description, as a loaded scene would, and not through
    // setFillAmount; the limit must hold on this route too.
    ASSERT_TRUE(UiImage::describe().field("fillAmount")->set(&bar, Json(2.5), {}, e));
    EXPECT_EQ(bar.fillAmount(), 1);
    // 1 + 0.3 would be 1.3. The exact comparison matters to code that waits for the bar to equal
    // 1.
    bar.setFillAmount(bar.fillAmount() + 0.3f);
    EXPECT_EQ(bar.fillAmount(), 1);
}

TEST_F(UiDraw, SpritesBecomeTexturesOncePerName) {
    auto& a = image("A", nullptr, {1, 1, 1, 1});
    auto& b = image("B", nullptr, {1, 1, 1, 1});
    auto& plain = image("Plain", nullptr, {1, 1, 1, 1});
    a.sprite = {"sound_on"};
    b.sprite = {"sound_on"};
    plain.sprite = {"white"};
    draw();
    EXPECT_FALSE(rects()[0].texture.valid()); // without a renderer everything is plain colour

    NullRenderer renderer;
    // Textures come from the renderer, so the same widgets gain them only from the next draw on.
    ui->setRenderer(&renderer);
    draw();
    ASSERT_EQ(rects().size(), 3u);
    EXPECT_TRUE(rects()[0].texture.valid());
    EXPECT_EQ(rects()[0].texture, rects()[1].texture);
    // "white" stays without a texture even with a renderer, since the plain colour already gives
    // that look.
    EXPECT_FALSE(rects()[2].texture.valid());
    // The menu's music toggle swaps the sprite; the next frame draws the other texture.
    b.sprite = {"sound_off"};
    draw();
    EXPECT_TRUE(rects()[1].texture.valid());
    EXPECT_NE(rects()[0].texture, rects()[1].texture);
}

TEST_F(UiDraw, RoundedPanelsAreNineSlicedAndKeepTheirCorners) {
    // Twice the 1280x720 reference on both axes, so the 300x100 panel covers 600x200 pixels around
    // the centre (1280, 720).
    ui->setScreenSize(2560, 1440); // 2 pixels per unit
    auto& panel = image("Panel", nullptr, {1, 1, 1, 1}, {300, 100});
    panel.sprite = {"rounded"};
    draw();
    auto r = rects();
    ASSERT_EQ(r.size(), 9u);
    // Corners stay 16 units (32 pixels) square; the middle takes the rest.
    EXPECT_EQ(r[0].width, 32);
    EXPECT_EQ(r[0].height, 32);
    // The pieces run row by row, so index 4 is the middle: 600 less two 32 pixel corners is 536
    // wide, and 200 less 64 is 136 high.
    EXPECT_EQ(r[4].width, 600 - 64);
    EXPECT_EQ(r[4].height, 200 - 64);
    EXPECT_EQ(r[0].x, 1280 - 300);
    EXPECT_EQ(r[8].x + r[8].width, 1280 + 300);
    EXPECT_EQ(r[0].uv, (Vec4{0, 0, 0.25f, 0.25f}));
    EXPECT_EQ(r[4].uv, (Vec4{0.25f, 0.25f, 0.75f, 0.75f}));
    // Every piece turns about the panel's one pivot.
    panel.gameObject().setLocalEulerAngles({0, 0, 30});
    draw();
    // A pivot is a fraction of the piece's own size, so it may lie far outside 0 to 1. A 32 pixel
    // corner starting at x 980 needs (1280 - 980) / 32 = 9.375 to turn about the panel's centre;
    // with a pivot of its own the panel would come apart.
    for (const UiRect& q : rects()) {
        EXPECT_NEAR(q.x + q.pivot.x * q.width, 1280, 1e-2f);
        EXPECT_NEAR(q.y + q.pivot.y * q.height, 720, 1e-2f);
        // The sign flips because positive roll is counter-clockwise while the drawn rotation is
        // clockwise.
        EXPECT_NEAR(q.rotationDegrees, -30, 1e-3f);
    }
    // A fill draws the sprite whole and filled instead.
    panel.fillMethod = FillMethod::Vertical;
    draw();
    EXPECT_EQ(rects().size(), 1u);
}

TEST_F(UiDraw, TextsScaleWithTheCanvasAndKeepTheirLayout) {
    RenderFrame wide;
    wide.width = 2560;
    wide.height = 1080;
    auto& label = widget("Speed", nullptr, {1, 0}, {-10, 10}, {200, 50}, {1, 0}).addComponent<Text>();
    label.text = "87Km/h";
    label.fontSize = 30;
    label.horizontalAlign = HorizontalAlign::Right;
    label.verticalAlign = VerticalAlign::Bottom;
    label.wrap = false;
    label.color = {0, 1, 0, 1};
    ui->collect(wide); // adopts the frame's size
    EXPECT_EQ(ui->screenWidth(), 2560);
    ASSERT_EQ(wide.ui.size(), 1u);
    const UiText& t = std::get<UiText>(wide.ui[0]);
    ScreenRect r = *ui->screenRect(label.gameObject());
    // The width is 2 times the reference and the height 1.5 times; matching halfway gives the
    // square root of 2 * 1.5, about 1.732, so size 30 becomes about 51.96 pixels.
    EXPECT_NEAR(t.fontSize, 30 * 1.732051f, 1e-3f);
    EXPECT_EQ(t.x, r.x);
    EXPECT_EQ(t.width, r.width);
    EXPECT_NEAR(t.x + t.width, 2560 - 10 * 1.732051f, 1e-2f);
    EXPECT_EQ(t.horizontal, HorizontalAlign::Right);
    EXPECT_EQ(t.vertical, VerticalAlign::Bottom);
    EXPECT_FALSE(t.wrap);
    EXPECT_EQ(t.color, (Color{0, 1, 0, 1}));
}

TEST_F(UiDraw, AnOutlinedTextDrawsItsRimFirstAllAroundThenTheLetters) {
    RenderFrame wide;
    wide.width = 2560;
    wide.height = 1080;
    auto& label = widget("Place", nullptr, {0, 1}, {20, -20}, {200, 50}, {0, 1}).addComponent<Text>();
    label.text = "2nd / 2";
    label.color = {1, 1, 1, 0.5f};
    label.outline = {0, 0, 0, 0.8f};
    label.outlineWidth = 2;
    ui->collect(wide);
    // Eight rim copies, then the letters on top of them.
    ASSERT_EQ(wide.ui.size(), 9u);
    const UiText& letters = std::get<UiText>(wide.ui.back());
    EXPECT_EQ(letters.color, label.color);
    Vec2 lowest(0), highest(0);
    for (size_t i = 0; i + 1 < wide.ui.size(); ++i) {
        const UiText& rim = std::get<UiText>(wide.ui[i]);
        EXPECT_EQ(rim.text, letters.text);
        // The outline's alpha is multiplied by the text's: 0.8 * 0.5 = 0.4.
        EXPECT_NEAR(rim.color.a, 0.4f, 1e-5f) << "the rim fades with the text";
        const Vec2 off(rim.x - letters.x, rim.y - letters.y);
        // The extra pixel leaves room for offsets that land on whole pixels: even (3, 3), about
        // 4.24 long, stays under 4.46.
        EXPECT_LE(glm::length(off), 2 * 1.732051f + 1) << i;
        lowest = glm::min(lowest, off);
        highest = glm::max(highest, off);
    }
    // Canvas units scale like everything else: 2 units are about 3.5 pixels on this screen.
    EXPECT_EQ(lowest, Vec2(-3, -3));
    EXPECT_EQ(highest, Vec2(3, 3));

    // This ends the life of the items that letters refers to, so it must come after the last use
    // of it.
    wide.ui.clear();
    // The width is still 2; zero alpha alone is enough to drop the rim.
    label.outline.a = 0;
    ui->collect(wide);
    EXPECT_EQ(wide.ui.size(), 1u) << "no rim unless one is asked for";
}

TEST_F(UiDraw, ButtonsTintTheirImageWhileHeldAndWhenNotInteractable) {
    auto& b = button("Play", nullptr, {0, 0});
    b.gameObject().getComponent<UiImage>()->color = {1, 0.5f, 1, 1};
    ui->pointerDown(0, centreOf(b.gameObject()));
    draw();
    // Holding multiplies the colour by 0.78 and leaves alpha alone: 0.5 * 0.78 = 0.39.
    EXPECT_EQ(rects()[0].color, (Color{0.78f, 0.39f, 0.78f, 1}));
    ui->pointerUp(0, centreOf(b.gameObject()));
    b.interactable = false;
    draw();
    // The same darkening, now with alpha halved as well. The pointer was lifted first, so this
    // tint comes from interactable alone.
    EXPECT_EQ(rects()[0].color, (Color{0.78f, 0.39f, 0.78f, 0.5f}));
}

TEST(UiSprites, EveryCatalogueSpriteIsDrawnAndNamesAreChecked) {
    for (const SpriteInfo& info : spriteCatalogue()) {
        Image img = makeSpriteImage(info.name);
        ASSERT_EQ(img.width, info.size) << info.name;
        int solid = 0, clear = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                solid += img.pixel(x, y)[3] == 255;
                clear += img.pixel(x, y)[3] == 0;
            }
        EXPECT_GT(solid, 0) << info.name;
        // "white" is exempt from having clear pixels; any other sprite needs some, or its shape
        // would not show.
        if (info.name != "white") {
            EXPECT_GT(clear, 0) << info.name;
        }
    }
    EXPECT_NE(makeSpriteImage("music_on").rgba, makeSpriteImage("music_off").rgba);
    EXPECT_TRUE(makeSpriteImage("nope").empty());

    Sprite s;
    std::string e;
    EXPECT_TRUE(Codec<Sprite>::fromJson(Json("lock"), s, {}, e));
    EXPECT_EQ(s.name, "lock");
    EXPECT_TRUE(Codec<Sprite>::fromJson(Json(nullptr), s, {}, e));
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(Codec<Sprite>::fromJson(Json("lockk"), s, {}, e));
    // rfind from position 0 tests only the start of the message, so sprites listed after "rounded"
    // can change freely.
    EXPECT_EQ(e.rfind("no sprite \"lockk\"; expected one of \"white\", \"rounded\"", 0), 0u) << e;
}
