/*
 * Passes a Joint's enable, disable and destroy events on to the runtime's PhysicsService, and
 * describes its settings by name. Enabling looks the service up and keeps the pointer, which the
 * two later events reuse. Without a service the joint logs an error and does nothing more.
 */
#include "engine/physics/joint.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"

namespace tg {

const ClassDesc& Joint::describe() {
    // Built once, on the first call; the handles and rest pose are runtime state and stay out of
    // it.
    static const ClassDesc d = ClassBuilder<Joint>("Joint")
                                   .field("kind", &Joint::kind)
                                   .field("connectedBody", &Joint::connectedBody)
                                   .field("anchor", &Joint::anchor)
                                   .field("axis", &Joint::axis)
                                   .field("swingSpan1", &Joint::swingSpan1)
                                   .field("swingSpan2", &Joint::swingSpan2)
                                   .field("twistSpan", &Joint::twistSpan)
                                   .field("lowAngle", &Joint::lowAngle)
                                   .field("highAngle", &Joint::highAngle)
                                   .build();
    return d;
}

void Joint::onEnable() {
    service_ = PhysicsService::find(runtime());
    if (!service_) {
        log::errorf("Joint on {} holds nothing: the runtime has no PhysicsService (add it before the scene "
                    "loads)",
                    gameObject().path());
        return;
    }
    service_->jointEnabled(*this);
}

void Joint::onDisable() {
    // Null if onEnable never ran or its latest lookup found no service.
    if (service_) service_->jointDisabled(*this);
}

void Joint::onDestroy() {
    if (service_) service_->jointDestroyed(*this);
}

} // namespace tg
