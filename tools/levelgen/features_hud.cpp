// The canvas widgets of a level's own features: the opening count every race starts with, the fuel countdown
// under the clock (which shows the failure panel when it runs dry), and the accident notice.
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

// A notice of the ride goes under the pause and end panels (drawn later, on top), so it never covers them.
void addUnderThePanels(J& canvas, J widget) {
    J& children = canvas["children"];
    auto at = children.end();
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->value("name", "") == "pause_pnl") {
            at = it;
            break;
        }
    children.insert(at, std::move(widget));
}

} // namespace

void addFeatureWidgets(J& canvas, const LevelBuild& b) {
    const LevelFeatures& f = b.features;
    if (J* hud = childNamed(canvas, "game_pnl")) {
        // Every race opens with 3-2-1 under the clock, over the sky; the race's own clock runs from the
        // start.
        J count = object("Opening count");
        J place = rect(0.5f, 1, 0, -125, 200, 120);
        place["pivot"] = vec2(0.5f, 1);
        addComponent(count, place);
        addComponent(count, J{{"type", "Fuel_count_down"},
                              {"fuel_counter_bg", hud::kOpeningCount},
                              {"count_down_text", std::string(hud::kOpeningCount) + "/Digits"}});
        J digits = object("Digits");
        addComponent(digits, rect(0.5f, 0.5f, 0, 0, 200, 120));
        J t = text("3", 120, "#ffd23f");
        t["outline"] = "#000000c0";
        t["outlineWidth"] = 4;
        addComponent(digits, t);
        addChild(count, digits);
        addChild(*hud, count);
    }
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
        addUnderThePanels(canvas, std::move(notice));
    }
}

} // namespace tg::levelgen
