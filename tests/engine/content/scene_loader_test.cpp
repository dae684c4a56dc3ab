// Scene and prefab files as level designers write them, and what a wrong file does.
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>

using namespace tg;
namespace fs = std::filesystem;

namespace {

enum class Mode { slow, fast };

// A component with one field per kind of value the tests feed the loader: text, number, enum,
// colour, object reference, component reference and list. The initial values matter, as a field
// that a file leaves out keeps them.
class Widget : public Component {
public:
    std::string label = "none";
    float power = 1;
    Mode mode = Mode::slow;
    Color tint;
    ObjectRef target;
    Ref<Widget> peer;
    std::vector<Vec3> points;
    // Counts awake calls and is not registered below, so a file cannot set it. It tells whether an
    // object was really created or is still waiting to be shown.
    int woke = 0;
    void awake() override { ++woke; }
    // The names given here are the keys a scene file may use, and any other key, such as "powr",
    // is an error. The static local builds the description once and hands out the same one
    // afterwards.
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Widget>("Widget")
                                       .field("label", &Widget::label)
                                       .field("power", &Widget::power)
                                       .field("mode", &Widget::mode)
                                       .field("tint", &Widget::tint)
                                       .field("target", &Widget::target)
                                       .field("peer", &Widget::peer)
                                       .field("points", &Widget::points)
                                       .build();
        return d;
    }
};

} // namespace

// Names are matched to enumerators by position, so this list must keep the order of Mode. A
// specialization of a tg template cannot sit inside the unnamed namespace, hence the break around
// it.
template <> struct tg::EnumNames<Mode> { static constexpr const char* names[] = {"slow", "fast"}; };

namespace {

// Each test gets its own Runtime and loader, starting with no objects. The loader is initialised
// from root, so root has to be declared before it.
struct SceneFiles : ::testing::Test {
    fs::path root = fs::path(TWISTGRIP_FIXTURES) / "content";
    Runtime rt;
    ContentLoader loader{root};
    void SetUp() override {
        // The registry is global and outlives the fixture, so this adds the same description again
        // for each test run in one process.
        ClassRegistry::global().add(Widget::describe());
        // The tests provoke errors on purpose, so their output is kept off the terminal. The
        // switch is global, which is why TearDown turns it back on.
        log::setStderr(false);
    }
    void TearDown() override { log::setStderr(true); }
};

} // namespace

TEST_F(SceneFiles, AScenePlacesObjectsPrefabsFieldsAndReferences) {
    // The build list gives scene names their files, and the runtime then needs the loader to read
    // them, so both steps come before the load.
    ASSERT_TRUE(loader.loadBuildList(rt.buildList()));
    rt.setSceneLoader(loader.sceneLoader());
    ASSERT_TRUE(rt.loadSceneNow(*rt.buildList().byName("street")));

    GameObject* cam = rt.find("Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_NEAR(cam->localEulerAngles().x, 20, 1e-3f);
    auto* road = rt.find("Road")->getComponent<Widget>();
    EXPECT_EQ(road->label, "road");
    EXPECT_EQ(road->mode, Mode::fast);
    // The file holds a path, but after loading the field points at the live object itself.
    EXPECT_EQ(road->target.get(), cam);
    // Colour channels are written as bytes and stored as 0..1, so 128 becomes about 0.502.
    EXPECT_NEAR(road->tint.g, 128 / 255.0f, 1e-4f);
    EXPECT_EQ(road->power, 1); // the default

    auto* lampA = rt.find("Road/Lamp A");
    ASSERT_NE(lampA, nullptr);
    EXPECT_EQ(lampA->tag(), "Light");
    EXPECT_EQ(lampA->position(), Vec3(3, 0, 10));
    auto* wa = lampA->getComponent<Widget>();
    EXPECT_EQ(wa->power, 2);
    EXPECT_EQ(wa->target.get(), lampA->findChild("Bulb")); // "./" is the prefab's own root
    EXPECT_EQ(lampA->components().size(), 1u);

    GameObject* lampB = rt.findPath("Road/Lamp B");
    ASSERT_NE(lampB, nullptr);
    EXPECT_FALSE(lampB->showing());
    EXPECT_EQ(lampB->components().size(), 1u); // the instance overrode the prefab's Widget
    EXPECT_EQ(lampB->getComponent<Widget>()->power, 5);
    EXPECT_EQ(lampB->getComponent<Widget>()->woke, 0); // hidden: not created yet
    // The visible lamp shows the other half of the rule: its awake ran exactly once during the
    // load.
    EXPECT_EQ(wa->woke, 1);

    auto* panel = rt.find("Panel")->getComponent<Widget>();
    EXPECT_FALSE(panel->enabled());
    // A component reference also names an object in the file, but it resolves to the matching
    // component on that object, here the Widget of Road.
    EXPECT_EQ(panel->peer.get(), road);
    ASSERT_EQ(panel->points.size(), 2u);
    EXPECT_EQ(panel->points[1], Vec3(1, 2, 3));
    EXPECT_EQ(rt.findWithTag("Light"), lampA);
}

// The instance keeps its name, place and overrides whichever prefab the setting picks.
TEST_F(SceneFiles, ASettingPicksThePrefabOfAnInstance) {
    // The keys under "prefabs" are setting values written as text. The plain "prefab" is the
    // fallback when none of them matches, and the instance's own Widget entry overrides just the
    // mode, leaving power to the chosen prefab.
    const char* text = R"({"scene": "s", "objects": [{"prefab": "lamp", "name": "Lamp", "position": [1, 0, 0],
        "prefabChoice": {"key": "Lamp", "prefabs": {"1": "lamp", "2": "lamp_red"}},
        "components": [{"type": "Widget", "mode": "fast"}]}]})";
    // The process id keeps test processes running side by side from writing over each other's
    // file.
    fs::path file = fs::temp_directory_path() / ("tg-choice-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << text;
    struct Case {
        std::optional<int> setting; // no reader at all when empty
        int power;
    };
    // The lamp prefab has power 2 and lamp_red has 7, so power reveals which was picked: 1 picks
    // lamp, 2 picks lamp_red, and 0, 9 or no reader at all fall back to lamp.
    for (const Case c : {Case{std::nullopt, 2}, Case{0, 2}, Case{1, 2}, Case{2, 7}, Case{9, 2}}) {
        // A new Runtime per case keeps find from returning the lamp of the case before.
        Runtime run;
        ContentLoader content{root};
        std::string asked;
        if (c.setting)
            content.setChoiceReader([&](std::string_view key) {
                // The key arrives as a view, so it is copied into a string that is still valid
                // after the load. The variables captured by reference live until the end of this
                // pass, as long as the loader that calls back.
                asked = key;
                return *c.setting;
            });
        ASSERT_TRUE(content.loadScene(run, file));
        GameObject* lamp = run.find("Lamp");
        ASSERT_NE(lamp, nullptr);
        auto* w = lamp->getComponent<Widget>();
        EXPECT_EQ(w->power, c.power) << c.setting.value_or(-1);
        EXPECT_EQ(w->mode, Mode::fast);
        EXPECT_EQ(w->target.get(), lamp->findChild("Bulb"));
        EXPECT_EQ(lamp->position(), Vec3(1, 0, 0));
        if (c.setting) {
            EXPECT_EQ(asked, "Lamp");
        }
    }
    fs::remove(file);
}

TEST_F(SceneFiles, PrefabsCanBePlacedWhileTheGameRuns) {
    // No frame runs between this call and the checks, so instantiate itself must have resolved the
    // references and woken the component before it returned.
    GameObject* lamp = loader.instantiate(rt, "lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->getComponent<Widget>()->target.get(), lamp->findChild("Bulb"));
    EXPECT_EQ(lamp->getComponent<Widget>()->woke, 1);
    log::Capture cap;
    EXPECT_EQ(loader.instantiate(rt, "nothing"), nullptr);
    EXPECT_EQ(cap.lines().size(), 1u);
}

// Each bad file gives one error line naming the file and line, and leaves nothing of itself behind.
TEST_F(SceneFiles, AWrongFileNeverHalfLoads) {
    // A null text means that no file is written, except for the nesting case, whose text is
    // generated in the loop below.
    struct Case {
        const char* what;
        const char* text;
        const char* expected; // fragment of the one error line
    };
    const Case cases[] = {
        {"syntax", "{\n \"scene\": \"s\",\n \"objects\": [\n {\"name\": \"A\",}\n]}", "bad.json:4: "},
        {"unknown component",
         "{\"scene\": \"s\", \"objects\": [\n{\"name\": \"A\"},\n{\"name\": \"B\", \"components\": "
         "[\n{\"type\": \"Nope\"}]}]}",
         "bad.json:4: object \"B\": unknown component \"Nope\""},
        {"unknown field",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": "
         "\"Widget\",\n\"powr\": 3}]}]}",
         "bad.json:2: object \"A\", component \"Widget\", field \"powr\": unknown field"},
        {"wrong type",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": "
         "\"Widget\",\n\n\"power\": \"lots\"}]}]}",
         "bad.json:3: object \"A\", component \"Widget\", field \"power\": expected a number"},
        {"bad enum",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", "
         "\"mode\": \"warp\"}]}]}",
         "field \"mode\": expected one of \"slow\", \"fast\""},
        {"dangling reference",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", "
         "\"target\": \"Canvas/Nope\"}]}]}",
         "field \"target\": no object \"Canvas/Nope\""},
        {"reference to an object without the component",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", "
         "\"peer\": \"B\"}]}, {\"name\": \"B\"}]}",
         "field \"peer\": object \"B\" has no matching component"},
        {"unknown object key", "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"positon\": [0, 0, 0]}]}",
         "object \"A\": unknown key \"positon\""},
        {"bad vector", "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"position\": [0, 0]}]}",
         "object \"A\": expected a list of 3 numbers"},
        {"missing prefab", "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"ghost\"}]}",
         "no prefab \"ghost\""},
        {"prefab path escape", "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"../scenes/build\"}]}",
         "bad prefab name"},
        {"prefab in itself", "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"loop\"}]}", "contains itself"},
        {"prefab choice naming no prefab",
         "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"lamp\", \"name\": \"A\",\n\"prefabChoice\": "
         "{\"key\": \"Lamp\", \"prefabs\": {\"2\": \"ghost\"}}}]}",
         "bad.json:2: object \"A\": no prefab \"ghost\""},
        {"prefab choice without a key",
         "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"lamp\", \"prefabChoice\": {\"prefabs\": {}}}]}",
         "prefabChoice must be"},
        {"duplicate id",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"id\": \"x\"}, {\"name\": \"B\", \"id\": "
         "\"x\"}]}",
         "id \"x\" is used twice"},
        {"no name", "{\"objects\": []}", "the scene needs a \"scene\" name"},
        {"duplicate key", "{\"scene\": \"s\",\n\"objects\": [{\"name\": \"A\",\n \"name\": \"B\"}]}",
         "bad.json:3: key \"name\" appears twice"},
        {"not an object", "[1, 2]", "a scene file holds"},
        {"missing file", nullptr, "cannot read"},
        // What the reader refuses, with the place and the bytes shown escaped.
        {"name not a string", "{\"scene\": \"s\", \"objects\": [\n{\"name\": 5}]}",
         "bad.json:2: object \"Object\": name must be a string"},
        {"a scene that is only a name", "{\"name\": 5}", "unknown key \"name\""},
        {"prefab root name not a string", "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"bad_name\"}]}",
         "name must be a string"},
        {"unknown key in a prefab file", "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"extra_key\"}]}",
         "extra_key.json:3: unknown key \"objct\""},
        {"leading zero", "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"layer\": 007}]}",
         "bad.json:1: bad number \"007\""},
        {"layer past the int", "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"layer\": 4294967297}]}",
         "layer must be a whole number 0..31"},
        {"number past the float",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"position\": [0, 1e39, 0]}]}",
         "numbers within"},
        {"number past the double",
         "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\", \"scale\": [1e400, 1, 1]}]}",
         "number 1e400 is out of range"},
        {"raw tab in a string", "{\"scene\": \"s\", \"objects\": [{\"name\": \"A\tB\"}]}",
         "raw control character '\\t' inside a string"},
        {"invalid UTF-8", "{\"scene\": \"s\", \"objects\": [\n{\"name\": \"ab\xff\"}]}",
         "bad.json:2: invalid UTF-8 character '\\xff' inside a string"},
        {"overlong UTF-8", "{\"scene\": \"s\", \"objects\": [{\"name\": \"\xc0\xaf\"}]}", "invalid UTF-8"},
        {"lone surrogate", "{\"scene\": \"s\", \"objects\": [{\"name\": \"\\ud800x\"}]}",
         "lone high surrogate"},
        {"lone low surrogate", "{\"scene\": \"s\", \"objects\": [{\"name\": \"\\udc00\"}]}",
         "lone low surrogate"},
        {"byte-order mark before an error", "\xef\xbb\xbf{\"scene\": \"s\",\n\"objects\": 5}",
         "the scene needs an \"objects\" list"},
        {"binary garbage", "{\"scene\": \"s\", \x01\x80}", "bad.json:1: expected a quoted key"},
        {"binary garbage for a value", "{\"scene\": \x7f}", "unexpected character '\\x7f'"},
        {"nested too deep", nullptr, "nested deeper than 128 levels"},
    };
    fs::path dir = fs::temp_directory_path() / ("tg-scenes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        // The name is the same for each case because the expected fragments contain it.
        fs::path file = dir / "bad.json";
        // Without this the missing-file case would read the text of the case before it.
        fs::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        // Two cases have no text, so the name tells them apart. The 200 brackets go well past the
        // limit of 128 levels, while the missing file stays missing.
        if (!c.text && std::string_view(c.what) == "nested too deep")
            std::ofstream(file) << "{\"scene\": \"s\", \"objects\": [" << std::string(200, '[')
                                << std::string(200, ']') << "]}";
        // The Runtime is shared by all cases, so an object left behind by a failed load shows up
        // as a changed root count.
        size_t before = rt.roots().size();
        log::Capture cap;
        EXPECT_FALSE(loader.loadScene(rt, file)) << c.what;
        ASSERT_EQ(cap.lines().size(), 1u) << c.what;
        EXPECT_NE(cap.lines()[0].find(c.expected), std::string::npos) << c.what << ": " << cap.lines()[0];
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // line begins with "error: ".
        EXPECT_EQ(cap.lines()[0].rfind("error: ", 0), 0u) << c.what;
        EXPECT_EQ(rt.roots().size(), before) << c.what;
    }
    fs::remove_all(dir);
}

TEST_F(SceneFiles, EveryWrongKindOfValueIsAnErrorAtItsLine) {
    // Each place a file gives a value, fed every kind of JSON value it does not take.
    struct Case {
        const char* place; // an object with KEY standing for the value
        // Letters from the values table below that this place takes, such as "if" for a field that
        // allows whole and fractional numbers. An empty string means that every value in the table
        // is wrong there.
        const char* accepts;
    };
    // Position accepts none of the kinds, not even the list, because [1] has one number where
    // three are needed. Layer takes "i" but not "f", so 2.5 must be refused there.
    const Case places[] = {
        {"{\"name\": V}", "s"},
        {"{\"name\": \"A\", \"tag\": V}", "s"},
        {"{\"name\": \"A\", \"id\": V}", "s"},
        {"{\"name\": \"A\", \"layer\": V}", "i"},
        {"{\"name\": \"A\", \"active\": V}", "b"},
        {"{\"name\": \"A\", \"keepOnLoad\": V}", "b"},
        {"{\"name\": \"A\", \"position\": V}", ""},
        {"{\"name\": \"A\", \"components\": V}", "l"},
        {"{\"name\": \"A\", \"children\": V}", "l"},
        {"{\"prefab\": V}", "s"},
        {"{\"prefab\": \"lamp\", \"name\": V}", "s"},
        {"{\"name\": \"A\", \"components\": [{\"type\": V}]}", "s"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", \"enabled\": V}]}", "b"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", \"label\": V}]}", "s"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", \"power\": V}]}", "if"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widget\", \"points\": V}]}", "l"},
    };
    // Whole and fractional numbers are separate kinds, since some places take one and not the
    // other.
    const std::pair<char, const char*> values[] = {{'s', "\"x\""},     {'i', "5"},    {'f', "2.5"},
                                                   {'b', "true"},      {'n', "null"}, {'l', "[1]"},
                                                   {'o', "{\"k\": 1}"}};
    fs::path dir = fs::temp_directory_path() / ("tg-kinds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "bad.json";
    for (const Case& c : places)
        for (const auto& [kind, text] : values) {
            // Accepted kinds are skipped, so what remains is a pair of place and value that must
            // fail.
            if (std::string_view(c.accepts).find(kind) != std::string_view::npos) continue;
            std::string object = c.place;
            // Replaces the first capital V, so a new place must not have that letter anywhere
            // before its placeholder.
            object.replace(object.find('V'), 1, text);
            std::ofstream(file) << "{\"scene\": \"s\", \"objects\": [\n" << object << "]}";
            log::Capture cap;
            const std::string what = object;
            EXPECT_FALSE(loader.loadScene(rt, file)) << what;
            ASSERT_EQ(cap.lines().size(), 1u) << what;
            EXPECT_EQ(cap.lines()[0].rfind("error: " + file.string() + ":2: ", 0), 0u) << cap.lines()[0];
            // No load in this test succeeds, so the Runtime must still be as empty as at the
            // start.
            EXPECT_TRUE(rt.roots().empty()) << what;
        }
    fs::remove_all(dir);
}

// Small files can describe a huge or very deep scene, so the loader must refuse by limits on the
// result and not by file size.
TEST_F(SceneFiles, PrefabsThatMultiplyOrNestTooFarAreRefused) {
    struct Case {
        const char* what;
        int prefabs; // p0 … p(N-1), each placing the next `copies` times
        int copies;
        const char* expected;
    };
    // Seven prefabs with ten copies each grow to 1 + 10 + ... + 1000000 = 1111111 objects, far
    // over 250000, at a depth of just 7. Seventy prefabs with one copy each make few objects but
    // pass 64 levels, so each case meets one limit alone.
    const Case cases[] = {
        {"seven prefabs placing the next ten times", 7, 10, "a scene holds at most 250000 objects"},
        {"seventy prefabs each inside the last", 70, 1, "objects nest deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        fs::path dir = fs::temp_directory_path() / ("tg-limits-" + std::to_string(::getpid()));
        // Prefabs are looked up by name in the "prefabs" folder under the loader's root, so p0 has
        // to be prefabs/p0.json.
        fs::create_directories(dir / "prefabs");
        for (int i = 0; i < c.prefabs; ++i) {
            std::ofstream f(dir / "prefabs" / ("p" + std::to_string(i) + ".json"));
            f << "{\"prefab\": \"p" << i << "\", \"object\": {\"name\": \"n\", \"children\": [";
            // The last prefab places nothing, since i + 1 reaches the count; otherwise it would
            // name a prefab that has no file and fail for another reason. The k test writes a
            // comma before each entry but the first.
            for (int k = 0; i + 1 < c.prefabs && k < c.copies; ++k)
                f << (k ? ", " : "") << "{\"prefab\": \"p" << i + 1 << "\"}";
            f << "]}}";
        }
        std::ofstream(dir / "s.json") << "{\"scene\": \"s\", \"objects\": [{\"prefab\": \"p0\"}]}";
        // The fixture's loader is bound to the fixture folder, so this case needs one rooted at
        // the generated files.
        ContentLoader own(dir);
        log::Capture cap;
        EXPECT_FALSE(own.loadScene(rt, dir / "s.json")) << c.what;
        ASSERT_EQ(cap.lines().size(), 1u) << c.what;
        EXPECT_NE(cap.lines()[0].find(c.expected), std::string::npos) << c.what << ": " << cap.lines()[0];
        EXPECT_TRUE(rt.roots().empty()) << c.what;
        // Both cases use the same folder name, so it is removed before the next one writes its
        // prefabs.
        fs::remove_all(dir);
    }
}

TEST_F(SceneFiles, ABrokenSceneBringsBackTheOneThatRan) {
    fs::path dir = fs::temp_directory_path() / ("tg-fallback-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "good.json") << "{\"scene\": \"good\", \"objects\": [{\"name\": \"Keep\"}]}";
    // The name comes before the unknown key, so a loader that created objects while still reading
    // would leave X behind.
    std::ofstream(dir / "bad.json") << "{\"scene\": \"bad\", \"objects\": [{\"name\": \"X\", \"junk\": 1}]}";
    rt.buildList().add("good", (dir / "good.json").string());
    rt.buildList().add("bad", (dir / "bad.json").string());
    rt.setSceneLoader(loader.sceneLoader());
    // The good scene must be running first, as it is what the failed change falls back to. Index 0
    // is the entry added first.
    ASSERT_TRUE(rt.loadSceneNow(*rt.buildList().byIndex(0)));
    rt.loadScene("bad");
    // The checks wait for a frame, by which point the requested change has been tried and has
    // failed.
    rt.frame(0.01f);
    EXPECT_EQ(rt.sceneName(), "good");
    // Keep is looked up afresh instead of through an older pointer, so the test holds whether the
    // scene was kept or built again.
    EXPECT_NE(rt.find("Keep"), nullptr);
    EXPECT_EQ(rt.find("X"), nullptr);
    fs::remove_all(dir);
}
