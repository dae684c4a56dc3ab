// The canvas widgets of a level's own features: the fuel countdown under the clock (which shows the failure
// panel when it runs dry), the opening count in the middle of the screen, and the accident notice.
#include "tools/levelgen/hud.h"
#include "tools/levelgen/level_build.h"

namespace tg::levelgen {

namespace {

J rect(float ax, float ay, float x, float y, float w, float h) {
    return J{{"type", "RectTransform"},   {"anchorMin", vec2(ax, ay)},      {"anchorMax", vec2(ax, ay)},
             {"pivot", vec2(0.5f, 0.5f)}, {"anchoredPosition", vec2(x, y)}, {"sizeDelta", vec2(w, h)}};
}
J text(const std::string& s, float size, const std::string& colour = "#ffffff") {
    return J{{"type", "Text"},
             {"text", s},
             {"fontSize", size},
             {"horizontalAlign", "center"},
             {"verticalAlign", "middle"},
             {"color", colour}};
}
J image(const std::string& colour) {
    return J{{"type", "Image"}, {"sprite", "rounded"}, {"color", colour}};
}

J* childNamed(J& parent, const std::string& name) {
    if (!parent.contains("children")) return nullptr;
    for (J& c : parent["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

} // namespace

void addFeatureWidgets(J& canvas, const LevelBuild& b) {
    const LevelFeatures& f = b.features;
    if (f.countdown) {
        if (J* hud = childNamed(canvas, "game_pnl")) {
            J fuel = object("Fuel");
            addComponent(fuel, rect(0.5f, 1, 0, -96, 300, 48));
            addComponent(fuel, image("#00000080"));
            J label = object("Label");
            addComponent(label, rect(0.5f, 0.5f, -90, 0, 110, 44));
            addComponent(label, text("Fuel", 30, "#ffb347"));
            addChild(fuel, label);
            J left = object("Left");
            addComponent(left, rect(0.5f, 0.5f, 55, 0, 170, 44));
            addComponent(left, text("", 36, "#ffb347"));
            addComponent(
                left, J{{"type", "count_down"}, {"pnl_fail", "Canvas/fail_pnl"}, {"timer", b.fuelSeconds()}});
            addChild(fuel, left);
            addChild(*hud, fuel);
        }
        J count = object("Opening count");
        addComponent(count, rect(0.5f, 0.5f, 0, 60, 200, 200));
        addComponent(count, image("#000000a0"));
        addComponent(count, J{{"type", "Fuel_count_down"},
                              {"fuel_counter_bg", "Canvas/Opening count"},
                              {"count_down_text", "Canvas/Opening count/Digits"}});
        J digits = object("Digits");
        addComponent(digits, rect(0.5f, 0.5f, 0, 0, 200, 200));
        addComponent(digits, text("3", 140, "#ffd23f"));
        addChild(count, digits);
        addChild(canvas, count);
    }
    if (f.accidents) {
        J notice = object("AccidentTag");
        notice["active"] = false;
        addComponent(notice, rect(0.5f, 0.5f, 0, 180, 640, 84));
        addComponent(notice, image("#c03030"));
        J label = object("Label");
        addComponent(label, rect(0.5f, 0.5f, 0, 0, 620, 76));
        addComponent(label, text("Accident ahead! Slow down", 38));
        addChild(notice, label);
        addChild(canvas, notice);
    }
}

} // namespace tg::levelgen
