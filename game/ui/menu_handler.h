#pragma once
// The main menu of the "Menu" scene: first-run defaults of the save store, the lock display of the 20
// levels, the panels (main menu, garage, level selection, settings, exit, loading screen), starting a
// level, the music and sound toggles, the back key and the two store pages. Two class-wide values outlive
// the scene: the control choice `chk` (the bike reads it) and the build index `lvl` of the level being
// started (Loading reads it).
//
// Scene load (awake): touch control, "level" = 1 and "MusicStatus" / "SoundStatus" = "ON" when absent, the
// button images and the music volume from the settings. Before the first frame (start): the top banners,
// "level" raised to 2, `levels` now and again 0.1 s later, `lvl` = 0, the own audio source at the music
// volume and the listener at 0.5 (each 0 while its switch is off), the screen kept awake. Each frame: a
// return from a level with isManu opens the level selection; the back key walks back through the panels.
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_controls.h"
#include "game/ui/scene_refs.h"

#include <vector>

namespace tg::game {

class Menu_Handler : public Component {
public:
    // Scene references, in the order designers know them.
    Ref<Button> soundButton; // its Image shows soundOn / soundOff
    Ref<Button> musicButton; // its Image shows MusicOn / MusicOff
    Sprite soundOn, soundOff;
    Sprite MusicOn, MusicOff;
    Ref<AudioSource> MusicAudio;
    std::vector<ObjectRef> ControlImage; // [0] marks tilt, [1] marks touch
    ObjectRef SettingDialog;
    ObjectRef menu;
    ObjectRef levelselection;
    ObjectRef bikeSelection; // the garage panel
    ObjectRef exit;
    ObjectRef loading_screen;
    // Lock overlays of the level buttons 1 … 20; each sits after its button so it takes the press.
    ObjectRef img1, img2, img3, img4, img5, img6, img7, img8, img9, img10;
    ObjectRef img11, img12, img13, img14, img15, img16, img17, img18, img19, img20;

    static inline int chk = 0; // control choice: 1 tilt, 2 touch; 0 before the menu first loads
    static inline int lvl = 0; // build index of the level being started; 0 whenever the menu starts

    void awake() override;
    void start() override;
    void update() override;

    void TouchButton();
    void TiltButton();
    // Hides the overlays of every level up to one past the highest completed among 1 … 19, and points
    // "level" at the level after it. Overlays are only ever hidden here.
    void levels();
    void play_button(); // main menu → garage
    void back();        // level selection → main menu
    void Exit();        // main menu → exit dialog
    void OK();          // quits
    void Cancel();      // exit dialog → main menu
    void OpenSettingDialog();
    void CloseSettingDialog();
    // PlayN stores "level" = N + 1 and starts it; the lock overlays, not these, keep locked levels shut.
    void Play1() { playLevel(1); }
    void Play2() { playLevel(2); }
    void Play3() { playLevel(3); }
    void Play4() { playLevel(4); }
    void Play5() { playLevel(5); }
    void Play6() { playLevel(6); }
    void Play7() { playLevel(7); }
    void Play8() { playLevel(8); }
    void Play9() { playLevel(9); }
    void Play10() { playLevel(10); }
    void Play11() { playLevel(11); }
    void Play12() { playLevel(12); }
    void Play13() { playLevel(13); }
    void Play14() { playLevel(14); }
    void Play15() { playLevel(15); }
    void Play16() { playLevel(16); }
    void Play17() { playLevel(17); }
    void Play18() { playLevel(18); }
    void Play19() { playLevel(19); }
    void Play20() { playLevel(20); }
    // `lvl` = "level", the loading screen, and "loadscene" 4 s of game time later.
    void PlayGame();
    // Loads the build index in "level" (logging "Level" + the number). One that names no scene of the build
    // list logs a warning and returns the player to the level selection instead of leaving them waiting.
    void loadscene();
    void MusicChange();
    void SoundChange();
    void MoreGames();
    void Rateus();

    static const ClassDesc& describe();

private:
    void playLevel(int n);
    void backKey();
    void showMusic(bool on);
    void showSound(bool on);
    void setButtonSprite(const Ref<Button>& button, const Sprite& sprite);
    void setControlMarker(size_t index, bool shown);
    void openStorePage(const char* which);
    ObjectRef& overlay(int level); // img1 … img20

    SceneRefs refs_;
};

} // namespace tg::game
