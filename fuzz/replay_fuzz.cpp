// The replay reader: any text is either refused with an error line or read into events that the writer
// writes back and the reader reads again to the same events (times to the microsecond the writer keeps).
#include "engine/core/log.h"
#include "engine/input/replay.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace tg;

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "replay round trip: %s\n--- written:\n%s\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::setStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto first = parseReplay(fuzz::asText(data, size), "fuzzed.replay");
    if (!first) return 0;
    const std::string written = formatReplay(*first);
    const auto second = parseReplay(written, "written.replay");
    if (!second) fail("the written replay does not read back", written);
    if (second->size() != first->size()) fail("the written replay has another number of events", written);
    for (size_t i = 0; i < first->size(); ++i) {
        const TimedEvent &a = (*first)[i], &b = (*second)[i];
        if (!(a.event == b.event)) fail("an event reads back changed", written);
        // The writer rounds down to the microsecond and never later than the frame it came from.
        if (b.time > a.time || a.time - b.time > 1e-6 + a.time * 1e-15)
            fail("a time reads back changed", written);
    }
    // Once written, the text is stable.
    if (formatReplay(*second) != written) fail("writing the read-back replay gives other text", written);
    ReplayPlayer player(*second);
    player.release(player.endTime());
    if (!player.finished()) fail("the player holds back events past the last time", written);
    return 0;
}
