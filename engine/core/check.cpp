/*
 * Reports a failed assertion on stderr and ends the process.
 */
#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>

namespace tg::detail {

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
    // Flushed by hand because abort need not flush streams.
    std::fflush(stderr);
    std::abort();
}

} // namespace tg::detail
