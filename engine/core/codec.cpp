/*
 * Turns JSON values into field values and back, refusing what does not fit with a message in the
 * error string. Single values go through the number, colour and reference readers; readFields and
 * writeFields walk a list of field descriptions and call each one's accessors on an untyped base.
 * Records nest by having their codec call these two again.
 */
#include "engine/core/codec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tg {

bool jsonToInt(const Json& j, int& out) {
    // Unsigned values are tested first: read as int64, 18446744073709551615 would wrap to -1 and
    // pass the range check below.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    const auto n = j.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(n);
    return true;
}

bool jsonToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, which fails every comparison, is refused too. The check
    // comes before the cast because a double such as 1e39 is out of float's range.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

// Writes n floats in a row from out. Elements before a bad one are already stored when it returns
// false.
bool readFloats(const Json& j, float* out, size_t n, std::string& error) {
    if (!j.is_array() || j.size() != n) {
        error = "expected a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!jsonToFloat(j[i], out[i])) {
            error = "expected a list of " + std::to_string(n) + " numbers within ±3.4e38";
            return false;
        }
    }
    return true;
}

bool Codec<Color>::fromJson(const Json& j, Color& c, const LoadContext&, std::string& e) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            char* end = nullptr;
            unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
            // strtoul stops at the first character it cannot use, so "#12345g" does not reach the
            // terminator and is refused.
            if (end && *end == '\0') {
                // Six digits get an opaque alpha: "#ff8000" gives 0xff8000, then 0xff8000ff, so
                // red is 1, green 128/255, blue 0 and alpha 1.
                if (s.size() == 7) v = (v << 8) | 0xff;
                c = {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                     (v & 0xff) / 255.0f};
                return true;
            }
        }
        e = "expected a colour \"#rrggbb\" or [r, g, b, a]";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Read into a local so a bad list leaves c untouched; alpha stays 1 when only three
        // numbers are given.
        float v[4] = {1, 1, 1, 1};
        std::string ignored;
        if (readFloats(j, v, j.size(), ignored)) {
            c = {v[0], v[1], v[2], v[3]};
            return true;
        }
    }
    e = "expected a colour \"#rrggbb\" or [r, g, b, a]";
    return false;
}

Json Codec<ObjectRef>::toJson(const ObjectRef& r) {
    GameObject* o = r.get();
    return o ? Json(o->path()) : Json(nullptr);
}

bool Codec<ObjectRef>::fromJson(const Json& j, ObjectRef& r, const LoadContext& c, std::string& e) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        r = {};
        return true;
    }
    if (!j.is_string()) return (e = "expected an object path or null"), false;
    // With no resolver set, a non-empty reference fails as if the object did not exist.
    GameObject* o = c.resolve ? c.resolve(j.get_ref<const std::string&>()) : nullptr;
    if (!o) return (e = "no object \"" + j.get<std::string>() + "\""), false;
    r = o;
    return true;
}

bool readComponentRef(const Json& j, Component*& out, const LoadContext& c, std::string& e,
                      const std::function<bool(Component*)>& accept, std::string_view typeName) {
    out = nullptr;
    ObjectRef obj;
    if (!Codec<ObjectRef>::fromJson(j, obj, c, e)) return false;
    // An empty reference is valid and leaves out null.
    if (!obj) return true;
    for (auto& comp : obj->components())
        if (accept(comp.get())) {
            out = comp.get();
            return true;
        }
    e = "object \"" + obj->path() + "\" has no matching " + std::string(typeName);
    return false;
}

// Only the object's path is written, so reading it back picks the first component there that fits
// the type.
Json componentRefToJson(const Component* comp) {
    return comp ? Json(comp->gameObject().path()) : Json(nullptr);
}

// Goes by the keys in the file, so a field the file leaves out keeps the value it had. Fields set
// before an error stay set.
bool readFields(const std::vector<FieldDesc>& fields, void* base, const Json& object, const LoadContext& ctx,
                std::string& error, std::string& fieldName) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const FieldDesc* f = nullptr;
        for (const auto& fd : fields)
            if (fd.name == it.key()) {
                f = &fd;
                break;
            }
        // Set before either failure can return, so the caller can put the field's name in front of
        // the error.
        fieldName = it.key();
        if (!f) {
            error = "unknown field";
            return false;
        }
        if (!f->set(base, it.value(), ctx, error)) return false;
    }
    return true;
}

Json writeFields(const std::vector<FieldDesc>& fields, const void* base) {
    Json out = Json::object();
    for (const auto& f : fields)
        out[f.name] = f.get(base);
    return out;
}

std::string fieldNameAt(const std::vector<FieldDesc>& fields, const void* base, const void* member) {
    for (const auto& f : fields) {
        const void* at = f.address(base);
        // Records are searched inside first, because a record and its first field share an address
        // and the deeper name is wanted. The record's own name is used only when no inner field
        // matches.
        if (f.record) {
            std::string inner = fieldNameAt(f.record(), at, member);
            if (!inner.empty()) return f.name + "." + inner;
        }
        if (at == member) return f.name;
        if (f.element) {
            // A list's elements live outside the component, so the list itself finds the index:
            // the third element of "bikes" gives "bikes[2]".
            long i = f.element(base, member);
            if (i >= 0) return f.name + "[" + std::to_string(i) + "]";
        }
    }
    return {};
}

} // namespace tg
