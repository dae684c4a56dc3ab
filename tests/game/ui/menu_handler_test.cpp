// The main menu as the scene file wires it: first-run defaults, the lock display, starting a level, the
// back key, the settings toggles and the return from a level.
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"
#include "tests/game/ui/menu_fixture.h"

#include <map>
#include <set>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Runs the main menu from its scene file and checks what it leaves in the store, the panels, the
// audio and the log. Level n stands at build index n + 1, because the splash and the menu take 0
// and 1, and it is this index that "level" and Menu_Handler::lvl hold. Statuses and settings go
// into the store before openMenu, since the menu reads them at its start. Menu_Handler::chk,
// Menu_Handler::lvl and gameplay_manger::isManu are static and so are not tied to one runtime,
// which is why some tests set them by hand first.
const char* kLevelSelect = "Canvas/LevelSelection";

// Numbers of the lock overlays whose own flag is off.
std::set<int> openLocks(MenuFixture& f) {
    // Callers ask while the level selection is still closed, so the lock's own flag is read and
    // not whether it can be seen. A level is open when its lock is off.
    std::set<int> open;
    for (int n = 1; n <= 20; ++n)
        if (!f.object(std::string(kLevelSelect) + "/Lock " + std::to_string(n)).activeSelf()) open.insert(n);
    return open;
}

// The levels 1 to last as a set, the form openLocks returns: upTo(6) is {1, 2, 3, 4, 5, 6}.
std::set<int> upTo(int last) {
    std::set<int> s;
    for (int n = 1; n <= last; ++n)
        s.insert(n);
    return s;
}

std::string spriteOf(MenuFixture& f, const char* path) {
    return f.object(path).getComponent<UiImage>()->sprite.name;
}

} // namespace

TEST_F(MenuFixture, FirstRunWritesTheDefaultsAndOpensOnlyLevelOne) {
    // Starts from the other value, so that the 2 found below must have been written by the menu.
    Menu_Handler::chk = 1;
    openMenu();
    // Level 1 is the highest open level, and its build index is 2.
    EXPECT_EQ(prefs->getInt(keys::kLevel), 2);
    EXPECT_EQ(prefs->getString(keys::kMusicStatus), "ON");
    EXPECT_EQ(prefs->getString(keys::kSoundStatus), "ON");
    EXPECT_EQ(Menu_Handler::chk, 2);
    EXPECT_EQ(Menu_Handler::lvl, 0);
    EXPECT_EQ(openLocks(*this), std::set<int>{1});
    EXPECT_FLOAT_EQ(AudioListener::volume(*rt), 0.5f);
    EXPECT_TRUE(platform->screenNeverSleeps());
    EXPECT_EQ(panels(), "Menu");

    click("Canvas/Menu/Play");
    click("Canvas/Garage/Select");
    EXPECT_EQ(panels(), "LevelSelection");
    log::Capture cap;
    // The press is expected to fail, so this calls the UI directly; the fixture's click would
    // count the miss as a failure.
    EXPECT_FALSE(ui->click("Canvas/LevelSelection/Level 2")); // the lock takes the press
    EXPECT_EQ(cap.countContaining("lands on \"Canvas/LevelSelection/Lock 2"), 1);
    click("Canvas/LevelSelection/Level 1");
    EXPECT_EQ(Menu_Handler::lvl, 2);
    EXPECT_EQ(panels(), "LoadingScreen");
}

TEST_F(MenuFixture, LockDisplayOpensUpToOnePastTheHighestCompletedLevel) {
    const struct {
        const char* name;
        std::map<int, std::string> statuses;
        std::set<int> open;
        int level;
    } cases[] = {
        {"nothing completed", {}, {1}, 2},
        {"level5 alone", {{5, "unlock"}}, upTo(6), 7},
        {"levels 1 to 12",
         {{1, "unlock"},
          {2, "unlock"},
          {3, "unlock"},
          {4, "unlock"},
          {5, "unlock"},
          {6, "unlock"},
          {7, "unlock"},
          {8, "unlock"},
          {9, "unlock"},
          {10, "unlock"},
          {11, "unlock"},
          {12, "unlock"}},
         upTo(13),
         14},
        {"level19", {{19, "unlock"}}, upTo(20), 21},
        {"level20 opens nothing", {{20, "unlock"}}, {1}, 2},
        {"exact and case-sensitive", {{3, "unlock"}, {8, "Unlock"}}, upTo(4), 5},
    };
    // The highest completed level counts, gaps below it do not matter: level 5 alone opens 1 to 6
    // and stores 7, the build index of level 6. A status on level 20 alone opens nothing further,
    // and "Unlock" with a capital does not count, so that case goes by level 3 and stores 5.
    for (const auto& c : cases) {
        // Each case needs an empty store, or the statuses of the one before would still open
        // levels.
        makeRuntime();
        for (const auto& [n, value] : c.statuses)
            prefs->setString(keys::levelStatus(n), value);
        openMenu();
        EXPECT_EQ(openLocks(*this), c.open) << c.name;
        EXPECT_EQ(prefs->getInt(keys::kLevel), c.level) << c.name;
    }
}

TEST_F(MenuFixture, LockDisplayLooksAgainATenthOfASecondAfterStart) {
    openMenu();
    // Written after the menu has started, so only a second look can find it. Nine frames make 0.15
    // s, enough to pass the tenth of a second; level 7 then opens level 8, whose build index is 9.
    prefs->setString(keys::levelStatus(7), keys::kUnlock);
    seconds(0.15f);
    EXPECT_EQ(openLocks(*this), upTo(8));
    EXPECT_EQ(prefs->getInt(keys::kLevel), 9);
}

TEST_F(MenuFixture, PlayStoresTheLevelAndLoadsItAfterFourSeconds) {
    const struct {
        const char* button;
        int buildIndex;
    } cases[] = {{"Level 20", 21}, {"Level 1", 2}};
    for (const auto& c : cases) {
        makeRuntime();
        // Completing level 19 opens level 20, without which its lock would take the press.
        prefs->setString(keys::levelStatus(19), keys::kUnlock);
        openMenu();
        gameplay_manger::isManu = true; // straight to the level selection
        seconds(0.2f);                  // past the second look of the lock display, which writes "level"
        log::Capture cap;
        click(std::string(kLevelSelect) + "/" + c.button);
        EXPECT_EQ(Menu_Handler::lvl, c.buildIndex) << c.button;
        EXPECT_EQ(prefs->getInt(keys::kLevel), c.buildIndex) << c.button;
        EXPECT_EQ(panels(), "LoadingScreen") << c.button;
        // The wait is checked from both sides: after 3.9 s the menu, at index 1, is still loaded,
        // and after 4.1 s the level is.
        seconds(3.9f);
        EXPECT_EQ(rt->sceneIndex(), 1) << c.button;
        seconds(0.2f);
        EXPECT_EQ(rt->sceneIndex(), c.buildIndex) << c.button;
        // The logged number is the build index and not the level number, so Level 20 logs
        // "Level21".
        EXPECT_EQ(cap.count("Level" + std::to_string(c.buildIndex)), 1) << c.button;
    }
}

// The store is outside input: a "level" naming no scene must not strand the player on the loading screen.
TEST_F(MenuFixture, ALevelThatNamesNoSceneReturnsToTheLevelSelection) {
    const struct {
        const char* name;
        int levelScenes; // in the build list after the menu
        int stored;      // written straight into the store; 0 = press Level 3 instead
        const char* logged;
    } cases[] = {
        {"stored value past the list", 20, 57, "Level57"},
        {"negative stored value", 20, -3, "Level-3"},
        {"level missing from a short list", 2, 0, "Level4"},
    };
    for (const auto& c : cases) {
        // With two level scenes the list ends at index 3, while Level 3 asks for index 4. With
        // twenty it ends at 21, well short of 57.
        makeRuntime(c.levelScenes);
        // Opens level 3, so that the case that presses its button is not stopped by the lock.
        prefs->setString(keys::levelStatus(2), keys::kUnlock);
        openMenu();
        gameplay_manger::isManu = true;
        seconds(0.2f);
        log::Capture cap;
        // A level button would store its own index, so a bad stored value has to go in directly,
        // with PlayGame called by name. It is written after the wait above, because the lock
        // display's second look would overwrite it.
        if (c.stored != 0) {
            prefs->setInt(keys::kLevel, c.stored);
            rt->callOperation(handler(), "PlayGame");
        } else {
            click(std::string(kLevelSelect) + "/Level 3");
        }
        seconds(4.1f);
        EXPECT_EQ(rt->sceneName(), "Menu") << c.name;
        EXPECT_EQ(panels(), "LevelSelection") << c.name;
        EXPECT_EQ(cap.count(c.logged), 1) << c.name;
        EXPECT_EQ(cap.countContaining("names no scene of the build list; back to the level selection"), 1)
            << c.name;
        // Those two lines must be the whole log, so a further message from a failed load would
        // show up here.
        EXPECT_EQ(cap.lines().size(), 2u) << c.name;
        click(std::string(kLevelSelect) + "/Level 1"); // and the menu still works
        EXPECT_EQ(panels(), "LoadingScreen") << c.name;
    }
}

TEST_F(MenuFixture, BackKeyWalksBackThroughThePanels) {
    // Panels that show together are listed in scene order, so the settings dialog over the main
    // menu reads "Menu SettingDialog". The level selection goes straight back to the main menu and
    // does not stop at the garage it was reached through.
    const struct {
        const char* name;
        std::vector<std::string> clicks; // to reach the state
        const char* before;
        const char* afterOne;
        const char* afterTwo;
    } cases[] = {
        {"main menu opens the exit dialog, then closes it", {}, "Menu", "ExitDialog", "Menu"},
        {"settings dialog closes first",
         {"Canvas/Menu/Settings"},
         "Menu SettingDialog",
         "Menu",
         "ExitDialog"},
        {"level selection back to the main menu",
         {"Canvas/Menu/Play", "Canvas/Garage/Select"},
         "LevelSelection",
         "Menu",
         "ExitDialog"},
        {"garage ignores it", {"Canvas/Menu/Play"}, "Garage", "Garage", "Garage"},
        {"loading screen ignores it",
         {"Canvas/Menu/Play", "Canvas/Garage/Select", kLevelSelect + std::string("/Level 1")},
         "LoadingScreen",
         "LoadingScreen",
         "LoadingScreen"},
    };
    for (const auto& c : cases) {
        makeRuntime();
        openMenu();
        for (const auto& path : c.clicks)
            click(path);
        EXPECT_EQ(panels(), c.before) << c.name;
        // Each call sends the press in one frame and the release in the next, so a single press
        // must move exactly one step and not go on while the key is down.
        backKey();
        EXPECT_EQ(panels(), c.afterOne) << c.name;
        backKey();
        EXPECT_EQ(panels(), c.afterTwo) << c.name;
    }
}

TEST_F(MenuFixture, MusicAndSoundTogglesFollowTheirSetting) {
    const char* music = "Canvas/SettingDialog/Window/Music";
    const char* sound = "Canvas/SettingDialog/Window/Sound";
    const struct {
        const char* name;
        std::string_view key;
        const char* stored;
        const char* button;
        const char* afterStart;  // the button's sprite once the menu has started
        const char* storedAfter; // after one press
        const char* spriteAfter;
        float musicVolume; // of the menu's music after the press
        float listener;
    } cases[] = {
        {"music on to off", keys::kMusicStatus, "ON", music, "music_on", "OFF", "music_off", 0, 0.5f},
        {"music off to on raises the listener", keys::kMusicStatus, "OFF", music, "music_off", "ON",
         "music_on", 0.5f, 1},
        {"music of another value: nothing", keys::kMusicStatus, "on", music, "music_on", "on", "music_on",
         0.5f, 0.5f},
        {"sound on to off silences at once", keys::kSoundStatus, "ON", sound, "sound_on", "OFF", "sound_off",
         0.5f, 0},
        {"sound off to on", keys::kSoundStatus, "OFF", sound, "sound_off", "ON", "sound_on", 0.5f, 0.5f},
        {"sound of another value: nothing", keys::kSoundStatus, "", sound, "sound_on", "", "sound_on", 0.5f,
         0.5f},
    };
    // Music and sound act on different volumes. Turning music off silences the menu's source and
    // leaves the listener at 0.5, while turning sound off takes the listener to 0 and leaves the
    // source at 0.5. Turning music on also lifts the listener to 1, which turning sound on does
    // not. The comparison is exact: a stored "on" is neither state, so the press changes nothing.
    for (const auto& c : cases) {
        makeRuntime();
        prefs->setString(c.key, c.stored);
        openMenu();
        EXPECT_EQ(spriteOf(*this, c.button), c.afterStart) << c.name;
        click("Canvas/Menu/Settings");
        click(c.button);
        EXPECT_EQ(prefs->getString(c.key), c.storedAfter) << c.name;
        EXPECT_EQ(spriteOf(*this, c.button), c.spriteAfter) << c.name;
        EXPECT_FLOAT_EQ(object("MenuManager").getComponent<AudioSource>()->volume, c.musicVolume) << c.name;
        EXPECT_FLOAT_EQ(AudioListener::volume(*rt), c.listener) << c.name;
    }
}

TEST_F(MenuFixture, ReturningFromALevelWithIsManuOpensTheLevelSelection) {
    // Set before the menu loads, as a level would leave it.
    gameplay_manger::isManu = true;
    openMenu();
    EXPECT_EQ(panels(), "LevelSelection");
    // The flag is used up by opening the level selection, so a later load of the menu is not sent
    // there again.
    EXPECT_FALSE(gameplay_manger::isManu);
}

TEST_F(MenuFixture, ControlChoiceReturnsToTouchEachTimeTheMenuLoads) {
    openMenu();
    click("Canvas/Menu/Settings");
    click("Canvas/SettingDialog/Window/Tilt");
    EXPECT_EQ(Menu_Handler::chk, 1);
    EXPECT_TRUE(showing("Canvas/SettingDialog/Window/Tilt Marker"));
    EXPECT_FALSE(object("Canvas/SettingDialog/Window/Touch Marker").activeSelf());
    // The same runtime loads the menu again with chk still at 1, so the 2 below can only come from
    // the menu's new start.
    rt->loadScene("Menu");
    frames(1);
    EXPECT_EQ(Menu_Handler::chk, 2);
    EXPECT_TRUE(object("Canvas/SettingDialog/Window/Touch Marker").activeSelf());
}

TEST_F(MenuFixture, ExitDialogQuitsOrGoesBack) {
    openMenu();
    click("Canvas/Menu/Exit");
    click("Canvas/ExitDialog/Window/Cancel");
    EXPECT_EQ(panels(), "Menu");
    // Cancel comes first to show that neither opening the dialog nor leaving it asks to quit.
    // Quitting only raises a flag in the runtime, so the test can go on and read it.
    EXPECT_FALSE(rt->quitRequested());
    click("Canvas/Menu/Exit");
    click("Canvas/ExitDialog/Window/OK");
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(MenuFixture, TheLevelSelectionMarksCompletedLevelsWithTheirBestTimes) {
    prefs->setString(keys::levelStatus(1), "unlock");
    prefs->setFloat(keys::bestTimeKey(1), 32.9f);
    prefs->setString(keys::levelStatus(2), "unlock"); // won before best times were kept
    prefs->setFloat(keys::bestTimeKey(3), 71.25f);    // kept, though the status was lost
    openMenu();
    click("Canvas/Menu/Play");
    frames(1);
    click("Canvas/Garage/Select");
    frames(1);
    ASSERT_EQ(panels(), "LevelSelection");
    auto best = [&](int n) {
        return object("Canvas/LevelSelection/Level " + std::to_string(n) + "/Best")
            .getComponent<Text>()
            ->text;
    };
    auto done = [&](int n) { return showing("Canvas/LevelSelection/Level " + std::to_string(n) + "/Done"); };
    // The mark and the time come from separate keys, so either may appear without the other: level
    // 2 is marked with an empty time, level 3 has a time without a mark. Times are minutes, then
    // seconds with two decimals, so 71.25 reads "1:11.25".
    const struct {
        int level;
        bool done;
        const char* best;
    } before[] = {
        {1, true, "0:32.90"}, {2, true, ""}, {3, false, "1:11.25"}, {4, false, ""}, {20, false, ""}};
    for (const auto& c : before) {
        EXPECT_EQ(done(c.level), c.done) << c.level;
        EXPECT_EQ(best(c.level), c.best) << c.level;
    }
    // A win while the menu is away shows the next time the level selection opens.
    click("Canvas/LevelSelection/Back");
    // The same menu is still loaded, so these values show only if the marks are read again when
    // the panel opens and not just at the menu's start.
    prefs->setString(keys::levelStatus(4), "unlock");
    prefs->setFloat(keys::bestTimeKey(4), 50);
    click("Canvas/Menu/Play");
    frames(1);
    click("Canvas/Garage/Select");
    frames(1);
    EXPECT_TRUE(done(4));
    EXPECT_EQ(best(4), "0:50.00");
}
