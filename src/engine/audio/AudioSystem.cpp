/*
 * Opens an SDL_mixer device, turns each SoundEffect into a mixer chunk and plays the chunks on a
 * fixed set of channels. Impl holds the state, and deviceOpen is the gate: Play, StopAll and
 * OnBeginFrame do nothing without it, so callers need no check of their own. Volume acts in two
 * places, the master on the whole mix and the Play volume on a single channel. OnBeginFrame polls
 * the application for master volume and pause, and passes on only changes.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr int kChannels = 16;
constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;

// Maps 0…1 to SDL_mixer's 0…128 and clamps what lies outside: 0.5 gives 64, 1.7 gives 128.
int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0F, 1.0F) * MIX_MAX_VOLUME)); }

}  // namespace

struct AudioSystem::Impl {
  World* world = nullptr;
  bool sdlAudioStarted = false;
  bool deviceOpen = false;
  bool paused = false;
  // Last mixer volume sent; MixerVolume never yields -1, so the first ApplyMaster gets through.
  int appliedMaster = -1;
  int played = 0;
  std::string driver;
  std::array<Mix_Chunk*, kSoundEffectCount> chunks{};

  // Undoes only the steps of Open that succeeded, in reverse: channels are halted before their
  // chunks are freed, and chunks are freed while the mixer is still open.
  ~Impl() {
    if (deviceOpen) {
      Mix_HaltChannel(-1);
      for (Mix_Chunk*& c : chunks) {
        if (c != nullptr) Mix_FreeChunk(c);
        c = nullptr;
      }
      Mix_CloseAudio();
    }
    if (sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Info(fmt::format("Audio: no audio device, sound is off (SDL: {0})", SDL_GetError()));
      return false;
    }
    sdlAudioStarted = true;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
      Log::Info(fmt::format("Audio: the audio device could not be opened, sound is off (SDL_mixer: {0})", Mix_GetError()));
      return false;
    }
    deviceOpen = true;
    Mix_AllocateChannels(kChannels);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name != nullptr ? name : "";
    for (int i = 0; i < kSoundEffectCount; ++i) {
      // A WAV image lets SDL_mixer convert to whatever format the device opened with.
      const std::vector<std::uint8_t> wav = SoundSynth::GenerateWav(static_cast<SoundEffect>(i), kFrequency);
      SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
      // The 1 makes SDL_mixer close rw itself. The chunk gets its own samples, so wav may die with
      // this iteration; a failed load leaves nullptr, for which Play returns false.
      chunks[static_cast<std::size_t>(i)] = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (chunks[static_cast<std::size_t>(i)] == nullptr) {
        Log::Warning(fmt::format("Audio: effect {0} could not be loaded (SDL_mixer: {1})", i, Mix_GetError()));
      }
    }
    Log::Info(fmt::format("Audio: {0} effects ready on driver '{1}'", kSoundEffectCount, driver));
    return true;
  }

  void ApplyMaster() {
    const int volume = MixerVolume(world->GetApplication().MasterVolume());
    if (volume == appliedMaster) return;
    appliedMaster = volume;
    Mix_MasterVolume(volume);
  }
};

AudioSystem::AudioSystem(World& world) : _impl(std::make_unique<Impl>()) {
  _impl->world = &world;
  if (_impl->Open()) _impl->ApplyMaster();
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::IsAvailable() const { return _impl->deviceOpen; }

const char* AudioSystem::DriverName() const { return _impl->driver.c_str(); }

int AudioSystem::PlayedCount() const { return _impl->played; }

bool AudioSystem::Play(SoundEffect effect, float volume) {
  const auto index = static_cast<std::size_t>(effect);
  if (!_impl->deviceOpen || index >= _impl->chunks.size() || _impl->chunks[index] == nullptr) return false;
  _impl->ApplyMaster();
  const int channel = Mix_PlayChannel(-1, _impl->chunks[index], 0);
  // Every channel busy: the effect is dropped, which is what a burst of coins wants anyway.
  if (channel < 0) return false;
  // Volume belongs to the channel and outlasts the effect, so it is set on each start; otherwise a
  // reused channel would keep the level of its previous effect.
  Mix_Volume(channel, MixerVolume(volume));
  ++_impl->played;
  return true;
}

void AudioSystem::StopAll() {
  if (_impl->deviceOpen) Mix_HaltChannel(-1);
}

void AudioSystem::OnBeginFrame() {
  if (!_impl->deviceOpen) return;
  _impl->ApplyMaster();
  const bool paused = _impl->world->GetApplication().IsPaused();
  if (paused == _impl->paused) return;
  _impl->paused = paused;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace engine
