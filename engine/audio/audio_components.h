#pragma once
// Sound as scene components: AudioSource (one emitter on its object) and AudioListener (the ears).
//
// An AudioSource makes its sound-system source when its object first shows and frees it when destroyed. It
// sounds only while live (enabled, on a showing object): disabling it or hiding its object stops it, and
// Play or playOneShot are ignored until it is live again; each time it comes alive with playOnAwake it plays
// from the start. The setters reach the sound at once; a field written directly reaches it at the end of the
// frame. Without an AudioService in the runtime a source keeps its fields, plays nothing and logs one
// warning.
#include "engine/audio/audio_service.h"
#include "engine/core/class_desc.h"

namespace tg {

class AudioSource : public Component {
public:
    // --- Editor fields ---
    AudioClipRef clip; // what Play() plays; "" = none
    float volume = 1;  // 0..1; scaled by the listener volume
    // Heard at its own volume whatever the listener volume (an end panel's sounds over a silenced level);
    // the background silences it still.
    bool ignoreListenerVolume = false;
    float pitch = 1;         // playback rate, above 0; 2 = an octave up
    bool loop = false;       // Play() runs until Stop()
    bool mute = false;       // silent, but goes on playing
    bool playOnAwake = true; // plays each time it comes alive, the first show included
    float spatialBlend = 0;  // 0 = 2D (at the ears), 1 = 3D at the object; below 0.5 counts as 2D
    float minDistance = 1;   // metres; full volume inside, falls as minDistance / distance beyond
    float maxDistance = 500; // metres; no further fall beyond; at least minDistance

    // --- Operations ---
    // Plays the clip from its start (restarts it when playing; resumes when paused).
    void Play();
    // Holds it, one-shots included, where it is.
    void Pause();
    // Resumes a paused source; does nothing otherwise.
    void UnPause();
    // Stops it and its one-shots, and rewinds.
    void Stop();

    // Playing its own clip (one-shots do not count; paused is not playing).
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip (wraps when looping); 0 when stopped.
    double time() const;
    // Seeks a playing or paused source; ignored when stopped or past the clip's end.
    void setTime(double seconds);

    // Plays a clip once over whatever it plays, at volume × volumeScale (0..1), with its pitch, mute and
    // placement. A missing clip logs one warning (per clip reference) and plays nothing.
    void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    void playOneShot(AudioClipHandle oneShot, float volumeScale = 1);

    // Setters that reach the sound at once. A new clip stops the source.
    void setClip(AudioClipRef newClip);
    void setVolume(float newVolume); // clamped to 0..1
    void setPitch(float newPitch);   // above 0, else an error line and no change
    void setLoop(bool on);
    void setMute(bool on);
    void setIgnoreListenerVolume(bool on);
    void setSpatialBlend(float blend); // clamped to 0..1
    void setDistances(float newMinDistance, float newMaxDistance);

    // The sound-system source; empty before the object first shows or without an AudioService.
    AudioSourceHandle handle() const { return handle_; }
    // The clip in use; empty when none or missing.
    AudioClipHandle clipHandle() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static const ClassDesc& describe();

private:
    friend class AudioService;
    // What the sound system was last told, so a field written directly is noticed.
    struct Sent {
        std::string clip;
        float volume = 1, pitch = 1;
        bool loop = false, mute = false, ignoreListenerVolume = false;
        float spatialBlend = 0, minDistance = 1, maxDistance = 500;
    };
    // Sends the fields that changed since the last push (all of them when `all`).
    void push(bool all);
    // Moves the source to its object's world position.
    void place();

    AudioService* audio_ = nullptr;
    AudioSourceHandle handle_;
    Sent sent_;
};

// The ears: while enabled on a showing object, the listener takes this object's world pose each frame. With
// several, the one enabled first wins until it goes.
class AudioListener : public Component {
public:
    // The global volume over every sound but those that ignore it, 0..1; reads 1 and ignores sets without an
    // AudioService.
    static float volume(const Runtime& runtime);
    static void setVolume(Runtime& runtime, float volume);

    void onEnable() override;
    void onDisable() override;

    static const ClassDesc& describe();
};

} // namespace tg
