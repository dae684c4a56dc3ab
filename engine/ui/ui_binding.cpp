/*
 * Carries out what a widget is bound to, and reads and writes those bindings in scene files.
 * Reading resolves the target path to an object and checks it with findReceiver; calling repeats
 * that check, since the object may have gone or changed meanwhile, then hands the operation to the
 * runtime. A binding that fails the check is skipped and the rest still run.
 */
#include "engine/ui/ui_binding.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace tg {

namespace {

// The component of target that carries the operation, or nullptr with why in `error`.
Component* findReceiver(GameObject& target, const std::string& component, const std::string& op,
                        std::string& error) {
    // With no class asked for, the class counts as found, so a failure is reported as a missing
    // operation. The loop goes on past a matching component that lacks the operation, and the
    // first one that has it wins.
    bool classFound = component.empty();
    for (auto& c : target.components()) {
        if (c->classDesc().name != component && !component.empty()) continue;
        classFound = true;
        if (c->classDesc().op(op)) return c.get();
    }
    if (!classFound)
        error = "object \"" + target.path() + "\" has no component \"" + component + "\"";
    else
        error = "object \"" + target.path() + "\" has no operation \"" + op + "\"" +
                (component.empty() ? "" : " on \"" + component + "\"");
    return nullptr;
}

} // namespace

int callBindings(const std::vector<UiBinding>& bindings, const Component& owner, std::string_view field,
                 const Value* override) {
    int calls = 0;
    // By index: a call may change what the widget holds, and must not leave us on a dangling iterator.
    for (size_t i = 0; i < bindings.size(); ++i) {
        const UiBinding& b = bindings[i];
        GameObject* target = b.target.get();
        // The path is looked up, afresh on each call, only while target was never set. A target
        // that was set but is gone stays an error, so another object that has since taken its path
        // is not called.
        if (!target && b.target == ObjectRef() && !b.targetPath.empty())
            target = owner.gameObject().runtime().findPath(b.targetPath);
        std::string error;
        Component* receiver = nullptr;
        if (!target && !(b.target == ObjectRef()))
            error = b.targetPath.empty() ? "the target was destroyed"
                                         : "the target \"" + b.targetPath + "\" was destroyed";
        else if (!target)
            error = b.targetPath.empty() ? "no target" : "no object \"" + b.targetPath + "\"";
        else
            receiver = findReceiver(*target, b.component, b.op, error);
        if (!receiver) {
            if (!b.reported)
                log::errorf("object \"{}\", component \"{}\", field \"{}\": {}", owner.gameObject().path(),
                            owner.classDesc().name, field, error);
            b.reported = true;
            continue;
        }
        std::string op = b.op; // the call may reach back into this list
        // Copied as well, since b may dangle once the operation runs; nothing after the call reads
        // b.
        Value arg = override ? *override : b.arg;
        owner.gameObject().runtime().callOperation(*receiver, op, arg);
        ++calls;
    }
    return calls;
}

Json Codec<UiBinding>::toJson(const UiBinding& b) {
    Json out = Json::object();
    GameObject* t = b.target.get();
    // A live target gives its own path; targetPath serves when the target was never set or is
    // gone.
    out["target"] = t ? t->path() : b.targetPath;
    if (!b.component.empty()) out["component"] = b.component;
    out["op"] = b.op;
    if (auto* f = std::get_if<float>(&b.arg)) out["arg"] = *f;
    if (auto* i = std::get_if<int>(&b.arg)) out["arg"] = *i;
    if (auto* v = std::get_if<bool>(&b.arg)) out["arg"] = *v;
    if (auto* s = std::get_if<std::string>(&b.arg)) out["arg"] = *s;
    return out;
}

bool Codec<UiBinding>::fromJson(const Json& j, UiBinding& b, const LoadContext& c, std::string& e) {
    const char* shape = "expected {\"target\": path, \"op\": name} with optional \"arg\" and \"component\"";
    if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["target"].is_string() ||
        !j["op"].is_string())
        return (e = shape), false;
    // Catches a misspelt optional key, such as "args", which would otherwise be ignored silently.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "op" && it.key() != "arg" && it.key() != "component")
            return (e = "unknown key \"" + it.key() + "\" in a binding; " + shape), false;
    // Filled apart from b, so a failed read leaves b as it was.
    UiBinding out;
    out.targetPath = j["target"].get<std::string>();
    out.op = j["op"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) return (e = "\"component\" must be a class name"), false;
        out.component = j["component"].get<std::string>();
    }
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        float f = 0;
        // Booleans are tested first so that true stays a bool. There is no int branch: a number is
        // kept as a float, even one that toJson wrote from an int.
        if (a.is_boolean())
            out.arg = a.get<bool>();
        else if (jsonToFloat(a, f))
            out.arg = f;
        else if (a.is_string())
            out.arg = a.get<std::string>();
        else
            return (e = "\"arg\" must be a number, true/false or a string"), false;
    }
    GameObject* target = c.resolve ? c.resolve(out.targetPath) : nullptr;
    if (!target) return (e = "no object \"" + out.targetPath + "\""), false;
    if (!findReceiver(*target, out.component, out.op, e)) return false;
    out.target = target;
    b = std::move(out);
    return true;
}

} // namespace tg
