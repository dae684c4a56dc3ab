#pragma once
// What a button or slider calls: a described operation on a target object, with an optional argument.
// In a scene file: {"target": "Bike", "op": "BikeAccelForward", "arg": 1}; "component": "BikeControl" picks
// the class when several on the target have an operation of that name (else the first that has it is used).
// Reading a file checks that the target exists and has the operation, so a misspelt binding is a load error.
#include "engine/core/codec.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

#include <string>
#include <vector>

namespace tg {

class Component;

struct UiBinding {
    ObjectRef target; // resolved when the file is read
    std::string
        targetPath; // as written; looked up at call time when target was never set (bindings made in code)
    std::string component;         // class name, or "" for the first component that has the operation
    std::string op;                // operation name as the target's class describes it
    Value arg;                     // NoValue, bool, float or string; a slider passes its value instead
    mutable bool reported = false; // a broken binding logs once, not on every press
};

// Calls every binding in order. A binding that cannot be called logs one line naming the widget's object,
// its component and field (e.g. "onClick") and is skipped. `override` replaces the bindings' own arguments
// (sliders pass their value). Returns how many calls were made.
int callBindings(const std::vector<UiBinding>& bindings, const Component& owner, std::string_view field,
                 const Value* override = nullptr);

template <> struct Codec<UiBinding> {
    static std::string typeName() { return "binding"; }
    static Json toJson(const UiBinding& b);
    static bool fromJson(const Json& j, UiBinding& b, const LoadContext& c, std::string& e);
};

} // namespace tg
