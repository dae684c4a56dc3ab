#pragma once
// The UI service: every frame it lays out each showing canvas for the screen, hands presses to the widgets
// under them, and draws the widgets into the UI list of a RenderFrame. Works headless: the screen is a
// virtual 1280x720 until told otherwise.
//
// Wiring (app/ or a test):
//   auto& ui = runtime.addService(std::make_unique<UiService>(runtime)); // after the input service
//   ui.setInput(&input);       // reads its touches in beginFrame; takes its click / slider events
//   ui.setRenderer(&renderer); // sprites become textures (without one, images draw as plain colour)
//   ... each frame, after the scene is drawn into `frame`:  ui.collect(frame);
//
// Who takes a press: the topmost widget under it, canvases by sortingOrder (highest first), then later in
// hierarchy order first, which is also the order they draw in reverse. A widget counts while its object is
// showing and its component enabled: a Button, a Slider, an Image with raycastTarget, a Text with
// raycastTarget. The press goes to the nearest Button or Slider on the hit object or above it; when there is
// none (a lock overlay, a panel background) the press is swallowed. A button that is not interactable
// swallows it too.
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/render/render_frame.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_layout.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tg {

class Renderer;
class Runtime;

// A widget's rectangle on the screen: pixels from the top-left, y down, before its turn.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    float rotationDegrees = 0; // clockwise on screen, about the pivot
    Vec2 pivot{0.5f, 0.5f};    // 0..1 of the rectangle from its top-left
    // The pivot's pixel position and the rectangle's centre (turned with it).
    Vec2 pivotPoint() const { return {x + pivot.x * width, y + pivot.y * height}; }
    Vec2 center() const;
};

class UiService : public Service {
public:
    explicit UiService(Runtime& runtime);
    ~UiService() override;
    UiService(const UiService&) = delete;
    UiService& operator=(const UiService&) = delete;

    // Screen size in pixels (usually the window's drawable). 1280x720 until set; collect() adopts the size of
    // the frame it is given when that is set.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // Touches are read from this state every beginFrame, and its click / slider events come here (through
    // its UI sink). nullptr detaches. Keep its screen size the same as this one's.
    void setInput(InputState* input);
    // Sprites are uploaded to this renderer on first use. nullptr: images draw without textures.
    void setRenderer(Renderer* renderer);

    // A click or slider event (the input's UI sink); other events are ignored. Queued until beginFrame.
    void handleEvent(const InputEvent& event);

    // Presses in screen pixels, as a finger makes them (beginFrame calls these from the touches).
    void pointerDown(int finger, Vec2 pixel);
    void pointerMove(int finger, Vec2 pixel);
    void pointerUp(int finger, Vec2 pixel, bool cancelled = false);
    // True while that finger's press went to a widget (a game drag control should leave it alone).
    bool pressTaken(int finger) const;

    // Presses and releases the button at `path` as a finger on its centre would: what lies on top of it takes
    // the press instead. False with a warning line naming why when nothing was clicked.
    bool click(std::string_view path);
    // Where a finger presses the button at `path`: the centre of its rectangle, in pixels. Empty, with a
    // warning line naming why, when there is no showing button there.
    std::optional<Vec2> pressPoint(std::string_view path);
    // Sets the slider at `path` and calls its onValueChanged with the value. False with a warning line when
    // there is no showing, interactable slider there.
    bool setSlider(std::string_view path, float value);

    // The object of the Button or Slider a press at this pixel would reach; nullptr when it is swallowed or
    // lands on no widget.
    GameObject* widgetAt(Vec2 pixel);
    // The topmost widget a press at this pixel lands on, whether it takes the press or swallows it.
    GameObject* objectAt(Vec2 pixel);
    // The rectangle of a widget on the screen, showing or not; nullopt when it is not below a Canvas.
    std::optional<ScreenRect> screenRect(const GameObject& widget) const;

    // Appends every showing widget to frame.ui: canvases in sortingOrder, each in hierarchy order.
    void collect(RenderFrame& frame);

    // Service hooks: the queued events, then this frame's touches.
    void beginFrame(Runtime& runtime, float realDt) override;

private:
    struct Node {
        GameObject* object;
        UiPlacement place;
        float pixelsPerUnit;
        const GameObject* canvas;
    };
    struct Press {
        Ref<Button> button;
        Ref<Slider> slider;
        bool over = false;      // still over its button: a release clicks
        bool swallowed = false; // landed on a widget that does not take presses
    };
    struct Hit {
        GameObject* object = nullptr; // what the press landed on
        Component* handler = nullptr; // the Button or Slider it goes to
    };

    struct CanvasRoot {
        GameObject* object;
        const Canvas* canvas;
    };

    void findCanvases();
    void layout();
    void layoutTree(GameObject& object, const UiPlacement& place, float pixelsPerUnit,
                    const GameObject& canvas);
    Hit hitTest(Vec2 pixel) const;
    Vec2 toCanvasPoint(const Node& node, Vec2 pixel) const;
    ScreenRect toScreen(const UiPlacement& place, float pixelsPerUnit) const;
    bool placementOf(const GameObject& object, UiPlacement& place, float& pixelsPerUnit) const;
    void dragSlider(Slider& slider, Vec2 pixel);
    void endPress(int finger, Vec2 pixel, bool cancelled);
    void emit(const Node& node, RenderFrame& frame);
    TextureId spriteTexture(const Sprite& sprite);

    Runtime& runtime_;
    InputState* input_ = nullptr;
    Renderer* renderer_ = nullptr;
    int screenWidth_ = 1280, screenHeight_ = 720;
    std::vector<CanvasRoot> canvases_; // showing canvases in scene order, as of canvasesVersion_
    std::vector<CanvasRoot> sortedCanvases_;
    uint64_t canvasesVersion_ = 0;
    std::vector<Node> nodes_;
    std::unordered_map<const GameObject*, size_t> nodeIndex_;
    std::map<int, Press> presses_;                    // by finger
    std::shared_ptr<std::vector<InputEvent>> queued_; // shared with the input's sink
    std::map<std::string, TextureId, std::less<>> textures_;
};

} // namespace tg
