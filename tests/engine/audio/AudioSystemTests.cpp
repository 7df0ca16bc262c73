// Synthesised effects and playback under SDL's dummy audio driver.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"

namespace quendra::test {
namespace {

using engine::SoundEffect;
using engine::SoundSynth;

class SoundSynthTest : public ::testing::TestWithParam<int> {};

// Runs once per effect at the default sample rate; dividing the sample count by that rate gives
// the length in seconds.
TEST_P(SoundSynthTest, EffectIsAShortAudibleUnclippedSound) {
  const auto effect = static_cast<SoundEffect>(GetParam());
  const std::vector<std::int16_t> samples = SoundSynth::Generate(effect);
  const float seconds = static_cast<float>(samples.size()) / SoundSynth::kSampleRate;
  EXPECT_GE(seconds, 0.03F);
  EXPECT_LE(seconds, 1.0F);
  int peak = 0;
  // Widening to int matters for -32768, whose magnitude does not fit in 16 bits.
  for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 10000) << "audible";
  // Two peaks just under this limit add up to at most 31998, which still fits the 16-bit maximum
  // of 32767.
  EXPECT_LT(peak, 16000) << "head-room left for overlapping effects";
  EXPECT_LT(std::abs(static_cast<int>(samples.front())), 1000) << "starts without a click";
  EXPECT_LT(std::abs(static_cast<int>(samples.back())), 1000) << "ends without a click";
  EXPECT_EQ(samples, SoundSynth::Generate(effect)) << "deterministic";
}

TEST_P(SoundSynthTest, WavImageDescribesItsSamples) {
  const auto effect = static_cast<SoundEffect>(GetParam());
  const std::vector<std::uint8_t> wav = SoundSynth::GenerateWav(effect, 22050);
  const std::size_t samples = SoundSynth::Generate(effect, 22050).size();
  // A plain PCM WAV header takes 44 bytes, and each mono 16-bit sample adds two. The check is
  // fatal because the reads below index into that header.
  ASSERT_EQ(wav.size(), 44 + samples * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  // WAV fields are little-endian, so the lowest byte comes first: 22050 is stored as 0x22, 0x56,
  // 0, 0.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
  };
  // The RIFF size field leaves out the eight bytes made up of the tag and the field itself.
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), 22050U);
  EXPECT_EQ(u32(40), samples * 2);
}

// The end of Range is exclusive, giving 0 to kSoundEffectCount - 1. The casts in the tests rely on
// the effects being numbered from zero without gaps.
INSTANTIATE_TEST_SUITE_P(AllEffects, SoundSynthTest, ::testing::Range(0, engine::kSoundEffectCount));

class AudioSystemTest : public ::testing::Test {
 protected:
  // The world member is already built when this body runs, but the AudioSystem is added later, in
  // the test. The variable belongs to the whole process, so overwriting it here also undoes the
  // bogus driver name that another test sets.
  AudioSystemTest() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
  TestWorld world;
};

TEST_F(AudioSystemTest, PlaysEveryEffectUnderTheDummyDriver) {
  auto& audio = world.World().AddSystem<engine::AudioSystem>(world.World());
  ASSERT_TRUE(audio.IsAvailable());
  EXPECT_STREQ(audio.DriverName(), "dummy");
  for (int i = 0; i < engine::kSoundEffectCount; ++i) EXPECT_TRUE(audio.Play(static_cast<SoundEffect>(i)));
  world.World().GetApplication().SetMasterVolume(0.0F);
  world.Step();
  EXPECT_TRUE(audio.Play(SoundEffect::Coin, 0.5F)) << "silence is a volume, not a failure";
  // The extra one is the muted Coin: a sound played at zero master volume still counts.
  EXPECT_EQ(audio.PlayedCount(), engine::kSoundEffectCount + 1);
  audio.StopAll();
  EXPECT_FALSE(world.Log().Contains(engine::LogChannel::Error, "Audio"));
}

TEST_F(AudioSystemTest, WithoutADeviceEverythingIsASilentNoOp) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // The driver name has to be replaced before this call, since the system is expected to be
  // unavailable as soon as it is added.
  auto& audio = world.World().AddSystem<engine::AudioSystem>(world.World());
  EXPECT_FALSE(audio.IsAvailable());
  EXPECT_FALSE(audio.Play(SoundEffect::Jump));
  world.Frames(3);
  EXPECT_EQ(audio.PlayedCount(), 0);
  EXPECT_FALSE(world.Log().Contains(engine::LogChannel::Error, "Audio")) << "a missing device is not an error";
}

}  // namespace
}  // namespace quendra::test
