#pragma once
// Storage behind MeshId / TextureId: a slot index and a generation, so a handle to something destroyed
// reads as stale instead of reaching whatever took its place.
#include <cstdint>
#include <optional>
#include <vector>

namespace tg {

template <typename T> class SlotPool {
public:
    // Stores value and returns its handle (Id is MeshId or TextureId).
    template <typename Id> Id add(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        return Id{index, s.generation};
    }

    // The value, or null when the handle is empty or stale.
    template <typename Id> T* get(Id id) {
        if (id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.value && s.generation == id.generation ? &*s.value : nullptr;
    }
    template <typename Id> const T* get(Id id) const { return const_cast<SlotPool*>(this)->get(id); }

    // Takes the value out and frees the slot; nullopt for a stale handle.
    template <typename Id> std::optional<T> remove(Id id) {
        if (!get(id)) return std::nullopt;
        Slot& s = slots_[id.index];
        std::optional<T> out = std::move(s.value);
        s.value.reset();
        // Generation 0 means "no handle", so skip it when counting round.
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(id.index);
        return out;
    }

    // Calls f on every stored value (for releasing everything at shutdown).
    template <typename F> void forEach(F&& f) {
        for (Slot& s : slots_)
            if (s.value) f(*s.value);
    }
    size_t size() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace tg
