#pragma once
// A tiny UI world for the UI tests: a runtime with the UI service, one canvas, and a receiver whose
// operations write down how they were called.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tg::uitest {

// Writes down every call: "Note(1)", "Note(true)", "Note()", "Plain".
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void Note(const Value& v) {
        std::string arg;
        if (auto* f = std::get_if<float>(&v)) arg = fmt::format("{}", *f);
        if (auto* b = std::get_if<bool>(&v)) arg = *b ? "true" : "false";
        if (auto* s = std::get_if<std::string>(&v)) arg = *s;
        calls.push_back("Note(" + arg + ")");
    }
    void Plain() { calls.push_back("Plain"); }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Recorder>("UiRecorder")
                                       .op("Note", &Recorder::Note)
                                       .op("Plain", &Recorder::Plain)
                                       .build();
        return d;
    }
};

inline UiBinding binding(GameObject& target, std::string op, Value arg = {}) {
    UiBinding b;
    b.target = &target;
    b.op = std::move(op);
    b.arg = std::move(arg);
    return b;
}

struct UiWorld : ::testing::Test {
    Runtime rt;
    UiService* ui = nullptr;
    GameObject* canvas = nullptr;
    GameObject* receiver = nullptr;
    Recorder* recorder = nullptr;

    void SetUp() override {
        log::setStderr(false);
        registerUiClasses();
        ClassRegistry::global().add(Recorder::describe());
        ui = &rt.addService(std::make_unique<UiService>(rt));
        canvas = &rt.createObject("Canvas");
        canvas->addComponent<Canvas>();
        receiver = &rt.createObject("Receiver");
        recorder = &receiver->addComponent<Recorder>();
    }
    void TearDown() override { log::setStderr(true); }

    std::vector<std::string>& calls() { return recorder->calls; }

    // A widget at one anchor point; pivot defaults to its centre.
    GameObject& widget(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
                       Vec2 pivot = {0.5f, 0.5f}) {
        GameObject& o = rt.createObject(name, parent ? parent : canvas);
        auto& rt2 = o.addComponent<RectTransform>();
        rt2.place(anchor, position, size);
        rt2.pivot = pivot;
        return o;
    }
    // A button with an image, its click bound to Note(name).
    Button& button(const std::string& name, GameObject* parent, Vec2 position, Vec2 size = {100, 100}) {
        GameObject& o = widget(name, parent, {0.5f, 0.5f}, position, size);
        o.addComponent<UiImage>();
        auto& b = o.addComponent<Button>();
        b.onClick.push_back(binding(*receiver, "Note", std::string(name)));
        return b;
    }
    Vec2 centreOf(const GameObject& o) const { return ui->screenRect(o)->center(); }
    void tap(Vec2 pixel, int finger = 0) {
        ui->pointerDown(finger, pixel);
        ui->pointerUp(finger, pixel);
    }
};

} // namespace tg::uitest
