// The program as testers and level designers run it: exit codes, the headless runner, the save tool.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The two streams are kept apart because several tests count the lines of err alone. The code is
// -1 when the program did not exit by itself.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Gives each test an empty directory for its store, its input files and the captured standard
// error. run() does not add the data directory itself: a test appends data(), or its own
// --data-dir, to the arguments.
struct CommandLine : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tg-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // env: assignments and unsets for `env` ("-u DISPLAY FOO=1"), or "".
    Result run(const std::string& args, const std::string& env = "") {
        // popen gives one pipe, used for standard output, so standard error goes through a file.
        // The next run overwrites it, and err holds one run's text only.
        std::string errFile = (dir / "stderr.txt").string();
        // The shell reads this string, so quotes and $(...) inside args are resolved before the
        // program sees them.
        std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(TWISTGRIP_BINARY) + " " +
                          args + " 2>" + errFile;
        Result r{};
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        // Drain the pipe before pclose, or a child with much to print would block and the wait
        // would not end.
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after pclose, when the child has finished writing.
        std::ifstream e(errFile);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }
    std::string data() const { return " --data-dir " + (dir / "data").string(); }
};

// Counts newlines, so text without a final newline counts one less: "error: x" gives 0. A test
// that expects 1 therefore also demands that the line is ended.
int lineCount(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST_F(CommandLine, HeadlessRunWritesTheStateDump) {
    std::string dump = (dir / "state.json").string();
    Result r = run("--headless --scene sample --frames 30 --dt 0.02 --dump-state " + dump + data());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"], "sample");
    EXPECT_EQ(j["buildIndex"], 23); // after the splash, the menu, twenty levels and the sandbox
    EXPECT_EQ(j["frames"], 30);
    // 30 frames of 0.02 s make 0.6 s; the tolerance allows for rounding.
    EXPECT_NEAR(j["levelTime"].get<double>(), 0.6, 1e-4);
    EXPECT_EQ(j["timeScale"], 1.0);
    EXPECT_EQ(j["classWide"]["Pulse"]["flips"], 1);
    // Without this flag a dump that lacks the marker would pass, as the checks in the loop would
    // not run.
    bool sawMarker = false;
    for (auto& o : j["objects"]) {
        if (o["path"] != "Markers/Marker Right") continue;
        sawMarker = true;
        EXPECT_EQ(o["tag"], "Marker");
        EXPECT_EQ(o["components"][0]["type"], "Spinner");
        // In 0.6 s this speed turns the marker by -54 degrees, which the dump gives as 360 - 54 =
        // 306.
        EXPECT_EQ(o["components"][0]["fields"]["speed"], -90.0);
        // -90 degrees a second for 0.6 s
        EXPECT_NEAR(o["rotation"][1].get<double>(), 306.0, 0.1);
    }
    EXPECT_TRUE(sawMarker);
}

// The name comes from the "scene" field, "trial", and not from the file name "try". A build index
// of -1 marks a scene that is not in the list.
TEST_F(CommandLine, ASceneFileOutsideTheBuildListRunsUnderItsOwnName) {
    fs::path file = dir / "try.json";
    std::ofstream(file) << R"({"scene": "trial", "objects": [{"name": "Thing"}]})";
    std::string dump = (dir / "state.json").string();
    Result r = run("--headless --scene " + file.string() + " --frames 1 --dump-state " + dump + data());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"], "trial");
    EXPECT_EQ(j["buildIndex"], -1);
}

// Each case must end with code 2 and a single line on standard error that contains the fragment.
// Fragments leave out the parts that vary, such as the temporary directory in a path.
TEST_F(CommandLine, BadInputExitsTwoWithOneLine) {
    fs::path badReplay = dir / "bad.replay";
    std::ofstream(badReplay) << "0 key down space\n0.5 key sideways space\n";
    fs::path broken = dir / "broken.json";
    std::ofstream(broken)
        << "{\"scene\": \"b\",\n \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}]}";
    fs::path binaryReplay = dir / "binary.replay";
    // The byte 0xff cannot occur in UTF-8.
    std::ofstream(binaryReplay) << "0 click Canvas/\xff\n";
    fs::path nameFive = dir / "name5.json";
    // A number stands where the name should be, so the expected message calls the object "Object".
    std::ofstream(nameFive) << "{\"scene\": \"n\", \"objects\": [{\"name\": 5}]}";
    // Small files that ask for more than the game can give.
    auto scene = [&](const std::string& name, const std::string& component) {
        // Writes a scene with one object and one component, and returns the arguments that run it.
        // It is called while the table below is being built, so the files exist before the loop
        // starts.
        fs::path file = dir / (name + ".json");
        std::ofstream(file) << "{\"scene\": \"" << name
                            << "\", \"objects\": [{\"name\": \"A\", \"components\": [" << component << "]}]}";
        return "--headless --frames 1 --scene " + file.string();
    };
    // Left open on purpose: each road case adds its second point and closes the list and the
    // component.
    const std::string road = "{\"type\": \"RoadSpline\", \"points\": [{\"position\": [0, 0, 0]}, ";
    // The terrain asks for 20000 / 0.5 = 40000 cells a side, and 40000 x 40000 is the 1600000000
    // in its message. /dev/zero has no end, so that case finishes only if reading stops at the
    // limit. In the "ab" case the shell's printf turns \377 into the byte 0xff, which the message
    // must show as the readable \xff.
    const struct {
        std::string args;
        std::string fragment;
    } cases[] = {
        {scene("terrain", "{\"type\": \"Terrain\", \"size\": [20000, 20000], \"cellSize\": 0.5}"),
         "component \"Terrain\": size 20000 x 20000 m at 0.5 m cells makes 1600000000 cells; at most "
         "1000000"},
        {scene("far", road + "{\"position\": [0, 0, 1e30]}]}"), "points[1] lies beyond ±100000 m"},
        {scene("lanes", road + "{\"position\": [0, 0, 10]}], \"lanes\": 2000000000}"),
         "lanes must be 0 … 16"},
        {scene("sparks", "{\"type\": \"ParticleSystem\", \"maxParticles\": 2000000000}"),
         "maxParticles must be 0 … 100000"},
        {"--headless --scene sample --frames 1 --replay /dev/zero",
         "/dev/zero: a replay holds at most 67108864 bytes"},
        {"--bogus", "error: "},
        {"--headless --scene " + nameFive.string() + " --frames 1",
         "name5.json:1: object \"Object\": name must"},
        {"--headless --scene sample --frames 1 --replay " + binaryReplay.string(),
         "binary.replay:1: the line is not UTF-8 text"},
        {"save set Name string \"$(printf 'ab\\377')\"", "error: the value \"ab\\xff\" is not UTF-8 text"},
        {"--frames -3", "error: --frames"},
        {"--frames many", "error: --frames"},
        {"--dt 0", "error: --dt"},
        {"--headless --scene nowhere --frames 1", "error: no scene \"nowhere\""},
        {"--headless --scene " + broken.string() + " --frames 1",
         "broken.json:2: object \"A\": unknown component"},
        {"save frobnicate", "error: unknown save command"},
        {"--headless --scene sample --frames 1 --replay " + badReplay.string(), "bad.replay:2: "},
        {"--replay /nonexistent/file", "error: --replay"},
        {"save set Coins int lots", "is not an int"},
        {"--window 640", "error: --window: expected WIDTHxHEIGHT"},
        {"--window 10x10", "error: --window: each side must be 64 to 16384 pixels"},
        {"--render-scale 0.1",
         "error: --render-scale: expected auto or a number from 0.25 to 1, got \"0.1\""},
        {"--render-scale 1.5", "error: --render-scale: expected auto or a number from 0.25 to 1"},
        {"--render-scale nan", "error: --render-scale: expected auto"},
        {"--render-scale 0.5x", "error: --render-scale: expected auto"},
    };
    for (const auto& c : cases) {
        Result r = run(c.args + data());
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(lineCount(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.args << ": " << r.err;
    }
}

// The arguments are valid here and the surroundings are at fault, so the code is 1 and not the 2
// of bad input.
TEST_F(CommandLine, AWindowedRunWithoutADisplayExitsOneWithOneLine) {
    const struct {
        std::string env;
        std::string fragment;
    } cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "no display (DISPLAY is not set)"},
        // Asked for X by name with no X server: SDL itself says no.
        {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "x11 not available"},
    };
    // Without --headless the program tries to open a window.
    for (const auto& c : cases) {
        Result r = run("--scene sample --frames 1" + data(), c.env);
        EXPECT_EQ(r.code, 1) << c.env;
        EXPECT_EQ(lineCount(r.err), 1) << c.env << ": " << r.err;
        EXPECT_NE(r.err.find("error: cannot open the game window"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.env << ": " << r.err;
    }
}

// Every command is a process of its own, so a value that comes back from show or get has been
// through the store on disk.
TEST_F(CommandLine, SaveToolsSetShowGetAndReset) {
    ASSERT_EQ(run("save set Coins int 1300" + data()).code, 0);
    ASSERT_EQ(run("save set music float 0.25" + data()).code, 0);
    ASSERT_EQ(run("save set level1Status string unlock" + data()).code, 0);
    // The double quotes make the whole key one shell argument. Its apostrophe and semicolon have
    // meaning in SQL, so it comes back unchanged only if the store handles it as data.
    ASSERT_EQ(run("save set \"it's; DROP TABLE x\" string 'a b'" + data()).code, 0);
    Result show = run("save show" + data());
    ASSERT_EQ(show.code, 0) << show.err;
    auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["Coins"], (nlohmann::json{{"type", "int"}, {"value", 1300}}));
    EXPECT_EQ(j["music"]["type"], "float");
    EXPECT_NEAR(j["music"]["value"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(j["level1Status"]["value"], "unlock");
    EXPECT_EQ(j["it's; DROP TABLE x"]["value"], "a b");
    Result get = run("save get Coins" + data());
    EXPECT_EQ(nlohmann::json::parse(get.out)["value"], 1300);
    // A key that is not there exits 1, so a script can tell it from a stored value.
    EXPECT_EQ(run("save get Nothing" + data()).code, 1);
    ASSERT_EQ(run("save reset" + data()).code, 0);
    EXPECT_EQ(nlohmann::json::parse(run("save show" + data()).out), nlohmann::json::object());
}

TEST_F(CommandLine, AFailureToWriteIsNeverReportedAsSuccess) {
    fs::path plainFile = dir / "plain";
    std::ofstream(plainFile) << "not a directory";
    // No directory can be made below a plain file, whatever rights the user has. Permission bits
    // would not do, since they do not stop root.
    const std::string nowhere = " --data-dir " + (plainFile / "data").string();
    // The code is part of the table because the cases differ: an unusable --record path exits 2,
    // the others 1.
    const struct {
        std::string args;
        int code;
        std::string fragment;
    } cases[] = {
        {"save set Coins int 5" + nowhere, 1, "nothing was changed"},
        {"save reset" + nowhere, 1, "nothing was changed"},
        {"save show" + nowhere, 1, "nothing was read"},
        {"--headless --scene sample --frames 5 --record /nonexistent-dir/r.replay" + data(), 2,
         "/nonexistent-dir/r.replay: cannot write replay (No such file or directory)"},
        {"--headless --scene level1 --benchmark --frames 5 --dump-state /nonexistent-dir/s.json" + data(), 1,
         "cannot write the state dump /nonexistent-dir/s.json (No such file or directory)"},
    };
    for (const auto& c : cases) {
        // The cases bring their own data directory, so none is added here.
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(CommandLine, ARunWhoseStoreStaysLockedExitsOneWithTheCause) {
    // Creates the database first, so that the lock below is taken on the program's own file.
    ASSERT_EQ(run("save set Coins int 1000" + data()).code, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data" / "save.sqlite").c_str(), &db), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. Other
    // connections can then not write until the ROLLBACK, which comes after run() has returned, so
    // the store is locked for the whole ride.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Result r = run("--headless --scene level1 --autopilot --frames 5000" + data());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("database is locked"), std::string::npos) << r.err;
    // "not an error" is SQLite's text for success. Finding it would mean that the message was
    // fetched after the real cause had been replaced.
    EXPECT_EQ(r.err.find("not an error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
}

// A scene that does not exist makes the run print an error. The log must then equal standard error
// character for character, with nothing added, lost or reordered.
TEST_F(CommandLine, LogFileGetsEveryLine) {
    std::string logFile = (dir / "run.log").string();
    Result r = run("--headless --scene nowhere --frames 1 --log " + logFile + data());
    EXPECT_EQ(r.code, 2);
    std::ifstream in(logFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, r.err);
}

// One ride alone measures the reward, then three ride at once on the same store. With a reward of
// 350 the end is 1000 + 4 x 350 = 2400. If two copies read the same balance and each wrote back
// its own sum, one reward would vanish and the total would be 2050. The sum relies on the
// autopilot earning the same on each ride.
TEST_F(CommandLine, ThreeCopiesRidingAtOnceOnOneStoreLoseNoCoin) {
    ASSERT_EQ(run("save set Coins int 1000" + data()).code, 0);
    // The output goes to /dev/null, so no copy can block on a pipe that nobody reads.
    const std::string ride = std::string(TWISTGRIP_BINARY) +
                             " --headless --scene level1 --autopilot --frames 5000" + data() +
                             " >/dev/null 2>&1";
    // Asks a new process each time, and so sees what the rides left in the store.
    auto coins = [&] {
        return nlohmann::json::parse(run("save get Coins" + data()).out)["value"].get<int>();
    };
    ASSERT_EQ(std::system(ride.c_str()), 0);
    const int reward = coins() - 1000;
    // With a reward of 0 the last check would hold without proving anything.
    ASSERT_GT(reward, 300) << "the ride finishes and picks up coins";
    std::vector<FILE*> copies;
    // popen returns without waiting, so all three are started before the first pclose. Waiting
    // inside this loop would make them ride one after another.
    for (int i = 0; i < 3; ++i)
        copies.push_back(::popen(ride.c_str(), "r"));
    for (FILE* p : copies)
        EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(coins(), 1000 + 4 * reward);
}
