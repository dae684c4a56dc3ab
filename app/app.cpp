/*
 * Reads the command line into Options, then hands over to the save tool or the game. The options
 * are declared first, and their checks and callbacks run inside cli.parse, where a bad value
 * becomes an exception and exit code 2. The save command leaves right after parsing, as it needs
 * only the data directory. For a game run the data paths must be set before runGame, because
 * opening a session reads them.
 */
#include "app/app.h"

#include "app/options.h"
#include "app/render_scale.h"
#include "app/save_tool.h"
#include "app/session.h"
#include "engine/core/data_paths.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace tg::app {

int run(int argc, char** argv) {
    // The parser writes into this object through references, so it has to outlive the parse.
    Options o;
    CLI::App cli{"Twistgrip: a motorbike racing game", "twistgrip"};
    cli.set_version_flag("--version", std::string("twistgrip ") + TWISTGRIP_VERSION);
    cli.add_flag("--headless", o.headless, "Run without window or sound at a fixed frame time");
    cli.add_option("--scene", o.scene, "Start at this scene: a name of the build list or a scene file");
    // 0 is accepted: a headless run then loads its scene, steps no frame and still writes its
    // outputs.
    cli.add_option("--frames", o.frames,
                   "Stop after N frames (headless default 600; windowed: until the window closes)")
        ->check(CLI::Range(0, 1000000000));
    cli.add_option("--dt", o.dt,
                   "Frame time of a headless run, in seconds (default 1/60; windowed runs take real time)")
        ->check(CLI::Validator(
            [](std::string& s) {
                // An empty string tells the parser that the value passes. stof throws on text
                // without a number and on one out of range, and the catch turns both into a
                // message.
                try {
                    float v = std::stof(s);
                    // Zero must stay out because the benchmark divides by the frame time, and the
                    // upper bound of 1 gives it at least one frame after the outcome.
                    return std::isfinite(v) && v > 0 && v <= 1 ? std::string()
                                                               : std::string("must be in (0, 1]");
                } catch (...) {
                    return std::string("must be a number");
                }
            },
            "SECONDS"));
    cli.add_option("--replay", o.replay, "Feed a recorded input stream")->check(CLI::ExistingFile);
    cli.add_option("--record", o.record, "Record the input into a replay file, written at the end");
    cli.add_option(
        "--screenshot", o.screenshot,
        "Save the last frame as a PNG before exiting (an automatic render scale then stays at its start)");
    cli.add_option_function<std::string>(
           "--window",
           [&o](const std::string& size) {
               // Set before the size is looked at, so a bare --window also sends a benchmark to
               // the window.
               o.window = true;
               if (size.empty()) return; // the window at its default size
               std::smatch m;
               static const std::regex pattern(R"(^(\d{2,5})x(\d{2,5})$)");
               // The pattern limits each side to five digits, so stoi below sees at most 99999 and
               // cannot overflow. "1280x720" gives 1280 and 720; "50x720" matches too, but is
               // refused by the range test.
               if (!std::regex_match(size, m, pattern))
                   throw CLI::ValidationError("--window", "expected WIDTHxHEIGHT, e.g. 1280x720");
               o.windowWidth = std::stoi(m[1]);
               o.windowHeight = std::stoi(m[2]);
               if (o.windowWidth < 64 || o.windowHeight < 64 || o.windowWidth > 16384 ||
                   o.windowHeight > 16384)
                   throw CLI::ValidationError("--window", "each side must be 64 to 16384 pixels");
           },
           "Run in a window (the default unless --headless), optionally of this size in screen units "
           "(default 1280x720); with --benchmark, benchmark the windowed game")
        ->type_name("[WxH]")
        ->expected(0, 1);
    cli.add_option_function<std::string>(
           "--render-scale",
           [&o](const std::string& text) {
               // "auto" comes back as 0, which is a set value and so stays distinct from an option
               // that was not given.
               std::optional<float> scale = parseRenderScale(text);
               if (!scale)
                   throw CLI::ValidationError(
                       "--render-scale", "expected auto or a number from 0.25 to 1, got \"" + text + "\"");
               o.renderScale = *scale;
           },
           "Draw the 3D view at this fraction of the window's size (0.25 to 1), the UI at full size; auto "
           "(the default, or the stored setting) picks by the window's size")
        ->type_name("SCALE|auto");
    cli.add_flag("--fullscreen", o.fullscreen, "Fill the desktop");
    cli.add_flag("--gles", o.gles, "Draw with OpenGL ES 3.0 (what phones have) instead of OpenGL 3.3");
    // vsync starts out true and this flag clears it, which takes a callback where a plain flag
    // would set its variable.
    cli.add_flag_callback(
        "--no-vsync", [&o] { o.vsync = false; }, "Do not wait for the screen between frames");
    cli.add_option("--dump-state", o.dumpState, "Write the state dump (JSON) at the end");
    cli.add_option("--log", o.logFile, "Copy the log to a file");
    cli.add_option("--data-dir", o.dataDir, "Where the save store lives");
    cli.add_option("--content-dir", o.contentDir,
                   "Where the scenes, prefabs, settings (and sounds/, fonts/) are; default: beside the "
                   "installed game, else the build tree");
    cli.add_flag("--autopilot", o.autopilot, "Let the autopilot ride the level the run starts in");
    cli.add_flag("--benchmark", o.benchmark,
                 "Ride the level with the autopilot as fast as it goes (headless, or windowed with --window) "
                 "and print one JSON line");

    std::vector<std::string> saveArgs;
    CLI::App* save = cli.add_subcommand("save", "Show or change the save store");
    save->add_option("args", saveArgs, "show | get KEY | set KEY int|float|string VALUE | reset")->required();
    // Lets the main options stand after the subcommand, as in "twistgrip save show --data-dir
    // DIR".
    save->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        // Keeps the report to a single line when the parser's message spans several.
        std::replace(msg.begin(), msg.end(), '\n', ' ');
        std::fprintf(stderr, "error: %s\n", msg.c_str());
        return 2;
    }
    // A subcommand tests true when it was given on the command line.
    if (*save) return runSaveTool(saveArgs, o.dataDir);
    // Only a directory named by the user is tested here, so that the message can name the option;
    // an empty one is left to findDataPaths.
    if (!o.contentDir.empty() &&
        !std::filesystem::is_regular_file(std::filesystem::path(o.contentDir) / "scenes" / "build.json")) {
        std::fprintf(stderr, "error: --content-dir %s: no scenes/build.json there\n", o.contentDir.c_str());
        return 2;
    }
    // argc may be 0, in which case argv[0] is no usable name and the fixed one stands in.
    setDataPaths(findDataPaths(executablePath(argc > 0 ? argv[0] : "twistgrip"), o.contentDir));
    return runGame(o);
}

} // namespace tg::app
