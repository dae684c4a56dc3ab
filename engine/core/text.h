#pragma once
// Text from outside (files, the command line, the store): UTF-8 checks and a safe form for log lines; and
// ordinals for what the player reads.
#include <string>
#include <string_view>

namespace tg {

// Bytes in the well-formed UTF-8 sequence that starts s (1 for ASCII), or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s);
bool isValidUtf8(std::string_view s);
// Text fit for one log line: control characters and bytes that are not UTF-8 come out escaped (\n, \xff),
// between `quote` characters unless quote is 0.
std::string quotedForLog(std::string_view s, char quote = '"');
// An English ordinal: "1st", "2nd", "3rd", "4th" … "11th", "12th", "13th", "21st", "101st".
std::string ordinal(int n);

} // namespace tg
