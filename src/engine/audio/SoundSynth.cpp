/*
 * Builds each effect by summing voices into a float buffer, scaling the sum to a common peak and,
 * in GenerateWav, putting a WAV header in front. Generate picks the recipe: one Mixer sized for
 * the whole effect, one Add per voice, then Finish. Every Mixer starts its noise from the same
 * seed, so an effect comes out the same on each call at a given rate.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.0F * std::numbers::pi_v<float>;
constexpr float kPeak = 0.45F;  // of full scale: leaves head-room when several effects overlap

// One voice: a frequency sweep from `from` to `to` Hz over `seconds`, starting at `start` seconds.
struct Voice {
  float start = 0.0F;
  float seconds = 0.1F;
  float from = 440.0F;
  float to = 440.0F;
  float gain = 1.0F;
  /// 0 sine … 1 square-ish (more odd harmonics).
  float edge = 0.0F;
  /// Share of white noise mixed in.
  float noise = 0.0F;
  /// Decay speed of the envelope, per second.
  float decay = 8.0F;
};

// Voices may overlap and their sum may pass 1, as Finish rescales it. The length is fixed at
// construction, and Add drops what runs past the end.
class Mixer {
 public:
  Mixer(int sampleRate, float seconds)
      : _rate(static_cast<float>(sampleRate)),
        _buffer(static_cast<std::size_t>(std::ceil(seconds * static_cast<float>(sampleRate))), 0.0F) {}

  void Add(const Voice& v) {
    const auto first = static_cast<std::size_t>(v.start * _rate);
    const auto count = static_cast<std::size_t>(v.seconds * _rate);
    float phase = 0.0F;
    for (std::size_t i = 0; i < count && first + i < _buffer.size(); ++i) {
      const float t = static_cast<float>(i) / _rate;
      // Runs from 0 towards 1 over the voice: for a sweep from 520 to 1250 Hz, k = 0.5 gives about
      // 806 Hz, the geometric mean.
      const float k = t / v.seconds;
      // Exponential sweep: equal musical steps per unit time.
      const float frequency = v.from * std::pow(v.to / v.from, k);
      // Phase is accumulated rather than computed from t, so the wave stays continuous while the
      // frequency moves. One subtraction wraps it as long as the frequency stays below the sample
      // rate.
      phase += kTwoPi * frequency / _rate;
      if (phase > kTwoPi) phase -= kTwoPi;
      float tone = std::sin(phase);
      // tanh flattens the crests of the sine; dividing by the tanh of the drive keeps the peak at
      // 1, so edge changes the timbre and not the peak. Edge 0.4 gives a drive of 3.4.
      if (v.edge > 0.0F) tone = std::tanh(tone * (1.0F + 6.0F * v.edge)) / std::tanh(1.0F + 6.0F * v.edge);
      const float sample = tone * (1.0F - v.noise) + NextNoise() * v.noise;
      // 4 ms attack against clicks, exponential decay, and a 5 ms release at the end.
      const float attack = std::min(t / 0.004F, 1.0F);
      const float release = std::min((v.seconds - t) / 0.005F, 1.0F);
      _buffer[first + i] += sample * v.gain * attack * release * std::exp(-v.decay * t);
    }
  }

  std::vector<std::int16_t> Finish() const {
    // The tiny start value avoids a division by zero for a silent buffer.
    float peak = 1e-6F;
    for (float s : _buffer) peak = std::max(peak, std::abs(s));
    // Brings the loudest sample to 0.45 · 32767, about 14745. Gain therefore only sets the balance
    // of voices within one effect; for a lone voice it cancels out.
    const float scale = kPeak / peak * 32767.0F;
    std::vector<std::int16_t> out(_buffer.size());
    std::transform(_buffer.begin(), _buffer.end(), out.begin(),
                   [&](float s) { return static_cast<std::int16_t>(std::lround(s * scale)); });
    return out;
  }

 private:
  float NextNoise() {
    _noise = _noise * 1664525U + 1013904223U;
    // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under 2, and
    // subtracting 1 centres that on zero.
    return static_cast<float>(_noise >> 8U) / static_cast<float>(1U << 23U) - 1.0F;
  }

  float _rate;
  std::vector<float> _buffer;
  std::uint32_t _noise = 0x9e3779b9U;
};

void AppendTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (const char* c = tag; *c != '\0'; ++c) out.push_back(static_cast<std::uint8_t>(*c));
}

void AppendLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFU));
}

}  // namespace

std::vector<std::int16_t> SoundSynth::Generate(SoundEffect effect, int sampleRate) {
  sampleRate = std::clamp(sampleRate, 8000, 192000);
  switch (effect) {
    case SoundEffect::Coin: {
      Mixer m(sampleRate, 0.3F);
      m.Add({.start = 0.0F, .seconds = 0.07F, .from = 988.0F, .to = 988.0F, .edge = 0.4F, .decay = 4.0F});
      m.Add({.start = 0.07F, .seconds = 0.22F, .from = 1319.0F, .to = 1319.0F, .edge = 0.4F, .decay = 12.0F});
      return m.Finish();
    }
    case SoundEffect::GateAdd: {
      Mixer m(sampleRate, 0.2F);
      m.Add({.seconds = 0.2F, .from = 520.0F, .to = 1250.0F, .edge = 0.15F, .decay = 6.0F});
      m.Add({.seconds = 0.2F, .from = 1040.0F, .to = 2500.0F, .gain = 0.25F, .decay = 10.0F});
      return m.Finish();
    }
    case SoundEffect::GateRemove: {
      Mixer m(sampleRate, 0.25F);
      m.Add({.seconds = 0.25F, .from = 600.0F, .to = 180.0F, .edge = 0.7F, .noise = 0.1F, .decay = 7.0F});
      return m.Finish();
    }
    case SoundEffect::Jump: {
      Mixer m(sampleRate, 0.16F);
      m.Add({.seconds = 0.16F, .from = 260.0F, .to = 760.0F, .edge = 0.25F, .decay = 9.0F});
      return m.Finish();
    }
    case SoundEffect::Land: {
      Mixer m(sampleRate, 0.14F);
      m.Add({.seconds = 0.14F, .from = 110.0F, .to = 55.0F, .decay = 22.0F});
      // With noise at 1 the tone is multiplied by 0, so from and to don't affect the sound.
      m.Add({.seconds = 0.05F, .from = 200.0F, .to = 200.0F, .gain = 0.6F, .noise = 1.0F, .decay = 60.0F});
      return m.Finish();
    }
    case SoundEffect::Fail: {
      Mixer m(sampleRate, 0.75F);
      const float notes[] = {392.0F, 330.0F, 262.0F};
      for (int i = 0; i < 3; ++i) {
        m.Add({.start = 0.2F * static_cast<float>(i), .seconds = i == 2 ? 0.35F : 0.2F, .from = notes[i],
               .to = i == 2 ? notes[i] * 0.94F : notes[i], .edge = 0.3F, .decay = 4.0F});
      }
      return m.Finish();
    }
    case SoundEffect::Finish: {
      Mixer m(sampleRate, 0.7F);
      const float notes[] = {523.0F, 659.0F, 784.0F, 1047.0F};
      for (int i = 0; i < 4; ++i) {
        // Notes start 0.09 s apart but the first three last 0.12 s, so neighbours overlap by 0.03
        // s; the last ends at 0.27 + 0.43 = 0.7 s, the buffer's length.
        m.Add({.start = 0.09F * static_cast<float>(i), .seconds = i == 3 ? 0.43F : 0.12F, .from = notes[i],
               .to = notes[i], .edge = 0.2F, .decay = i == 3 ? 5.0F : 8.0F});
      }
      return m.Finish();
    }
    case SoundEffect::Button: {
      Mixer m(sampleRate, 0.045F);
      m.Add({.seconds = 0.045F, .from = 1800.0F, .to = 1200.0F, .noise = 0.2F, .decay = 70.0F});
      return m.Finish();
    }
  }
  // Reached only by a value outside the enum; GenerateWav then yields a bare 44-byte header.
  return {};
}

std::vector<std::uint8_t> SoundSynth::GenerateWav(SoundEffect effect, int sampleRate) {
  // Same clamp as in Generate, so that the header states the rate the samples were made with.
  sampleRate = std::clamp(sampleRate, 8000, 192000);
  const std::vector<std::int16_t> samples = Generate(effect, sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + dataBytes);
  AppendTag(wav, "RIFF");
  // Size of what follows this field: the 44 header bytes less the first 8, plus the samples. 100
  // samples give 200 data bytes and 236 here.
  AppendLe(wav, 36 + dataBytes, 4);
  AppendTag(wav, "WAVEfmt ");
  AppendLe(wav, 16, 4);        // fmt chunk size
  AppendLe(wav, 1, 2);         // PCM
  AppendLe(wav, 1, 2);         // mono
  AppendLe(wav, rate, 4);      // samples per second
  AppendLe(wav, rate * 2, 4);  // bytes per second
  AppendLe(wav, 2, 2);         // bytes per frame
  AppendLe(wav, 16, 2);        // bits per sample
  AppendTag(wav, "data");
  AppendLe(wav, dataBytes, 4);
  for (const std::int16_t s : samples) AppendLe(wav, static_cast<std::uint16_t>(s), 2);
  return wav;
}

}  // namespace engine
