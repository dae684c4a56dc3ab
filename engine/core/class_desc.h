#pragma once
// One description per component class: its editor fields with defaults, its operations (what buttons,
// sliders, deferred calls and animation events may name), its timed routines, its named-message handlers
// and its class-wide fields. The scene loader, calls by name, messages, button bindings, the state dump and
// the fresh-run reset all read this one description.
//
//   const ClassDesc& Spinner::describe() {
//       static const ClassDesc d = ClassBuilder<Spinner>("Spinner")
//           .field("speed", &Spinner::speed)
//           .op("Reverse", &Spinner::Reverse)
//           .routine("SpinFor", &Spinner::SpinFor)
//           .message("Stop", &Spinner::Stop)
//           .classWide("spins", &Spinner::spins)
//           .build();
//       return d;
//   }
#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

enum HookBits : unsigned { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

struct OpDesc {
    std::string name;
    std::function<void(Component&, const Value&)> call;
};

struct RoutineDesc {
    std::string name;
    std::function<Routine(Component&)> make;
};

// A class-wide (static) field: read for the state dump, set back to its first value for a fresh run.
struct ClassWideDesc {
    std::string name;
    std::function<Json()> get;
    std::function<void()> reset;
};

struct ClassDesc {
    std::string name;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract bases
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;
    std::vector<RoutineDesc> routines;
    std::vector<OpDesc> messages;
    std::vector<ClassWideDesc> classWide;
    unsigned hooks = 0;

    const FieldDesc* field(std::string_view n) const;
    const OpDesc* op(std::string_view n) const;
    const RoutineDesc* routine(std::string_view n) const;
    const OpDesc* message(std::string_view n) const;
};

namespace detail {
template <typename T> unsigned hookBits() {
    unsigned bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) bits |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) bits |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) bits |= kHookLateUpdate;
    return bits;
}
template <typename T, typename Fn> std::function<void(Component&, const Value&)> bindCall(Fn fn) {
    if constexpr (std::is_invocable_v<Fn, T&>) {
        return [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
    } else if constexpr (std::is_invocable_v<Fn, T&, const Value&>) {
        return [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v); };
    } else if constexpr (std::is_invocable_v<Fn, T&, float>) {
        return [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(valueAsFloat(v)); };
    } else if constexpr (std::is_invocable_v<Fn, T&, int>) {
        return [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(static_cast<int>(valueAsFloat(v)));
        };
    } else {
        static_assert(std::is_invocable_v<Fn, T&, bool>,
                      "operations take nothing, a Value, a float, an int or a bool");
        return [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(valueAsFloat(v) != 0.0f); };
    }
}
} // namespace detail

template <typename T> class ClassBuilder {
public:
    explicit ClassBuilder(std::string name) {
        desc_.name = std::move(name);
        if constexpr (!std::is_abstract_v<T>) desc_.create = [] { return std::make_unique<T>(); };
        desc_.hooks = detail::hookBits<T>();
    }
    // Inherits the fields, operations, routines and messages of a described base class.
    ClassBuilder& base(const ClassDesc& b) {
        desc_.fields.insert(desc_.fields.end(), b.fields.begin(), b.fields.end());
        desc_.ops.insert(desc_.ops.end(), b.ops.begin(), b.ops.end());
        desc_.routines.insert(desc_.routines.end(), b.routines.begin(), b.routines.end());
        desc_.messages.insert(desc_.messages.end(), b.messages.begin(), b.messages.end());
        return *this;
    }
    // An editor field; its default is the member's initial value.
    template <typename F> ClassBuilder& field(std::string name, F T::*member) {
        desc_.fields.push_back(makeField<F>(
            std::move(name),
            [member](void* b) { return &(static_cast<T*>(static_cast<Component*>(b))->*member); },
            sample().*member));
        return *this;
    }
    // Every field of a settings record the component holds, under the record's own names and at the top
    // level of the component in files, so the record's list is the only one.
    template <DescribedRecord S> ClassBuilder& fields(S T::*member) {
        const S& defaults = sample().*member;
        for (const FieldDesc& f : recordFields<S>()) {
            FieldDesc d = f;
            d.defaultValue = f.get(&defaults);
            d.get = [member, get = f.get](const void* b) {
                return get(&(static_cast<const T*>(static_cast<const Component*>(b))->*member));
            };
            d.set = [member, set = f.set](void* b, const Json& j, const LoadContext& c, std::string& e) {
                return set(&(static_cast<T*>(static_cast<Component*>(b))->*member), j, c, e);
            };
            d.address = [member, address = f.address](const void* b) {
                return address(&(static_cast<const T*>(static_cast<const Component*>(b))->*member));
            };
            if (f.element)
                d.element = [member, element = f.element](const void* b, const void* p) {
                    return element(&(static_cast<const T*>(static_cast<const Component*>(b))->*member), p);
                };
            desc_.fields.push_back(std::move(d));
        }
        return *this;
    }
    template <typename Fn> ClassBuilder& op(std::string name, Fn fn) {
        desc_.ops.push_back({std::move(name), detail::bindCall<T>(fn)});
        return *this;
    }
    ClassBuilder& routine(std::string name, Routine (T::*fn)()) {
        desc_.routines.push_back(
            {std::move(name), [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <typename Fn> ClassBuilder& message(std::string name, Fn fn) {
        desc_.messages.push_back({std::move(name), detail::bindCall<T>(fn)});
        return *this;
    }
    // A class-wide field; a fresh run sets it back to the value it holds now.
    template <typename F> ClassBuilder& classWide(std::string name, F* variable) {
        F initial = *variable;
        desc_.classWide.push_back({std::move(name), [variable] { return Codec<F>::toJson(*variable); },
                                   [variable, initial] { *variable = initial; }});
        return *this;
    }
    ClassDesc build() { return std::move(desc_); }

private:
    T& sample() {
        if constexpr (std::is_abstract_v<T>) {
            static_assert(!std::is_abstract_v<T>,
                          "abstract component classes describe no fields of their own");
        } else {
            if (!sample_) sample_ = std::make_unique<T>();
            return *sample_;
        }
    }
    ClassDesc desc_;
    std::unique_ptr<T> sample_;
};

// Every component class the program knows, by name. Registration is explicit (engine, game, tests).
class ClassRegistry {
public:
    static ClassRegistry& global();
    // Adds a description; a second add of the same name is ignored.
    void add(const ClassDesc& desc);
    const ClassDesc* find(std::string_view name) const;
    const std::vector<const ClassDesc*>& all() const { return ordered_; }
    // Sets every class-wide field back to its first value: a fresh run.
    void resetClassWide() const;

private:
    std::map<std::string, const ClassDesc*, std::less<>> byName_;
    std::vector<const ClassDesc*> ordered_;
};

} // namespace tg
