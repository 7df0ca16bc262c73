#pragma once
// Synthesises the sound effects as mono 16-bit PCM: tones, chirps and noise
// bursts shaped by short attack and decay envelopes. Pure and deterministic
// (the noise comes from a fixed-seed generator), so it runs in any test.

#include <cstdint>
#include <vector>

#include "engine/audio/SoundEffect.h"

namespace engine {

class SoundSynth {
 public:
  /// Samples per second of the generated sounds.
  static constexpr int kSampleRate = 44100;

  /// The effect as mono signed 16-bit samples at sampleRate samples per second; peaks stay below full scale.
  static std::vector<std::int16_t> Generate(SoundEffect effect, int sampleRate = kSampleRate);
  /// The effect wrapped in a WAV file image (RIFF, PCM, mono, 16-bit).
  static std::vector<std::uint8_t> GenerateWav(SoundEffect effect, int sampleRate = kSampleRate);
};

}  // namespace engine
