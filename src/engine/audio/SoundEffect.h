#pragma once
// The game's sound effects; each is synthesised in code at start-up.

namespace engine {

/// A short effect the audio system can play.
enum class SoundEffect : int {
  /// Coins credited: two bright rising notes.
  Coin = 0,
  /// Logs added at a gate: a rising chirp.
  GateAdd = 1,
  /// Logs removed at a gate: a falling buzz.
  GateRemove = 2,
  /// The stack leaves the ground: a quick upward sweep.
  Jump = 3,
  /// The stack lands: a low thump.
  Land = 4,
  /// The run failed: three falling notes.
  Fail = 5,
  /// The finish reached: a rising arpeggio.
  Finish = 6,
  /// A button pressed: a short click.
  Button = 7,
};

/// Number of SoundEffect values.
inline constexpr int kSoundEffectCount = 8;

}  // namespace engine
