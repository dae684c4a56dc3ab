/*
 * Looks up members of a class description by name, and keeps the program-wide list of
 * descriptions.
 */
#include "engine/core/class_desc.h"

#include "engine/core/log.h"

namespace tg {

namespace {
// A linear search where the first match wins; the pointer goes into the vector, so it lasts only
// while that vector is unchanged.
template <typename T> const T* findByName(const std::vector<T>& list, std::string_view n) {
    for (const auto& x : list)
        if (x.name == n) return &x;
    return nullptr;
}
} // namespace

const FieldDesc* ClassDesc::field(std::string_view n) const {
    return findByName(fields, n);
}
const OpDesc* ClassDesc::op(std::string_view n) const {
    return findByName(ops, n);
}
const RoutineDesc* ClassDesc::routine(std::string_view n) const {
    return findByName(routines, n);
}
const OpDesc* ClassDesc::message(std::string_view n) const {
    return findByName(messages, n);
}

ClassRegistry& ClassRegistry::global() {
    static ClassRegistry registry;
    return registry;
}

// Stores the address, not a copy, so the description must outlive the registry, as a function's
// static does.
void ClassRegistry::add(const ClassDesc& desc) {
    if (byName_.count(desc.name)) return;
    byName_.emplace(desc.name, &desc);
    ordered_.push_back(&desc);
}

const ClassDesc* ClassRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void ClassRegistry::resetClassWide() const {
    for (const ClassDesc* d : ordered_)
        for (const auto& w : d->classWide)
            w.reset();
}

} // namespace tg
