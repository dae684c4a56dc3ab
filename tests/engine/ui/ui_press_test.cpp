// Which widget a press reaches, and what presses, releases, clicks by path and slider drags call.
#include "tests/engine/ui/ui_test_support.h"

using namespace tg;
using namespace tg::uitest;

namespace {

struct UiPress : UiWorld {
    // A pedal: onDown Note(1), onUp Note(0), like the on-screen throttle.
    Button& pedal(const std::string& name, Vec2 position) {
        GameObject& o = widget(name, nullptr, {0.5f, 0.5f}, position, {100, 100});
        auto& b = o.addComponent<Button>();
        b.onDown.push_back(binding(*receiver, "Note", 1.0f));
        b.onUp.push_back(binding(*receiver, "Note", 0.0f));
        return b;
    }
};

} // namespace

TEST_F(UiPress, TheTopmostWidgetTakesThePressAndOverlaysStopIt) {
    auto& level = button("Level", nullptr, {0, 0});
    Vec2 at = centreOf(level.gameObject());

    // A lock drawn after the button covers it: the press is swallowed.
    auto& lock = widget("Lock", nullptr, {0.5f, 0.5f}, {0, 0}, {60, 60});
    lock.addComponent<UiImage>();
    tap(at);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(ui->widgetAt(at), nullptr);
    EXPECT_TRUE(ui->click("Canvas/Level") == false);

    // Decoration that is no raycast target lets it through; so does a hidden lock.
    lock.getComponent<UiImage>()->raycastTarget = false;
    tap(at);
    lock.getComponent<UiImage>()->raycastTarget = true;
    lock.setActive(false);
    tap(at);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(Level)", "Note(Level)"}));
    calls().clear();

    // A second button later in the hierarchy is on top of the first where they overlap.
    auto& later = button("Later", nullptr, {50, 0});
    tap(centreOf(level.gameObject()) + Vec2(45, 0));
    tap(centreOf(level.gameObject()) - Vec2(45, 0));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(Later)", "Note(Level)"}));
    (void)later;
}

TEST_F(UiPress, HiddenDisabledAndNonInteractableWidgets) {
    auto& below = button("Below", nullptr, {0, 0});
    auto& top = button("Top", nullptr, {0, 0});
    Vec2 at = centreOf(top.gameObject());

    // Not interactable: swallows the press; the button below does not get it either.
    top.interactable = false;
    tap(at);
    EXPECT_TRUE(calls().empty());
    // A disabled Button leaves its Image, which still stops the press.
    top.interactable = true;
    top.setEnabled(false);
    tap(at);
    EXPECT_TRUE(calls().empty());
    // With the image disabled too, nothing of Top is left to press: Below gets it.
    top.gameObject().getComponent<UiImage>()->setEnabled(false);
    tap(at);
    // A hidden parent hides the button with it.
    top.setEnabled(true);
    top.gameObject().getComponent<UiImage>()->setEnabled(true);
    auto& panel = widget("Panel", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 400});
    below.gameObject().setParent(&panel, false);
    top.gameObject().setActive(false);
    panel.setActive(false);
    tap(at);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(Below)"}));
}

TEST_F(UiPress, LabelsAndIconsPassTheirPressUpToTheirButton) {
    auto& play = button("Play", nullptr, {0, 0}, {300, 100});
    auto& label = widget("Label", &play.gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 60});
    label.addComponent<Text>().raycastTarget = true;
    auto& icon = widget("Icon", &label, {0, 0.5f}, {0, 0}, {40, 40});
    icon.addComponent<UiImage>();
    tap(centreOf(icon));
    tap(centreOf(label));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(Play)", "Note(Play)"}));
}

TEST_F(UiPress, HigherSortingOrderCanvasIsOnTop) {
    auto& under = button("Hud", nullptr, {0, 0});
    GameObject& popup = rt.createObject("Popup");
    popup.addComponent<Canvas>().sortingOrder = 5;
    auto& over = button("Dialog", &popup, {0, 0});
    // The popup canvas comes later in the scene but draws and takes presses first; lowering it flips that.
    tap(centreOf(under.gameObject()));
    popup.getComponent<Canvas>()->sortingOrder = -1;
    tap(centreOf(over.gameObject()));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(Dialog)", "Note(Hud)"}));
}

TEST_F(UiPress, PedalsCallOnPressAndOnReleaseWithTheirArguments) {
    auto& gas = pedal("Gas", {200, 0});
    auto& brake = pedal("Brake", {-200, 0});
    gas.onClick.push_back(binding(*receiver, "Plain"));
    brake.onDown[0].arg = true;
    brake.onUp[0].arg = false;

    // Two fingers hold both pedals at once; each lifts on its own.
    ui->pointerDown(0, centreOf(gas.gameObject()));
    ui->pointerDown(1, centreOf(brake.gameObject()));
    EXPECT_TRUE(gas.pressed());
    ui->pointerUp(1, centreOf(brake.gameObject()));
    ui->pointerUp(0, centreOf(gas.gameObject()));
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Note(1)", "Note(true)", "Note(false)", "Note(0)", "Plain"}));
    EXPECT_FALSE(gas.pressed());
}

TEST_F(UiPress, SlidingOffCancelsTheClickButStillReleases) {
    auto& gas = pedal("Gas", {0, 0});
    gas.onClick.push_back(binding(*receiver, "Plain"));
    Vec2 on = centreOf(gas.gameObject());
    Vec2 off = on + Vec2(300, 0);

    ui->pointerDown(0, on);
    ui->pointerMove(0, off);
    EXPECT_FALSE(gas.pressed());
    ui->pointerMove(0, on); // coming back does not bring the click back
    ui->pointerUp(0, on);
    // Lifting somewhere else, and a cancelled touch, release without a click.
    ui->pointerDown(0, on);
    ui->pointerUp(0, off);
    ui->pointerDown(0, on);
    ui->pointerUp(0, on, true);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Note(1)", "Note(0)", "Note(1)", "Note(0)", "Note(1)", "Note(0)"}));

    // A pedal hidden while held still gets its release, so the throttle is never left open.
    ui->pointerDown(0, on);
    gas.gameObject().setActive(false);
    ui->pointerUp(0, on);
    EXPECT_EQ(calls().back(), "Note(0)");
}

TEST_F(UiPress, TouchesFromTheInputStateAndClickEventsByPath) {
    InputState input;
    ui->setInput(&input);
    auto& gas = pedal("Gas", {0, 0});
    auto& play = button("Play", nullptr, {300, 200});
    Vec2 at = centreOf(gas.gameObject()) / Vec2(1280, 720);
    auto step = [&](std::vector<InputEvent> events) {
        input.beginFrame(1 / 60.0f);
        for (auto& e : events)
            input.apply(e);
        input.endEvents();
        rt.frame(1 / 60.0f);
    };

    step({TouchEvent{TouchAction::Down, 0, at.x, at.y}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(1)"}));
    EXPECT_TRUE(ui->pressTaken(0));
    step({});
    step({TouchEvent{TouchAction::Up, 0, at.x, at.y}, ClickEvent{"Canvas/Play"}});
    step({});
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(1)", "Note(Play)", "Note(0)"}));
    EXPECT_FALSE(ui->pressTaken(0));

    // Time scale 0 (paused) does not stop the UI.
    rt.setTimeScale(0);
    step({ClickEvent{"Canvas/Play"}});
    EXPECT_EQ(calls().back(), "Note(Play)");
    (void)play;
}

TEST_F(UiPress, ClickByPathExplainsWhyNothingWasClicked) {
    auto& play = button("Play", nullptr, {0, 0});
    auto& cover = widget("Cover", nullptr, {0.5f, 0.5f}, {0, 0}, {500, 500});
    cover.addComponent<UiImage>();
    log::Capture log;
    EXPECT_FALSE(ui->click("Canvas/Play"));
    EXPECT_FALSE(ui->click("Canvas/Nothing"));
    cover.setActive(false);
    play.interactable = false;
    EXPECT_FALSE(ui->click("Canvas/Play"));
    play.gameObject().setActive(false);
    EXPECT_FALSE(ui->click("Canvas/Play"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "warning: click \"Canvas/Play\": the press lands on \"Canvas/Cover\"",
                               "warning: click \"Canvas/Nothing\": no object with that path",
                               "warning: click \"Canvas/Play\": the button is not interactable",
                               "warning: click \"Canvas/Play\": the button is not showing",
                           }));
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiPress, ABrokenBindingLogsOnceAndTheOthersStillRun) {
    auto& b = button("Gas", nullptr, {0, 0});
    UiBinding unknownOp = binding(*receiver, "Accelerate");
    UiBinding byPath;
    byPath.targetPath = "Bikee";
    byPath.op = "Note";
    GameObject& gone = rt.createObject("Gone");
    gone.addComponent<Recorder>();
    UiBinding destroyed = binding(gone, "Plain");
    b.onClick = {unknownOp, byPath, destroyed, binding(*receiver, "Plain")};
    rt.destroy(gone);
    rt.frame(0.016f); // gone is gone at the end of the frame

    log::Capture log;
    tap(centreOf(b.gameObject()));
    tap(centreOf(b.gameObject()));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "error: object \"Canvas/Gas\", component \"Button\", field \"onClick\": object "
                  "\"Receiver\" has no operation \"Accelerate\"",
                  "error: object \"Canvas/Gas\", component \"Button\", field \"onClick\": no object "
                  "\"Bikee\"",
                  "error: object \"Canvas/Gas\", component \"Button\", field \"onClick\": the target was "
                  "destroyed",
              }));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Plain", "Plain"}));
}

TEST_F(UiPress, BindingsByPathAndByComponentName) {
    auto& b = button("Gas", nullptr, {0, 0});
    UiBinding byPath;
    byPath.targetPath = "Receiver";
    byPath.component = "UiRecorder";
    byPath.op = "Plain";
    UiBinding wrongClass = byPath;
    wrongClass.component = "BikeControl";
    b.onClick = {byPath, wrongClass};
    log::Capture log;
    tap(centreOf(b.gameObject()));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(log.countContaining("object \"Receiver\" has no component \"BikeControl\""), 1);
}
