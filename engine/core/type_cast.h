#pragma once
// dynamic_cast with its answer remembered per most-derived class. The library's cast compares type names
// on every miss, and the per-frame scans (find a canvas, a road, a component on each object) are mostly
// misses. The answer depends only on the object's dynamic type, so it is learnt once per type and read
// back from a small table after that. Same result as dynamic_cast, null in, null out.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace tg {

namespace detail {

// One table per target type: dynamic type → offset to the target, or "not one".
class CastTable {
public:
    static constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;

    // The remembered offset, or false when this type has not been seen yet.
    bool lookup(const std::type_info* type, std::ptrdiff_t& offset) const {
        if (slots_.empty()) return false;
        for (size_t i = hash(type);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.type == type) return (offset = s.offset), true;
            if (!s.type) return false;
        }
    }
    void remember(const std::type_info* type, std::ptrdiff_t offset) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        size_t i = hash(type);
        while (slots_[i].type)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {type, offset};
        ++used_;
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    size_t hash(const std::type_info* type) const {
        return static_cast<size_t>(((reinterpret_cast<std::uintptr_t>(type) >> 4) * 0x9E3779B97F4A7C15ull) >>
                                   32) &
               (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.type) remember(s.type, s.offset);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

} // namespace detail

// dynamic_cast<To*>(from), from a polymorphic base. Trap: single-threaded, like the rest of the runtime.
template <typename To, typename From> To* cachedCast(From* from) {
    if (!from) return nullptr;
    static detail::CastTable table;
    const std::type_info* type = &typeid(*from);
    std::ptrdiff_t offset;
    if (!table.lookup(type, offset)) {
        To* to = dynamic_cast<To*>(from);
        offset = to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from)
                    : detail::CastTable::kNotOne;
        table.remember(type, offset);
        return to;
    }
    if (offset == detail::CastTable::kNotOne) return nullptr;
    using Bytes = std::conditional_t<std::is_const_v<From>, const char*, char*>;
    return reinterpret_cast<To*>(reinterpret_cast<Bytes>(from) + offset);
}

} // namespace tg
