// Where widgets land on screens of every landscape aspect, and how turns and scales carry down.
#include "tests/engine/ui/ui_test_support.h"

#include <cmath>

using namespace tg;
using namespace tg::uitest;

namespace {

struct Screen {
    const char* name;
    int width, height;
    float scale; // pixels per canvas unit with the default 1280x720 reference and match 0.5
};

const Screen kScreens[] = {
    {"FourByThree", 1024, 768, 0.923760f},
    {"SixteenByNine", 1280, 720, 1.0f},
    {"TwentyOneByNine", 2560, 1080, 1.732051f},
};

struct Layout : UiWorld, ::testing::WithParamInterface<Screen> {};
struct UiLayout : UiWorld {};

} // namespace

TEST_P(Layout, CornersStretchedPanelsAndCentredWidgetsKeepTheirPlaces) {
    const Screen& s = GetParam();
    ui->setScreenSize(s.width, s.height);
    EXPECT_NEAR(canvas->getComponent<Canvas>()->scaleFactor(s.width, s.height), s.scale, 1e-4f);
    float k = s.scale, w = static_cast<float>(s.width), h = static_cast<float>(s.height);

    // The pause button 20 units in from the top-right corner, pivoted on its own top-right corner.
    auto& pause = widget("Pause", nullptr, {1, 1}, {-20, -20}, {80, 60}, {1, 1});
    ScreenRect p = *ui->screenRect(pause);
    EXPECT_NEAR(p.x + p.width, w - 20 * k, 0.01f);
    EXPECT_NEAR(p.y, 20 * k, 0.01f);
    EXPECT_NEAR(p.width, 80 * k, 0.01f);
    EXPECT_NEAR(p.height, 60 * k, 0.01f);

    // A pedal in the bottom-left corner.
    auto& brake = widget("Brake", nullptr, {0, 0}, {30, 30}, {120, 120}, {0, 0});
    ScreenRect b = *ui->screenRect(brake);
    EXPECT_NEAR(b.x, 30 * k, 0.01f);
    EXPECT_NEAR(b.y + b.height, h - 30 * k, 0.01f);

    // A panel stretched over the screen 40 units in on every side, and a child filling it (no RectTransform).
    auto& panel = widget("Panel", nullptr, {0, 0}, {0, 0}, {0, 0});
    panel.getComponent<RectTransform>()->stretch(40);
    auto& fill = rt.createObject("Fill", &panel);
    ScreenRect pr = *ui->screenRect(panel), fr = *ui->screenRect(fill);
    EXPECT_NEAR(pr.x, 40 * k, 0.01f);
    EXPECT_NEAR(pr.y, 40 * k, 0.01f);
    EXPECT_NEAR(pr.width, w - 80 * k, 0.02f);
    EXPECT_NEAR(pr.height, h - 80 * k, 0.02f);
    EXPECT_NEAR(fr.x, pr.x, 0.01f);
    EXPECT_NEAR(fr.width, pr.width, 0.01f);

    // A dialog at the centre, and a button 50 units above the dialog's centre inside it.
    auto& dialog = widget("Dialog", nullptr, {0.5f, 0.5f}, {0, 0}, {600, 400});
    auto& ok = widget("Ok", &dialog, {0.5f, 0.5f}, {0, 50}, {200, 80});
    EXPECT_NEAR(centreOf(dialog).x, w / 2, 0.01f);
    EXPECT_NEAR(centreOf(dialog).y, h / 2, 0.01f);
    EXPECT_NEAR(centreOf(ok).y, h / 2 - 50 * k, 0.01f); // up on the canvas is up on the screen
    // The 1280x720 design fits on every aspect: the dialog stays on screen.
    ScreenRect d = *ui->screenRect(dialog);
    EXPECT_GE(d.x, 0);
    EXPECT_GE(d.y, 0);
    EXPECT_LE(d.x + d.width, w);
    EXPECT_LE(d.y + d.height, h);
}

INSTANTIATE_TEST_SUITE_P(Aspects, Layout, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiLayout, MatchFactorPicksWidthHeightOrBetween) {
    auto& c = *canvas->getComponent<Canvas>();
    c.matchWidthOrHeight = 0;
    EXPECT_NEAR(c.scaleFactor(2560, 1080), 2.0f, 1e-5f);
    c.matchWidthOrHeight = 1;
    EXPECT_NEAR(c.scaleFactor(2560, 1080), 1.5f, 1e-5f);
    c.matchWidthOrHeight = 7; // out of range reads as 1
    EXPECT_NEAR(c.scaleFactor(2560, 1080), 1.5f, 1e-5f);
    c.referenceResolution = {0, 720}; // nonsense reference: unscaled rather than infinite
    EXPECT_EQ(c.scaleFactor(2560, 1080), 1.0f);
}

TEST_F(UiLayout, NeedleTurnsCounterClockwiseForPositiveRollAboutItsPivot) {
    // A needle 10 wide and 100 tall standing on its pivot at the centre of the screen.
    auto& needle = widget("Needle", nullptr, {0.5f, 0.5f}, {0, 0}, {10, 100}, {0.5f, 0});
    needle.setLocalEulerAngles({0, 0, 90});
    ScreenRect r = *ui->screenRect(needle);
    EXPECT_NEAR(r.rotationDegrees, -90, 1e-3f); // the renderer turns clockwise
    EXPECT_NEAR(r.pivotPoint().x, 640, 1e-3f);
    EXPECT_NEAR(r.pivotPoint().y, 360, 1e-3f);
    // Its middle swings from above the pivot to its left.
    EXPECT_NEAR(r.center().x, 590, 1e-2f);
    EXPECT_NEAR(r.center().y, 360, 1e-2f);
    // A press on the turned needle's tip hits it; where the tip was before the turn does not.
    needle.addComponent<Button>();
    EXPECT_EQ(ui->widgetAt({545, 360}), &needle);
    EXPECT_EQ(ui->widgetAt({640, 265}), nullptr);
}

TEST_F(UiLayout, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    // A boost bar anchored at its left end, scaled to 30 % across as the reserve drains.
    auto& bar = widget("Bar", nullptr, {0.5f, 0.5f}, {-100, 0}, {200, 20}, {0, 0.5f});
    auto& mark = widget("Mark", &bar, {1, 0.5f}, {0, 0}, {10, 10});
    bar.setLocalScale({0.3f, 1, 1});
    ScreenRect r = *ui->screenRect(bar);
    EXPECT_NEAR(r.x, 540, 1e-3f);
    EXPECT_NEAR(r.width, 60, 1e-3f);
    EXPECT_NEAR(r.height, 20, 1e-3f);
    ScreenRect m = *ui->screenRect(mark);
    EXPECT_NEAR(m.center().x, 600, 1e-3f); // rides at the bar's scaled right end
    EXPECT_NEAR(m.width, 3, 1e-3f);        // and is squeezed with it
}

TEST_F(UiLayout, ObjectsOutsideACanvasHaveNoScreenRect) {
    auto& loose = rt.createObject("Loose");
    loose.addComponent<RectTransform>();
    EXPECT_FALSE(ui->screenRect(loose).has_value());
    canvas->getComponent<Canvas>()->setEnabled(false);
    EXPECT_FALSE(ui->screenRect(*canvas).has_value());
}
