#pragma once
// How a field's value reads from and writes to a scene file (JSON). One codec per field type; records
// (plain settings structs) and enums describe themselves once, see RecordBuilder and EnumNames.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tg {

using Json = nlohmann::json;

// What a field needs while a file is read: references to other objects are resolved through it.
struct LoadContext {
    // Finds the object a reference string names ("Canvas/HUD/Time", "./Wheel", "#bike"); nullptr if none.
    std::function<GameObject*(std::string_view reference)> resolve;
};

// Describes the values of an enum for files: EnumNames<E>::names[i] names the value i.
template <typename E> struct EnumNames;

template <typename T> struct Codec;

template <typename S> class RecordBuilder;

template <typename T>
concept DescribedRecord = requires(RecordBuilder<T>& b) {
    T::describe(b);
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names;
};

// One field of a component or a record: name, type name, default, and its accessors on an untyped base.
struct FieldDesc {
    std::string name;
    std::string typeName;
    Json defaultValue;
    std::function<Json(const void* base)> get;
    // False with a message when the value has the wrong type.
    std::function<bool(void* base, const Json& value, const LoadContext& ctx, std::string& error)> set;
    // Where the value lives in a base: lets a field be named from a member's address.
    std::function<const void*(const void* base)> address;
    // A list's element index when `p` is one of its elements, else -1.
    std::function<long(const void* base, const void* p)> element;
    // A described record's own fields, to name a field inside it; null for other types.
    const std::vector<FieldDesc>& (*record)() = nullptr;
};

// Numbers out of a file, refused when they do not fit the field: a wrapped int or an infinite float would
// pass the loader and break whatever uses it.
bool jsonToInt(const Json& j, int& out);
bool jsonToFloat(const Json& j, float& out);

template <DescribedRecord S> const std::vector<FieldDesc>& recordFields();

namespace detail {
template <typename T> struct IsList : std::false_type {};
template <typename T> struct IsList<std::vector<T>> : std::true_type {};
} // namespace detail

template <> struct Codec<bool> {
    static std::string typeName() { return "bool"; }
    static Json toJson(bool v) { return v; }
    static bool fromJson(const Json& j, bool& v, const LoadContext&, std::string& e) {
        if (!j.is_boolean()) return (e = "expected true or false"), false;
        v = j.get<bool>();
        return true;
    }
};
template <> struct Codec<int> {
    static std::string typeName() { return "int"; }
    static Json toJson(int v) { return v; }
    static bool fromJson(const Json& j, int& v, const LoadContext&, std::string& e) {
        if (!j.is_number_integer()) return (e = "expected a whole number"), false;
        if (!jsonToInt(j, v)) return (e = "expected a whole number within ±2147483647"), false;
        return true;
    }
};
template <> struct Codec<float> {
    static std::string typeName() { return "float"; }
    static Json toJson(float v) { return v; }
    static bool fromJson(const Json& j, float& v, const LoadContext&, std::string& e) {
        if (!j.is_number()) return (e = "expected a number"), false;
        if (!jsonToFloat(j, v)) return (e = "expected a number within ±3.4e38"), false;
        return true;
    }
};
template <> struct Codec<std::string> {
    static std::string typeName() { return "string"; }
    static Json toJson(const std::string& v) { return v; }
    static bool fromJson(const Json& j, std::string& v, const LoadContext&, std::string& e) {
        if (!j.is_string()) return (e = "expected a string"), false;
        v = j.get<std::string>();
        return true;
    }
};

bool readFloats(const Json& j, float* out, size_t n, std::string& error);

template <> struct Codec<Vec2> {
    static std::string typeName() { return "vec2"; }
    static Json toJson(const Vec2& v) { return Json::array({v.x, v.y}); }
    static bool fromJson(const Json& j, Vec2& v, const LoadContext&, std::string& e) {
        return readFloats(j, &v.x, 2, e);
    }
};
template <> struct Codec<Vec3> {
    static std::string typeName() { return "vec3"; }
    static Json toJson(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static bool fromJson(const Json& j, Vec3& v, const LoadContext&, std::string& e) {
        return readFloats(j, &v.x, 3, e);
    }
};
template <> struct Codec<Vec4> {
    static std::string typeName() { return "vec4"; }
    static Json toJson(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static bool fromJson(const Json& j, Vec4& v, const LoadContext&, std::string& e) {
        return readFloats(j, &v.x, 4, e);
    }
};
// Rotations are written as Euler degrees [pitch, heading, roll].
template <> struct Codec<Quat> {
    static std::string typeName() { return "rotation"; }
    static Json toJson(const Quat& q) { return Codec<Vec3>::toJson(eulerFromQuat(q)); }
    static bool fromJson(const Json& j, Quat& q, const LoadContext& c, std::string& e) {
        Vec3 euler;
        if (!Codec<Vec3>::fromJson(j, euler, c, e)) return false;
        q = quatFromEuler(euler);
        return true;
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct Codec<Color> {
    static std::string typeName() { return "color"; }
    static Json toJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static bool fromJson(const Json& j, Color& c, const LoadContext&, std::string& e);
};
// References: a path from the scene root, "./path" from the root of the prefab it was written in, "#id", or
// null / "" for none.
template <> struct Codec<ObjectRef> {
    static std::string typeName() { return "object"; }
    static Json toJson(const ObjectRef& r);
    static bool fromJson(const Json& j, ObjectRef& r, const LoadContext& c, std::string& e);
};

// Shared by every Ref<T>: resolves the object and picks its first component that `accept` takes.
bool readComponentRef(const Json& j, Component*& out, const LoadContext& c, std::string& e,
                      const std::function<bool(Component*)>& accept, std::string_view typeName);
Json componentRefToJson(const Component* c);

template <typename T> struct Codec<Ref<T>> {
    static std::string typeName() { return "ref"; }
    static Json toJson(const Ref<T>& r) { return componentRefToJson(r.get()); }
    static bool fromJson(const Json& j, Ref<T>& r, const LoadContext& c, std::string& e) {
        Component* found = nullptr;
        if (!readComponentRef(
                j, found, c, e, [](Component* k) { return dynamic_cast<T*>(k) != nullptr; }, "component"))
            return false;
        r = Ref<T>(dynamic_cast<T*>(found));
        return true;
    }
};

template <typename T> struct Codec<std::vector<T>> {
    static std::string typeName() { return "list<" + Codec<T>::typeName() + ">"; }
    static Json toJson(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& x : v)
            out.push_back(Codec<T>::toJson(x));
        return out;
    }
    static bool fromJson(const Json& j, std::vector<T>& v, const LoadContext& c, std::string& e) {
        if (!j.is_array()) return (e = "expected a list"), false;
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!Codec<T>::fromJson(j[i], out[i], c, e))
                return (e = "[" + std::to_string(i) + "]: " + e), false;
        v = std::move(out);
        return true;
    }
};

template <typename T, size_t N> struct Codec<std::array<T, N>> {
    static std::string typeName() { return "array<" + Codec<T>::typeName() + "," + std::to_string(N) + ">"; }
    static Json toJson(const std::array<T, N>& v) {
        Json out = Json::array();
        for (const auto& x : v)
            out.push_back(Codec<T>::toJson(x));
        return out;
    }
    static bool fromJson(const Json& j, std::array<T, N>& v, const LoadContext& c, std::string& e) {
        if (!j.is_array() || j.size() > N)
            return (e = "expected a list of at most " + std::to_string(N)), false;
        for (size_t i = 0; i < j.size(); ++i)
            if (!Codec<T>::fromJson(j[i], v[i], c, e))
                return (e = "[" + std::to_string(i) + "]: " + e), false;
        return true;
    }
};

template <NamedEnum E> struct Codec<E> {
    static std::string typeName() { return "enum"; }
    static Json toJson(E v) {
        auto i = static_cast<size_t>(v);
        return i < std::size(EnumNames<E>::names) ? Json(EnumNames<E>::names[i]) : Json(static_cast<int>(i));
    }
    static bool fromJson(const Json& j, E& v, const LoadContext&, std::string& e) {
        if (j.is_string()) {
            for (size_t i = 0; i < std::size(EnumNames<E>::names); ++i)
                if (j.get<std::string>() == EnumNames<E>::names[i]) return (v = static_cast<E>(i)), true;
        }
        std::string all;
        for (auto n : EnumNames<E>::names)
            all += std::string(all.empty() ? "" : ", ") + "\"" + std::string(n) + "\"";
        e = "expected one of " + all;
        return false;
    }
};

// Makes the field description for a member of type F at an offset reached through `access`.
template <typename F>
FieldDesc makeField(std::string name, std::function<F*(void*)> access, const F& defaultValue) {
    FieldDesc d;
    d.name = std::move(name);
    d.typeName = Codec<F>::typeName();
    d.defaultValue = Codec<F>::toJson(defaultValue);
    d.get = [access](const void* base) { return Codec<F>::toJson(*access(const_cast<void*>(base))); };
    d.set = [access](void* base, const Json& j, const LoadContext& c, std::string& e) {
        return Codec<F>::fromJson(j, *access(base), c, e);
    };
    d.address = [access](const void* base) -> const void* { return access(const_cast<void*>(base)); };
    if constexpr (detail::IsList<F>::value && !std::is_same_v<F, std::vector<bool>>) {
        d.element = [access](const void* base, const void* p) -> long {
            const F& list = *access(const_cast<void*>(base));
            for (size_t i = 0; i < list.size(); ++i)
                if (static_cast<const void*>(&list[i]) == p) return static_cast<long>(i);
            return -1;
        };
    }
    if constexpr (DescribedRecord<F>) d.record = &recordFields<F>;
    return d;
}

// Reads an object of fields: unknown names and wrong types are errors naming the field.
bool readFields(const std::vector<FieldDesc>& fields, void* base, const Json& object, const LoadContext& ctx,
                std::string& error, std::string& fieldName);
Json writeFields(const std::vector<FieldDesc>& fields, const void* base);
// The dotted name of the field whose value lives at `member` inside `base` ("bikeWheels.wheels.wheelBack",
// "bikes[2]"), the deepest one when a record starts where its first field does; empty when none does.
std::string fieldNameAt(const std::vector<FieldDesc>& fields, const void* base, const void* member);

// A settings record describes its fields once: static void describe(RecordBuilder<S>& b) { b.field(...); }
template <typename S> class RecordBuilder {
public:
    template <typename F> RecordBuilder& field(std::string name, F S::*member) {
        fields_.push_back(makeField<F>(
            std::move(name), [member](void* b) { return &(static_cast<S*>(b)->*member); }, sample_.*member));
        return *this;
    }
    std::vector<FieldDesc>& fields() { return fields_; }

private:
    S sample_{};
    std::vector<FieldDesc> fields_;
};

template <DescribedRecord S> const std::vector<FieldDesc>& recordFields() {
    static const std::vector<FieldDesc> fields = [] {
        RecordBuilder<S> b;
        S::describe(b);
        return std::move(b.fields());
    }();
    return fields;
}

template <DescribedRecord S> struct Codec<S> {
    static std::string typeName() { return "record"; }
    static Json toJson(const S& v) { return writeFields(recordFields<S>(), &v); }
    static bool fromJson(const Json& j, S& v, const LoadContext& c, std::string& e) {
        if (!j.is_object()) return (e = "expected an object of fields"), false;
        std::string field;
        if (!readFields(recordFields<S>(), &v, j, c, e, field)) return (e = field + ": " + e), false;
        return true;
    }
};

} // namespace tg
