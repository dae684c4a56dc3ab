#include "tools/levelgen/hud.h"

#include "tools/levelgen/parts.h"
#include "tools/levelgen/sound_settings.h"

namespace tg::levelgen {

namespace {

J rect(float ax, float ay, float px, float py, float x, float y, float w, float h) {
    return J{{"type", "RectTransform"}, {"anchorMin", vec2(ax, ay)},      {"anchorMax", vec2(ax, ay)},
             {"pivot", vec2(px, py)},   {"anchoredPosition", vec2(x, y)}, {"sizeDelta", vec2(w, h)}};
}
J centred(float x, float y, float w, float h) {
    return J{{"type", "RectTransform"}, {"anchoredPosition", vec2(x, y)}, {"sizeDelta", vec2(w, h)}};
}
J fill() {
    return J{{"type", "RectTransform"},
             {"anchorMin", vec2(0, 0)},
             {"anchorMax", vec2(1, 1)},
             {"sizeDelta", vec2(0, 0)}};
}
J text(const std::string& s, float size, const std::string& align = "center",
       const std::string& colour = "") {
    J t{{"type", "Text"},
        {"text", s},
        {"fontSize", size},
        {"horizontalAlign", align},
        {"verticalAlign", "middle"}};
    if (!colour.empty()) t["color"] = colour;
    return t;
}
J image(const std::string& sprite, const std::string& colour) {
    J i{{"type", "Image"}};
    if (!sprite.empty()) i["sprite"] = sprite;
    i["color"] = colour;
    return i;
}
J binding(const std::string& target, const std::string& op, const J& arg = nullptr,
          const std::string& component = "") {
    J b{{"target", target}};
    if (!component.empty()) b["component"] = component;
    b["op"] = op;
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}
J clickButton(J onClick) {
    // The click first, so a button that brings the sound back (resume) is heard clicking.
    onClick.insert(onClick.begin(), clickSound());
    return J{{"type", "Button"}, {"onClick", std::move(onClick)}};
}
J holdButton(J onDown, J onUp) {
    return J{{"type", "Button"}, {"onDown", std::move(onDown)}, {"onUp", std::move(onUp)}};
}

J widget(const std::string& name, std::initializer_list<J> components) {
    J o = object(name);
    for (const auto& c : components)
        addComponent(o, c);
    return o;
}

J label(const std::string& s, float size) {
    J l = object("Label");
    addComponent(l, text(s, size));
    return l;
}

// A blue panel button with its label, calling one operation of the level controller.
J panelButton(const std::string& name, const std::string& caption, float y, const std::string& bike,
              const std::string& op) {
    J b = widget(name, {centred(0, y, 280, 72), image("rounded", "#2a6fd0"),
                        clickButton(J::array({binding(bike, op)}))});
    addChild(b, label(caption, 32));
    return b;
}

// A full-screen shaded panel with a title and buttons, hidden at the start.
J panel(const std::string& name, const std::string& title, const std::string& shade,
        std::initializer_list<J> buttons) {
    J p = widget(name, {fill(), image("", shade)});
    p["active"] = false;
    addChild(p, widget("Title", {centred(0, 150, 800, 90), text(title, 64)}));
    for (const auto& b : buttons)
        addChild(p, b);
    return p;
}

// A small notice in the middle of the screen, hidden at the start.
J notice(const std::string& name, const std::string& caption, float y, const std::string& colour) {
    J n = widget(name, {centred(0, y, 640, 84), image("rounded", colour)});
    n["active"] = false;
    addChild(n, widget("Label", {centred(0, 0, 620, 76), text(caption, 38)}));
    return n;
}

// HUD text keeps a dark rim, so it reads on snow, sand and sky alike.
J hudText(const std::string& s, float size, const std::string& align = "center",
          const std::string& colour = "") {
    J t = text(s, size, align, colour);
    t["outline"] = "#000000b0";
    return t;
}

// A held control: one binding as the finger goes down, one as it lifts.
J holdControl(const std::string& name, J rectTransform, J look, J onDown, J onUp) {
    return widget(name, {std::move(rectTransform), std::move(look),
                         holdButton(J::array({std::move(onDown)}), J::array({std::move(onUp)}))});
}

// The gauges in the lower right, above the pedals: speed with its unit, the engine's rev needle with the
// gear in its dial, and the boost bar. Clear of the bike and the road ahead from 4:3 to 21:9.
J gauges() {
    J g = widget("Gauges", {rect(1, 0, 1, 0, -24, 166, 330, 112), image("rounded", "#00000073")});
    addChild(g, widget("Speed", {rect(0, 1, 0, 1, 6, -4, 124, 62), hudText("0", 56, "right")}));
    addChild(g, widget("Unit", {rect(0, 1, 0, 1, 134, -28, 64, 30), hudText("km/h", 24, "left", "#d8e6f0")}));
    J meter = widget("Boost meter", {rect(0, 0, 0, 0, 14, 14, 190, 14), image("", "#ffffff33")});
    addChild(meter, widget("Fill", {rect(0, 0.5f, 0, 0.5f, 0, 0, 190, 14), image("", "#22c8ff")}));
    addChild(meter,
             widget("Label", {rect(0, 1, 0, 0, 0, 2, 190, 24), hudText("BOOST", 16, "left", "#9be7ff")}));
    addChild(g, meter);
    J dial = widget("Dial", {rect(1, 0.5f, 1, 0.5f, -4, 0, 104, 104), image("dial", "#ffffffd8")});
    addChild(dial, widget("Rpm", {rect(0.5f, 0.5f, 0.5f, 0.5f, 0, 24, 80, 20),
                                  hudText("rpm", 14, "center", "#ffffffa0")}));
    addChild(dial, widget("Gear", {rect(0.5f, 0.5f, 0.5f, 0.5f, 0, -26, 36, 32),
                                   image("rounded", "#000000c0"), hudText("N", 26)}));
    addChild(dial, widget("Needle", {rect(0.5f, 0.5f, 0.5f, 0, 0, 0, 10, 44), image("needle", "#ff4a3a")}));
    addChild(g, dial);
    return g;
}

// The on-screen controls, shown in the touch and tilt modes: the pedals and the boost button along the
// lower right under the gauges, the lean buttons in the lower left (touch mode only) with the hand brake
// above them.
J controlsGroup(const HudOptions& o) {
    J controls = object("Controls");
    auto camera = [&](const std::string& op, const J& arg) {
        return binding(o.camera, op, arg, "BikeCamera");
    };
    auto bike = [&](const std::string& op) { return binding(o.bike, op, nullptr, "BikeControl"); };
    addChild(controls, holdControl("Gas", rect(1, 0, 1, 0, -24, 24, 130, 130), image("arrow_up", "#ffffffc8"),
                                   camera("BikeAccelForward", 1), camera("BikeAccelForward", 0)));
    addChild(controls,
             holdControl("Brake", rect(1, 0, 1, 0, -168, 24, 110, 110), image("arrow_down", "#ffffffa8"),
                         camera("BikeAccelBack", -1), camera("BikeAccelBack", 0)));
    J nitro = holdControl("Nitro", rect(1, 0, 1, 0, -292, 24, 100, 100), image("circle", "#22c8ffc8"),
                          camera("BikeShift", true), camera("BikeShift", false));
    addChild(nitro, widget("Label", {centred(0, 0, 100, 40), text("BOOST", 22, "center", "#10283a")}));
    addChild(controls, nitro);
    J handBrake = holdControl("HandBrake", rect(0, 0, 0, 0, 24, 170, 100, 100), image("circle", "#ffffffa8"),
                              camera("BikeHandBrake", true), camera("BikeHandBrake", false));
    addChild(handBrake,
             widget("Label", {centred(0, 0, 100, 60), text("HAND\nBRAKE", 20, "center", "#202020")}));
    addChild(controls, handBrake);
    J lean = object("Lean");
    addChild(lean, holdControl("Left", rect(0, 0, 0, 0, 24, 24, 130, 130), image("arrow_left", "#ffffffc8"),
                               bike("shiftLeftTrue"), bike("shiftLeftFalse")));
    addChild(lean,
             holdControl("Right", rect(0, 0, 0, 0, 168, 24, 130, 130), image("arrow_right", "#ffffffc8"),
                         bike("shiftRightTrue"), bike("shiftRightFalse")));
    addChild(controls, lean);
    return controls;
}

// The failure panel says why the race was lost, under its title.
J failPanel(const HudOptions& o) {
    J fail = panel("fail_pnl", "Race lost", "#00000099",
                   {panelButton("Restart", "Restart", 20, o.bike, "restart"),
                    panelButton("Menu", "Menu", -80, o.bike, "menu")});
    addChild(fail, widget("Reason", {centred(0, 82, 900, 56), text("", 38, "center", "#ffc48a")}));
    addComponent(fail, J{{"type", "RaceResults"}, {"failReason", "Canvas/fail_pnl/Reason"}});
    return fail;
}

// The completion panel tells the ride: time, place, coins earned, the balance counting up, the level's best
// time and a mark when this ride set it. Its buttons sit in a row above the bottom banners, which reach
// furthest in at 4:3.
J completePanel(const HudOptions& o) {
    J complete = widget("complete_pnl", {fill(), image("", "#00000099")});
    complete["active"] = false;
    addChild(complete, widget("Title", {centred(0, 232, 760, 76), text("Race won!", 60)}));
    J card = widget("Results", {centred(0, 74, 520, 224), image("rounded", "#101830d8")});
    const char* rows[][2] = {{"Time", "Time"},
                             {"Place", "Place"},
                             {"Coins earned", "Coins"},
                             {"Balance", "Balance"},
                             {"Best", "Best time"}};
    for (int i = 0; i < 5; ++i) {
        const float y = 84 - 42.0f * i;
        addChild(card, widget(std::string(rows[i][1]) + " label",
                              {centred(-120, y, 240, 42), text(rows[i][0], 32, "left", "#b8c4dc")}));
        addChild(card, widget(rows[i][1], {centred(120, y, 240, 42), text("", 34, "right")}));
    }
    J mark = widget("New best", {centred(345, -84, 150, 44), image("rounded", "#ffd23f")});
    mark["active"] = false;
    addChild(mark, widget("Label", {centred(0, 0, 150, 44), text("NEW BEST", 26, "center", "#402a00")}));
    addChild(card, mark);
    addChild(complete, card);
    const struct {
        const char *name, *op;
        float x;
    } buttons[] = {{"Next", "next", -230}, {"Restart", "restart", 0}, {"Menu", "menu", 230}};
    for (const auto& b : buttons) {
        J button = widget(b.name, {centred(b.x, -94, 210, 66), image("rounded", "#2a6fd0"),
                                   clickButton(J::array({binding(o.bike, b.op)}))});
        addChild(button, label(b.name, 32));
        addChild(complete, button);
    }
    // The count is heard over the level, which the listener holds silent behind the panel.
    addComponent(
        complete,
        J{{"type", "AudioSource"}, {"playOnAwake", false}, {"ignoreListenerVolume", true}, {"volume", 0.5}});
    addComponent(complete, J{{"type", "RaceResults"},
                             {"rideTime", "Canvas/complete_pnl/Results/Time"},
                             {"place", "Canvas/complete_pnl/Results/Place"},
                             {"coinsEarned", "Canvas/complete_pnl/Results/Coins"},
                             {"balance", "Canvas/complete_pnl/Results/Balance"},
                             {"bestTime", "Canvas/complete_pnl/Results/Best time"},
                             {"newBest", "Canvas/complete_pnl/Results/New best"},
                             {"countTick", "coin_tick"},
                             {"countDone", "coin_chime"}});
    return complete;
}

J gamePanel(const HudOptions& o) {
    J g = object("game_pnl");
    // The menu's banners stay up through the ride in the top corners (320 x 50 each); the corner widgets sit
    // below them, the clock between them.
    addChild(g, widget("Time", {rect(0.5f, 1, 0.5f, 1, 0, -20, 300, 60), hudText("", 48)}));
    addChild(g, widget("CoinIcon", {rect(0, 1, 0, 1, 20, -64, 56, 56), image("coin", "#ffd23f")}));
    addChild(g, widget("Coins", {rect(0, 1, 0, 1, 90, -62, 240, 60), hudText("0", 44, "left")}));
    addChild(g, widget("Place", {rect(0, 1, 0, 1, 20, -128, 240, 56), hudText("", 40, "left", "#ffe9a8")}));
    addChild(g, widget("Pause", {rect(1, 1, 1, 1, -20, -64, 80, 80), image("pause", "#ffffffd0"),
                                 clickButton(J::array({binding(o.bike, "pause")}))}));
    // The view button names the view its next press shows.
    J view =
        widget("View", {rect(1, 1, 1, 1, -120, -64, 80, 80), image("camera", "#ffffffd0"),
                        clickButton(J::array({binding(o.camera, "CameraSwitch", nullptr, "BikeCamera")}))});
    addChild(view, widget("Label", {rect(0.5f, 0, 0.5f, 1, 0, -2, 130, 30), hudText("Side", 22)}));
    addChild(g, view);
    // The siren, shown by the chase camera while the bike has police lights.
    J police = widget(
        "Police", {rect(1, 1, 1, 1, -230, -64, 80, 80), image("ring", "#4a8cffe0"),
                   clickButton(J::array({binding(o.camera, "PoliceLightSwitch", nullptr, "BikeCamera")}))});
    police["active"] = false;
    addChild(g, police);

    if (o.level == 4) {
        // Three crashes fail this level: the health under the time shows how many are left.
        J health = widget("Health", {rect(0.5f, 1, 0.5f, 1, -40, -88, 260, 24), image("", "#00000080")});
        J fillImage = image("", "#e8402c");
        fillImage["fillMethod"] = "horizontal";
        addChild(health, widget("Fill", {rect(0, 0.5f, 0, 0.5f, 0, 0, 260, 24), fillImage}));
        addChild(health,
                 widget("Value", {rect(1, 0.5f, 0, 0.5f, 12, 0, 100, 32), hudText("100%", 28, "left")}));
        addChild(g, health);
    }

    addChild(g, gauges());
    // Under the place, over the sky: gone once a pad is taken, or after its first seconds.
    addChild(g, widget("Boost hint", {rect(0, 1, 0, 1, 20, -188, 560, 36),
                                      hudText("Ride over the blue pads to boost", 26, "left", "#9be7ff"),
                                      J{{"type", "HudHint"}, {"showFor", 5}}}));
    addChild(g, controlsGroup(o));
    return g;
}

} // namespace

J makeCanvas(const HudOptions& o) {
    J canvas = object("Canvas");
    addComponent(canvas, J{{"type", "Canvas"}});
    J game = gamePanel(o);
    addComponent(game, J{{"type", "OnScreenControls"}, {"controls", hud::kControls}});
    addChild(canvas, game);
    // The pause, failure and completion moments show the large bottom-right and the bottom-left banners;
    // each panel takes them away again as it goes. Its buttons stay clear of both, at 16:9 and at 4:3.
    J pause = panel("pause_pnl", "Paused", "#00000099",
                    {panelButton("Resume", "Resume", 20, o.bike, "resume"),
                     panelButton("Restart", "Restart", -70, o.bike, "restart"),
                     panelButton("Menu", "Menu", -160, o.bike, "menu")});
    addComponent(pause, J{{"type", "GamePlayScri"}});
    J fail = failPanel(o);
    J complete = completePanel(o);
    // F9 on an end panel keeps a picture of it, as in the menu.
    for (J* end : {&fail, &complete}) {
        addComponent(*end, J{{"type", "GamePlayScri"}});
        addComponent(*end, J{{"type", "TakeScreenshot"}});
    }
    if (o.level == 2) {
        addChild(canvas, notice("TrafficPanel", "Traffic held at the crossing", 180, "#c07a20"));
        addChild(canvas, notice("GreenPanel", "Crossing clear!", 180, "#2f9e44"));
    }
    J lapSpeeds; // level 4's table of lap speeds, shown over its completion panel
    if (o.level == 4) {
        J current = notice("CurrentUpdate", "", 180, "#2a6fd0");
        current["children"][0] = widget("Label", {centred(-90, 0, 300, 76), text("Lap speed", 38)});
        addChild(current, widget("CurrentSpeedText", {centred(150, 0, 220, 76), text("", 42)}));
        addChild(canvas, current);
        J laps = widget("Lap1speed", {centred(0, 0, 560, 360), image("rounded", "#101830e0")});
        laps["active"] = false;
        addChild(laps, widget("Title", {centred(0, 130, 520, 60), text("Lap speeds", 44)}));
        const char* names[] = {"Lap1Speed", "Lap2Speed", "Lap3Speed", "TotalSpeedText"};
        const char* captions[] = {"Lap 1", "Lap 2", "Lap 3", "Total"};
        for (int i = 0; i < 4; ++i) {
            float y = 60 - 60.0f * i;
            addChild(laps, widget(std::string(captions[i]) + " label",
                                  {centred(-110, y, 220, 50), text(captions[i], 34, "left")}));
            addChild(laps, widget(names[i], {centred(110, y, 220, 50), text("", 34, "right")}));
        }
        lapSpeeds = std::move(laps);
    }
    if (o.level == 5) {
        addChild(canvas, notice("EliminateText", "A rider is knocked out!", 180, "#c03030"));
        J overtakes = notice("OvertakeObject", "", 100, "#2f9e44");
        overtakes["children"][0] = widget("Label", {centred(-80, 0, 360, 76), text("Overtakes", 38)});
        addChild(overtakes, widget("OvertakeText", {centred(170, 0, 120, 76), text("", 44)}));
        addChild(canvas, overtakes);
    }
    if (o.level == 6) addChild(canvas, notice("LapPanel3", "Final lap!", 180, "#2a6fd0"));

    // Over the ride's own notices (a lap's speed may still show when the race ends or pauses): the pause
    // and end panels, the revival offer, and the coins notice above the offer.
    addChild(canvas, pause);
    addChild(canvas, fail);
    addChild(canvas, complete);
    if (!lapSpeeds.is_null()) addChild(canvas, lapSpeeds);
    addChild(canvas, panel("RevivalPannal", "Revive?", "#1a1a4db3",
                           {panelButton("Coins", "1000 coins", 20, o.bike, "RevivleByCoin"),
                            panelButton("Video", "Watch a video", -80, o.bike, "Rewarded_Video")}));
    addChild(canvas, panel("Ad_pnl", "Watch a video for a reward?", "#1a1a4db3",
                           {panelButton("Yes", "Yes", 20, o.bike, "WatchYes"),
                            panelButton("No", "No", -80, o.bike, "WatchNO")}));
    addChild(canvas, notice("Waringgpannal", "Not enough coins", -220, "#c03030"));
    return canvas;
}

} // namespace tg::levelgen
