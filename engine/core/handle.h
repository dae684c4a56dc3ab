#pragma once
// Weak handles: an index and a generation into a slot table. A handle reads as empty once its thing is
// destroyed, so nothing ever calls into a destroyed object or component.
#include "engine/core/check.h"

#include <cstdint>
#include <vector>

namespace tg {

template <typename T> class SlotTable {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0; // 0 never names a live slot
        bool operator==(const Id&) const = default;
    };

    Id insert(T* thing) {
        TG_ASSERT(thing != nullptr, "a slot names a live thing");
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            TG_ASSERT(slots_[index].thing == nullptr, "a freed slot is empty until it is taken again");
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({nullptr, 0});
        }
        Slot& s = slots_[index];
        s.thing = thing;
        s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        return {index, s.generation};
    }
    void erase(Id id) {
        if (!get(id)) return;
        slots_[id.index].thing = nullptr;
        free_.push_back(id.index);
    }
    T* get(Id id) const {
        if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.thing : nullptr;
    }

private:
    struct Slot {
        T* thing;
        uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace tg
