// The hazards that react to contacts: collider1, speedslow, collide, box and ColorChange; and Destruct.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/hooks.h"
#include "game/track/hazards.h"
#include "game/track/ho_move.h"

#include <algorithm>

namespace tg::game {

namespace {

hoMove* moverOn(const ObjectRef& rider) {
    // Null covers an empty reference, a rider that is gone and a rider without a hoMove; callers
    // report all three as a missing reference.
    GameObject* o = rider.get();
    return o ? o->getComponent<hoMove>() : nullptr;
}

bool isPlayer(const GameObject& o) {
    // CheckCollider compares with the same spelling, so the tag has to be changed in both places
    // together.
    return o.compareTag("Mypalyer");
}

// The caller passes its own MissingRefs and itself, so a report is made in the name of the
// component that holds the reference.
void setShown(const ObjectRef& object, bool shown, MissingRefs& missing, const Component& owner) {
    if (GameObject* o = object.get())
        o->setActive(shown);
    else
        missing.report(owner, object);
}

} // namespace

// --- collider1 -------------------------------------------------------------------------------------------

const ClassDesc& collider1::describe() {
    static const ClassDesc d = ClassBuilder<collider1>("collider1").field("enemy", &collider1::enemy).build();
    return d;
}

void collider1::onTriggerEnter(Collider& other) {
    if (!isPlayer(other.gameObject())) return;
    if (hoMove* mover = moverOn(enemy))
        mover->speed += 7;
    else
        missing_.report(*this, enemy);
}

// --- speedslow -------------------------------------------------------------------------------------------

const ClassDesc& speedslow::describe() {
    static const ClassDesc d = ClassBuilder<speedslow>("speedslow").field("enemy", &speedslow::enemy).build();
    return d;
}

// Picks a value v that ChangeSpeed turns into a slow forward rate. Speed-based at 20: v is 20, the
// rate 5 / 20 = 0.25, so 5 m/s. Speed-based at 3: v is 18 and the rate 1, so it isn't sped up.
// Timed at 12 s: v is 63, the rate 12 / 48 = 0.25, so the path takes 48 s.
float speedslow::crawlSpeed(float originSpeed, bool speedBased) {
    // ChangeSpeed plays a speed-based mover at (v − 15) / originSpeed of its pace and a timed one at
    // originSpeed / (v − 15): a plain 5 would run it backwards.
    constexpr float kCrawl = 5; // m/s
    // A zero or negative start speed can't be scaled from; the fixed 20 keeps the value above 15.
    if (originSpeed <= 0) return 15 + kCrawl;
    return speedBased ? 15 + std::min(kCrawl, originSpeed) : 15 + 4 * originSpeed;
}

void speedslow::onTriggerEnter(Collider& other) {
    // The tag belongs to the volume, not to the player, because this component sits on the rider.
    if (!other.gameObject().compareTag("6th_Lvl_Lap1")) return;
    hoMove* mover = moverOn(enemy);
    if (!mover) return missing_.report(*this, enemy);
    // Worked out from originSpeed, not the current speed, so meeting the volume twice gives the
    // same crawl and not a slower one.
    mover->ChangeSpeed(crawlSpeed(mover->originSpeed, mover->timeValue == hoMove::TimeValue::speed));
}

// --- collide ---------------------------------------------------------------------------------------------

const ClassDesc& collide::describe() {
    static const ClassDesc d =
        ClassBuilder<collide>("collide").classWide("counter", &collide::counter).build();
    return d;
}

void collide::start() {
    // Both fields are class-wide and survive a scene reload; left alone, they would carry the last
    // run's contacts and failure into the new one.
    counter = 0;
    failed_ = false;
}

void collide::met(const GameObject& other) {
    // Collisions and triggers both end here, and the counter is shared, so contacts of different
    // collide objects add up to one total.
    if (other.compareTag("ground")) ++counter;
}

void collide::onCollisionEnter(const Collision& collision) {
    // A collision can come without an object; it isn't counted.
    if (collision.gameObject) met(*collision.gameObject);
}

void collide::onTriggerEnter(Collider& other) {
    met(other.gameObject());
}

void collide::update() {
    log::linef("Counter{}", counter);
    // One failure: repeated every frame it would fight whatever later shows a panel or starts time again.
    if (counter != 3 || failed_) return;
    // Set before the hook is called, so a hook that is unset or returns false is reported once and
    // not tried again on later frames.
    failed_ = true;
    if (!gameHooks().failLevelAtOnce || !gameHooks().failLevelAtOnce())
        missing_.reportNone(*this, "gameplay_manger.instance");
}

// --- box -------------------------------------------------------------------------------------------------

const ClassDesc& box::describe() {
    static const ClassDesc d = ClassBuilder<box>("box")
                                   .field("AccidentTag", &box::AccidentTag)
                                   .routine("showAccidentTag", &box::showAccidentTag)
                                   .build();
    return d;
}

void box::onTriggerEnter(Collider& other) {
    // The notice needs a timed wait, so it runs as a routine and this callback returns at once.
    if (isPlayer(other.gameObject())) startRoutine("showAccidentTag");
}

Routine box::showAccidentTag() {
    setShown(AccidentTag, true, missing_, *this);
    co_await wait(3);
    // The reference is resolved again after the wait, so a notice destroyed during the 3 s is
    // reported and not touched.
    setShown(AccidentTag, false, missing_, *this);
}

// --- ColorChange -----------------------------------------------------------------------------------------

const ClassDesc& ColorChange::describe() {
    static const ClassDesc d = ClassBuilder<ColorChange>("ColorChange")
                                   .field("ConOnkrna", &ColorChange::ConOnkrna)
                                   .field("conOffkrna", &ColorChange::conOffkrna)
                                   .build();
    return d;
}

void ColorChange::onCollisionEnter(const Collision& collision) {
    // The object is tested before isPlayer, which takes a reference and can't accept null.
    if (!collision.gameObject || !isPlayer(*collision.gameObject)) return;
    // The two halves are independent: a missing object is reported and the other is still
    // switched. Further hits set the same states again.
    setShown(ConOnkrna, true, missing_, *this);
    setShown(conOffkrna, false, missing_, *this);
}

// --- Destruct --------------------------------------------------------------------------------------------

const ClassDesc& Destruct::describe() {
    static const ClassDesc d =
        ClassBuilder<Destruct>("Destruct").op("DestroyCurrentPanel", &Destruct::DestroyCurrentPanel).build();
    return d;
}

void Destruct::DestroyCurrentPanel() {
    // Destroys the whole object that carries this component, not just the component.
    runtime().destroy(gameObject());
}

} // namespace tg::game
