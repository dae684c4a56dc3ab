/*
 * Rebuilds an object and its subtree as new objects, depth first, carrying each component's values
 * across through its class's field getters and setters. It all runs inside one runtime batch, and
 * a field that fails is logged and skipped while the rest goes on.
 */
#include "engine/content/object_copy.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"

namespace tg {

namespace {

void copyInto(Runtime& runtime, const GameObject& from, GameObject& to, const LoadContext& context) {
    to.setTag(from.tag());
    to.layer = from.layer;
    to.setLocalPosition(from.localPosition());
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    for (const auto& component : from.components()) {
        const ClassDesc& desc = component->classDesc();
        // A class with no create function is left out of the copy, without a warning.
        if (!desc.create) continue;
        Component* made = to.addComponent(desc);
        if (!made) continue;
        for (const FieldDesc& field : desc.fields) {
            std::string error;
            if (!field.set(made, field.get(component.get()), context, error))
                log::warningf("{}: {}.{} was not copied: {}", to.path(), desc.name, field.name, error);
        }
        made->setEnabled(component->enabled());
    }
    for (const auto& child : from.children()) {
        GameObject& copy = runtime.createObject(child->name(), &to);
        copyInto(runtime, *child, copy, context);
        copy.setActive(child->activeSelf());
    }
}

} // namespace

GameObject& copyObject(Runtime& runtime, const GameObject& original, GameObject* parent) {
    // References given as paths are looked up in the whole scene, not from the copy's root.
    const LoadContext context{[&runtime](std::string_view path) { return runtime.findPath(path); }};
    runtime.beginBatch();
    GameObject& copy = runtime.createObject(original.name(), parent);
    copyInto(runtime, original, copy, context);
    copy.setActive(true);
    runtime.endBatch();
    return copy;
}

} // namespace tg
