/*
 * Pins down the text form of a replay from both sides: what the reader accepts or rejects, and
 * what the writer prints. The table of good lines serves twice, first line by line for the reader,
 * then as one event list that is written to a file and read back. The table of bad lines pairs a
 * text with the full log line it must cause. A log capture around the calls shows that a bad
 * replay gives exactly one error and no events.
 */
#include "engine/core/log.h"
#include "engine/input/replay.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

using namespace tg;

namespace {

// One replay line with the time and event it must give; the writer test uses the last two without
// the text.
struct GoodLine {
    const char* line;
    double time;
    InputEvent event;
};

// Keep the times in rising order: the writer test joins these rows into one replay, and the reader
// refuses a time that goes back. That test also closes the touch that is left down here, so
// another open finger would need its own end there.
const GoodLine kGoodLines[] = {
    {"0 key down space", 0, KeyEvent{"space", true}},
    {"1.5 key up left shift", 1.5, KeyEvent{"left shift", false}},
    {"2 key down  Page   Up  # spacing and case do not matter", 2, KeyEvent{"page up", true}},
    {"2 key down f9", 2, KeyEvent{"f9", true}},
    {"2 key down controller back", 2, KeyEvent{"controller back", true}},
    {"3\taxis Horizontal -1", 3, AxisEvent{AxisName::Horizontal, -1}},
    {"3 axis Vertical 0.25", 3, AxisEvent{AxisName::Vertical, 0.25f}},
    {"4 touch down 0 0.5 0.25", 4, TouchEvent{TouchAction::Down, 0, 0.5f, 0.25f}},
    {"5 mouse 12 -3.5", 5, MouseMoveEvent{12, -3.5f}},
    {"6 tilt 0.3 0 -0.95", 6, TiltEvent{Vec3(0.3f, 0, -0.95f)}},
    {"7 click Canvas/Main Menu/Play", 7, ClickEvent{"Canvas/Main Menu/Play"}},
    {"8 slider Canvas/Settings/Music Volume 0.75", 8, SliderEvent{"Canvas/Settings/Music Volume", 0.75f}},
    {"9 ad close", 9, AdControlEvent{false}},
    {"9 ad  skip # a video", 9, AdControlEvent{true}},
    {"1e1 key down escape", 10, KeyEvent{"escape", true}},
};

TEST(ReplayReader, GoodLinesGiveTheirEvents) {
    for (const GoodLine& c : kGoodLines) {
        // A fresh capture for each row, so that the failure message below quotes this row's error
        // and not an earlier one.
        log::Capture capture;
        auto events = parseReplay(c.line, "good.replay");
        ASSERT_TRUE(events) << c.line << ": " << (capture.lines().empty() ? "" : capture.lines()[0]);
        // Asserted before the events are indexed, as an empty list has no element 0.
        ASSERT_EQ(events->size(), 1u) << c.line;
        EXPECT_EQ((*events)[0].time, c.time) << c.line;
        EXPECT_EQ((*events)[0].event, c.event) << c.line;
    }
}

TEST(ReplayReader, CommentsBlankLinesAndEqualTimesAreFine) {
    // Covers both line endings, a line of spaces, and a tap whose down and up share a time. Times
    // may stand still but not fall.
    auto events =
        parseReplay("# a tap\n\n   \n1 touch down 0 0.5 0.5\r\n1 touch up 0 0.5 0.5 # same time\n", "x");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->size(), 2u);
}

// The text may hold several lines, and the number in the error tells which of them is wrong.
struct BadLine {
    const char* text;
    const char* error; // the whole log line
};

const BadLine kBadLines[] = {
    {"key down space", "error: bad.replay:1: time 'key' is not a number of seconds >= 0"},
    {"-1 key down space", "error: bad.replay:1: time '-1' is not a number of seconds >= 0"},
    {"nan key down space", "error: bad.replay:1: time 'nan' is not a number of seconds >= 0"},
    {"1.5s key down space", "error: bad.replay:1: time '1.5s' is not a number of seconds >= 0"},
    // Its microseconds would not fit the writer's count.
    {"1e30 key down space",
     "error: bad.replay:1: time '1e30' is past the last time a replay holds (1000000000 s)"},
    {"2 key down space\n1 key up space",
     "error: bad.replay:2: time 1 is before the time 2 of an earlier line"},
    {"1", "error: bad.replay:1: an event must follow the time"},
    {"1 press space",
     "error: bad.replay:1: unknown event 'press' (key, axis, touch, mouse, tilt, click, slider or ad)"},
    {"1 key space", "error: bad.replay:1: key needs down or up and a key name, like 'key down left shift'"},
    {"1 key down", "error: bad.replay:1: key needs down or up and a key name, like 'key down left shift'"},
    {"1 key down pageup", "error: bad.replay:1: no key is named 'pageup' (SDL's key names in lower case)"},
    {"1 key down controller z",
     "error: bad.replay:1: no key is named 'controller z' (SDL's key names in lower case)"},
    {"1 axis Horizontal", "error: bad.replay:1: axis needs a name and a value, like 'axis Horizontal -1'"},
    {"1 axis Horizontal 1 2",
     "error: bad.replay:1: axis needs a name and a value, like 'axis Horizontal -1'"},
    {"1 axis horizontal 1", "error: bad.replay:1: no axis is named 'horizontal' (Horizontal or Vertical)"},
    {"1 axis Vertical 1.5", "error: bad.replay:1: axis value '1.5' is not a number in -1..1"},
    {"1 touch press 0 0 0", "error: bad.replay:1: touch needs down, move, up or cancel, then finger x y, "
                            "like 'touch down 0 0.5 0.5'"},
    {"1 touch down 0 0.5", "error: bad.replay:1: touch needs a finger and x y, like 'touch down 0 0.5 0.5'"},
    {"1 touch down -1 0.5 0.5", "error: bad.replay:1: finger '-1' is not a whole number 0..31"},
    {"1 touch down 0.5 0.5 0.5", "error: bad.replay:1: finger '0.5' is not a whole number 0..31"},
    {"1 touch down 0 1.5 0.5", "error: bad.replay:1: x '1.5' is not a number in 0..1 of the screen"},
    {"1 touch down 0 0.5 -0.1", "error: bad.replay:1: y '-0.1' is not a number in 0..1 of the screen"},
    {"1 touch move 2 0.5 0.5", "error: bad.replay:1: touch move 2 before touch down 2"},
    {"1 touch down 0 0 0\n2 touch up 0 0 0\n3 touch up 0 0 0",
     "error: bad.replay:3: touch up 0 before touch down 0"},
    {"1 touch down 0 0 0\n2 touch down 0 0 0",
     "error: bad.replay:2: touch down 0 while finger 0 is already down"},
    {"1 mouse 3", "error: bad.replay:1: mouse needs dx dy in pixels, like 'mouse 12 -3'"},
    {"1 tilt 0 0", "error: bad.replay:1: tilt needs x y z in g, like 'tilt 0.3 0 -0.95'"},
    {"1 tilt 0 0 inf", "error: bad.replay:1: tilt needs x y z in g, like 'tilt 0.3 0 -0.95'"},
    {"1 click   # no path", "error: bad.replay:1: click needs an object path, like 'click Canvas/Menu/Play'"},
    {"1 slider 0.5",
     "error: bad.replay:1: slider needs an object path and a value, like 'slider Canvas/Settings/Music 0.5'"},
    {"1 slider Canvas/Music loud", "error: bad.replay:1: slider value 'loud' is not a number"},
    {"1 ad", "error: bad.replay:1: ad needs close or skip, like 'ad close'"},
    {"1 ad close now", "error: bad.replay:1: ad needs close or skip, like 'ad close'"},
    {"# fine\n\n1 key down space\n2 key down spaec",
     "error: bad.replay:4: no key is named 'spaec' (SDL's key names in lower case)"},
};

TEST(ReplayReader, BadLinesFailTheFileWithOneErrorNamingTheLine) {
    for (const BadLine& c : kBadLines) {
        log::Capture capture;
        EXPECT_FALSE(parseReplay(c.text, "bad.replay")) << c.text;
        // Must come before the index below, and also proves that one mistake does not set off
        // further errors.
        ASSERT_EQ(capture.lines().size(), 1u) << c.text;
        EXPECT_EQ(capture.lines()[0], c.error);
    }
}

TEST(ReplayReader, StopsAtTheFirstBadLine) {
    log::Capture capture;
    EXPECT_FALSE(parseReplay("1 key down space\n2 bogus\n3 bogus\n", "f"));
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"error: f:2: unknown event 'bogus' (key, axis, touch, mouse, "
                                       "tilt, click, slider or ad)"});
}

TEST(ReplayReader, MissingFileIsOneError) {
    log::Capture capture;
    EXPECT_FALSE(readReplay("/nonexistent/dir/run.replay"));
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"error: /nonexistent/dir/run.replay: cannot read replay"});
}

TEST(ReplayWriter, EveryEventReadsBackExactly) {
    std::vector<TimedEvent> events;
    for (const GoodLine& c : kGoodLines)
        events.push_back({c.time, c.event});
    // Values that only survive with enough digits; the touch of the good lines is closed first.
    events.push_back({11, TouchEvent{TouchAction::Up, 0, 0, 0}});
    // A third has no exact float, so too few digits would read back as a neighbouring value. Nine
    // significant digits are enough for any float.
    events.push_back({11, AxisEvent{AxisName::Vertical, 1.0f / 3}});
    events.push_back({11, TouchEvent{TouchAction::Down, 0, 0.1f, 2.0f / 3}});
    events.push_back({11, TouchEvent{TouchAction::Cancel, 0, 0.1f, 2.0f / 3}});
    // One microsecond after the events before it, the smallest step the written time can show.
    // 1e-7 would turn into 0 if values were cut to six decimals.
    events.push_back({11.000001, TiltEvent{Vec3(1e-7f, -0.0f, -1)}});

    const std::string path = ::testing::TempDir() + "writer_test.replay";
    ASSERT_TRUE(writeReplay(path, events));
    auto back = readReplay(path);
    // Deleted before the checks, so that a failing assert leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(back);
    // Compared exactly, with no tolerance, since a tiny loss in the file could make a replay drift
    // from its recording.
    EXPECT_EQ(*back, events);
}

TEST(ReplayWriter, TimesRoundDownToTheMicrosecond) {
    EXPECT_EQ(formatTime(0), "0");
    EXPECT_EQ(formatTime(2), "2");
    EXPECT_EQ(formatTime(1.5), "1.5");
    // 0.0166666... is cut and not rounded to 0.016667. A player releases an event in the first
    // frame that starts at or after its time, so a time rounded up would miss its own frame and
    // arrive one frame late.
    EXPECT_EQ(formatTime(1.0 / 60), "0.016666");
    EXPECT_EQ(formatTime(0.3), "0.3");
    EXPECT_EQ(formatTime(123.4567899), "123.456789");
    EXPECT_EQ(formatTime(1e30), "1000000000");   // stops at the last time a replay holds
    // Simply cutting that product would print 0.001016, and a time would shrink each time a file
    // is read and written again.
    EXPECT_EQ(formatTime(0.001017), "0.001017"); // 0.001017 * 1e6 is just under 1017
    // A time read from a file writes back as it stood.
    for (std::int64_t micro = 0; micro < 3'000'000; micro += 7) {
        // Built from whole numbers, so the expected text has no rounding of its own. For example,
        // 1500002 gives 1.500002 and 70 gives 0.000070, which is then trimmed to 0.00007.
        std::string text = fmt::format("{}.{:06}", micro / 1000000, micro % 1000000);
        while (text.back() == '0')
            text.pop_back();
        // When all six decimals were zeros the point is left over, as for 0, which has become '0.'
        // here.
        if (text.back() == '.') text.pop_back();
        ASSERT_EQ(formatTime(std::stod(text)), text);
    }
    // At 60 frames per second the written time must stay after the start of the previous frame and
    // not pass its own. Between these bounds a replay releases the event in the frame where it was
    // recorded.
    for (int frame = 1; frame < 100000; frame += 7) {
        const double t = frame / 60.0;
        const double back = std::stod(formatTime(t));
        ASSERT_LE(back, t) << frame;
        ASSERT_GT(back, (frame - 1) / 60.0) << frame;
    }
}

TEST(ReplayWriter, LinesLookAsDocumented) {
    EXPECT_EQ(formatEvent(KeyEvent{"left shift", false}), "key up left shift");
    EXPECT_EQ(formatEvent(AxisEvent{AxisName::Horizontal, -0.5f}), "axis Horizontal -0.5");
    // A whole number is printed without a decimal point, so a y of 1 is just '1'.
    EXPECT_EQ(formatEvent(TouchEvent{TouchAction::Move, 1, 0.25f, 1}), "touch move 1 0.25 1");
    EXPECT_EQ(formatEvent(MouseMoveEvent{3, -2}), "mouse 3 -2");
    // A default tilt is the flat resting position, not all zeros.
    EXPECT_EQ(formatEvent(TiltEvent{}), "tilt 0 0 -1");
    EXPECT_EQ(formatEvent(ClickEvent{"Canvas/Pause Menu/Resume"}), "click Canvas/Pause Menu/Resume");
    // The digits must be chosen for a float. Widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(formatEvent(SliderEvent{"Canvas/Music", 0.1f}), "slider Canvas/Music 0.1");
    EXPECT_EQ(formatEvent(AdControlEvent{true}), "ad skip");
}

} // namespace
