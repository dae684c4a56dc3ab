// twistgrip-content-check: loads every scene of the build list and every levelN.json with the game's
// classes and checks what each level needs; one line per problem, exit status 1 when there is any.
#include "engine/core/log.h"
#include "tools/content_check/content_check.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>

// Notes never change the exit status: a run that only left out pending names still returns 0. A
// bad option or a help request returns from inside CLI11_PARSE, before any content is read.
int main(int argc, char** argv) {
    CLI::App app{"Checks the game's scene files"};
    // The built-in folder stays in effect unless --root is given.
    std::string root = TWISTGRIP_CONTENT_DIR;
    std::string pending;
    std::vector<std::string> files;
    bool quiet = false;
    app.add_option("--root", root, "content folder holding scenes/ and prefabs/");
    app.add_option("--pending", pending,
                   "comma-separated classes and prefabs not in this build yet: left out of the check, noted");
    app.add_flag("--quiet", quiet, "no notes, only problems");
    app.add_option("files", files, "scene files to check instead of the whole build list and every level");
    CLI11_PARSE(app, argc, argv);

    tg::log::setStderr(false);
    tg::tools::CheckOptions options;
    options.root = root;
    // Splits at commas and drops empty pieces, so "A,,B" gives A and B. Spaces are kept: "A, B"
    // gives a second name that starts with a space.
    std::stringstream names(pending);
    for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) options.pending.insert(name);

    tg::tools::CheckResult result;
    // Files named on the command line replace the full run and share one result, so their problems
    // are summed up together.
    if (files.empty())
        result = tg::tools::checkContent(options);
    else
        for (const auto& f : files)
            tg::tools::checkSceneFile(options, f, result);

    if (!quiet)
        for (const auto& n : result.notes)
            std::printf("%s\n", n.c_str());
    for (const auto& p : result.problems)
        std::printf("%s\n", p.c_str());
    // Printed even with --quiet, so hidden notes still show in the ending of this line.
    std::printf("%d scene files checked, %zu problems%s\n", result.scenesChecked, result.problems.size(),
                result.notes.empty() ? "" : ", with pending names left out");
    return result.ok() ? 0 : 1;
}
