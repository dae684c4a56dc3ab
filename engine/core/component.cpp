/*
 * Passes a component's requests on to the runtime of the object it sits on, so object_ must be set
 * before timers, routines or enabling are used. A routine asked for by name is first looked up in
 * the class description and then takes the same path as one passed in directly, where a hidden
 * object is refused before the scheduler is reached.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace tg {

SlotTable<Component>& componentSlots() {
    static SlotTable<Component> table;
    return table;
}

Component::~Component() {
    // An id that never received a slot has generation 0, which erase ignores.
    componentSlots().erase(id_);
}

Runtime& Component::runtime() const {
    return object_->runtime();
}

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    // enabled_ still holds the old value when the runtime gets this call.
    runtime().setComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->showing();
}

float Component::deltaTime() const {
    return runtime().deltaTime();
}

void Component::invoke(std::string_view name, float seconds) {
    runtime().scheduler().invoke(*this, std::string(name), seconds);
}
void Component::cancelInvoke(std::string_view name) {
    runtime().scheduler().cancelInvoke(*this, name);
}
bool Component::isInvoking(std::string_view name) const {
    return runtime().scheduler().isInvoking(*this, name);
}

void Component::startRoutine(Routine routine, std::string_view name) {
    if (!object_->showing()) {
        log::errorf("{} on {} cannot start a routine while its object is hidden", desc_->name,
                    object_->path());
        return;
    }
    runtime().scheduler().start(*this, std::move(routine), std::string(name));
}

bool Component::startRoutine(std::string_view name) {
    const RoutineDesc* r = desc_->routine(name);
    if (!r) {
        log::errorf("{} has no routine \"{}\"; describe it with .routine(\"{}\", ...)", desc_->name, name,
                    name);
        return false;
    }
    // True means only that the name is described; a hidden object still refuses the routine inside
    // this call.
    startRoutine(r->make(*this), name);
    return true;
}

void Component::stopRoutine(std::string_view name) {
    // An empty name would stop every routine, as stopAllRoutines does, so it is dropped.
    if (!name.empty()) runtime().scheduler().stop(*this, name);
}
void Component::stopAllRoutines() {
    runtime().scheduler().stop(*this, {});
}

} // namespace tg
