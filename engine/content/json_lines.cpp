/*
 * Parses JSON by recursive descent into an nlohmann value and can tell on which line any value
 * began. A load parses once without noting lines and keeps a copy of the text. The first question
 * about a line parses that copy again, this time filling a map from JSON pointer to line, which
 * later questions reuse. A parse error stops at the first problem and is reported with its line
 * number in front.
 */
#include "engine/content/json_lines.h"

#include "engine/core/text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tg {

namespace {

// Strict JSON (no leading zeros, no raw control characters, valid UTF-8 only), so whatever loads can be
// written back out. The same pass, asked to, notes the line of every value for an error report; a good file
// skips that work.
class Parser {
public:
    // A parser serves one run, since position and line are never reset. The text is only viewed
    // and must outlive it; a null map turns off the noting of lines.
    Parser(std::string_view text, std::unordered_map<std::string, int>* lines) : s_(text), lines_(lines) {}

    bool run(nlohmann::json& out, std::string& error) {
        // An editor's byte-order mark says nothing about the content; step over it.
        if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        skipSpace();
        std::string pointer;
        if (!value(out, pointer, 0)) return fail(error);
        skipSpace();
        // The document is one value, so anything but white space after it is an error: "{} x"
        // fails at the x.
        if (pos_ < s_.size()) {
            what_ = "unexpected " + describeAt(pos_) + " after the end of the document";
            return fail(error);
        }
        return true;
    }

private:
    bool fail(std::string& error) {
        // Puts the current line before the message kept by err(), as in "3: expected ',' or '}'".
        error = std::to_string(line_) + ": " + what_;
        return false;
    }
    // Always returns false, so a failing step can record its message and return in one statement.
    bool err(std::string what) {
        what_ = std::move(what);
        return false;
    }
    std::string describeAt(size_t at) const { return "character " + quotedForLog(s_.substr(at, 1), '\''); }
    void skipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                // The only place that counts lines. That is enough because a raw line break can
                // stand only between tokens; string() refuses one inside quotes.
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else {
                break;
            }
        }
    }
    // Escapes a key as JSON pointers require, so a slash in a key is not taken for a level: "a/b"
    // becomes "a~1b" and "a~b" becomes "a~0b".
    static void appendPointerKey(std::string& out, const std::string& key) {
        for (char c : key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }

    bool value(nlohmann::json& v, const std::string& pointer, int depth) {
        // Bounds the recursion, so deeply nested input ends in an error and does not exhaust the
        // stack. The root has depth 0, so a value at exactly kJsonMaxDepth is still accepted.
        if (depth > kJsonMaxDepth)
            return err("nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
        skipSpace();
        if (pos_ >= s_.size()) return err("unexpected end of file");
        // Noted after the white space is skipped, so it is the line where the value starts, not
        // the line of its key. The root has the empty pointer.
        if (lines_) (*lines_)[pointer] = line_;
        char c = s_[pos_];
        if (c == '{') return object(v, pointer, depth);
        if (c == '[') return array(v, pointer, depth);
        if (c == '"') {
            std::string str;
            if (!string(str)) return false;
            v = std::move(str);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(v);
        // Only the word itself is consumed. In "truex" the x is left for the caller, which reports
        // it as unexpected.
        if (s_.substr(pos_, 4) == "true") return (pos_ += 4, v = true, true);
        if (s_.substr(pos_, 5) == "false") return (pos_ += 5, v = false, true);
        if (s_.substr(pos_, 4) == "null") return (pos_ += 4, v = nullptr, true);
        return err("unexpected " + describeAt(pos_));
    }

    bool object(nlohmann::json& v, const std::string& pointer, int depth) {
        v = nlohmann::json::object();
        // Works on the underlying map directly, so one try_emplace both inserts the member and
        // detects a duplicate.
        auto& members = *v.get_ptr<nlohmann::json::object_t*>();
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') return (++pos_, true);
        std::string childPointer;
        for (;;) {
            skipSpace();
            // Also catches a comma before the closing brace, because after a comma another key has
            // to follow.
            if (pos_ >= s_.size() || s_[pos_] != '"') return err("expected a quoted key");
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':')
                return err("expected ':' after key " + quotedForLog(key));
            ++pos_;
            // The key is moved into the map, so from here on it is read through slot->first. The
            // empty slot is filled by the nested value() call below.
            auto [slot, fresh] = members.try_emplace(std::move(key));
            if (!fresh) return err("key " + quotedForLog(slot->first) + " appears twice");
            // Pointers are built only when lines are wanted; otherwise childPointer stays empty
            // and costs nothing.
            if (lines_) {
                childPointer = pointer + "/";
                appendPointerKey(childPointer, slot->first);
            }
            if (!value(slot->second, childPointer, depth + 1)) return false;
            skipSpace();
            if (pos_ >= s_.size()) return err("unexpected end of file inside an object");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '}') return (++pos_, true);
            return err("expected ',' or '}'");
        }
    }

    bool array(nlohmann::json& v, const std::string& pointer, int depth) {
        v = nlohmann::json::array();
        auto& items = *v.get_ptr<nlohmann::json::array_t*>();
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') return (++pos_, true);
        std::string childPointer;
        for (size_t i = 0;; ++i) {
            if (lines_) childPointer = pointer + "/" + std::to_string(i);
            items.emplace_back();
            // The item is parsed in place. The reference stays valid because nested calls append
            // to their own lists, never to this one. In "[1,]" this call meets the bracket and
            // reports it as unexpected.
            if (!value(items.back(), childPointer, depth + 1)) return false;
            skipSpace();
            if (pos_ >= s_.size()) return err("unexpected end of file inside a list");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ']') return (++pos_, true);
            return err("expected ',' or ']'");
        }
    }

    // Splits a code point into a lead byte and continuation bytes of six bits each. 0xE9 takes
    // two: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. Surrogates must be combined or refused before
    // this, as they are not checked here.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(unsigned& cp) {
        if (pos_ + 4 > s_.size()) return err("bad \\u escape");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            char h = s_[pos_++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= h - '0';
            else if (h >= 'a' && h <= 'f')
                cp |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                cp |= h - 'A' + 10;
            else
                return err("bad \\u escape");
        }
        return true;
    }

    bool escapedCodePoint(std::string& out) {
        unsigned cp;
        if (!hex4(cp)) return false;
        // A low surrogate means something only as the second half of a pair, so it cannot come
        // first.
        if (cp >= 0xDC00 && cp < 0xE000) return err("\\u escape of a lone low surrogate");
        if (cp >= 0xD800 && cp < 0xDC00) {
            unsigned lo = 0;
            if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
                return err("\\u escape of a lone high surrogate");
            pos_ += 2;
            if (!hex4(lo)) return false;
            if (lo < 0xDC00 || lo >= 0xE000) return err("\\u escape of a lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    bool string(std::string& out) {
        ++pos_; // opening quote
        while (pos_ < s_.size()) {
            // pos_ moves on before the byte is examined, so the start is kept for the error text
            // and for multi-byte sequences.
            const size_t at = pos_;
            const auto c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"') return true;
            // Has its own message ahead of the general control check, since it usually means a
            // missing closing quote.
            if (c == '\n') return err("line break inside a string");
            if (c < 0x20) return err("raw control " + describeAt(at) + " inside a string; escape it");
            if (c >= 0x80) {
                // A length of 0 marks an invalid sequence. A valid one is copied whole, so its
                // later bytes are not examined again as characters.
                const size_t n = utf8SequenceLength(s_.substr(at));
                if (n == 0) return err("invalid UTF-8 " + describeAt(at) + " inside a string");
                out.append(s_.substr(at, n));
                pos_ = at + n;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash as the very last byte has nothing to escape, so it ends as an
            // unterminated string.
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!escapedCodePoint(out)) return false;
                break;
            default:
                return err("bad escape \\" + quotedForLog(std::string_view(&e, 1), 0));
            }
        }
        return err("unterminated string");
    }

    // Skips a run of digits and returns false if there was none, which is how "-", "1." and "1e"
    // are refused.
    bool digits() {
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        return pos_ > start;
    }

    bool number(nlohmann::json& v) {
        const size_t start = pos_;
        bool isFloat = false;
        // Runs on to the end of the number-like text before reporting, so the message quotes
        // "1.2.3" whole and not just the part read so far.
        auto bad = [&] {
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                        s_[pos_] == '.' || s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            return err("bad number " + quotedForLog(s_.substr(start, pos_ - start)));
        };
        if (s_[pos_] == '-') ++pos_;
        // A leading zero must stand alone: "0", "-0" and "0.5" pass.
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
            if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') return bad(); // 007
        } else if (!digits()) {
            return bad();
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            isFloat = true;
            ++pos_;
            if (!digits()) return bad();
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            isFloat = true;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return bad();
        }
        // Catches text stuck to a number, such as "12abc" or "1.2.3", that would otherwise surface
        // as a less helpful error in the caller.
        if (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
            return bad();
        // The view has no terminating zero, which strtoll and strtod need, so the number is
        // copied.
        const std::string text(s_.substr(start, pos_ - start));
        // strtoll sets errno only on failure, so an old ERANGE would make a good number look out
        // of range.
        errno = 0;
        if (!isFloat) {
            long long n = std::strtoll(text.c_str(), nullptr, 10);
            // A number without a fraction or an exponent stays an integer and must fit long long:
            // 9223372036854775807 loads and one more is refused. "1.0" and "1e3" become floating
            // point.
            if (errno != ERANGE) return (v = n, true);
            return err("number " + text + " is out of range");
        }
        double d = std::strtod(text.c_str(), nullptr);
        // Overflow such as 1e400 gives infinity, which JSON cannot write back, so it is refused. A
        // value too small to represent still loads, at or near zero.
        if (std::isfinite(d)) return (v = d, true);
        return err("number " + text + " is out of range");
    }

    std::string_view s_;
    std::unordered_map<std::string, int>* lines_;
    size_t pos_ = 0;
    int line_ = 1;
    std::string what_;
};

} // namespace

// Finds the line of a value, or of its nearest known parent. If "/units/3/hp" is absent,
// "/units/3" is tried, then "/units", then the root.
int JsonWithLines::lineOf(std::string pointer) const {
    if (!linesReady_) {
        // Set before the parse, so a text that fails to parse is not tried again on every call.
        linesReady_ = true;
        nlohmann::json ignored;
        std::string error;
        // The result and the error are dropped; only the map matters. If the text is broken, the
        // map still holds the values met before the error.
        Parser(text, &lines_).run(ignored, error);
    }
    for (;;) {
        auto it = lines_.find(pointer);
        if (it != lines_.end()) return it->second;
        if (pointer.empty()) return 1;
        size_t slash = pointer.rfind('/');
        pointer = slash == std::string::npos ? std::string() : pointer.substr(0, slash);
    }
}

bool parseJsonWithLines(std::string_view text, JsonWithLines& out, std::string& error) {
    // Reset first, so a failed parse leaves a null value and not the previous document. The text
    // is replaced and the line map cleared together, because the old lines belong to the old text.
    out.value = nullptr;
    out.text = std::string(text);
    out.lines_.clear();
    out.linesReady_ = false;
    nlohmann::json parsed;
    // Fills a local value first, so a half-read document never reaches out. No map is passed,
    // which keeps a normal load free of the line work.
    if (!Parser(out.text, nullptr).run(parsed, error)) return false;
    out.value = std::move(parsed);
    return true;
}

} // namespace tg
