/*
 * Drives the main menu. On load it fills gaps in the save store, then sets panels, lock overlays
 * and volumes from it. Button operations and the back key switch between panels, and the settings
 * toggles write their new state to the store before applying it. Starting a level stores its build
 * index under "level", shows the loading screen and loads the scene after a delay, so the store
 * carries the choice from the press to the load. Level N has build index N + 1.
 */
#include "game/ui/menu_handler.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/platform/platform_service.h"
#include "engine/prefs/prefs_store.h"
#include "game/hooks.h"
#include "game/progress/progress.h"
#include "game/ui/store_pages.h"

#include <array>
#include <string>

namespace tg::game {

namespace {

using M = Menu_Handler;

// Order matters: entry i is the overlay of level i + 1, both for overlay() and for the field names
// built in describe().
constexpr std::array<ObjectRef M::*, 20> kOverlays = {&M::img1,  &M::img2,  &M::img3,  &M::img4,  &M::img5,
                                                      &M::img6,  &M::img7,  &M::img8,  &M::img9,  &M::img10,
                                                      &M::img11, &M::img12, &M::img13, &M::img14, &M::img15,
                                                      &M::img16, &M::img17, &M::img18, &M::img19, &M::img20};

// Entry i is registered as "Play" plus i + 1, so a swapped pair would make buttons start the wrong
// level.
constexpr std::array<void (M::*)(), 20> kPlays = {&M::Play1,  &M::Play2,  &M::Play3,  &M::Play4,  &M::Play5,
                                                  &M::Play6,  &M::Play7,  &M::Play8,  &M::Play9,  &M::Play10,
                                                  &M::Play11, &M::Play12, &M::Play13, &M::Play14, &M::Play15,
                                                  &M::Play16, &M::Play17, &M::Play18, &M::Play19, &M::Play20};

constexpr float kLevelLoadDelay = 4.0f; // seconds of game time on the loading screen
constexpr float kLevelsAgain = 0.1f;    // the lock display runs once more this long after start
constexpr int kLevelsWithUnlocks = 19;  // "level20Status" opens nothing: there is no level 21

} // namespace

const ClassDesc& Menu_Handler::describe() {
    // The lambda lets loops add the numbered fields and operations between the chained calls,
    // while the static still builds the description only once.
    static const ClassDesc d = [] {
        ClassBuilder<M> b("Menu_Handler");
        b.field("soundButton", &M::soundButton)
            .field("musicButton", &M::musicButton)
            .field("soundOn", &M::soundOn)
            .field("soundOff", &M::soundOff)
            .field("MusicOn", &M::MusicOn)
            .field("MusicOff", &M::MusicOff)
            .field("MusicAudio", &M::MusicAudio)
            .field("ControlImage", &M::ControlImage)
            .field("SettingDialog", &M::SettingDialog)
            .field("menu", &M::menu)
            .field("levelselection", &M::levelselection)
            .field("bikeSelection", &M::bikeSelection)
            .field("exit", &M::exit)
            .field("loading_screen", &M::loading_screen);
        for (size_t i = 0; i < kOverlays.size(); ++i)
            b.field("img" + std::to_string(i + 1), kOverlays[i]);
        b.op("TouchButton", &M::TouchButton)
            .op("TiltButton", &M::TiltButton)
            .op("levels", &M::levels)
            .op("play_button", &M::play_button)
            .op("back", &M::back)
            .op("Exit", &M::Exit)
            .op("OK", &M::OK)
            .op("Cancel", &M::Cancel)
            .op("OpenSettingDialog", &M::OpenSettingDialog)
            .op("CloseSettingDialog", &M::CloseSettingDialog);
        for (size_t i = 0; i < kPlays.size(); ++i)
            b.op("Play" + std::to_string(i + 1), kPlays[i]);
        // chk and lvl are static members, shared by all instances, so they go in through classWide
        // rather than field.
        b.op("PlayGame", &M::PlayGame)
            .op("loadscene", &M::loadscene)
            .op("MusicChange", &M::MusicChange)
            .op("SoundChange", &M::SoundChange)
            .op("MoreGames", &M::MoreGames)
            .op("Rateus", &M::Rateus)
            .classWide("chk", &M::chk)
            .classWide("lvl", &M::lvl);
        return b.build();
    }();
    return d;
}

// level has to be 1 … 20, as nothing is checked here. levels() stays inside that: its highest
// request is 19 + 1 = 20.
ObjectRef& Menu_Handler::overlay(int level) {
    return this->*kOverlays[static_cast<size_t>(level - 1)];
}

void Menu_Handler::awake() {
    // Runs before the store check, so the control choice is set to touch even without a store, and
    // again on each load of the menu.
    TouchButton();
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    // Defaults are written only for absent keys, so saved progress and switches survive later
    // starts.
    if (!store->hasKey(keys::kLevel)) store->setInt(keys::kLevel, 1);
    if (!store->hasKey(keys::kMusicStatus)) store->setString(keys::kMusicStatus, keys::kOn);
    if (!store->hasKey(keys::kSoundStatus)) store->setString(keys::kSoundStatus, keys::kOn);
    // Any value but "ON" or "OFF" leaves the scene's own images and volume alone.
    std::string music = store->getString(keys::kMusicStatus);
    if (music == keys::kOn || music == keys::kOff) showMusic(music == keys::kOn);
    std::string sound = store->getString(keys::kSoundStatus);
    if (sound == keys::kOn || sound == keys::kOff) showSound(sound == keys::kOn);
}

void Menu_Handler::start() {
    if (gameHooks().showMenuBanners) gameHooks().showMenuBanners(runtime());
    // 2 is the build index Play1 stores, so PlayGame called on a fresh store starts level 1
    // instead of the menu's own index, 1.
    if (PrefsStore* prefs = refs_.store(*this); prefs && prefs->getInt(keys::kLevel) <= 1)
        prefs->setInt(keys::kLevel, 2);
    levels();
    // The second run does no harm: hiding a hidden overlay changes nothing, and "level" is worked
    // out from the same statuses.
    invoke("levels", kLevelsAgain);
    lvl = 0;
    // The switches win over the menu's own volumes, so music or sound that is off is never heard here.
    PrefsStore* store = refs_.store(*this);
    if (auto* own = gameObject().getComponent<AudioSource>()) {
        own->setEnabled(true);
        own->setVolume(store ? musicVolume(*store) : kDefaultVolume);
    }
    // Without a store there are no switches to read, so the plain 0.5 is used.
    AudioListener::setVolume(runtime(), store ? listenerVolume(*store, 0.5f) : 0.5f);
    if (auto* platform = runtime().service<PlatformService>()) platform->setScreenNeverSleeps(true);
}

void Menu_Handler::update() {
    // The hook may be unset, so it is tested before it is called. This comes ahead of backKey(),
    // so a back press in the same frame acts on the level selection and not on the menu.
    if (gameHooks().takeReturnToLevelSelection && gameHooks().takeReturnToLevelSelection()) {
        refs_.setShown(*this, menu, false);
        refs_.setShown(*this, levelselection, true);
    }
    backKey();
}

// One press takes one step, because the branches exclude each other. The settings dialog opens
// over the menu and leaves it showing, so the first branch has to rule the dialog out; otherwise a
// press there would open the exit dialog. With the dialog up, the press falls through to the last
// branch, which closes it and keeps the menu.
void Menu_Handler::backKey() {
    auto* input = runtime().service<InputService>();
    if (!input || !input->state().backKeyDown()) return;
    // The garage and the loading screen have no way back: nothing matches there.
    if (refs_.showing(*this, menu) && !refs_.showing(*this, SettingDialog)) {
        refs_.setShown(*this, menu, false);
        refs_.setShown(*this, exit, true);
    } else if (refs_.showing(*this, exit)) {
        refs_.setShown(*this, menu, true);
        refs_.setShown(*this, exit, false);
    } else if (refs_.showing(*this, levelselection)) {
        refs_.setShown(*this, levelselection, false);
        refs_.setShown(*this, menu, true);
    } else if (refs_.showing(*this, SettingDialog)) {
        refs_.setShown(*this, SettingDialog, false);
        refs_.setShown(*this, menu, true);
    }
}

// A list that is too short and an entry that is empty are reported separately, and neither stops
// the caller: TouchButton() and TiltButton() still set chk when a marker is missing.
void Menu_Handler::setControlMarker(size_t index, bool shown) {
    if (index >= ControlImage.size())
        refs_.missing(*this, ControlImage, fmt::format("no entry {}", index));
    else if (ControlImage[index])
        ControlImage[index]->setActive(shown);
    else
        refs_.missing(*this, ControlImage[index]);
}

void Menu_Handler::TouchButton() {
    setControlMarker(0, false);
    setControlMarker(1, true);
    chk = 2;
}

void Menu_Handler::TiltButton() {
    setControlMarker(0, true);
    setControlMarker(1, false);
    chk = 1;
}

// Walks the levels upwards, so the highest completed one has the last word on "level". With levels
// 1 and 2 completed, n = 2 hides overlays 1 to 3 and stores 4, the build index of level 3. Gaps
// don't matter: if only level 3 is completed, overlays 1 to 4 are hidden. With nothing completed,
// neither the overlays nor "level" are touched.
void Menu_Handler::levels() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    bool opened = false;
    for (int n = 1; n <= kLevelsWithUnlocks; ++n) {
        if (store->getString(keys::levelStatus(n)) != keys::kUnlock) continue;
        for (int k = 1; k <= n + 1; ++k)
            refs_.setShown(*this, overlay(k), false);
        // The next level is n + 1 and a level's build index is one above its number, hence n + 2;
        // for n = 19 that is 21, level 20.
        store->setInt(keys::kLevel, n + 2);
        opened = true;
    }
    // Every write is on disk already; one flush makes the lot safe from power loss without an fsync per
    // completed level at every menu start.
    if (opened) store->flush();
}

void Menu_Handler::play_button() {
    refs_.setShown(*this, menu, false);
    refs_.setShown(*this, bikeSelection, true);
}

void Menu_Handler::back() {
    refs_.setShown(*this, menu, true);
    refs_.setShown(*this, levelselection, false);
}

// The exit dialog takes the menu's place, the same step the back key makes from the menu.
void Menu_Handler::Exit() {
    refs_.setShown(*this, menu, false);
    refs_.setShown(*this, exit, true);
}

void Menu_Handler::OK() {
    runtime().quit();
}

void Menu_Handler::Cancel() {
    refs_.setShown(*this, menu, true);
    refs_.setShown(*this, exit, false);
}

// The menu stays shown beneath the dialog; backKey() depends on this to tell the two states apart.
void Menu_Handler::OpenSettingDialog() {
    refs_.setShown(*this, SettingDialog, true);
}

void Menu_Handler::CloseSettingDialog() {
    refs_.setShown(*this, SettingDialog, false);
}

void Menu_Handler::playLevel(int n) {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    // Has to be stored before PlayGame(), which takes the level from the store and not from an
    // argument. Play3, for example, stores 4.
    store->setInt(keys::kLevel, n + 1);
    PlayGame();
}

// Called directly, it starts whatever "level" holds, such as the next level that levels() pointed
// to. lvl is set at once, while loadscene() reads the key again when the delay is over.
void Menu_Handler::PlayGame() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    lvl = store->getInt(keys::kLevel);
    refs_.setShown(*this, levelselection, false);
    refs_.setShown(*this, loading_screen, true);
    invoke("loadscene", kLevelLoadDelay);
}

void Menu_Handler::loadscene() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    int level = store->getInt(keys::kLevel);
    log::linef("Level{}", level);
    // The store is outside input: a value naming no scene would leave the loading screen up for good.
    if (!runtime().buildList().byIndex(level)) {
        log::warningf("{}: Menu_Handler.loadscene: \"level\" = {} names no scene of the build list; back to "
                      "the level selection",
                      gameObject().path(), level);
        // Undoes the two panel changes PlayGame() made, so the player can pick another level.
        refs_.setShown(*this, loading_screen, false);
        refs_.setShown(*this, levelselection, true);
        return;
    }
    runtime().loadScene(level);
}

// The picture belongs to the UiImage on the button's own object, so a button without one is
// reported and keeps its look.
void Menu_Handler::setButtonSprite(const Ref<Button>& button, const Sprite& sprite) {
    Button* b = refs_.get(*this, button);
    if (!b) return;
    if (auto* image = b->gameObject().getComponent<UiImage>())
        image->sprite = sprite;
    else
        refs_.missing(*this, button, "its Image");
}

// Only shows the state and never stores it; callers write the switch themselves. Off is a plain 0,
// while on takes the volume from the store, or the default if there is none.
void Menu_Handler::showMusic(bool on) {
    setButtonSprite(musicButton, on ? MusicOn : MusicOff);
    PrefsStore* store = refs_.store(*this);
    float volume = on ? (store ? musicVolume(*store) : kDefaultVolume) : 0.0f;
    if (AudioSource* music = refs_.get(*this, MusicAudio)) music->setVolume(volume);
}

void Menu_Handler::showSound(bool on) {
    setButtonSprite(soundButton, on ? soundOn : soundOff);
}

// A status other than "ON" or "OFF" matches neither branch, so the press changes nothing, in line
// with how awake() treats such values.
void Menu_Handler::MusicChange() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    std::string music = store->getString(keys::kMusicStatus);
    if (music == keys::kOn) {
        store->setString(keys::kMusicStatus, keys::kOff);
        showMusic(false);
    } else if (music == keys::kOff) {
        // Stored first, because showMusic() and listenerVolume() both work from the store and
        // should find the new state there.
        store->setString(keys::kMusicStatus, keys::kOn);
        showMusic(true);
        // Music back on raises the listener, but never over a sound switch that is off.
        AudioListener::setVolume(runtime(), listenerVolume(*store, 1.0f));
    }
}

// Differs from the music toggle in what it acts on: the listener's volume changes here, and the
// music source keeps its own.
void Menu_Handler::SoundChange() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    // Heard at once: the sound switch holds the listener at 0 while off, here as in every level.
    std::string sound = store->getString(keys::kSoundStatus);
    if (sound == keys::kOn) {
        store->setString(keys::kSoundStatus, keys::kOff);
        showSound(false);
        AudioListener::setVolume(runtime(), 0.0f);
    } else if (sound == keys::kOff) {
        store->setString(keys::kSoundStatus, keys::kOn);
        showSound(true);
        AudioListener::setVolume(runtime(), 0.5f);
    }
}

// Checks the settings, the address and the platform in turn and gives up at the first one missing.
// Each warning goes through once(), so repeated presses don't fill the log.
void Menu_Handler::openStorePage(const char* which) {
    auto* settings = runtime().service<StorePagesService>();
    if (!settings) {
        if (refs_.once("(store settings)"))
            log::warningf("{}: Menu_Handler.{}: no store settings in the runtime (add a StorePagesService "
                          "read from content/settings/store.json); nothing opened",
                          gameObject().path(), which);
        return;
    }
    const StorePages& pages = settings->pages();
    // string_view compares the characters, where comparing the char pointers would compare
    // addresses. Text other than "MoreGames" selects the Rateus page.
    const std::string& address = std::string_view(which) == "MoreGames" ? pages.MoreGames : pages.Rateus;
    if (address.empty()) {
        // The key includes the page name, so each page without an address gets a warning of its
        // own.
        if (refs_.once(std::string("(address) ") + which))
            log::warningf("{}: Menu_Handler.{}: no store address is set; nothing opened", gameObject().path(),
                          which);
        return;
    }
    auto* platform = runtime().service<PlatformService>();
    if (!platform) {
        if (refs_.once("(platform)"))
            log::warningf("{}: Menu_Handler.{}: the runtime has no PlatformService to open {}",
                          gameObject().path(), which, address);
        return;
    }
    platform->openAddress(address);
}

void Menu_Handler::MoreGames() {
    // This text both selects the page and names the operation in the warnings, so it must match
    // the comparison in openStorePage().
    openStorePage("MoreGames");
}

void Menu_Handler::Rateus() {
    openStorePage("Rateus");
}

} // namespace tg::game
