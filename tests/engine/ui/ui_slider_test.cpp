// Sliders: dragging along them, their fill and handle following the value, and value events by path.
#include "tests/engine/ui/ui_test_support.h"

using namespace tg;
using namespace tg::uitest;

namespace {

// A 400x40 slider in the middle of the screen built the usual way: a fill inside a fill area, and a handle
// inside a slide area inset 10 units at each end so the handle's centre reaches both ends.
struct UiSlider : UiWorld {
    Slider* slider = nullptr;
    GameObject* fill = nullptr;
    GameObject* handle = nullptr;
    GameObject* slideArea = nullptr;

    void SetUp() override {
        UiWorld::SetUp();
        GameObject& root = widget("Music", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 40});
        root.addComponent<UiImage>().color = {0.2f, 0.2f, 0.2f, 1};
        GameObject& fillArea = widget("Fill Area", &root, {0, 0}, {0, 0}, {0, 0});
        fillArea.getComponent<RectTransform>()->stretch();
        fill = &widget("Fill", &fillArea, {0, 0}, {0, 0}, {0, 0});
        fill->getComponent<RectTransform>()->stretch();
        fill->addComponent<UiImage>();
        slideArea = &widget("Handle Slide Area", &root, {0, 0}, {0, 0}, {0, 0});
        auto* area = slideArea->getComponent<RectTransform>();
        area->stretch();
        area->sizeDelta = {-20, 0};
        handle = &widget("Handle", slideArea, {0, 0}, {0, 0}, {20, 0});
        handle->addComponent<UiImage>().sprite = {"circle"};
        slider = &root.addComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->onValueChanged.push_back(binding(*receiver, "Note"));
    }
    // A pixel at fraction t along the slide area, at the slider's height.
    Vec2 along(float t) {
        ScreenRect r = *ui->screenRect(*slideArea);
        return {r.x + r.width * t, r.y + r.height / 2};
    }
};

} // namespace

TEST_F(UiSlider, DraggingSetsTheValueAndTheFillAndHandleFollow) {
    ui->pointerDown(0, along(0.25f));
    ui->pointerMove(0, along(0.25f));                // no change, no call
    ui->pointerMove(0, along(0.75f) + Vec2(0, 200)); // a drag may wander off the slider and keep going
    ui->pointerUp(0, along(0.75f) + Vec2(0, 200));
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(0.25)", "Note(0.75)"}));

    ScreenRect f = *ui->screenRect(*fill), h = *ui->screenRect(*handle),
               s = *ui->screenRect(slider->gameObject());
    EXPECT_NEAR(f.width, 0.75f * s.width, 1e-3f);
    EXPECT_NEAR(f.x, s.x, 1e-3f);
    EXPECT_NEAR(h.center().x, along(0.75f).x, 1e-3f);
    EXPECT_NEAR(h.height, s.height, 1e-3f);

    // Past the ends clamps.
    // A press on the slider's end, outside its slide area, clamps to the end.
    ui->pointerDown(0, along(-0.02f));
    ui->pointerUp(0, along(-0.02f));
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(UiSlider, RangeWholeNumbersAndDirection) {
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    ui->pointerDown(0, along(0.33f));
    ui->pointerUp(0, along(0.33f));
    EXPECT_EQ(slider->value(), 3);
    slider->direction = SliderDirection::RightToLeft;
    ui->pointerDown(0, along(0.2f));
    ui->pointerUp(0, along(0.2f));
    EXPECT_EQ(slider->value(), 8);
    EXPECT_NEAR(ui->screenRect(*handle)->center().x, along(0.2f).x, 1e-3f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(3)", "Note(8)"}));
}

TEST_F(UiSlider, ValueEventsByPathSetAndCallEvenWhenUnchanged) {
    ui->handleEvent(SliderEvent{"Canvas/Music", 0.4f});
    ui->handleEvent(SliderEvent{"Canvas/Music", 0.4f});
    ui->handleEvent(SliderEvent{"Canvas/Music", 7}); // clamped to the range
    ui->handleEvent(SliderEvent{"Canvas/Nope", 1});
    log::Capture log;
    rt.frame(0.016f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(0.4)", "Note(0.4)", "Note(1)"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"warning: slider \"Canvas/Nope\": no object with that path"}));

    // Restoring a saved setting calls nothing; a slider that is not interactable swallows drags.
    slider->setValueWithoutNotify(0.2f);
    slider->interactable = false;
    ui->pointerDown(0, along(0.9f));
    ui->pointerUp(0, along(0.9f));
    EXPECT_NEAR(slider->value(), 0.2f, 1e-6f);
    EXPECT_EQ(calls().size(), 3u);
}
