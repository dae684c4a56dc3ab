// The UI's cost per frame on a menu the size of the level select (20 level buttons with labels and locks,
// panels, sliders; about 120 widgets): laying out and drawing into a frame (goal: under 50 µs), and one press
// with its release, each of which lays the canvas out afresh (goal: under 50 µs).
#include "engine/core/runtime.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"

#include <benchmark/benchmark.h>

using namespace tg;

namespace {

struct Menu {
    Runtime rt;
    UiService* ui;
    GameObject* first = nullptr;
    Menu() {
        registerUiClasses();
        ui = &rt.addService(std::make_unique<UiService>(rt));
        GameObject& canvas = rt.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& panel = rt.createObject("Levels", &canvas);
        panel.addComponent<RectTransform>().stretch(20);
        panel.addComponent<UiImage>().sprite = {"rounded"};
        for (int i = 0; i < 20; ++i) {
            GameObject& b = rt.createObject("Level " + std::to_string(i + 1), &panel);
            b.addComponent<RectTransform>().place({0.1f + 0.2f * (i % 5), 0.8f - 0.2f * (i / 5)}, {0, 0},
                                                  {120, 120});
            b.addComponent<UiImage>().sprite = {"rounded"};
            b.addComponent<Button>();
            GameObject& label = rt.createObject("Label", &b);
            label.addComponent<Text>().text = std::to_string(i + 1);
            GameObject& lock = rt.createObject("Lock", &panel);
            lock.addComponent<RectTransform>().place({0.1f + 0.2f * (i % 5), 0.8f - 0.2f * (i / 5)}, {0, 0},
                                                     {60, 60});
            lock.addComponent<UiImage>().sprite = {"lock"};
            lock.setActive(i > 4);
            if (!first) first = &b;
        }
        for (int i = 0; i < 2; ++i) {
            GameObject& s = rt.createObject("Slider", &canvas);
            s.addComponent<RectTransform>().place({0.5f, 0.1f}, {0, 50.0f * i}, {400, 40});
            GameObject& fill = rt.createObject("Fill", &s);
            fill.addComponent<UiImage>();
            s.addComponent<Slider>().fillRect = &fill;
        }
    }
};

void BM_UiLayoutAndCollect(benchmark::State& state) {
    Menu menu;
    RenderFrame frame;
    for (auto _ : state) {
        frame.ui.clear();
        menu.ui->collect(frame);
        benchmark::DoNotOptimize(frame.ui.data());
    }
    state.counters["items"] = static_cast<double>(frame.ui.size());
}
BENCHMARK(BM_UiLayoutAndCollect)->Unit(benchmark::kMicrosecond);

void BM_UiPressAndRelease(benchmark::State& state) {
    Menu menu;
    Vec2 at = menu.ui->screenRect(*menu.first)->center();
    for (auto _ : state) {
        menu.ui->pointerDown(0, at);
        menu.ui->pointerUp(0, at);
    }
}
BENCHMARK(BM_UiPressAndRelease)->Unit(benchmark::kMicrosecond);

} // namespace
