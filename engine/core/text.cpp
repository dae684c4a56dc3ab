/*
 * Steps through byte strings with one shared judge, utf8SequenceLength, whose result is also the
 * distance to advance. On a 0 the validator gives up, while quotedForLog escapes that single byte
 * and goes on with the next. ordinal stands apart and works on the last digits.
 */
#include "engine/core/text.h"

namespace tg {

size_t utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    size_t n;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only spell ASCII in two bytes, which is overlong.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90; // overlong
        else if (c == 0xF4)
            hi = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    // The second byte has passed its own range; the rest need only be of the form 10xxxxxx.
    for (size_t i = 2; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    return n;
}

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string quotedForLog(std::string_view s, char quote) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    if (quote) out += quote;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The bytes c3 a9 are copied whole, while a lone ff gets 0 and ends up as \xff below.
        const size_t n = c >= 0x80 ? utf8SequenceLength(s.substr(i)) : 1;
        if (c >= 0x80 && n > 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        // Doubling the backslash keeps a literal \n in the text distinct from an escaped newline.
        if (c == '\\' || (quote && c == static_cast<unsigned char>(quote))) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        ++i;
    }
    if (quote) out += quote;
    return out;
}

std::string ordinal(int n) {
    // 112 leaves 12 and keeps "th"; 122 leaves 22, whose last digit gives "nd".
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

} // namespace tg
