// BikeControl's effects inside the physics step: they change what is seen and heard, never the ride.
#include "engine/content/object_copy.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"
#include "game/bike/bike_control.h"
#include "game/bike/skidmarks.h"
#include "game/hooks.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {
constexpr float kBrakeGlow = 8;        // light intensity of a brake light at full glow
constexpr float kDustSpeed = 5;        // above this a loose surface throws dust
constexpr float kSkidSlip = 0.5f;      // sideways slip above which the tyre squeals
constexpr float kSlideSlip = 0.6f;     // sideways slip above which a firm surface shows a slide
constexpr float kFullVolumeSpeed = 60; // the tyre sound's volume grows with speed up to this
constexpr float kBoostRate = 50;       // exhaust particles per second under boost

ParticleSystem* particlesOf(GameObject* o) {
    return o ? o->getComponentInChildren<ParticleSystem>() : nullptr;
}
} // namespace

float BikeControl::soundVolume() const {
    const auto& hook = gameHooks().soundVolume;
    const float v = hook ? hook() : 1.0f;
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

// The lights glow when braking and when standing. A brake light's own mesh glows with it, so the light
// shows even where it has nothing near to shine on.
void BikeControl::brakeLights() {
    const bool glow = accel < 0 || speed < 1;
    const auto& lights = bikeLights.brakeLights;
    if (brakeLightColors_.size() != lights.size()) {
        brakeLightColors_.clear();
        for (const ObjectRef& ref : lights) {
            const MeshRenderer* mesh = ref ? ref->getComponent<MeshRenderer>() : nullptr;
            brakeLightColors_.push_back(mesh ? mesh->color : Color{});
        }
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        GameObject* o = lights[i].get();
        Light* light = o ? o->getComponent<Light>() : nullptr;
        if (!light) continue;
        light->intensity = lerp(light->intensity, glow ? kBrakeGlow : 0.0f, 0.1f);
        if (MeshRenderer* mesh = o->getComponent<MeshRenderer>()) {
            const float k = 0.3f + 0.7f * std::clamp(light->intensity / kBrakeGlow, 0.0f, 1.0f);
            const Color& full = brakeLightColors_[i];
            mesh->color = {full.r * k, full.g * k, full.b * k, full.a};
        }
    }
}

void BikeControl::wheelEffectsOff(int i) {
    const WheelComponent& w = wheels[static_cast<size_t>(i)];
    if (WheelCollider* c = w.collider.get())
        if (auto* marks = c->gameObject().getComponent<WheelSkidmarks>()) marks->setEnabled(false);
    if (static_cast<size_t>(i) < Particle.size())
        if (ParticleSystem* dust = particlesOf(Particle[static_cast<size_t>(i)].get())) dust->Stop();
}

void BikeControl::skidMarksOn(int i) {
    if (WheelCollider* c = wheels[static_cast<size_t>(i)].collider.get())
        if (auto* marks = c->gameObject().getComponent<WheelSkidmarks>()) marks->setEnabled(true);
}

void BikeControl::wheelEffectsOnGround(int i, const WheelHit& hit) {
    GameObject* prefab = bikeParticles.brakeParticlePrefab.get();
    if (!prefab || static_cast<size_t>(i) >= Particle.size()) return;
    const WheelComponent& w = wheels[static_cast<size_t>(i)];
    ObjectRef& slot = Particle[static_cast<size_t>(i)];
    if (!slot) {
        // Made on the wheel's first touch and kept for the bike's life.
        GameObject& emitter = copyObject(runtime(), *prefab, nullptr);
        GameObject* wheelObject = w.wheel.get();
        emitter.setPosition(wheelObject ? wheelObject->position() : hit.point);
        emitter.setRotation(Quat(1, 0, 0, 0));
        emitter.setName("WheelParticle");
        emitter.setParent(&gameObject(), true);
        AudioSource& sound = emitter.addComponent<AudioSource>();
        sound.playOnAwake = false;
        sound.setLoop(true);
        slot = &emitter;
    }
    GameObject* emitter = slot.get();
    if (!emitter) return;
    ParticleSystem* dust = particlesOf(emitter);
    AudioSource* sound = emitter->getComponent<AudioSource>();
    const float sideways = std::fabs(hit.sidewaysSlip);
    const float volume = soundVolume();

    bool loose = false;
    const GameObject* ground = hit.collider ? &hit.collider->gameObject() : nullptr;
    for (const HitGround& h : bikeSetting.hitGround) {
        if (!ground || !ground->compareTag(h.tag)) continue;
        loose = h.grounded;
        if (sound) {
            if ((brake || sideways > kSkidSlip) && speed > 1) {
                if (!(sound->clip == h.brakeSound)) sound->setClip(h.brakeSound);
            } else if (!(sound->clip == h.groundSound) && !sound->isPlaying()) {
                sound->setClip(h.groundSound);
            }
        }
        if (dust) dust->startColor = h.brakeColor;
    }

    auto emit = [&] {
        if (sound) {
            if (!sound->isPlaying()) sound->Play();
            sound->setVolume(std::clamp(speed / kFullVolumeSpeed, 0.0f, 1.0f) * volume);
        }
        if (dust) dust->Play();
    };
    auto stop = [&] {
        if (dust) dust->Stop();
        if (sound) sound->setVolume(lerp(sound->volume, 0, deltaTime() * 10));
    };
    const bool rear = i == 1;
    if (loose && speed > kDustSpeed) {
        if (!brake) {
            // Rolling dust.
            if (dust) dust->Play();
            if (sound) {
                sound->setVolume(0.5f * volume);
                if (!sound->isPlaying()) sound->Play();
            }
        } else if (accel < 0 || rear) {
            emit();
        }
    } else if (!brake && sideways <= kSlideSlip) {
        stop();
    } else if (speed <= 1) {
        stop();
    } else if (accel < 0 || rear) {
        emit(); // braking hard, or the rear under the hand brake or sliding sideways
    }
}

// Three looping layers: idle, and a low and a high one that crossfade at one pitch following the engine;
// their volumes are shares of the player's sound volume.
void BikeControl::engineSound() {
    const BikeSetting& s = bikeSetting;
    const float span = s.shiftUpRPM - s.idleRPM;
    Pitch = span != 0 ? std::clamp(1.2f + (motorRPM - s.idleRPM) / span, 1.0f, 10.0f) : 1.0f;
    Pitch = finiteOr(Pitch, 1, "Pitch");
    shiftTime = moveTowards(shiftTime, 0, 0.1f); // per step: a gear change holds the low layer 10 or 20 steps
    AudioSource* idle = bikeSounds.IdleEngine.get();
    AudioSource* low = bikeSounds.LowEngine.get();
    AudioSource* high = bikeSounds.HighEngine.get();
    const float volume = soundVolume();
    auto fade = [volume](AudioSource* layer, float to, float t) {
        if (layer) layer->setVolume(lerp(layer->volume, to * volume, t));
    };
    if (Pitch == 1 || currentGear == 0) {
        fade(idle, 1, 0.1f);
        fade(low, 0.5f, 0.1f);
        fade(high, 0, 0.1f);
        return;
    }
    fade(idle, 1.8f - Pitch, 0.1f);
    const bool revving = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
    fade(low, revving ? 0.0f : 1.0f, 0.2f);
    fade(high, revving ? 1.0f : 0.0f, 0.2f);
    if (high) high->setPitch(Pitch);
    if (low) low->setPitch(Pitch);
    PitchDelay = Pitch;
}

void BikeControl::boostParticles() {
    for (const ObjectRef* ref : {&bikeParticles.shiftParticle1, &bikeParticles.shiftParticle2})
        if (ParticleSystem* flames = particlesOf(ref->get())) {
            flames->emissionRate = boostEmission_;
            flames->enableEmission = boostEmission_ > 0.01f * kBoostRate;
        }
}

} // namespace tg::game
