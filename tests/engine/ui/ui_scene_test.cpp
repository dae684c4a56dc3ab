// UI written in scene files: bindings, sprites and widgets as designers write them, and what a wrong one
// does.
#include "engine/content/scene_loader.h"
#include "tests/engine/ui/ui_test_support.h"

#include <filesystem>

using namespace tg;
using namespace tg::uitest;
namespace fs = std::filesystem;

namespace {

// Loads scene files from the fixture folder into a runtime with the UI service and checks the
// result through the same calls a player's input would make. The classes must be registered and
// the service added before a load, which the setup takes care of. One test drives a working menu
// and reads what its bindings called on the Receiver object; the other expects faulty files to be
// refused with a single precise message.
struct UiScene : ::testing::Test {
    fs::path root = fs::path(TWISTGRIP_FIXTURES) / "ui";
    Runtime rt;
    ContentLoader loader{root};
    UiService* ui = nullptr;
    void SetUp() override {
        log::setStderr(false);
        registerUiClasses();
        ClassRegistry::global().add(Recorder::describe());
        ui = &rt.addService(std::make_unique<UiService>(rt));
    }
    void TearDown() override { log::setStderr(true); }
    // Looks the receiver up on each call, so it works only once a scene holding "Receiver" with a
    // Recorder has been loaded.
    std::vector<std::string>& calls() { return rt.findPath("Receiver")->getComponent<Recorder>()->calls; }
};

} // namespace

TEST_F(UiScene, AMenuFromAFilePressesClicksAndSlides) {
    ASSERT_TRUE(loader.loadScene(rt, root / "menu.json"));
    GameObject* gas = rt.findPath("Canvas/Gas");
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->getComponent<UiImage>()->sprite.name, "circle");
    EXPECT_NEAR(gas->getComponent<UiImage>()->color.a, 128 / 255.0f, 1e-4f);
    ScreenRect r = *ui->screenRect(*gas);
    // The button's right and bottom edges sit 40 units in from a 1280x720 screen, where a unit is
    // one pixel.
    EXPECT_NEAR(r.x + r.width, 1280 - 40, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 720 - 40, 1e-3f);

    ui->pointerDown(0, r.center());
    ui->pointerUp(0, r.center());
    // The locked level's press stops at its lock until the lock is hidden.
    EXPECT_FALSE(ui->click("Canvas/Level 2"));
    rt.findPath("Canvas/Lock 2")->setActive(false);
    EXPECT_TRUE(ui->click("Canvas/Level 2"));
    EXPECT_TRUE(ui->setSlider("Canvas/Music", 0.8f));
    // The refused click left no entry: the pedal gives the first two, then come the unlocked level
    // and the slider with its new value.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Note(1)", "Note(0)", "Note(level2)", "Note(0.8)"}));

    // The slider places its handle, and its fill even without a RectTransform written for it.
    auto* slider = rt.findPath("Canvas/Music")->getComponent<Slider>();
    // Changes the value without calling the slider's bindings; at 0.5 the handle's centre is
    // halfway across and the fill is half as wide.
    slider->setValueWithoutNotify(0.5f);
    ScreenRect s = *ui->screenRect(slider->gameObject());
    EXPECT_NEAR(ui->screenRect(*rt.findPath("Canvas/Music/Handle"))->center().x, s.x + s.width / 2, 1e-3f);
    EXPECT_NEAR(ui->screenRect(*rt.findPath("Canvas/Music/Fill"))->width, s.width / 2, 1e-3f);
}

TEST_F(UiScene, WrongBindingsAndSpritesAreLoadErrorsNamingObjectComponentAndField) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"bad_binding_op.json", "object \"Canvas/Play\", component \"Button\", field \"onClick\": [0]: "
                                "object \"Receiver\" has no operation "
                                "\"Nope\""},
        {"bad_binding_target.json",
         "object \"Canvas/Gas\", component \"Button\", field \"onDown\": [0]: no object \"Bike\""},
        {"bad_sprite.json",
         "object \"Canvas/Lock\", component \"Image\", field \"sprite\": no sprite \"lok\""},
    };
    // All the files go into the same runtime, so leftovers of one would show up in the next. The
    // capture is made anew each time, which keeps the count of one line per file.
    for (const Case& c : cases) {
        log::Capture log;
        EXPECT_FALSE(loader.loadScene(rt, root / c.file)) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        // Searches within the line, so text around the expected part, such as a severity or a file
        // name, does not matter.
        EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(rt.roots().empty()) << c.file; // nothing of a wrong file stays
    }
}
