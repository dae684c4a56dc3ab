/*
 * Turns a JSON value into indented text, keeping short values on one line. One output string is
 * passed down the recursion: each value is first rendered flat, and a container that is too wide
 * or must stay open is split, its members handled the same way two spaces deeper. Floats are
 * rounded to two decimals, so the text does not keep their full precision.
 */
#include "tools/levelgen/json_writer.h"

#include <fmt/format.h>

#include <cmath>

namespace tg::levelgen {

namespace {

constexpr size_t kLine = 112; // characters a line may take

std::string number(double v) {
    // JSON has no NaN or infinity, so these become 0.
    if (!std::isfinite(v)) return "0";
    std::string s = fmt::format("{:.2f}", v);
    // The two fixed decimals shield whole digits from the trimming: 100.00 ends as 100, 0.50 as
    // 0.5.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 rounds to -0.00 and is trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

std::string inlineForm(const J& v) {
    switch (v.type()) {
    case J::value_t::object: {
        if (v.empty()) return "{}";
        std::string out = "{ ";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Dumping the key as a JSON string adds its quotes and escapes.
            out += (first ? "" : ", ") + J(it.key()).dump() + ": " + inlineForm(it.value());
            first = false;
        }
        return out + " }";
    }
    case J::value_t::array: {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i)
            out += (i ? ", " : "") + inlineForm(v[i]);
        return out + "]";
    }
    case J::value_t::number_float:
        return number(v.get<double>());
    default:
        return v.dump();
    }
}

// Objects holding other objects read better spread out even when they would fit on a line.
bool keepOpen(const J& v) {
    if (!v.is_object()) return false;
    // The contains test must come first, as indexing a const object needs an existing key.
    for (const char* k : {"children", "objects", "object"})
        if (v.contains(k) && !v[k].empty()) return true;
    return false;
}

void write(const J& v, size_t indent, std::string& out) {
    std::string flat = inlineForm(v);
    bool container = v.is_object() || v.is_array();
    // Scalars cannot be split, so they go out flat at any length.
    if (!container || (flat.size() + indent <= kLine && !keepOpen(v))) {
        out += flat;
        return;
    }
    std::string pad(indent + 2, ' ');
    if (v.is_object()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            out += pad + J(it.key()).dump() + ": ";
            write(it.value(), indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
    } else {
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += pad;
            write(v[i], indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
    }
}

} // namespace

std::string writeReadable(const J& value) {
    std::string out;
    write(value, 0, out);
    return out + "\n";
}

} // namespace tg::levelgen
