/*
 * Connects touches and queued events to buttons and sliders, and turns the same widget tree into
 * rectangles and text for drawing. layout() rebuilds nodes_ in drawing order with nodeIndex_
 * beside it; hitTest reads that list backwards and collect() reads it forwards, so what is drawn
 * last is pressed first. hitTest and dragSlider trust the current nodes_, so their callers lay out
 * beforehand. A press lives in presses_ from pointerDown until endPress, which keeps each button's
 * held_ count balanced.
 */
#include "engine/ui/ui_service.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tg {

namespace {

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Ignores interactable on purpose of hit testing: a disabled-looking button is still hit, and
// pointerDown then records the press as swallowed instead of letting it through to what lies
// behind.
bool takesPresses(const GameObject& o) {
    if (auto* i = o.getComponent<UiImage>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) return true;
    return false;
}

} // namespace

// Turns the offset from the pivot to the unrotated centre. With the pivot at the top-left of a 100
// by 40 rectangle turned 90 degrees, the offset (50, 20) becomes (-20, 50).
Vec2 ScreenRect::center() const {
    Vec2 p = pivotPoint();
    Vec2 d = Vec2(x + width / 2, y + height / 2) - p;
    float c = std::cos(rotationDegrees * kDeg2Rad), s = std::sin(rotationDegrees * kDeg2Rad);
    return p + Vec2(d.x * c - d.y * s, d.x * s + d.y * c); // y down: clockwise on screen
}

UiService::UiService(Runtime& runtime)
    : runtime_(runtime), queued_(std::make_shared<std::vector<InputEvent>>()) {}

UiService::~UiService() = default;

void UiService::setScreenSize(int width, int height) {
    // At least one pixel each way, so a minimised window's zero size never reaches the canvas
    // scale arithmetic.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void UiService::setInput(InputState* input) {
    // The previous input would otherwise go on pushing its events into this queue.
    if (input_ && input_ != input) input_->setUiSink({});
    input_ = input;
    // The sink holds the queue, not the service, so either may go first.
    if (input_) input_->setUiSink([queue = queued_](const InputEvent& e) { queue->push_back(e); });
}

void UiService::setRenderer(Renderer* renderer) {
    // Texture ids belong to the renderer that created them, so a different renderer starts with an
    // empty cache.
    if (renderer != renderer_) textures_.clear();
    renderer_ = renderer;
}

void UiService::handleEvent(const InputEvent& event) {
    queued_->push_back(event);
}

// Queued clicks and slider settings run before the touches, so a touch in the same frame meets the
// widgets as those events left them.
void UiService::beginFrame(Runtime&, float) {
    std::vector<InputEvent> events;
    // Taking the whole queue first lets a binding queue another event without disturbing this
    // loop; that event waits for the next frame.
    events.swap(*queued_);
    for (const InputEvent& e : events) {
        if (auto* c = std::get_if<ClickEvent>(&e)) click(c->path);
        if (auto* s = std::get_if<SliderEvent>(&e)) setSlider(s->path, s->value);
    }
    if (!input_) return;
    std::set<int> seen;
    for (const Touch& t : input_->touches()) {
        seen.insert(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began:
            pointerDown(t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            pointerMove(t.fingerId, t.position);
            break;
        case TouchPhase::Ended:
            pointerUp(t.fingerId, t.position);
            break;
        case TouchPhase::Cancelled:
            pointerUp(t.fingerId, t.position, true);
            break;
        }
    }
    // A finger that vanished without ending still owes its button an onUp.
    std::vector<int> lost;
    for (auto& [finger, press] : presses_)
        if (!seen.count(finger)) lost.push_back(finger);
    for (int finger : lost)
        pointerUp(finger, {0, 0}, true);
}

// ---- Layout -------------------------------------------------------------------------------------------

void UiService::findCanvases() {
    // The whole scene is searched, so it is done again only when the scene's shape has changed.
    if (canvasesVersion_ == runtime_.structureVersion()) return;
    // Recorded before the search, which changes nothing in the scene itself.
    canvasesVersion_ = runtime_.structureVersion();
    canvases_.clear();
    auto find = [&](auto& self, GameObject& o) -> void {
        if (!o.showing() || o.destroyed()) return;
        if (auto* c = o.getComponent<Canvas>(); c && c->enabled()) {
            canvases_.push_back({&o, c});
            // Stops at the outermost enabled canvas on a branch; a canvas nested inside it is laid
            // out as an ordinary widget by layoutTree.
            return;
        }
        for (auto& child : o.children())
            self(self, *child);
    };
    for (auto& root : runtime_.roots())
        find(find, *root);
}

// Rebuilds every node, so references into nodes_ and indices from nodeIndex_ do not outlive the
// next call. Bindings may cause such a call.
void UiService::layout() {
    nodes_.clear();
    nodeIndex_.clear();
    findCanvases();
    // Sorted afresh each time: a sorting order is a field that may change without the scene changing.
    std::vector<CanvasRoot>& roots = sortedCanvases_;
    roots.assign(canvases_.begin(), canvases_.end());
    // Stable, so canvases with equal sortingOrder keep scene order and the later one ends up on
    // top.
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasRoot& a, const CanvasRoot& b) {
        return a.canvas->sortingOrder < b.canvas->sortingOrder;
    });
    float w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
    for (const CanvasRoot& r : roots) {
        // The scale is pixels per canvas unit: a 1280 by 720 screen at scale 2 gives a canvas of
        // 640 by 360 units.
        float s = r.canvas->scaleFactor(w, h);
        layoutTree(*r.object, canvasPlacement({w / s, h / s}), s, *r.object);
    }
}

// Adds a parent before its children and siblings in order, which makes the position in nodes_ the
// drawing order. A child that is not showing drops its whole subtree.
void UiService::layoutTree(GameObject& object, const UiPlacement& place, float pixelsPerUnit,
                           const GameObject& canvas) {
    nodeIndex_[&object] = nodes_.size();
    nodes_.push_back({&object, place, pixelsPerUnit, &canvas});
    // Has to come before the children are placed, because the fill and handle among them take
    // their anchors from this call.
    if (auto* slider = object.getComponent<Slider>()) slider->updateVisuals();
    for (auto& child : object.children())
        if (child->showing() && !child->destroyed())
            layoutTree(*child, placeChild(place, *child), pixelsPerUnit, canvas);
}

// Places one widget without touching nodes_, and without asking whether it is showing. Climbing to
// the root and overwriting the canvas each time one is found leaves the outermost enabled one, the
// same choice findCanvases makes from above.
bool UiService::placementOf(const GameObject& object, UiPlacement& place, float& pixelsPerUnit) const {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    size_t length = 0;
    for (const GameObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) {
            canvas = c;
            length = chain.size();
        }
    }
    if (!canvas) return false;
    float w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
    pixelsPerUnit = canvas->scaleFactor(w, h);
    place = canvasPlacement({w / pixelsPerUnit, h / pixelsPerUnit});
    // Walks down from just below the canvas to the widget. For a chain of widget, panel, canvas,
    // length is 3 and the loop places index 1, then 0; when the widget is the canvas itself it
    // does not run.
    for (size_t i = length - 1; i-- > 0;) {
        // Sliders on the way update their anchors before the next level is placed, so the answer
        // matches a full layout even if the value has just changed.
        if (auto* slider = chain[i + 1]->getComponent<Slider>()) slider->updateVisuals();
        place = placeChild(place, *chain[i]);
    }
    return true;
}

// Pixels count down from the top and canvas units up from the bottom: on a 720 pixel screen at
// scale 2, pixel y 0 maps to 360 and pixel y 720 to 0.
Vec2 UiService::toCanvasPoint(const Node& node, Vec2 pixel) const {
    return {pixel.x / node.pixelsPerUnit, (static_cast<float>(screenHeight_) - pixel.y) / node.pixelsPerUnit};
}

ScreenRect UiService::toScreen(const UiPlacement& place, float s) const {
    Vec2 a = place.rectMin * place.scale, b = place.rectMax * place.scale;
    // A negative scale swaps the corners; sorting them keeps width and height non-negative, and
    // emit restores the mirroring through the texture coordinates.
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    float h = static_cast<float>(screenHeight_);
    ScreenRect r;
    r.x = (place.origin.x + lo.x) * s;
    // The top edge comes from the highest y. With origin.y 100, hi.y 20, scale 2 and 720 pixels,
    // it is 720 - 240 = 480.
    r.y = h - (place.origin.y + hi.y) * s;
    r.width = (hi.x - lo.x) * s;
    r.height = (hi.y - lo.y) * s;
    // Flipping the y axis also flips the sense of rotation.
    r.rotationDegrees = -place.angle;
    Vec2 pivot(place.origin.x * s, h - place.origin.y * s);
    // A rectangle without width or height has no meaningful fraction, so 0.5 stands in and the
    // division by zero is avoided.
    r.pivot = {r.width > 0 ? (pivot.x - r.x) / r.width : 0.5f,
               r.height > 0 ? (pivot.y - r.y) / r.height : 0.5f};
    return r;
}

std::optional<ScreenRect> UiService::screenRect(const GameObject& widget) const {
    UiPlacement place;
    float s = 1;
    if (!placementOf(widget, place, s)) return std::nullopt;
    return toScreen(place, s);
}

// ---- Presses ------------------------------------------------------------------------------------------

UiService::Hit UiService::hitTest(Vec2 pixel) const {
    // Backwards through the drawing order, so the first match is the topmost one. The search ends
    // there even if it finds no handler, which is how an overlay blocks the widgets behind it.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!takesPresses(*n.object) || !contains(n.place, toCanvasPoint(n, pixel))) continue;
        Hit hit{n.object, nullptr};
        // Climbs from the object that was hit towards its canvas, the canvas included, so a label
        // inside a button finds that button. On an object with both, the Button wins over the
        // Slider.
        for (GameObject* o = n.object; o && !hit.handler; o = o->parent()) {
            if (auto* b = o->getComponent<Button>(); b && b->enabled())
                hit.handler = b;
            else if (auto* s = o->getComponent<Slider>(); s && s->enabled())
                hit.handler = s;
            if (o == n.canvas) break;
        }
        return hit;
    }
    return {};
}

GameObject* UiService::widgetAt(Vec2 pixel) {
    layout();
    Hit hit = hitTest(pixel);
    return hit.handler ? &hit.handler->gameObject() : nullptr;
}

GameObject* UiService::objectAt(Vec2 pixel) {
    layout();
    return hitTest(pixel).object;
}

bool UiService::pressTaken(int finger) const {
    return presses_.count(finger) > 0;
}

void UiService::pointerDown(int finger, Vec2 pixel) {
    // A finger going down twice without lifting first closes its old press as cancelled, so that
    // button gets its onUp and its held_ count back.
    if (presses_.count(finger)) endPress(finger, pixel, true);
    layout();
    Hit hit = hitTest(pixel);
    // Nothing was hit, so no entry is made and pressTaken stays false, leaving the finger to the
    // game.
    if (!hit.object) return;
    Press& press = presses_[finger];
    if (auto* b = dynamic_cast<Button*>(hit.handler); b && b->interactable) {
        // The press and held_ are recorded before the bindings run, so an onDown operation already
        // sees pressed() and pressTaken() as true.
        press.button = b;
        press.over = true;
        ++b->held_;
        b->pressDown();
    } else if (auto* s = dynamic_cast<Slider*>(hit.handler); s && s->interactable) {
        press.slider = s;
        // Pressing anywhere along the slider moves the value there at once, without waiting for a
        // move.
        dragSlider(*s, pixel);
    } else {
        // The entry has neither button nor slider, yet its presence makes pressTaken true, and
        // later moves do nothing.
        press.swallowed = true;
    }
}

void UiService::pointerMove(int finger, Vec2 pixel) {
    auto it = presses_.find(finger);
    if (it == presses_.end()) return;
    Press& press = it->second;
    if (Button* b = press.button.get(); b && press.over) {
        layout();
        // Compares handlers rather than rectangles, so moving onto the button's own label keeps
        // the press, while moving under something that covers the button ends it.
        if (hitTest(pixel).handler != b) {
            // Sliding off ends the click for this press, as players expect; onUp still comes at the lift.
            press.over = false;
            // Given back here, once; with over now false, endPress will not subtract again, and
            // returning to the button does not restore the press.
            --b->held_;
        }
    } else if (Slider* s = press.slider.get()) {
        layout();
        dragSlider(*s, pixel);
    }
}

void UiService::pointerUp(int finger, Vec2 pixel, bool cancelled) {
    if (presses_.count(finger)) endPress(finger, pixel, cancelled);
}

void UiService::endPress(int finger, Vec2 pixel, bool cancelled) {
    // Copied and erased before any binding runs, so an operation that calls back into the service
    // finds this finger free and cannot end the same press twice.
    Press press = presses_[finger];
    presses_.erase(finger);
    if (Button* b = press.button.get()) {
        bool click = false;
        if (press.over) {
            --b->held_;
            // Checked again at the lift, because the button may have been made non-interactable
            // while it was held. The release still gets its onUp then, but no onClick.
            if (!cancelled && b->interactable) {
                layout();
                click = hitTest(pixel).handler == b;
            }
        }
        b->releaseUp(click);
    } else if (Slider* s = press.slider.get(); s && !cancelled) {
        // The lift position counts as a final drag. A cancelled press skips it and keeps the value
        // from the last move.
        layout();
        dragSlider(*s, pixel);
    }
}

// Turns a pixel into a value, measured along the area the handle or fill moves in. It works in
// that area's own frame, so turned and scaled sliders drag correctly along their own axis.
void UiService::dragSlider(Slider& slider, Vec2 pixel) {
    GameObject* area = &slider.gameObject();
    if (GameObject* handle = slider.handleRect.get(); handle && handle->parent())
        area = handle->parent();
    else if (GameObject* fill = slider.fillRect.get(); fill && fill->parent())
        area = fill->parent();
    auto it = nodeIndex_.find(area);
    // The chosen area may be hidden or outside the canvas and so have no node; the slider's own
    // rectangle serves instead.
    if (it == nodeIndex_.end()) it = nodeIndex_.find(&slider.gameObject());
    if (it == nodeIndex_.end()) return;
    const Node& n = nodes_[it->second];
    Vec2 local;
    if (!toLocal(n.place, toCanvasPoint(n, pixel), local)) return;
    bool vertical =
        slider.direction == SliderDirection::BottomToTop || slider.direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    float span = n.place.rectMax[axis] - n.place.rectMin[axis];
    if (span <= 0) return;
    // In an area from -100 to 100, a local position of 50 gives 150 / 200 = 0.75. For RightToLeft
    // that becomes 0.25, matching the reversal in updateVisuals so the handle lands under the
    // finger.
    float t = clamp01((local[axis] - n.place.rectMin[axis]) / span);
    if (slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom)
        t = 1 - t;
    slider.setNormalizedValue(t);
}

std::optional<Vec2> UiService::pressPoint(std::string_view path) {
    auto refuse = [&](const std::string& why) {
        log::warningf("click \"{}\": {}", path, why);
        return std::nullopt;
    };
    GameObject* o = runtime_.findPath(path);
    if (!o) return refuse("no object with that path");
    Button* b = o->getComponent<Button>();
    if (!b) return refuse("the object has no Button");
    // Run before looking up the node, since nodeIndex_ may describe an earlier state of the scene.
    // A button with no node is hidden or not below an enabled canvas.
    layout();
    auto it = nodeIndex_.find(o);
    if (!b->enabled() || it == nodeIndex_.end()) return refuse("the button is not showing");
    const Node& n = nodes_[it->second];
    return toScreen(n.place, n.pixelsPerUnit).center();
}

bool UiService::click(std::string_view path) {
    auto refuse = [&](const std::string& why) {
        log::warningf("click \"{}\": {}", path, why);
        return false;
    };
    std::optional<Vec2> at = pressPoint(path);
    // pressPoint has already logged the reason, so no second warning is written.
    if (!at) return false;
    Button* b = runtime_.findPath(path)->getComponent<Button>();
    // Uses the nodes pressPoint has just laid out. Testing at the centre makes a scripted click
    // fail when an overlay covers that point, as it would for a finger.
    Hit hit = hitTest(*at);
    if (hit.handler != b)
        return refuse(hit.object ? "the press lands on \"" + hit.object->path() + "\""
                                 : "the button has no area on the screen");
    if (!b->interactable) return refuse("the button is not interactable");
    // held_ is raised for onDown and lowered before onUp and onClick, the same order a finger goes
    // through in pointerDown and endPress. No entry is made in presses_.
    ++b->held_;
    b->pressDown();
    --b->held_;
    b->releaseUp(true);
    return true;
}

// Addresses the slider directly with no hit test, so one covered by another widget can still be
// set.
bool UiService::setSlider(std::string_view path, float value) {
    auto refuse = [&](const std::string& why) {
        log::warningf("slider \"{}\": {}", path, why);
        return false;
    };
    GameObject* o = runtime_.findPath(path);
    if (!o) return refuse("no object with that path");
    Slider* s = o->getComponent<Slider>();
    if (!s) return refuse("the object has no Slider");
    if (!o->showing() || !s->enabled()) return refuse("the slider is not showing");
    if (!s->interactable) return refuse("the slider is not interactable");
    // Storing silently and then calling the bindings makes them run even when the value is
    // unchanged, which setValue would skip. They receive the clamped value, so 5 on a 0 to 1
    // slider arrives as 1.
    s->setValueWithoutNotify(value);
    Value arg = s->value();
    callBindings(s->onValueChanged, *s, "onValueChanged", &arg);
    return true;
}

// ---- Drawing ------------------------------------------------------------------------------------------

TextureId UiService::spriteTexture(const Sprite& sprite) {
    // An empty id means a plain coloured rectangle. The \"white\" sprite takes this way too, since
    // multiplying a colour by white changes nothing.
    if (!renderer_ || sprite.empty() || sprite.name == "white") return {};
    if (auto it = textures_.find(sprite.name); it != textures_.end()) return it->second;
    Image image = makeSpriteImage(sprite.name);
    TextureId id = image.empty() ? TextureId{} : renderer_->createTexture(image, {true, false, false});
    textures_.emplace(sprite.name, id); // a failure is not retried every frame
    return id;
}

void UiService::collect(RenderFrame& frame) {
    // The size is kept after drawing, so presses arriving before the next collect() are measured
    // against the screen the player last saw.
    if (frame.width > 0 && frame.height > 0) setScreenSize(frame.width, frame.height);
    layout();
    for (const Node& n : nodes_)
        emit(n, frame);
}

// Adds the widget's image first and its text second. Sizes come from the unrotated screen
// rectangle, and the turn is passed along with each item.
void UiService::emit(const Node& node, RenderFrame& frame) {
    const GameObject& o = *node.object;
    ScreenRect r = toScreen(node.place, node.pixelsPerUnit);
    if (auto* img = o.getComponent<UiImage>(); img && img->enabled()) {
        Color color = img->color;
        // Only a Button on the same object tints the image; child icons and labels keep their own
        // colours.
        if (auto* b = o.getComponent<Button>(); b && b->enabled()) color = multiply(color, b->tint());
        if (color.a > 0 && r.width > 0 && r.height > 0) {
            TextureId texture = spriteTexture(img->sprite);
            bool flipX = node.place.scale.x < 0, flipY = node.place.scale.y < 0;
            const SpriteInfo* info = findSprite(img->sprite.name);
            Vec2 pivot = r.pivotPoint();
            auto add = [&](float x, float y, float w, float h, Vec4 uv) {
                UiRect& q = frame.addRect();
                q.x = x;
                q.y = y;
                q.width = w;
                q.height = h;
                q.color = color;
                q.texture = texture;
                // Swapping the start and end coordinates mirrors the picture, since the rectangle
                // itself has a positive size even under a negative scale.
                q.uv = {flipX ? uv.z : uv.x, flipY ? uv.w : uv.y, flipX ? uv.x : uv.z, flipY ? uv.y : uv.w};
                q.rotationDegrees = r.rotationDegrees;
                // Expresses the widget's pivot as a fraction of this piece, which may fall outside
                // 0 to 1: a pivot at 50 seen from a piece 10 wide at 0 is 5. All pieces thus turn
                // about one point and stay joined. Callers pass only positive sizes.
                q.pivot = {(pivot.x - x) / w, (pivot.y - y) / h};
                return &q;
            };
            if (info && info->border > 0 && img->fillMethod == FillMethod::None) {
                // Nine-sliced: the corners keep their size, the edges and the middle stretch.
                float s = node.pixelsPerUnit;
                // Corners are limited to half the widget so opposite ones cannot overlap. A border
                // of 16 at scale 2 asks for 32 pixels, but a widget 50 wide allows 25; the middle
                // column is then empty and the size test below drops it.
                float bx = std::min(info->border * s * std::abs(node.place.scale.x), r.width / 2);
                float by = std::min(info->border * s * std::abs(node.place.scale.y), r.height / 2);
                // The border as a fraction of the texture: 16 out of 64 gives 0.25, so the middle
                // covers 0.25 to 0.75.
                float ub = info->border / static_cast<float>(info->size);
                float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
                float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
                float us[4] = {0, ub, 1 - ub, 1};
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        if (xs[i + 1] - xs[i] > 1e-3f && ys[j + 1] - ys[j] > 1e-3f)
                            add(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j],
                                {us[i], us[j], us[i + 1], us[j + 1]});
            } else {
                // A filled image stays in one piece, because the fill amount applies to the
                // rectangle as a whole.
                UiRect* q = add(r.x, r.y, r.width, r.height, {0, 0, 1, 1});
                q->fill = img->fillMethod;
                q->fillAmount = img->fillAmount();
                q->fillFromEnd = img->fillFromEnd;
            }
        }
    }
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && !t->text.empty() && t->color.a > 0) {
        auto add = [&](Vec2 offset, Color color) {
            UiText& q = frame.addText();
            q.text = t->text;
            q.x = r.x + offset.x;
            q.y = r.y + offset.y;
            q.width = r.width;
            q.height = r.height;
            // Font size follows the vertical scale only, and its absolute value, so a mirrored
            // widget keeps a positive text size.
            q.fontSize = t->fontSize * node.pixelsPerUnit * std::abs(node.place.scale.y);
            q.color = color;
            q.horizontal = t->horizontalAlign;
            q.vertical = t->verticalAlign;
            q.wrap = t->wrap;
        };
        if (t->outline.a > 0 && t->outlineWidth > 0) {
            // Eight copies around the letters make a rim any font renderer can draw; it fades with the text.
            const float w = std::max(1.0f, t->outlineWidth * node.pixelsPerUnit);
            Color rim = t->outline;
            // Text at alpha 0.5 with an outline at 0.5 gives a rim at 0.25.
            rim.a *= t->color.a;
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * 45 * kDeg2Rad;
                // Whole-pixel offsets, 45 degrees apart: at a width of 2 the diagonal copy moves
                // by 1.41, rounded to (1, 1).
                add({std::round(std::cos(a) * w), std::round(std::sin(a) * w)}, rim);
            }
        }
        // Added after the rim copies so the letters lie over them.
        add({0, 0}, t->color);
    }
}

} // namespace tg
