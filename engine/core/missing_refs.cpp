/*
 * Logs each missing reference once, by building a key for it and asking once() whether that key is
 * new. Keys do not include the owner, so components sharing one instance would also share its
 * silence.
 */
#include "engine/core/missing_refs.h"

#include "engine/core/check.h"
#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>

namespace tg {

bool MissingRefs::once(std::string_view key) {
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
    reported_.emplace_back(key);
    return true;
}

void MissingRefs::reportAt(const Component& owner, const void* field, std::string_view detail) {
    const ClassDesc& desc = owner.classDesc();
    // The name is found by address, so field must refer to the member itself, not a copy.
    std::string name = fieldNameAt(desc.fields, &owner, field);
    TG_ASSERT(!name.empty(), "a missing reference is reported through a field its class describes");
    if (name.empty()) name = "(a field it does not describe)";
    // The detail becomes part of the key, so each detail of a field gets its own line.
    if (!detail.empty()) name += " (" + std::string(detail) + ")";
    if (once(name)) log::errorf("{}: {}.{} is not set", owner.gameObject().path(), desc.name, name);
}

void MissingRefs::reportNone(const Component& owner, std::string_view what) {
    if (once(what))
        log::errorf("{}: {} finds no {}", owner.gameObject().path(), owner.classDesc().name, what);
}

} // namespace tg
