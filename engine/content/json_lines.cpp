#include "engine/content/json_lines.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>

namespace tg {

namespace {

class Parser {
public:
    Parser(std::string_view text, std::unordered_map<std::string, int>& lines) : s_(text), lines_(lines) {}

    bool run(nlohmann::json& out, std::string& error) {
        skipSpace();
        std::string pointer;
        if (!value(out, pointer, 0)) return fail(error);
        skipSpace();
        if (pos_ < s_.size()) {
            what_ = "unexpected text after the end of the document";
            return fail(error);
        }
        return true;
    }

private:
    bool fail(std::string& error) {
        error = std::to_string(line_) + ": " + what_;
        return false;
    }
    bool err(std::string what) {
        what_ = std::move(what);
        return false;
    }
    void skipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else {
                break;
            }
        }
    }
    static std::string escapePointer(const std::string& key) {
        std::string out;
        for (char c : key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
        return out;
    }

    bool value(nlohmann::json& v, const std::string& pointer, int depth) {
        if (depth > 128) return err("nesting too deep");
        skipSpace();
        if (pos_ >= s_.size()) return err("unexpected end of file");
        lines_[pointer] = line_;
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
        if (s_.substr(pos_, 4) == "true") return (pos_ += 4, v = true, true);
        if (s_.substr(pos_, 5) == "false") return (pos_ += 5, v = false, true);
        if (s_.substr(pos_, 4) == "null") return (pos_ += 4, v = nullptr, true);
        return err(std::string("unexpected character '") + c + "'");
    }

    bool object(nlohmann::json& v, const std::string& pointer, int depth) {
        v = nlohmann::json::object();
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') return (++pos_, true);
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return err("expected a quoted key");
            std::string key;
            if (!string(key)) return false;
            if (v.contains(key)) return err("key \"" + key + "\" appears twice");
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return err("expected ':' after key \"" + key + "\"");
            ++pos_;
            nlohmann::json child;
            std::string childPointer = pointer + "/" + escapePointer(key);
            if (!value(child, childPointer, depth + 1)) return false;
            v[key] = std::move(child);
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
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') return (++pos_, true);
        for (size_t i = 0;; ++i) {
            nlohmann::json child;
            if (!value(child, pointer + "/" + std::to_string(i), depth + 1)) return false;
            v.push_back(std::move(child));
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

    bool string(std::string& out) {
        ++pos_; // opening quote
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return true;
            if (c == '\n') return err("line break inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                    pos_ += 2;
                    unsigned lo;
                    if (!hex4(lo)) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: return err(std::string("bad escape \\") + e);
            }
        }
        return err("unterminated string");
    }

    bool number(nlohmann::json& v) {
        size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        bool isFloat = false;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c >= '0' && c <= '9') {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E' || ((c == '+' || c == '-') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E'))) {
                isFloat = true;
                ++pos_;
            } else {
                break;
            }
        }
        std::string text(s_.substr(start, pos_ - start));
        char* end = nullptr;
        if (!isFloat) {
            long long n = std::strtoll(text.c_str(), &end, 10);
            if (end && *end == '\0' && text != "-") return (v = n, true);
        } else {
            double d = std::strtod(text.c_str(), &end);
            if (end && *end == '\0' && std::isfinite(d)) return (v = d, true);
        }
        return err("bad number \"" + text + "\"");
    }

    std::string_view s_;
    std::unordered_map<std::string, int>& lines_;
    size_t pos_ = 0;
    int line_ = 1;
    std::string what_;
};

} // namespace

int JsonWithLines::lineOf(std::string pointer) const {
    if (!linesReady_) {
        linesReady_ = true;
        nlohmann::json ignored;
        std::string error;
        Parser(text, lines_).run(ignored, error);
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
    out.value = nullptr;
    out.text = std::string(text);
    out.lines_.clear();
    out.linesReady_ = false;
    // The fast reader first; ours, which knows lines, only to word a syntax error. Duplicate keys are an
    // error in our files, and only our reader sees them, so it also runs when the fast one found nothing.
    bool duplicate = false;
    std::vector<std::vector<std::string>> keys; // per open object, its keys so far
    nlohmann::json::parser_callback_t watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        if (event == E::object_start) {
            keys.emplace_back();
        } else if (event == E::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == E::key && !keys.empty()) {
            const auto& k = parsed.get_ref<const std::string&>();
            auto& seen = keys.back();
            if (std::find(seen.begin(), seen.end(), k) != seen.end()) duplicate = true;
            seen.push_back(k);
        }
        return true;
    };
    out.value = nlohmann::json::parse(out.text, watch, false);
    if (!out.value.is_discarded() && !duplicate) return true;
    nlohmann::json parsed;
    out.linesReady_ = true;
    if (!Parser(out.text, out.lines_).run(parsed, error)) return false;
    out.value = std::move(parsed);
    return true;
}

} // namespace tg
