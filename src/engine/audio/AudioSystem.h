#pragma once
// Sound effects through SDL2_mixer. At construction the audio device is
// opened and every SoundEffect is synthesised and loaded; Play() mixes one on
// a free channel. The master volume follows Application::MasterVolume (0…1)
// every frame, and the mix pauses while the application is paused.
//
// Without an audio device (or with SDL_AUDIODRIVER=dummy, which tests use)
// everything still works: with no device Play() is a silent no-op, and the
// failure to open one is logged once as information, not as an error.
// Main thread only.

#include <memory>

#include "engine/audio/SoundEffect.h"
#include "engine/core/System.h"

namespace engine {

class World;

class AudioSystem : public System {
 public:
  /// Opens the audio device and loads the effects; check IsAvailable().
  explicit AudioSystem(World& world);
  /// Stops every sound and closes the device.
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// True when a device is open and the effects are loaded.
  bool IsAvailable() const;
  /// SDL's name of the audio driver in use ("pulseaudio", "dummy", …), empty without a device.
  const char* DriverName() const;
  /// Plays effect once at volume (0…1, times the master volume); false when it could not be mixed.
  bool Play(SoundEffect effect, float volume = 1.0F);
  /// Stops every playing effect.
  void StopAll();
  /// Effects started since construction.
  int PlayedCount() const;

  /// Applies the master volume and the paused state.
  void OnBeginFrame() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
