#pragma once
// TG_ASSERT(condition, message): an internal invariant, a programmer's mistake when it fails. Checked in
// Debug and sanitizer builds (TWISTGRIP_ASSERTS), where a failure prints the condition, the message and the
// place, then aborts; compiled out in release builds, the condition not even evaluated. Bad content, store
// or device input is never asserted: it stays a log line and a fallback.
namespace tg::detail {
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);
} // namespace tg::detail

#if defined(TWISTGRIP_ASSERTS) && TWISTGRIP_ASSERTS
#define TG_ASSERT(condition, message)                                                                        \
    ((condition) ? static_cast<void>(0)                                                                      \
                 : ::tg::detail::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
#define TG_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
