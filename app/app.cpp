#include "app/app.h"

#include "app/options.h"
#include "app/save_tool.h"
#include "app/session.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <regex>

namespace tg::app {

int run(int argc, char** argv) {
    Options o;
    CLI::App cli{"Twistgrip: a motorbike racing game", "twistgrip"};
    cli.set_version_flag("--version", std::string("twistgrip ") + TWISTGRIP_VERSION);
    cli.add_flag("--headless", o.headless, "Run without window or sound at a fixed frame time");
    cli.add_option("--scene", o.scene, "Start at this scene: a name of the build list or a scene file");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::Range(0, 1000000000));
    cli.add_option("--dt", o.dt, "Frame time of a headless run, in seconds (default 1/60)")
        ->check(CLI::Validator(
            [](std::string& s) {
                try {
                    float v = std::stof(s);
                    return std::isfinite(v) && v > 0 && v <= 1 ? std::string() : std::string("must be in (0, 1]");
                } catch (...) {
                    return std::string("must be a number");
                }
            },
            "SECONDS"));
    cli.add_option("--replay", o.replay, "Feed a recorded input stream")->check(CLI::ExistingFile);
    cli.add_option("--dump-state", o.dumpState, "Write the state dump (JSON) at the end");
    cli.add_option("--log", o.logFile, "Copy the log to a file");
    cli.add_option("--data-dir", o.dataDir, "Where the save store lives");

    std::vector<std::string> saveArgs;
    CLI::App* save = cli.add_subcommand("save", "Show or change the save store");
    save->add_option("args", saveArgs, "show | get KEY | set KEY int|float|string VALUE | reset")->required();
    save->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        std::replace(msg.begin(), msg.end(), '\n', ' ');
        std::fprintf(stderr, "error: %s\n", msg.c_str());
        return 2;
    }
    if (*save) return runSaveTool(saveArgs, o.dataDir);
    return runGame(o);
}

} // namespace tg::app
